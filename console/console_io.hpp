// The console as the dialogue sees it: a key reader and the transcript's output.
#ifndef TOVRIN_CONSOLE_IO_HPP
#define TOVRIN_CONSOLE_IO_HPP

#include <exception>
#include <string_view>

// What a key reader returns once no further key can be had (input closed, terminal gone).
inline constexpr int end_of_input = -1;

// Thrown by a console whose transcript cannot be written, with the system's error number.
class output_error : public std::exception {
public:
    explicit output_error(int error_number) noexcept : error_number_(error_number) {}
    const char* what() const noexcept override { return "write error"; }
    int error_number() const noexcept { return error_number_; }

private:
    int error_number_;
};

class console_io {
public:
    virtual ~console_io() = default;

    // Waits for one key and returns its code, without echo; end_of_input once input has
    // ended, and on every call after that.
    virtual int key() = 0;

    // The same, with the key echoed by the reader; nothing is echoed at end_of_input.
    virtual int echoed_key() = 0;

    // Writes the bytes to the transcript; they are visible before the next key is read.
    virtual void write(std::string_view bytes) = 0;

protected:
    // echoed_key() for a console whose key reader does not echo: the key, then its echo
    // written to the transcript like any other output.
    int key_echoed_by_writing() {
        const int code = key();
        if (code != end_of_input) {
            const char byte = static_cast<char>(code);
            write(std::string_view(&byte, 1));
        }
        return code;
    }

    console_io() = default;
    console_io(const console_io&) = default;
    console_io& operator=(const console_io&) = default;
};

#endif
