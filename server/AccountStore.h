// Where accounts (name, password hash, player) and sign-in tokens (stored as digests) are kept: tables
// on the match store's own connection, so that an account and its player are made in one transaction.
// Callers take the match desk's turn for every call, as for the match store itself.
#pragma once

#include "kit/foundation/Expected.h"

#include <optional>
#include <string>

namespace velmora::matchd {

struct Account {
    std::string name;
    std::string passwordHash;
    std::string playerID;
};

class AccountStore {
public:
    virtual ~AccountStore() = default;

    // Names compare without regard to case; a taken name answers NameTaken.
    virtual kit::Expected<void> insertAccount(const Account& account) = 0;
    virtual kit::Expected<std::optional<Account>> account(const std::string& name) = 0;

    virtual kit::Expected<void> insertToken(const std::string& digest, const std::string& playerID,
                                            double expiresAt) = 0;
    // The player of a token that has not expired at `now`.
    virtual kit::Expected<std::optional<std::string>> playerForToken(const std::string& digest,
                                                                     double now) = 0;
    virtual kit::Expected<void> deleteToken(const std::string& digest) = 0;
    virtual kit::Expected<void> deleteExpiredTokens(double now) = 0;
};

} // namespace velmora::matchd
