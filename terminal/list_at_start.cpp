// The high-score list at the game's start: the machine's with the games group, which is then let go.
#include "terminal/list_at_start.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/text_file.hpp"
#include "terminal/command_line.hpp"
#include "terminal/shown_text.hpp"

namespace terminal {

namespace {

// A program started with a standard descriptor closed would give that number to the list, and its
// next error message would land in the list: each is opened on /dev/null first.
void open_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF && ::open("/dev/null", O_RDWR) != fd) {
            std::_Exit(1);  // nowhere to say so
        }
    }
}

[[noreturn]] void refuse_to_start(const char* why) {
    std::fprintf(stderr, "pallerokamu: %s\n", why);
    std::exit(1);
}

// Better: The games group is let go of for good before anything but the list is touched.
void drop_privileges(gid_t privileged_group) {
    const gid_t group = ::getgid();
    const uid_t user = ::getuid();
    if (::setresgid(group, group, group) != 0 || ::setresuid(user, user, user) != 0) {
        refuse_to_start("the games group cannot be let go of");
    }
    // Root may take any group at any time: for anyone else the group must be out of reach now.
    const bool out_of_reach_to_check = privileged_group != group && user != 0;
    gid_t real = 0;
    gid_t effective = 0;
    gid_t saved = 0;
    if (::getresgid(&real, &effective, &saved) != 0 || real != group || effective != group ||
        saved != group || (out_of_reach_to_check && ::setegid(privileged_group) == 0)) {
        refuse_to_start("the games group is not let go of for good");
    }
}

StartingList open_at(const std::filesystem::path& path, std::optional<gid_t> group) {
    const auto name = path.filename().string();
    return {open_file(path.parent_path(), name, true, group), shown_text(path.string())};
}

}  // namespace

StartingList open_list_first(int argc, const char* const* argv) {
    open_standard_descriptors();
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::optional<std::string> chosen = parse_command_line(arguments).list;
    const char* variable = std::getenv(std::string(list_variable).c_str());
    if (!chosen && variable != nullptr && variable[0] != '\0') {
        chosen = variable;
    }
    const gid_t games = ::getegid();
    const bool privileged = games != ::getgid() || ::geteuid() != ::getuid();
    StartingList list;
    if (privileged) {
        if (!chosen) {
            list = open_at(machine_list, games);
        }
        drop_privileges(games);
    }
    if (chosen) {
        list = open_at(*chosen, {});
    } else if (!privileged) {
        const auto own = own_list(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        list = own.empty() ? StartingList{OpenedFile(console::runtime_error_code::path_not_found), "~"}
                           : open_at(own, {});
    }
    return list;
}

// Better: A list that cannot take an entry is said before the game begins.
bool play_on_without_list(const StartingList& list) {
    if (list.file.writable()) {
        return true;
    }
    const bool missing = list.file.error() == console::runtime_error_code::file_not_found ||
                         list.file.error() == console::runtime_error_code::path_not_found;
    std::fprintf(
        stdout,
        missing ? "pallerokamu: ennätyslistaa %s ei ole: nimesi ei jää listaan.\n"
                  "pallerokamu: the high-score list %s is missing: your name will not be kept.\n"
                : "pallerokamu: ennätyslistaan %s ei voi kirjoittaa: nimesi ei jää listaan.\n"
                  "pallerokamu: the high-score list %s cannot be written to: your name will not be kept.\n",
        list.path.c_str(), list.path.c_str());
    std::fputs(
        "Paina Enter pelataksesi silti, Ctrl-C lopettaa. / Press Enter to play anyway, Ctrl-C to quit. ",
        stdout);
    std::fflush(stdout);
    for (;;) {
        char byte = 0;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            std::fputc('\n', stdout);
            return false;
        }
        if (byte == '\n') {
            return true;
        }
    }
}

}  // namespace terminal
