// The high-score list at the game's start: the machine's with the games group, which is then let go.
#include "terminal/files/list_at_start.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/text_file.hpp"
#include "terminal/screen/shown_text.hpp"
#include "terminal/session/command_line.hpp"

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

StartingList open_at(const std::filesystem::path& path, std::optional<MachineRules> machine) {
    const auto name = path.filename().string();
    return {
        open_file(path.parent_path(), name, true, machine), {}, shown_text(path.string(), shown_path_bytes)};
}

StartingList open_machine_list(gid_t games) {
    const MachineRules rules{games};
    StartingList list = open_at(machine_list, rules);
    list.machine = true;
    const std::filesystem::path lock(machine_list_lock);
    list.lock = open_lock(lock.parent_path(), lock.filename().string(), rules);
    if (list.lock.fd() < 0) {
        list.file.forbid_writing();  // an entry could not be kept safe from another game's
    }
    return list;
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
            list = open_machine_list(games);
        }
        drop_privileges(games);
    }
    if (chosen) {
        list = open_at(*chosen, {});
    } else if (!privileged) {
        const auto own = own_list(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        list = own.empty() ? StartingList{OpenedFile(console::runtime_error_code::path_not_found), {}, "~"}
                           : open_at(own, {});
    }
    return list;
}

namespace {

// More than any entry with the line end put before it: a name of ten, " Painolla ", a weight, CR LF.
constexpr std::int64_t entry_room = 64;

// The room the list's file system gives this user (what it keeps back for root is root's alone),
// and what the file's last block still holds beyond its end.
bool room_for_an_entry(int fd) {
    struct statvfs disk{};
    struct stat file{};
    if (::fstatvfs(fd, &disk) != 0 || ::fstat(fd, &file) != 0) {
        return true;  // not known: the append will say
    }
    constexpr std::int64_t stat_block = 512;
    const std::int64_t free = static_cast<std::int64_t>(::geteuid() == 0 ? disk.f_bfree : disk.f_bavail) *
                              static_cast<std::int64_t>(disk.f_frsize);
    const std::int64_t slack = std::max<std::int64_t>(file.st_blocks * stat_block - file.st_size, 0);
    return free + slack >= entry_room;
}

}  // namespace

// Better: A list that cannot take an entry is said before the game begins.
bool play_on_without_list(const StartingList& list) {
    const bool writable = list.file.writable();
    if (writable && room_for_an_entry(list.file.fd())) {
        return true;
    }
    const bool missing = list.file.error() == console::runtime_error_code::file_not_found ||
                         list.file.error() == console::runtime_error_code::path_not_found;
    std::fprintf(
        stdout,
        writable  ? "pallerokamu: ennätyslistan %s levyllä ei ole tilaa: nimesi ei jää listaan.\n"
                    "pallerokamu: the high-score list %s is on a full disk: your name will not be kept.\n"
        : missing ? "pallerokamu: ennätyslistaa %s ei ole: nimesi ei jää listaan.\n"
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
