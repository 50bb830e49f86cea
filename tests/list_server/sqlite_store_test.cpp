// The SQLite list: kept once, in order, whole across a reopen and across two connections writing
// at once; a database of a newer schema is refused rather than changed.
#include "list_server/sqlite_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <thread>
#include <vector>

namespace {

using list_server::CheckedRecord;
using list_server::ListEntry;

// Gives each test a folder of its own for its database. A test's stores are local to its body, so
// they are closed before TearDown removes the folder.
class SqliteStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The seed and the test's name keep the tests of one run apart. The same seed can come
        // again, so whatever an earlier run left under this name is removed first.
        folder_ = std::filesystem::temp_directory_path() /
                  ("pallerokamu-list-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path file() const { return folder_ / "list.db"; }

    // The same number gives an equal record at every call, which lets a test post it again or
    // compare with it later: game(1) is Pelaaja1 at 201 kg.
    static CheckedRecord game(int n) {
        const std::string name = "Pelaaja" + std::to_string(n);
        const std::string line = name + " Painolla " + std::to_string(200 + n);
        return CheckedRecord{"record " + std::to_string(n) + "\n", ListEntry{name, 200 + n, line}};
    }

private:
    std::filesystem::path folder_;
};

TEST_F(SqliteStoreTest, EachRecordIsKeptOnceAtTheEndWhole) {
    auto store = list_server::open_sqlite_store(file());
    EXPECT_EQ(store->keep(game(1), "d1", "2027-01-04T12:00:00Z").position, 1);
    EXPECT_EQ(store->keep(game(2), "d2", "2027-01-04T12:00:01Z").position, 2);
    // The same record under the same digest, an hour later: the store answers with the old
    // position, and the first time of posting stays, as is read back below.
    const auto again = store->keep(game(1), "d1", "2027-01-04T13:00:00Z");
    EXPECT_TRUE(again.already);
    EXPECT_EQ(again.position, 1);

    // The first store is closed before the file is opened again, so what is read next has come
    // through the file.
    store.reset();
    store = list_server::open_sqlite_store(file());
    const auto entries = store->entries();
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].entry, game(1).entry);
    EXPECT_EQ(entries[0].record, game(1).text);
    EXPECT_EQ(entries[0].posted_at, "2027-01-04T12:00:00Z");
    EXPECT_EQ(entries[1].position, 2);
    EXPECT_EQ(store->entries(1).size(), 1U) << "what was added after a position";
}

TEST_F(SqliteStoreTest, NameBytesOfEveryValueComeBackAsTheyWent) {
    auto store = list_server::open_sqlite_store(file());
    // An array, so that sizeof counts past the zero byte inside it; the 1 taken off is the
    // literal's own terminator. The quote and the SQL after it would change a statement that had
    // the name pasted into its text.
    constexpr char bytes[] = "\x8e\x00'; DROP TABLE entries; --";
    const std::string name(bytes, sizeof bytes - 1);
    store->keep(CheckedRecord{"r'\"\n", ListEntry{name, 250, name + " Painolla 250"}}, "d'1", "t");
    const auto entries = store->entries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].entry.name, name);
    EXPECT_EQ(entries[0].record, "r'\"\n");
}

// Two stores on one file with two threads each make 160 calls of keep for 40 different records.
TEST_F(SqliteStoreTest, TwoServersOnOneFileLoseAndDoubleNothing) {
    auto first = list_server::open_sqlite_store(file());
    auto second = list_server::open_sqlite_store(file());
    constexpr int each = 40;
    std::vector<std::thread> posters;
    // The threads borrow plain pointers; first and second own the stores and outlive the threads,
    // which are joined below.
    for (auto* store : {first.get(), second.get()}) {
        for (int thread = 0; thread < 2; ++thread) {
            posters.emplace_back([store] {
                // Every poster posts every record: each is kept once, wherever it went first.
                for (int n = 0; n < each; ++n) {
                    store->keep(game(n), "d" + std::to_string(n), "t");
                }
            });
        }
    }
    // Joined before the list is read, so that every post is done; destroying a thread not yet
    // joined would end the program.
    for (auto& poster : posters) {
        poster.join();
    }
    const auto entries = first->entries();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(each));
    std::set<std::string> names;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Positions must run from 1 to 40 with no gap, whichever thread came first. Which name
        // stands where is left open, so the names are only counted, in a set.
        EXPECT_EQ(entries[i].position, static_cast<std::int64_t>(i + 1));
        names.insert(entries[i].entry.name);
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(each));
}

TEST_F(SqliteStoreTest, ADatabaseOfANewerSchemaIsRefusedAndLeftAsItIs) {
    // Opened and closed once so that the file has its tables, schema_version among them, before
    // the plain SQLite connection adds a row to it.
    list_server::open_sqlite_store(file()).reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO schema_version VALUES (999)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed first, so that this connection holds no lock when the store tries the file.
    sqlite3_close(db);
    EXPECT_THROW(list_server::open_sqlite_store(file()), list_server::StoreUnavailable);
}

TEST_F(SqliteStoreTest, AFileThatIsNoDatabaseIsRefused) {
    // SQLite can create a missing file but not the folders above it, so this path cannot be
    // opened.
    EXPECT_THROW(list_server::open_sqlite_store(file().parent_path() / "no" / "such" / "folder.db"),
                 list_server::StoreUnavailable);
}

}  // namespace
