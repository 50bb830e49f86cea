// The list server of a site: `pallerokamu-list-server --sqlite FILE` (or `--postgres CONNINFO`)
// answers on 127.0.0.1 at a free port unless told otherwise, and prints its address as its first
// line. SIGINT and SIGTERM end it after the answers under way.
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/game_record.hpp"
#include "list_server/http_api.hpp"
#include "list_server/postgres_store.hpp"
#include "list_server/sqlite_store.hpp"

namespace {

// The defaults in brackets are only text. options_of changes a setting when its option is given,
// so the values themselves come from ServerSettings and the two have to be kept in step.
constexpr std::string_view usage =
    "Usage: pallerokamu-list-server (--sqlite FILE | --postgres CONNINFO) [OPTION]...\n"
    "The high-score list of a site: each posted game record is replayed, and its entry kept.\n"
    "\n"
    "  --sqlite FILE          keep the list in this SQLite file (made when missing)\n"
    "  --postgres CONNINFO    keep it in PostgreSQL (a libpq connection string; a password goes\n"
    "                         in PGPASSFILE, never here)\n"
    "  --listen ADDRESS       the address to answer on (127.0.0.1)\n"
    "  --port N               the port (0, the default: a free one)\n"
    "  --allow-origin ORIGIN  a page of this origin may post and read (again for more)\n"
    "  --site FOLDER          serve the page's files from FOLDER beside the list\n"
    "  --burst N              posts one address may make at once (5)\n"
    "  --refill SECONDS       and one more after each SECONDS (10)\n"
    "  --oldest DAYS          the oldest game that may be posted (30)\n"
    "  --take-held            keep games whose draws were held at one time of day (tests)\n"
    "  --idle SECONDS         cut off a client that sends or takes nothing this long (5)\n"
    "  --threads N            answer N clients at once (32)\n"
    "  --help, --version\n";

// The command line once read. Exactly one of sqlite and postgres is set when options_of returns,
// and main relies on that to pick the store.
struct Options {
    std::optional<std::string> sqlite;
    std::optional<std::string> postgres;
    list_server::ServerSettings settings;
};

// Reads a whole number from 0 up to the largest int. The entire text has to be used: "12x" stops
// at the x and is refused, as are an empty text, "-3" and a number too large for int.
int number(std::string_view option, std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0) {
        throw std::invalid_argument(std::string(option) + " takes a whole number, not \"" +
                                    std::string(text) + "\"");
    }
    return value;
}

// Reads the arguments from left to right. A repeated option overwrites its earlier value, except
// --allow-origin, which adds to the list. Mistakes are thrown as std::invalid_argument, which main
// turns into exit status 2; --help and --version end the process as soon as they are reached.
Options options_of(const std::vector<std::string_view>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view option = arguments[i];
        if (option == "--help" || option == "-h") {
            std::cout << usage;
            std::exit(0);
        }
        if (option == "--version") {
            std::cout << "pallerokamu-list-server " << console::game_version() << "\n";
            std::exit(0);
        }
        // Takes no value, so it is handled before the check below that demands one. Another option
        // without a value belongs here too.
        if (option == "--take-held") {
            options.settings.check.take_held = true;
            continue;
        }
        // Has to come before the ++i below, which would otherwise step past the end when an option
        // such as --port stands last.
        if (i + 1 == arguments.size()) {
            throw std::invalid_argument(option.starts_with("--") ? std::string(option) + " needs a value"
                                                                 : "unknown argument " + std::string(option));
        }
        const std::string value(arguments[++i]);
        auto& settings = options.settings;
        if (option == "--sqlite") {
            options.sqlite = value;
        } else if (option == "--postgres") {
            options.postgres = value;
        } else if (option == "--listen") {
            settings.host = value;
        } else if (option == "--port") {
            settings.port = number(option, value);
        } else if (option == "--allow-origin") {
            settings.allowed_origins.push_back(value);
        } else if (option == "--site") {
            settings.site = value;
        } else if (option == "--burst") {
            // Zero is raised to 1 here, and likewise for --idle and --threads, so these settings
            // never drop below one.
            settings.posts.burst = std::max(1, number(option, value));
        } else if (option == "--refill") {
            settings.posts.refill = std::chrono::seconds(number(option, value));
        } else if (option == "--idle") {
            settings.idle_limit = std::chrono::seconds(std::max(1, number(option, value)));
        } else if (option == "--threads") {
            settings.threads = std::max(1, number(option, value));
        } else if (option == "--oldest") {
            // Days become hours: 30 gives 720.
            settings.check.oldest = std::chrono::hours(24 * number(option, value));
        } else {
            throw std::invalid_argument("unknown option " + std::string(option));
        }
    }
    // The two are equal when both are given or neither is, and both cases are refused.
    if (options.sqlite.has_value() == options.postgres.has_value()) {
        throw std::invalid_argument("say where the list is kept: --sqlite FILE or --postgres CONNINFO");
    }
    return options;
}

}  // namespace

// Sets up in a fixed order: options, signal mask, store, server, port, address line, signal
// thread, answers. The exit status is 0 after an orderly stop, 2 for a wrong command line and 1
// for other failures.
int main(int argc, char** argv) {
    try {
        const Options options = options_of(std::vector<std::string_view>(argv + 1, argv + argc));
        // The signals that end the server are taken by one thread, which stops the answers; every
        // other thread has them blocked.
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGINT);
        sigaddset(&ending, SIGTERM);
        // Done before the store and the server exist, because a new thread inherits the mask of
        // the one that creates it. A thread started earlier could still take SIGINT or SIGTERM and
        // end the process at once.
        pthread_sigmask(SIG_BLOCK, &ending, nullptr);
        // Writing to a client that has hung up then fails with an error instead of killing the
        // process.
        signal(SIGPIPE, SIG_IGN);

        // Declared before the server, which is given a reference to it, so the store is destroyed
        // after the server.
        const std::unique_ptr<list_server::ListStore> store =
            options.sqlite ? list_server::open_sqlite_store(*options.sqlite)
                           : list_server::open_postgres_store(*options.postgres);
        list_server::ListServer server(*store, options.settings);
        // The port is bound before the address is printed, so with --port 0 the line shows the
        // port really obtained. std::endl flushes it, which matters to a program reading the line
        // through a pipe.
        const int port = server.bind();
        std::cout << "http://" << options.settings.host << ":" << port << "/" << std::endl;
        // Holds the server by reference, so it has to be joined before the server goes out of
        // scope. A signal that arrives before this thread waits is not lost: being blocked, it
        // stays pending until sigwait takes it.
        std::thread ender([&server, ending] {
            int signal_number = 0;
            sigwait(&ending, &signal_number);
            server.stop();
        });
        // Keeps the main thread here until the server stops, usually through the stop call above.
        server.run();
        // Stopped by a signal, the ender has ended; stopped otherwise, it is still waiting for one.
        pthread_kill(ender.native_handle(), SIGTERM);
        // Needed on every orderly way out: destroying a std::thread that is still joinable
        // terminates the program.
        ender.join();
        return 0;
    } catch (const std::invalid_argument& wrong) {
        std::cerr << "pallerokamu-list-server: " << wrong.what() << "\n(--help lists the options)\n";
        return 2;
    } catch (const std::exception& fault) {
        std::cerr << "pallerokamu-list-server: " << fault.what() << "\n";
        return 1;
    }
}
