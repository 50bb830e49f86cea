// The answers, each refusal with its reason in one line (and JSON for the page), and nothing kept
// unless the replay found an entry.
#include "list_server/http_api.hpp"

#include <httplib.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <iostream>
#include <stdexcept>

#include "list_server/list_texts.hpp"

namespace list_server {

// Gives the digest as lower-case hex, two digits a byte: 32 bytes make 64 characters. The buffer
// has room for the library's largest digest, so the loop runs to the size reported, not to the end
// of the array.
std::string sha256_hex(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    constexpr std::string_view hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0xa7 becomes "a7".
        out += hex[digest[i] >> 4U];
        out += hex[digest[i] & 15U];
    }
    return out;
}

namespace {

using std::chrono::system_clock;

// How long a poster should wait when the database is away.
constexpr int database_retry_seconds = 5;

// Formats a moment in UTC to the whole second, as in 1970-01-01T00:00:00Z. gmtime_r fills the
// caller's own struct, which matters because requests are answered on several threads at once. The
// 20 characters fit the buffer; strftime would return 0, and so an empty text, if they did not.
std::string utc_text(system_clock::time_point moment) {
    const std::time_t seconds = system_clock::to_time_t(moment);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    std::array<char, 32> text{};
    const std::size_t size = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return {text.data(), size};
}

// These words are the "refused" field of the JSON answer, so changing one changes what clients
// see. The return after the switch covers a value outside the listed kinds.
std::string_view kind_name(Refusal::Kind kind) {
    switch (kind) {
        case Refusal::Kind::bad_record:
            return "bad_record";
        case Refusal::Kind::no_entry:
            return "no_entry";
        case Refusal::Kind::out_of_step:
            return "out_of_step";
        case Refusal::Kind::unchecked:
            return "unchecked";
        case Refusal::Kind::wrong_moment:
            return "wrong_moment";
        case Refusal::Kind::over_budget:
            return "over_budget";
        case Refusal::Kind::held_time:
            return "held_time";
    }
    return "refused";
}

// Sets status and body together. The body is never empty, which is how the error handler in routes
// tells a refusal already explained from a bare library error. A Retry-After header is left to the
// caller.
void refuse(httplib::Response& response, int status, std::string_view kind, const std::string& message) {
    response.status = status;
    response.set_content("{\"refused\":" + json_string(kind) + ",\"message\":" + json_string(message) + "}\n",
                         "application/json");
}

}  // namespace

// Holds the store by reference, so the caller's store must outlive the server. The route handlers
// capture this object's address, so it must not move while they exist.
struct ListServer::Impl {
    Impl(ListStore& kept_in, ServerSettings chosen)
        : store(kept_in), settings(std::move(chosen)), texts(kept_in), limiter(settings.posts) {}

    // Echoes the origin only on an exact match with the list. Otherwise no header is set and the
    // browser withholds the answer from the page, though the request is still handled. Vary keeps
    // a cache from giving one origin's answer to another.
    void allow_origin(const httplib::Request& request, httplib::Response& response) const {
        const std::string origin = request.get_header_value("Origin");
        const auto& allowed = settings.allowed_origins;
        if (!origin.empty() && std::find(allowed.begin(), allowed.end(), origin) != allowed.end()) {
            response.set_header("Access-Control-Allow-Origin", origin);
            response.set_header("Vary", "Origin");
        }
    }

    // Tests run from cheap to costly: rate, size, the check of the record, then the store. Each
    // refusal returns at once, so only a CheckedRecord reaches store.keep.
    void post_record(const httplib::Request& request, httplib::Response& response) {
        allow_origin(request, response);
        const auto verdict = limiter.take(request.remote_addr, RateLimiter::Clock::now());
        if (!verdict.allowed) {
            response.set_header("Retry-After", std::to_string(verdict.retry_after.count()));
            refuse(response, 429, "too_fast", "too many posts from one address: try again later");
            return;
        }
        // A body of exactly largest_post bytes is accepted.
        if (request.body.size() > settings.largest_post) {
            refuse(response, 413, "too_large",
                   "a record is at most " + std::to_string(settings.largest_post) + " bytes");
            return;
        }
        // The clock is read once, so the check and the kept time rest on the same moment. The
        // check gets it rounded down to a whole second.
        const auto now = system_clock::now();
        auto checked =
            check_record(request.body, std::chrono::floor<std::chrono::seconds>(now), settings.check);
        if (const auto* refusal = std::get_if<Refusal>(&checked)) {
            // 400 is for a record refused as bad_record; every other kind, such as no_entry,
            // answers 422.
            refuse(response, refusal->kind == Refusal::Kind::bad_record ? 400 : 422, kind_name(refusal->kind),
                   refusal->message);
            return;
        }
        const CheckedRecord& record = std::get<CheckedRecord>(checked);
        try {
            // The hash is taken over the checked record's text, not over the request body. A new
            // entry answers 201, one the store already had 200, with the same JSON fields either
            // way.
            const Kept kept = store.keep(record, sha256_hex(record.text), utc_text(now));
            response.status = kept.already ? 200 : 201;
            response.set_content("{\"position\":" + std::to_string(kept.position) +
                                     ",\"already\":" + (kept.already ? "true" : "false") +
                                     ",\"name\":" + json_string(console::to_utf8(record.entry.name)) +
                                     ",\"weight\":" + std::to_string(record.entry.weight) + "}\n",
                                 "application/json");
        } catch (const StoreUnavailable& away) {
            // The cause goes to the server's log only; the poster gets a general message and a
            // time to wait.
            std::cerr << "pallerokamu-list-server: " << away.what() << "\n";
            response.set_header("Retry-After", std::to_string(database_retry_seconds));
            refuse(response, 503, "unavailable", "the list cannot be reached now: try again later");
        }
    }

