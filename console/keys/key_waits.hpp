// How long a console waits for the next byte or record of a key that goes on.
#ifndef TOVRIN_KEY_WAITS_HPP
#define TOVRIN_KEY_WAITS_HPP

#include "key_extent.hpp"

// A terminal sends the bytes of one key together, so a key that is whole but may go on waits
// far longer than they take to arrive, and far shorter than the gap between two keys typed
// by hand (as line editors do). A key that is not whole yet waits as long as a slow link may
// hold its rest back; a paste or a control string, whose end marker is coming, ends after a
// second of silence. A mouse button's release comes some 30 to 150 ms after its press in a
// click; a second holds a slow click too, and ends a click whose release never comes (X10's
// compatibility mode reports presses alone). A release later than that is left for the
// next program, and a key typed within the second after a press is read as no report: it
// ends the click, and is taken with it.
constexpr int wait_ms(key_goes_on how) {
    switch (how) {
        case key_goes_on::may:
            return 50;
        case key_goes_on::must:
            return 500;
        case key_goes_on::string:
        case key_goes_on::held:
            return 1000;
        case key_goes_on::ended:
            break;
    }
    return 0;
}

#endif
