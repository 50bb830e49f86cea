// The list's answers: the game's DOS file after the list as it ships, and JSON that any text
// survives.
#include "list_server/list_texts.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "list_server/seed_list.hpp"

namespace {

using list_server::StoredEntry;

// An in-memory store that hands out whatever a test puts in kept, and notes the position each read
// asks after, so that a test can see how much of the list is read again.
class ListOf final : public list_server::ListStore {
public:
    std::vector<StoredEntry> kept;
    std::vector<std::int64_t> asked_after;

    // The tests fill kept directly, so this stores nothing and returns a default result.
    list_server::Kept keep(const list_server::CheckedRecord&, const std::string&,
                           const std::string&) override {
        return {};
    }
    std::vector<StoredEntry> entries(std::int64_t after) override {
        asked_after.push_back(after);
        std::vector<StoredEntry> out;
        for (const auto& stored : kept) {
            // Strictly after: with positions 1, 2 and 3 kept, a read after 2 gives 3 alone.
            if (stored.position > after) {
                out.push_back(stored);
            }
        }
        return out;
    }
};

TEST(ListTexts, TheDosListIsTheShippedListThenEachEntryInOrderWithCrLf) {
    ListOf store;
    list_server::ListTexts texts(store);
    EXPECT_EQ(texts.now().enkka_dat, list_server::seed_list());
    // The name is in CP437 bytes: the DOS file repeats them as they are, while the JSON must carry
    // the same name in UTF-8.
    store.kept.push_back({1, {"\x8eij\x84", 229, "\x8eij\x84 Painolla 229"}, "r1", "t1"});
    store.kept.push_back({2, {"B", 301, "B Painolla 301"}, "r2", "t2"});
    const auto now = texts.now();
    EXPECT_EQ(now.enkka_dat,
              std::string(list_server::seed_list()) + "\x8eij\x84 Painolla 229\r\nB Painolla 301\r\n");
    EXPECT_NE(now.json.find("\"name\":\"Äijä\""), std::string::npos) << now.json;
    store.kept.push_back({3, {"C", 202, "C Painolla 202"}, "r3", "t3"});
    EXPECT_TRUE(texts.now().enkka_dat.ends_with("B Painolla 301\r\nC Painolla 202\r\n"));
    // The first read finds nothing, so the second asks after 0 again; it brings 1 and 2, and the
    // third asks after 2.
    EXPECT_EQ(store.asked_after, (std::vector<std::int64_t>{0, 0, 2})) << "only what was added is read";
}

TEST(JsonString, EscapesWhatJsonMust) {
    EXPECT_EQ(list_server::json_string("a\"b\\c\n\x01 ä"), "\"a\\\"b\\\\c\\u000a\\u0001 ä\"");
}

}  // namespace
