// The list server's HTTP answers:
//   POST /list/records       a record (text/plain, at most a few KB): replayed, and its entry kept
//   GET  /list/enkka.dat     the list in the game's DOS format
//   GET  /list/entries.json  every entry with its record
// and, where the operator names a folder, the page's files beside them.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "list_server/list_store.hpp"
#include "list_server/rate_limit.hpp"
#include "list_server/record_check.hpp"

namespace list_server {

struct ServerSettings {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free one
    // The largest post: a game of thirty menus is well under 1 KB.
    std::size_t largest_post = 8192;
    RateLimit posts;
    // The pages of other origins (a portal that frames the page) that may post and read.
    std::vector<std::string> allowed_origins;
    std::optional<std::filesystem::path> site;
    CheckLimits check;
    // A client that sends nothing for this long is cut off; so is one that takes no answer.
    std::chrono::seconds idle_limit{5};
    // Each client being answered holds one; a client that stalls holds its own until it is cut off.
    int threads = 32;
};

class ListServer {
public:
    ListServer(ListStore& store, ServerSettings settings);
    ListServer(const ListServer&) = delete;
    ListServer& operator=(const ListServer&) = delete;
    ~ListServer();

    // Binds the address; the port taken. Throws std::runtime_error when it cannot.
    int bind();
    // Answers until stop(), from any thread.
    void run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// SHA-256 of a text, in hexadecimal.
std::string sha256_hex(std::string_view text);

}  // namespace list_server
