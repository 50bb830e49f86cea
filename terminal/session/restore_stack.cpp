// The undo steps that give the terminal back.
#include "terminal/session/restore_stack.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace terminal {

void RestoreStack::push_settings(int fd, const termios& settings) {
    Step step;
    step.fd = fd;
    step.settings = settings;
    push(step);
}

void RestoreStack::push_crash_output(int fd, std::string_view bytes) {
    Step step;
    step.fd = fd;
    step.crash_only = true;
    step.output_size = std::min(bytes.size(), max_output);
    std::copy_n(bytes.begin(), step.output_size, step.output.begin());
    push(step);
}

void RestoreStack::push_file_flags(int fd, int flags) {
    Step step;
    step.fd = fd;
    step.flags = flags;
    push(step);
}

// The step is whole before the size counts it, so a crash handler never undoes half a step.
void RestoreStack::push(const Step& step) {
    if (size_ == max_steps) {
        throw std::length_error("too many terminal undo steps");
    }
    steps_[size_] = step;
    size_ = size_ + 1;
}

void RestoreStack::undo(const Step& step) noexcept {
    if (step.flags >= 0) {
        ::fcntl(step.fd, F_SETFL, step.flags);
    } else if (step.output_size > 0) {
        std::size_t sent = 0;
        while (sent < step.output_size) {
            const ssize_t n = ::write(step.fd, step.output.data() + sent, step.output_size - sent);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
    } else {
        // At once, not after the output drains: a terminal that takes no more would never let
        // the settings back. What was written has been processed under the old settings already.
        while (::tcsetattr(step.fd, TCSANOW, &step.settings) != 0 && errno == EINTR) {
        }
    }
}

void RestoreStack::unwind() {
    while (size_ > 0) {
        size_ = size_ - 1;
        if (!steps_[size_].crash_only) {
            undo(steps_[size_]);
        }
    }
}

void RestoreStack::unwind_after_crash() noexcept {
    const int saved_errno = errno;
    while (size_ > 0) {
        size_ = size_ - 1;
        undo(steps_[size_]);
    }
    errno = saved_errno;
}

}  // namespace terminal
