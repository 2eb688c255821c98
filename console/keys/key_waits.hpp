// How long a console waits for the next byte or record of a key that goes on.
#ifndef TOVRIN_KEY_WAITS_HPP
#define TOVRIN_KEY_WAITS_HPP

#include "key_extent.hpp"

// A terminal sends the bytes of one key together, so a key that is whole but may go on waits
// far longer than they take to arrive, and far shorter than the gap between two keys typed
// by hand (as line editors do). A key that is not whole yet waits as long as a slow link may
// hold its rest back; a paste or a control string, whose end marker is coming, ends after a
// second of silence.
constexpr int wait_ms(key_goes_on how) {
    switch (how) {
        case key_goes_on::may:
            return 50;
        case key_goes_on::must:
            return 500;
        case key_goes_on::string:
            return 1000;
        case key_goes_on::ended:
            break;
    }
    return 0;
}

#endif
