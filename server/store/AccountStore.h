// Where accounts (name, password hash, player) and sign-in tokens (stored as digests) are kept.
// Implementations are safe to call from several threads. insertAccount writes in the scope of the match
// desk's transaction that registers the player, so that an account and its player land together.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/WriteScope.h"

#include <optional>
#include <string>

namespace velmora::matchd {

struct Account {
    std::string name;
    // The name's case folding (PlayerNames::foldedKey): what tells names apart, the same on every store.
    std::string nameKey;
    std::string passwordHash;
    std::string playerID;
};

// A token's holder, as long as the token lasts.
struct TokenHolder {
    std::string playerID;
    double expiresAt = 0;
};

class AccountStore {
public:
    virtual ~AccountStore() = default;

    // A taken name key answers NameTaken. `scope` is the desk's transaction
    // (MatchDesk::runInTransaction) on the same database.
    virtual kit::Expected<void> insertAccount(matchservice::WriteScope& scope, const Account& account) = 0;
    // The account of a name key (the folded name).
    virtual kit::Expected<std::optional<Account>> account(const std::string& nameKey) = 0;

    virtual kit::Expected<void> insertToken(const std::string& digest, const std::string& playerID,
                                            double expiresAt) = 0;
    // The holder of a token that has not expired at `now`.
    virtual kit::Expected<std::optional<TokenHolder>> holderOfToken(const std::string& digest, double now) = 0;
    virtual kit::Expected<void> deleteToken(const std::string& digest) = 0;
    virtual kit::Expected<void> deleteExpiredTokens(double now) = 0;
};

} // namespace velmora::matchd
