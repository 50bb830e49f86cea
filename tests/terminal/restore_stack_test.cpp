// The undo steps that give a terminal back, on a real pseudo-terminal.
#include "terminal/session/restore_stack.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>

namespace terminal {
namespace {

class RestoreStackTest : public ::testing::Test {
protected:
    // A package builder's chroot may have no pseudo-terminals at all: the tests say so and skip.
    void SetUp() override {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
            GTEST_SKIP() << "no pseudo-terminal can be opened here";
        }
    }
    void TearDown() override {
        if (master_ >= 0) {
            close(master_);
            close(slave_);
        }
    }
    termios settings() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }
    std::string sent() const {
        std::string out(256, '\0');
        const int flags = fcntl(master_, F_GETFL);
        fcntl(master_, F_SETFL, flags | O_NONBLOCK);
        const ssize_t n = read(master_, out.data(), out.size());
        out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return out;
    }
    void make_raw() const {
        termios raw = settings();
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
    }
    int master_ = -1;
    int slave_ = -1;
};

TEST_F(RestoreStackTest, OrdinaryUnwindPutsTheSettingsBackAndLeavesCrashOutputToCurses) {
    const termios found = settings();
    RestoreStack stack;
    stack.push_settings(slave_, found);
    stack.push_crash_output(slave_, "\x1b[?1049l");
    make_raw();
    stack.unwind();
    // cfmakeraw clears echo and line mode here and the CR translation in c_iflag, so an unwind
    // that did nothing would show.
    EXPECT_EQ(settings().c_lflag, found.c_lflag);
    EXPECT_EQ(settings().c_iflag, found.c_iflag);
    EXPECT_EQ(sent(), "");
}

TEST_F(RestoreStackTest, CrashUnwindSendsTheLeavingStringsThenPutsTheSettingsBack) {
    const termios found = settings();
    RestoreStack stack;
    stack.push_settings(slave_, found);
    stack.push_crash_output(slave_, "BYE");
    make_raw();  // raw output: the bytes come through as they are
    stack.unwind_after_crash();
    EXPECT_EQ(settings().c_lflag, found.c_lflag);
    EXPECT_EQ(settings().c_oflag, found.c_oflag);
    EXPECT_EQ(sent(), "BYE");
    stack.unwind_after_crash();  // nothing left to undo
    EXPECT_EQ(sent(), "");
}

}  // namespace
}  // namespace terminal
