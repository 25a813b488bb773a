/*
 * Implements account creation, sign-in, sign-out and token lookup on top of an AccountStore and
 * the match desk. A password is checked and hashed before any storage work. A new account's player
 * and account row are written in one desk transaction. Each success ends in openSession, which
 * makes a random token and stores only its digest, with an expiry of now plus the token lifetime.
 * Failed sign-ins are fed to a limiter keyed by the lowercased name and the client address. The
 * injected clock `now_` is the only time source here, so tests can move time.
 */
#include "server/Accounts.h"

#include "kit/foundation/TextCase.h"
#include "kit/gamekit/MatchServiceError.h"
#include "server/PasswordHasher.h"

namespace velmora::matchd {

namespace {

using Code = kit::MatchServiceErrorCode;

kit::Error wrongSignIn() {
    // The same answer for an unknown name and a wrong password.
    return kit::matchServiceError(Code::NotAuthenticated, "The account name or password is wrong");
}

} // namespace

Accounts::Accounts(AccountStore& store, MatchDesk& desk, double tokenLifetime, std::function<double()> now,
                   SignInLimits limits)
    : store_(store)
    , desk_(desk)
    , tokenLifetime_(tokenLifetime)
    , now_(std::move(now))
    , limiter_(limits) {}

std::string Accounts::limiterKey(const std::string& name) {
    // The key is lowercased because the store compares names without regard to case: "Alice" and
    // "alice" share one count of failures, so changing the case buys no fresh attempts.
    return kit::lowercased(name);
}

kit::Expected<Session> Accounts::createAccount(const std::string& name, const std::string& password) {
    // This is checked before hashing, so an oversized password costs no hashing work. Lengths of 7
    // or 1025 bytes fail; 8 and 1024 pass. The bounds count bytes, not characters.
    if (password.size() < kMinimumPasswordBytes || password.size() > kMaximumPasswordBytes)
        return kit::matchServiceError(Code::InvalidName, "A password has 8 to 1024 bytes");
    auto passwordHash = PasswordHasher::hash(password);
    // An empty hash is taken as the hasher failing. It is reported as a Storage error before
    // anything is written.
    if (passwordHash.empty())
        return kit::matchServiceError(Code::Storage, "The password cannot be hashed now");
    // The player first: the rules check the name and that nobody has it. Both in one transaction, so
    // a name is never left taken by a player that no account can sign in as.
    const std::string playerID = PasswordHasher::newIdentifier();
    // Declared outside the lambda so the registered player outlives the transaction for
    // openSession; if `work` runs again on a conflict, it is simply overwritten.
    kit::GamePlayer player;
    auto made = desk_.runInTransaction([&](kit::MatchRules& rules) -> kit::Expected<void> {
        auto registered = rules.registerPlayer(playerID, name);
        if (!registered) return registered.error();
        player = *registered;
        // If this insert fails, its error fails the whole transaction, so the player registered
        // just above is not kept either.
        return store_.insertAccount({name, passwordHash, playerID});
    });
    if (!made) return made.error();
    // A session is opened only after the transaction succeeds, so a failed creation never hands
    // out a token.
    return openSession(player);
}

std::optional<double> Accounts::signInRetryAfter(const std::string& name, const std::string& address) {
    // The name is keyed the same way as in recordFailure, so the check and the record refer to the
    // same count.
    return limiter_.retryAfter(limiterKey(name), address, now_());
}

kit::Expected<Session> Accounts::signIn(const std::string& name, const std::string& password,
                                        const std::string& address) {
    // A store error is returned as is and is not counted as a failed attempt.
    auto account = store_.account(name);
    if (!account) return account.error();
    // An unknown name and a wrong password take the same branch and each count one failure, so
    // guessing names is throttled just like guessing passwords.
    if (!*account || !PasswordHasher::verify(account->value().passwordHash, password)) {
        limiter_.recordFailure(limiterKey(name), address, now_());
        return wrongSignIn();
    }
    limiter_.recordSuccess(limiterKey(name));
    auto players = desk_.run([&](kit::MatchRules& rules) {
        return rules.loadPlayers(account->value().playerID, {account->value().playerID});
    });
    if (!players) return players.error();
    // The account exists but its player does not. This is a Storage error, and no token is issued.
    if (players->empty()) return kit::matchServiceError(Code::Storage, "The account's player is missing");
    return openSession(players->front());
}

kit::Expected<Session> Accounts::openSession(const kit::GamePlayer& player) {
    // With now at 1000 and a lifetime of 86400, expiresAt is 87400. The token stays valid while
    // the store finds it unexpired at the current time.
    Session session{player, PasswordHasher::newToken(), now_() + tokenLifetime_};
    // Only the digest is written, so the plain token exists only in the returned Session.
    if (auto kept = store_.insertToken(PasswordHasher::tokenDigest(session.token), player.playerID,
                                       session.expiresAt);
        !kept)
        return kept.error();
    return session;
}

kit::Expected<void> Accounts::signOut(const std::string& token) {
    // The token is digested exactly as in openSession so the row is found. The result is whatever
    // deleteToken reports.
    return store_.deleteToken(PasswordHasher::tokenDigest(token));
}

kit::Expected<std::string> Accounts::playerForToken(const std::string& token) {
    // An empty token is refused before any digest or store call.
    if (token.empty()) return kit::matchServiceError(Code::NotAuthenticated, "Sign in first");
    auto player = store_.playerForToken(PasswordHasher::tokenDigest(token), now_());
    if (!player) return player.error();
    // The outer Expected reports the store call; an empty inner optional means the token is
    // unknown or has expired.
    if (!*player)
        return kit::matchServiceError(Code::NotAuthenticated, "The sign-in is unknown or has expired");
    return **player;
}

kit::Expected<void> Accounts::forgetExpiredTokens() {
    // MatchServer's sweep calls this. Expired tokens already fail lookups; this only removes their
    // rows.
    return store_.deleteExpiredTokens(now_());
}

} // namespace velmora::matchd
