// Accounts and sign-in: new accounts make a player through the match rules, passwords are kept as
// Argon2id hashes, and a sign-in hands out a token once, kept only as its digest until it expires.
// Hashing runs on the hashing queue, only for clients still waiting, after the attempt was counted.
#pragma once

#include "kit/gamekit/GamePlayer.h"
#include "server/accounts/HashingQueue.h"
#include "server/accounts/SessionCache.h"
#include "server/limits/SignInLimiter.h"
#include "server/matches/MatchDesk.h"
#include "server/store/AccountStore.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace velmora::matchd {

struct Session {
    kit::GamePlayer player;
    // Shown to the client this once; the server keeps only its digest.
    std::string token;
    double expiresAt = 0;
};

// Too many attempts: the client may try again after this many seconds.
struct RetryLater {
    double seconds = 1;
};

using AccountAnswer = std::variant<Session, RetryLater>;

struct AccountLimits {
    SignInLimits signIn;
    // New accounts one address may make in the window.
    std::size_t signUpsPerAddress = 10;
    double signUpWindow = 3600.0;
    // Passwords hashed at once.
    std::size_t hashingThreads = 2;
};

// Who asks: the client's address, and whether it still waits for the answer.
struct Asker {
    std::string address;
    std::function<bool()> stillWaiting;
};

class Accounts {
public:
    static constexpr std::size_t kMinimumPasswordBytes = 8;
    static constexpr std::size_t kMaximumPasswordBytes = 1024;

    Accounts(AccountStore& store, MatchDesk& desk, double tokenLifetime, std::function<double()> now,
             AccountLimits limits = {});

    kit::Expected<AccountAnswer> createAccount(const std::string& name, const std::string& password,
                                               const Asker& asker);
    // An unknown name costs the same hashing as a wrong password, and answers the same.
    kit::Expected<AccountAnswer> signIn(const std::string& name, const std::string& password, const Asker& asker);
    kit::Expected<void> signOut(const std::string& token);
    // The signed-in player of a token; NotAuthenticated when it is unknown or expired. A token signed out
    // on another server sharing the database may still pass here for SessionCache::kRecheckSeconds.
    kit::Expected<std::string> playerForToken(const std::string& token);
    kit::Expected<void> forgetExpiredTokens();
    // Gives the accounts made before look-alike keys were kept theirs, so that no new name passes for
    // theirs. Their own keys stay as they are: they keep signing in and being found. Run at start.
    kit::Expected<void> keyOlderNames();

private:
    kit::Expected<Session> openSession(const kit::GamePlayer& player);
    // Runs the hashing on the queue; NotAvailable (at once when the queue is full) when it could not
    // run for a waiting client.
    kit::Expected<void> hashFor(const Asker& asker, const std::function<void()>& work);
    // A hash of a password nobody has, verified against for unknown names.
    const std::string& standInHash();

    AccountStore& store_;
    MatchDesk& desk_;
    double tokenLifetime_;
    std::function<double()> now_;
    SignInLimiter limiter_;
    SignInLimiter signUps_;
    HashingQueue hashing_;
    SessionCache sessions_;
    std::once_flag standInMade_;
    std::string standInHash_;
};

} // namespace velmora::matchd
