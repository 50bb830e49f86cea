// The PostgreSQL list: a few connections shared by the answering threads; each keep takes a
// transaction-wide advisory lock, so the entries' positions follow the order of their commits and
// a reader that has seen position N has seen every position before it. Every value is a bound
// parameter.
#include "list_server/postgres_store.hpp"

#include <libpq-fe.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <type_traits>
#include <vector>

#include "list_server/schema.hpp"

namespace list_server {

namespace {

// The one lock that orders the list's keeps and the schema's steps across every server.
constexpr std::string_view list_lock = "SELECT pg_advisory_xact_lock(7474505053)";
constexpr std::size_t connections = 4;

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

std::string from_hex(std::string_view hex) {
    // bytea in its text form: "\x" and two hexadecimal digits a byte.
    const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string out;
    for (std::size_t i = 2; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
    }
    return out;
}

class Session {
public:
    explicit Session(PGconn* connection) : connection_(connection) {}

    // A statement with its parameters, each sent as bytes; the rows in text form.
    Result run(std::string_view sql, const std::vector<std::string>& parameters = {}) {
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const std::string& value : parameters) {
            values.push_back(value.data());
            lengths.push_back(static_cast<int>(value.size()));
            formats.push_back(1);
        }
        Result result(PQexecParams(connection_, std::string(sql).c_str(), static_cast<int>(parameters.size()),
                                   nullptr, values.data(), lengths.data(), formats.data(), 0),
                      &PQclear);
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            throw StoreUnavailable(std::string("the list's database: ") + PQerrorMessage(connection_));
        }
        return result;
    }

private:
    PGconn* connection_;
};

// A transaction rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Session& session) : session_(session) { session_.run("BEGIN"); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() {
        if (!done_) {
            try {
                session_.run("ROLLBACK");
            } catch (const StoreUnavailable&) {
                // A connection that is gone has rolled back on the server's side.
            }
        }
    }
    void commit() {
        session_.run("COMMIT");
        done_ = true;
    }

private:
    Session& session_;
    bool done_ = false;
};

class PostgresStore final : public ListStore {
public:
    explicit PostgresStore(std::string conninfo) : conninfo_(std::move(conninfo)) {
        for (std::size_t i = 0; i < connections; ++i) {
            idle_.push_back(nullptr);
        }
        with_session([](Session& session) {
            Transaction transaction(session);
            session.run(list_lock);
            session.run("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)");
            const Result current = session.run("SELECT coalesce(max(version), 0) FROM schema_version");
            const int version = std::stoi(PQgetvalue(current.get(), 0, 0));
            if (version > postgres_schema().back().version) {
                throw StoreUnavailable("the list's database was made by a newer list server");
            }
            for (const SchemaStep& step : postgres_schema()) {
                if (step.version > version) {
                    session.run(step.sql);
                    session.run("INSERT INTO schema_version (version) VALUES ($1::text::integer)",
                                {std::to_string(step.version)});
                }
            }
            transaction.commit();
            return 0;
        });
    }

    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;
    ~PostgresStore() override {
        for (PGconn* connection : idle_) {
            PQfinish(connection);
        }
    }

    Kept keep(const CheckedRecord& checked, const std::string& digest,
              const std::string& posted_at) override {
        return with_session([&](Session& session) {
            Transaction transaction(session);
            session.run(list_lock);
            const Result found =
                session.run("SELECT position FROM entries WHERE digest = $1::text", {digest});
            if (PQntuples(found.get()) > 0) {
                return Kept{std::stoll(PQgetvalue(found.get(), 0, 0)), true};
            }
            const Result added = session.run(
                "INSERT INTO entries (position, digest, name, weight, line, record, posted_at)"
                " SELECT coalesce(max(position), 0) + 1, $1::text, $2::bytea, $3::text::integer, $4::bytea,"
                " $5::text, $6::text::timestamptz FROM entries RETURNING position",
                {digest, checked.entry.name, std::to_string(checked.entry.weight), checked.entry.line,
                 checked.text, posted_at});
            const Kept kept{std::stoll(PQgetvalue(added.get(), 0, 0)), false};
            transaction.commit();
            return kept;
        });
    }

    std::vector<StoredEntry> entries(std::int64_t after) override {
        return with_session([&](Session& session) {
            const Result rows = session.run(
                "SELECT position, name, weight, line, record,"
                " to_char(posted_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')"
                " FROM entries WHERE position > $1::text::bigint ORDER BY position",
                {std::to_string(after)});
            std::vector<StoredEntry> out;
            for (int row = 0; row < PQntuples(rows.get()); ++row) {
                const auto value = [&](int column) {
                    return std::string(PQgetvalue(rows.get(), row, column));
                };
                out.push_back(
                    StoredEntry{std::stoll(value(0)),
                                ListEntry{from_hex(value(1)), std::stoi(value(2)), from_hex(value(3))},
                                value(4), value(5)});
            }
            return out;
        });
    }

private:
    // Runs `work` on a connection of the pool, made (again) when it is missing or broken. A
    // connection kept from before may have been cut meanwhile (the database restarted): the work
    // is done once more on a new one, which is safe because a record is kept once by its digest.
    // A connection that failed under the work is dropped, so the next use makes a new one.
    template <typename Work>
    std::invoke_result_t<Work, Session&> with_session(Work work) {
        PGconn* connection = take();
        try {
            const bool kept_from_before = connection != nullptr && PQstatus(connection) == CONNECTION_OK;
            if (kept_from_before) {
                try {
                    return finish(connection, work);
                } catch (const StoreUnavailable&) {
                    if (PQstatus(connection) == CONNECTION_OK) {
                        throw;
                    }
                }
            }
            PQfinish(connection);
            connection = PQconnectdb(conninfo_.c_str());
            if (PQstatus(connection) != CONNECTION_OK) {
                throw StoreUnavailable(std::string("the list's database: ") + PQerrorMessage(connection));
            }
            return finish(connection, work);
        } catch (...) {
            PQfinish(connection);
            give_back(nullptr);
            throw;
        }
    }

    // The work on `connection`, which goes back to the pool once it is done.
    template <typename Work>
    std::invoke_result_t<Work, Session&> finish(PGconn* connection, Work& work) {
        Session session(connection);
        auto result = work(session);
        give_back(connection);
        return result;
    }

    PGconn* take() {
        std::unique_lock hold(mutex_);
        free_.wait(hold, [this] { return !idle_.empty(); });
        PGconn* connection = idle_.back();
        idle_.pop_back();
        return connection;
    }

    void give_back(PGconn* connection) {
        {
            const std::lock_guard hold(mutex_);
            idle_.push_back(connection);
        }
        free_.notify_one();
    }

    std::string conninfo_;
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<PGconn*> idle_;  // nullptr: a place for a connection not yet made
};

}  // namespace

std::unique_ptr<ListStore> open_postgres_store(const std::string& conninfo) {
    return std::make_unique<PostgresStore>(conninfo);
}

}  // namespace list_server
