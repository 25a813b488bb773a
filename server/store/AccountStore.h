// Where accounts (name, password hash, player) and sign-in tokens (stored as digests) are kept.
// Implementations are safe to call from several threads. insertAccount writes in the scope of the match
// desk's transaction that registers the player, so that an account and its player land together.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/WriteScope.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::matchd {

struct Account {
    std::string name;
    // The name's case folding (PlayerNames::foldedKey): what tells names apart, the same on every store.
    std::string nameKey;
    std::string passwordHash;
    std::string playerID;
    // The name as it looks (PlayerNames::lookalikeKey): a new name may not share it with any account.
    // Accounts made before it was kept get theirs when the server starts; look-alikes among them stay.
    std::string lookalikeKey;
};

// An account made before look-alike keys were kept.
struct UnkeyedAccount {
    std::string playerID;
    std::string name;
};

// A token's holder, as long as the token lasts.
struct TokenHolder {
    std::string playerID;
    double expiresAt = 0;
};

class AccountStore {
public:
    virtual ~AccountStore() = default;

    // A taken name key, or a look-alike key any account has, answers NameTaken. `scope` is the desk's
    // transaction (MatchDesk::runInTransaction) on the same database.
    virtual kit::Expected<void> insertAccount(matchservice::WriteScope& scope, const Account& account) = 0;
    // The account of a name key (the folded name).
    virtual kit::Expected<std::optional<Account>> account(const std::string& nameKey) = 0;

    // Up to `limit` accounts with no look-alike key yet.
    virtual kit::Expected<std::vector<UnkeyedAccount>> accountsWithoutLookalikeKey(std::size_t limit) = 0;
    // Gives each player's account its look-alike key, in one transaction.
    virtual kit::Expected<void> setLookalikeKeys(const std::vector<std::pair<std::string, std::string>>& keyOfPlayer) = 0;

    virtual kit::Expected<void> insertToken(const std::string& digest, const std::string& playerID,
                                            double expiresAt) = 0;
    // The holder of a token that has not expired at `now`.
    virtual kit::Expected<std::optional<TokenHolder>> holderOfToken(const std::string& digest, double now) = 0;
    virtual kit::Expected<void> deleteToken(const std::string& digest) = 0;
    virtual kit::Expected<void> deleteExpiredTokens(double now) = 0;
};

} // namespace velmora::matchd
