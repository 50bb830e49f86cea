// The SQLite list: one connection, one writer at a time (a mutex here, and SQLite's own lock for
// another process on the same file), every value bound as a parameter.
#include "list_server/sqlite_store.hpp"

#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <string>

#include "list_server/schema.hpp"

namespace list_server {

namespace {

// How long a writer waits for another process's transaction before it answers "try again".
constexpr int busy_wait_ms = 5000;

// One prepared statement, owned from construction to finalize. Callers bind with the chained
// setters, whose indexes count from 1 as in ?1, then call step and read the row through the column
// readers, whose indexes count from 0. Each failure becomes a StoreUnavailable that carries
// SQLite's own message.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) : db_(db) {
        // Only the first statement in sql is compiled, since no tail pointer is asked for; text
        // holding several statements goes through SqliteStore::run.
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
            SQLITE_OK) {
            throw StoreUnavailable(std::string("the list's database: ") + sqlite3_errmsg(db));
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(statement_); }

    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view may end before
    // step runs. Returning *this lets the binds be chained.
    Statement& text(int index, std::string_view value) {
        check(sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& blob(int index, std::string_view value) {
        check(sqlite3_bind_blob(statement_, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& integer(int index, std::int64_t value) {
        check(sqlite3_bind_int64(statement_, index, value));
        return *this;
    }
    // The next row: true while there is one.
    bool step() {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result == SQLITE_DONE) {
            return false;
        }
        throw StoreUnavailable(std::string("the list's database: ") + sqlite3_errmsg(db_));
    }
    std::int64_t integer_at(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string bytes_at(int column) const {
        // The pointer lasts only until the next step or the finalize, hence the copy. SQLite gives
        // a null pointer for a zero-length blob as well as for NULL, and both come back as an
        // empty string. Text columns are read this way too.
        const void* data = sqlite3_column_blob(statement_, column);
        const int size = sqlite3_column_bytes(statement_, column);
        return data == nullptr ? std::string()
                               : std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }

private:
    void check(int result) const {
        if (result != SQLITE_OK) {
            throw StoreUnavailable(std::string("the list's database: ") + sqlite3_errmsg(db_));
        }
    }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// The store behind open_sqlite_store. The public methods take mutex_ and the private helpers do
// not, because std::mutex cannot be locked twice by one thread; a new public method has to lock
// before it touches db_.
class SqliteStore final : public ListStore {
public:
    explicit SqliteStore(const std::filesystem::path& file) {
        const int opened = sqlite3_open_v2(
            file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        // Closed however the rest of the constructor ends.
        closer_.reset(db_);
        // SQLite usually hands back a handle even when opening fails, and its message is read from
        // there; the handle is null only when it could not be allocated.
        if (opened != SQLITE_OK) {
            const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
            throw StoreUnavailable("the list's database " + file.string() + ": " + why);
        }
        sqlite3_busy_timeout(db_, busy_wait_ms);
        run("PRAGMA journal_mode=WAL");
        // In write-ahead mode FULL syncs the log at each commit, so an entry reported as kept also
        // outlasts a power cut.
        run("PRAGMA synchronous=FULL");
        migrate();
    }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;
    ~SqliteStore() override = default;

    // Looks the digest up and inserts only when it is absent, all in one transaction. A record
    // posted twice gets its first position back with true, and a new one gets a fresh position
    // with false.
    Kept keep(const CheckedRecord& checked, const std::string& digest,
              const std::string& posted_at) override {
        const std::lock_guard hold(mutex_);
        Transaction transaction(*this);
        Statement found(db_, "SELECT position FROM entries WHERE digest = ?1");
        if (found.text(1, digest).step()) {
            // Leaving without commit rolls back a transaction that wrote nothing. The locals go in
            // reverse order, so the statement is finalized before the ROLLBACK.
            return Kept{found.integer_at(0), true};
        }
        // position is left out of the columns: as the INTEGER PRIMARY KEY it is assigned by
        // SQLite, 1 in an empty table, and RETURNING hands it back as a row.
        Statement insert(db_,
                         "INSERT INTO entries (digest, name, weight, line, record, posted_at)"
                         " VALUES (?1, ?2, ?3, ?4, ?5, ?6) RETURNING position");
        insert.text(1, digest)
            .blob(2, checked.entry.name)
            .integer(3, checked.entry.weight)
            .blob(4, checked.entry.line)
            .text(5, checked.text)
            .text(6, posted_at);
        if (!insert.step()) {
            throw StoreUnavailable("the list's database kept no position");
        }
        const Kept kept{insert.integer_at(0), false};
        // Runs the statement on to its end. While a writing statement still has a row pending,
        // SQLite refuses the COMMIT that follows.
        insert.step();
        transaction.commit();
        return kept;
    }

    // The bound is exclusive: with positions 1 to 5 kept, after = 3 gives 4 and 5, and after = 0
    // gives the whole list. Nothing newer gives an empty vector.
    std::vector<StoredEntry> entries(std::int64_t after) override {
        const std::lock_guard hold(mutex_);
        Statement rows(db_,
                       "SELECT position, name, weight, line, record, posted_at FROM entries"
                       " WHERE position > ?1 ORDER BY position");
        rows.integer(1, after);
        std::vector<StoredEntry> out;
        while (rows.step()) {
            out.push_back(StoredEntry{
                rows.integer_at(0),
                ListEntry{rows.bytes_at(1), static_cast<int>(rows.integer_at(2)), rows.bytes_at(3)},
                rows.bytes_at(4), rows.bytes_at(5)});
        }
        return out;
    }

private:
    // BEGIN IMMEDIATE: the write lock from the start, so two processes never both read the digest
    // as absent and then both insert.
    class Transaction {
    public:
        // If BEGIN throws, the object was never built, so its destructor does not run and no
        // ROLLBACK is sent.
        explicit Transaction(SqliteStore& store) : store_(store) { store_.run("BEGIN IMMEDIATE"); }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction() {
            if (!done_) {
                // Calls sqlite3_exec directly and drops the result, because run could throw out of
                // a destructor.
                sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
            }
        }
        void commit() {
            store_.run("COMMIT");
            // Set only after COMMIT has succeeded; if it throws, the destructor still rolls back.
            done_ = true;
        }

    private:
        SqliteStore& store_;
        bool done_ = false;
    };

    void run(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // The message is copied before sqlite3_free releases it.
            const std::string why = error != nullptr ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw StoreUnavailable("the list's database: " + why);
        }
    }

    // Brings the file up to the last schema step. The version table, the steps and their numbers
    // share one transaction, so a failure anywhere leaves the file as it was, and a second process
    // starting at the same time waits and then finds the steps taken.
    void migrate() {
        Transaction transaction(*this);
        run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        // An empty version table gives 0, so every step runs; a file at version 1 skips step 1.
        // The lambda finalizes the query before the steps change the schema.
        const std::int64_t version = [this] {
            Statement current(db_, "SELECT coalesce(max(version), 0) FROM schema_version");
            current.step();
            return current.integer_at(0);
        }();
        // Relies on the steps being in ascending order, with at least one present.
        if (version > sqlite_schema().back().version) {
            throw StoreUnavailable("the list's database was made by a newer list server");
        }
        for (const SchemaStep& step : sqlite_schema()) {
            if (step.version > version) {
                run(std::string(step.sql).c_str());
                Statement taken(db_, "INSERT INTO schema_version (version) VALUES (?1)");
                taken.integer(1, step.version).step();
            }
        }
        transaction.commit();
    }

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    // Declared after db_ and given the handle once it is opened. Statements are locals of the
    // methods, so none is left open to make sqlite3_close refuse.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer_{nullptr, &sqlite3_close};
};

}  // namespace

std::unique_ptr<ListStore> open_sqlite_store(const std::filesystem::path& file) {
    return std::make_unique<SqliteStore>(file);
}

}  // namespace list_server
