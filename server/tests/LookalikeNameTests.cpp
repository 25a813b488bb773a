// New account names that pass for another player's, through HTTP on both stores: look-alikes of a
// taken name and names mixing scripts are refused; honest names in one script are taken, and the
// accounts made before look-alike keys were kept still sign in and still keep their look-alikes out.
#include "server/store/postgres/PostgresConnection.h"
#include "server/tests/MatchServerTestSupport.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace velmora::matchd {
namespace {

class LookalikeNameTest : public MatchServerTest {
protected:
    // Each from an address of its own: past the sign-ups one address may make.
    int signUp(const std::string& name) {
        const auto address = "198.51.100." + std::to_string(++addresses_);
        return request("POST", "/v1/accounts", {},
                       kit::MatchJson::write(kit::Dictionary{{"name", name}, {"password", "password1"}}), 10,
                       {{"X-Forwarded-For", address}})
            .status;
    }
    int signIn(const std::string& name) {
        return post("/v1/sessions", {}, kit::Dictionary{{"name", name}, {"password", "password1"}}).status;
    }

    // As a database of a server from before look-alike keys: its accounts have none.
    void forgetLookalikeKeys() {
        constexpr const char* kForget = "UPDATE accounts SET lookalike_key = NULL";
        if (GetParam() == StoreKind::Sqlite) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(databaseAddress().c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, kForget, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            sqlite3_close(db);
            return;
        }
        auto connection = ::matchd::PostgresConnection::open(databaseAddress());
        ASSERT_TRUE(connection) << connection.error().message;
        auto forgotten = (*connection)->executeScript(kForget);
        EXPECT_TRUE(forgotten) << forgotten.error().message;
    }

private:
    std::atomic<int> addresses_ = 0;
};

TEST_P(LookalikeNameTest, LookalikesAndMixedScriptsAreRefusedAndNamesInOneScriptTaken) {
    for (const char* taken : {"alice", "fiona", "scope", "modern", "Zo\u00eb"})
        createAccount(taken);
    struct Case {
        const char* name;
        int status;
    };
    const std::vector<Case> cases{
        // Look like a taken name.
        {"\uff21\uff2c\uff29\uff23\uff25", 409},                             // fullwidth ALICE
        {"\uff41lice", 409},                                                 // one fullwidth letter
        {"\U0001d41a\U0001d425\U0001d422\U0001d41c\U0001d41e", 409},         // mathematical bold alice
        {"\ufb01ona", 409},                                                  // the fi ligature
        {"Zoe\u0308", 409},                                                  // a combining diaeresis
        {"\u0455\u0441\u043e\u0440\u0435", 409},                             // scope, all in Cyrillic
        {"rnodern", 409},                                                    // r and n pass for m
        // Mix scripts, whether or not a name like them is taken.
        {"\u0430lice", 400},                                                 // Cyrillic a in alice
        {"b\u043eb", 400},                                                   // Cyrillic o in bob
        {"P\u03b1ul", 400},                                                  // Greek alpha in Paul
        {"\U0001d41b\u043e\U0001d41b", 400},                                 // bold Latin, Cyrillic o
        // Honest names in one script (digits and punctuation go with any).
        {"\u00c9milie Dupr\u00e9-Duval 2", 201},                             // Latin with accents
        {"\u0418\u0432\u0430\u043d", 201},                                   // Cyrillic
        {"\u5c71\u7530\u305f\u308d\u3046", 201},                             // kanji and hiragana
        {"\u30ab\u30bf\u30ab\u30ca", 201},                                   // katakana
        {"\u0391\u03bb\u03ad\u03be\u03b1\u03bd\u03b4\u03c1\u03bf\u03c2", 201}, // Greek
        {"Ken \u5c71\u7530", 201},                                           // Latin with kanji
    };
    for (const auto& c : cases) EXPECT_EQ(signUp(c.name), c.status) << c.name;
    // A taken name still signs in as typed, and by its own case folding.
    EXPECT_EQ(signIn("alice"), 200);
    EXPECT_EQ(signIn("ZOË"), 200);
    EXPECT_EQ(signIn("\u0418\u0432\u0430\u043d"), 200);
}

// Look-alikes of a free name sent at once: one takes it, the others find it taken.
TEST_P(LookalikeNameTest, OfLookalikesSignedUpAtOnceOneTakesTheName) {
    const std::vector<std::string> names{"carol", "\uff23\uff21\uff32\uff2f\uff2c",
                                         "\U0001d41c\U0001d41a\U0001d42b\U0001d428\U0001d425", "\uff43arol",
                                         "CAROL", "\uff43\uff41\uff52\uff4f\uff4c"};
    std::vector<std::future<int>> answers;
    for (const auto& name : names)
        answers.push_back(std::async(std::launch::async, [this, name] { return signUp(name); }));
    std::vector<int> statuses;
    for (auto& answer : answers) statuses.push_back(answer.get());
    EXPECT_EQ(std::ranges::count(statuses, 201), 1);
    EXPECT_EQ(std::ranges::count(statuses, 409), static_cast<std::ptrdiff_t>(names.size()) - 1);
}

TEST_P(LookalikeNameTest, AccountsFromBeforeLookalikeKeysSignInAndKeepTheirLookalikesOut) {
    createAccount("alice");
    createAccount("\u0418\u0432\u0430\u043d");
    forgetLookalikeKeys();
    restartServer();
    EXPECT_EQ(signIn("alice"), 200);
    EXPECT_EQ(signIn("\u0438\u0432\u0430\u043d"), 200);
    EXPECT_EQ(signUp("\uff21lice"), 409);
    EXPECT_EQ(signUp("\U0001d41a\U0001d425\U0001d422\U0001d41c\U0001d41e"), 409);
    // The look-alike key is kept from now on: another restart changes nothing.
    restartServer();
    EXPECT_EQ(signIn("alice"), 200);
    EXPECT_EQ(signUp("\uff41lice"), 409);
    EXPECT_EQ(signUp("bob"), 201);
}

INSTANTIATE_TEST_SUITE_P(Stores, LookalikeNameTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

} // namespace
} // namespace velmora::matchd