    // Runs answer with the current texts. texts.now() is called inside the try, so a store that is
    // away becomes a 503. The callers' lambdas capture the response by reference, which holds
    // because answer is run before this returns.
    template <typename Answer>
    void get_list(const httplib::Request& request, httplib::Response& response, Answer answer) {
        allow_origin(request, response);
        // no-cache lets a browser store the list but makes it ask again before using it.
        response.set_header("Cache-Control", "no-cache");
        try {
            answer(texts.now());
        } catch (const StoreUnavailable& away) {
            std::cerr << "pallerokamu-list-server: " << away.what() << "\n";
            response.set_header("Retry-After", std::to_string(database_retry_seconds));
            refuse(response, 503, "unavailable", "the list cannot be reached now: try again later");
        }
    }

    // Called once, from the constructor, so that handlers, limits and the thread pool are in place
    // before the server listens.
    void routes() {
        http.Post("/list/records", [this](const httplib::Request& request, httplib::Response& response) {
            post_record(request, response);
        });
        http.Get("/list/enkka.dat", [this](const httplib::Request& request, httplib::Response& response) {
            get_list(request, response, [&](const ListTexts::Texts& now) {
                response.set_content(now.enkka_dat, "application/octet-stream");
            });
        });
        http.Get("/list/entries.json", [this](const httplib::Request& request, httplib::Response& response) {
            get_list(request, response, [&](const ListTexts::Texts& now) {
                response.set_content(now.json, "application/json");
            });
        });
        // Answers the browser's preflight question before a cross-origin request. The pattern
        // covers every path under /list/, there is no body, and the browser may reuse the answer
        // for 600 seconds.
        http.Options("/list/.*", [this](const httplib::Request& request, httplib::Response& response) {
            allow_origin(request, response);
            response.set_header("Access-Control-Allow-Methods", "GET, POST");
            response.set_header("Access-Control-Allow-Headers", "Content-Type");
            response.set_header("Access-Control-Max-Age", "600");
            response.status = 204;
        });
        // What the library answers itself (a body over the limit, an unknown path) says so too.
        http.set_error_handler([this](const httplib::Request& request, httplib::Response& response) {
            allow_origin(request, response);
            // A 413 gets the same text whether the library or post_record refused it. Other
            // answers are filled in only when empty, so a 503 from get_list keeps its own message
            // while an unknown path's bare 404 gets this one.
            if (response.status == 413) {
                refuse(response, 413, "too_large",
                       "a record is at most " + std::to_string(settings.largest_post) + " bytes");
            } else if (response.body.empty()) {
                refuse(response, response.status, "refused", "no such answer here");
            }
        });
        if (settings.site) {
            // Browsers compile WebAssembly while it streams in only when it arrives as
            // application/wasm.
            for (const auto& [extension, type] : std::array<std::pair<const char*, const char*>, 5>{
                     {{"wasm", "application/wasm"},
                      {"js", "text/javascript"},
                      {"bin", "application/octet-stream"},
                      {"webmanifest", "application/manifest+json"},
                      {"gz", "application/gzip"}}}) {
                http.set_file_extension_and_mimetype_mapping(extension, type);
            }
            // A missing folder makes the constructor throw, so the server fails at start-up and
            // not at each page request.
            if (!http.set_mount_point("/", settings.site->string())) {
                throw std::runtime_error("no page folder at " + settings.site->string());
            }
        }
        // The same limit as in post_record, applied by the library while it reads the body.
        http.set_payload_max_length(settings.largest_post);
        http.set_read_timeout(settings.idle_limit);
        http.set_write_timeout(settings.idle_limit);
        // This setter takes a bare number of seconds, so idle_limit must count in seconds to mean
        // the same here as in the two calls above.
        http.set_keep_alive_timeout(settings.idle_limit.count());
        const int threads = settings.threads;
        // The library calls this when it starts to listen and takes ownership of the pool, hence
        // the plain new. The thread count is captured by value.
        http.new_task_queue = [threads] {
            return new httplib::ThreadPool(static_cast<std::size_t>(threads));
        };
    }

    ListStore& store;
    // Members are built in the order declared. The limiter reads settings.posts, so settings must
    // stay above it.
    ServerSettings settings;
    ListTexts texts;
    RateLimiter limiter;
    // Declared last and so destroyed first, while the members its handlers use still exist.
    httplib::Server http;
};

ListServer::ListServer(ListStore& store, ServerSettings settings)
    : impl_(std::make_unique<Impl>(store, std::move(settings))) {
    impl_->routes();
}

// Defined here, where Impl is complete, because destroying the unique_ptr needs the full type.
ListServer::~ListServer() = default;

// Opens the port without serving yet, so the caller knows the number before run blocks. Port 0
// lets the system pick a free one, and the number returned is then the only way shown to learn it.
// Both ways of binding report failure as a negative port, which becomes an exception.
int ListServer::bind() {
    const int port =
        impl_->settings.port == 0
            ? impl_->http.bind_to_any_port(impl_->settings.host)
            : (impl_->http.bind_to_port(impl_->settings.host, impl_->settings.port) ? impl_->settings.port
                                                                                    : -1);
    if (port < 0) {
        throw std::runtime_error("cannot listen on " + impl_->settings.host + " port " +
                                 std::to_string(impl_->settings.port));
    }
    return port;
}

// Needs a successful bind first, and blocks until the server stops.
void ListServer::run() { impl_->http.listen_after_bind(); }

// Has to come from another thread than the one inside run, which is busy until this takes effect.
void ListServer::stop() { impl_->http.stop(); }

}  // namespace list_server
