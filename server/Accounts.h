// Accounts and sign-in: new accounts make a player through the match rules, passwords are kept as
// Argon2id hashes, and a sign-in hands out a token once, kept only as its digest until it expires.
#pragma once

#include "kit/gamekit/GamePlayer.h"
#include "server/AccountStore.h"
#include "server/MatchDesk.h"
#include "server/SignInLimiter.h"

#include <functional>
#include <optional>
#include <string>

namespace velmora::matchd {

struct Session {
    kit::GamePlayer player;
    // Shown to the client this once; the server keeps only its digest.
    std::string token;
    double expiresAt = 0;
};

class Accounts {
public:
    static constexpr std::size_t kMinimumPasswordBytes = 8;
    static constexpr std::size_t kMaximumPasswordBytes = 1024;

    Accounts(AccountStore& store, MatchDesk& desk, double tokenLifetime, std::function<double()> now,
             SignInLimits limits = {});

    kit::Expected<Session> createAccount(const std::string& name, const std::string& password);
    // Seconds the client must wait before trying to sign in from `address` as `name`; empty: now.
    std::optional<double> signInRetryAfter(const std::string& name, const std::string& address);
    kit::Expected<Session> signIn(const std::string& name, const std::string& password,
                                  const std::string& address);
    kit::Expected<void> signOut(const std::string& token);
    // The signed-in player of a token; NotAuthenticated when it is unknown or expired.
    kit::Expected<std::string> playerForToken(const std::string& token);
    kit::Expected<void> forgetExpiredTokens();

private:
    kit::Expected<Session> openSession(const kit::GamePlayer& player);
    static std::string limiterKey(const std::string& name);

    AccountStore& store_;
    MatchDesk& desk_;
    double tokenLifetime_;
    std::function<double()> now_;
    SignInLimiter limiter_;
};

} // namespace velmora::matchd
