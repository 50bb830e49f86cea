// RestoreStack: how to give the terminal back, as a stack of undo steps pushed as each setting is
// changed and undone in reverse. Plain data, so that a crash handler can undo it with
// async-signal-safe calls only (tcsetattr, fcntl, write).
#pragma once

#include <termios.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace terminal {

class RestoreStack {
public:
    // Undo: put back these terminal settings of `fd`.
    void push_settings(int fd, const termios& settings);
    // Undo after a crash only: send these bytes to `fd` (the strings with which curses leaves
    // its screen, which it sends itself on an ordinary exit). Longer strings are cut.
    void push_crash_output(int fd, std::string_view bytes);
    // Undo: put back these file status flags of `fd` (O_NONBLOCK as found).
    void push_file_flags(int fd, int flags);

    // Undoes every step in reverse, the crash-only ones skipped. Not for a signal handler.
    void unwind();
    // Undoes every step in reverse with async-signal-safe calls only; for a crash handler.
    void unwind_after_crash() noexcept;

private:
    static constexpr std::size_t max_steps = 8;
    static constexpr std::size_t max_output = 256;
    struct Step {
        int fd = -1;
        bool crash_only = false;
        termios settings{};
        int flags = -1;  // file status flags to put back, when a flags step
        std::array<char, max_output> output{};
        std::size_t output_size = 0;
    };
    void push(const Step& step);
    void undo(const Step& step) noexcept;

    std::array<Step, max_steps> steps_{};
    volatile std::size_t size_ = 0;
};

}  // namespace terminal
