// A new account and its player are made together or not at all, on both stores: a server stopped
// between the two writes leaves the name free, never taken by a player nobody can sign in as.
#include "kit/gamekit/MatchServiceError.h"
#include "server/accounts/Accounts.h"
#include "server/matches/MatchDesk.h"
#include "server/store/StoreFactory.h"
#include "server/tests/MatchServerTestSupport.h"

namespace velmora::matchd {
namespace {

// The real store, but the server stops right after the account row is written: the insert reports
// a failure although its row is there, in the transaction that must now roll back.
class StopsAfterInsertingAccount : public AccountStore {
public:
    // Wraps a real store; every call except insertAccount is passed straight through to it.
    explicit StopsAfterInsertingAccount(AccountStore& store)
        : store_(store) {}

    // The real insert runs first, in the caller's write scope, so the row exists when the Storage
    // error is returned. If that insert itself fails, its own error is returned unchanged.
    kit::Expected<void> insertAccount(matchservice::WriteScope& scope, const Account& account) override {
        if (auto inserted = store_.insertAccount(scope, account); !inserted) return inserted;
        return kit::matchServiceError(kit::MatchServiceErrorCode::Storage, "The server stopped");
    }
    kit::Expected<std::optional<Account>> account(const std::string& name) override {
        return store_.account(name);
    }
    kit::Expected<std::vector<UnkeyedAccount>> accountsWithoutLookalikeKey(std::size_t limit) override {
        return store_.accountsWithoutLookalikeKey(limit);
    }
    kit::Expected<void> setLookalikeKeys(const std::vector<std::pair<std::string, std::string>>& keyOfPlayer) override {
        return store_.setLookalikeKeys(keyOfPlayer);
    }
    kit::Expected<void> insertToken(const std::string& digest, const std::string& playerID,
                                    double expiresAt) override {
        return store_.insertToken(digest, playerID, expiresAt);
    }
    kit::Expected<std::optional<TokenHolder>> holderOfToken(const std::string& digest, double now) override {
        return store_.holderOfToken(digest, now);
    }
    kit::Expected<void> deleteToken(const std::string& digest) override { return store_.deleteToken(digest); }
    kit::Expected<void> deleteExpiredTokens(double now) override { return store_.deleteExpiredTokens(now); }

private:
    AccountStore& store_;
};

// Runs once per store kind. The folder name joins the process id and the kind, so the two kinds
// and separate test processes never share files.
class AccountCreationTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("matchd-accounts-" + std::to_string(::getpid()) + "-" + storeKindName({GetParam(), 0}));
        // Clears whatever an earlier run with the same name left behind.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        auto stores = StoreFactory::open(testDatabaseAddress(GetParam(), folder_));
        ASSERT_TRUE(stores) << stores.error().message;
        accountStore_ = std::move(stores->accounts);
        matchservice::MatchRulesOptions rules;
        // The match rules and the accounts all read the same fixed clock, 1.8e9 seconds.
        rules.now = [] { return 1.8e9; };
        desk_ = std::make_unique<MatchDesk>(std::move(stores->matches), rules);
    }
    void TearDown() override {
        // The stores are released before their folder is deleted.
        accountStore_.reset();
        desk_.reset();
        std::filesystem::remove_all(folder_);
    }

    // Accounts is built over whichever store is passed, so a test can go through the stopping
    // wrapper or the real store on the same desk.
    Accounts accountsOn(AccountStore& store) {
        return Accounts(store, *desk_, 3600, [] { return 1.8e9; });
    }
    // Looks the player up by alias through the desk. A failed lookup is marked as a test failure
    // and also returns false.
    bool playerNamed(const std::string& name) {
        auto found =
            desk_->run([&](matchservice::MatchRules& rules) { return rules.loadPlayerWithAlias("", name); });
        EXPECT_TRUE(found) << found.error().message;
        return found && !found->empty();
    }

    std::filesystem::path folder_;
    std::unique_ptr<AccountStore> accountStore_;
    std::unique_ptr<MatchDesk> desk_;
};

// The first creation goes through the wrapper and must fail with Storage. Both stores are then
// read directly to show that nothing of it stayed.
TEST_P(AccountCreationTest, AStopBetweenTheTwoWritesLeavesNeitherBehind) {
    StopsAfterInsertingAccount stopping(*accountStore_);
    const Asker asker{"127.0.0.1", nullptr};
    auto failed = accountsOn(stopping).createAccount("Ann", "password1", asker);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(kit::isMatchServiceError(failed.error(), kit::MatchServiceErrorCode::Storage));

    auto account = accountStore_->account("ann");
    ASSERT_TRUE(account);
    EXPECT_FALSE(*account) << "the account row went with the failed transaction";
    EXPECT_FALSE(playerNamed("Ann")) << "the player went with it";

    // Creating the same name on the real store now succeeds, and signing in reaches that same
    // player id, so the name was really free.
    auto accounts = accountsOn(*accountStore_);
    auto created = accounts.createAccount("Ann", "password1", asker);
    ASSERT_TRUE(created && std::holds_alternative<Session>(*created)) << "the name is free again";
    auto signedIn = accounts.signIn("Ann", "password1", asker);
    ASSERT_TRUE(signedIn && std::holds_alternative<Session>(*signedIn));
    EXPECT_EQ(std::get<Session>(*signedIn).player.playerID, std::get<Session>(*created).player.playerID);
}

// Each test runs on SQLite and on Postgres, named by storeKindName.
INSTANTIATE_TEST_SUITE_P(Stores, AccountCreationTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), storeKindName);

} // namespace
} // namespace velmora::matchd
