/*
 * Signs players up and in, and turns bearer tokens back into player ids. Sign-up and sign-in each
 * reserve a slot in a rate limiter and run the password hash on a bounded hashing queue. They then
 * open a session whose token is stored only as its digest. playerForToken looks in the in-memory
 * sessions_ before the store, and signOut removes a token from both. keyOlderNames fills in
 * look-alike keys for older accounts in batches.
 */
#include "server/accounts/Accounts.h"

#include "kit/gamekit/MatchServiceError.h"
#include "server/accounts/PasswordHasher.h"
#include "server/accounts/PlayerNames.h"

#include <limits>
#include <utility>
#include <vector>

namespace velmora::matchd {

namespace {

using Code = kit::MatchServiceErrorCode;

// A client that waited this long for its turn to hash has likely given up.
constexpr auto kHashingPatience = std::chrono::seconds(20);
// Sign-ins waiting for hashing, each holding a worker: about four hashes' time at most, and a few
// of them from one address.
constexpr std::size_t kWaitingHashesPerThread = 4;
constexpr std::size_t kWaitingHashesPerAddress = 4;
// Accounts given their look-alike key in one transaction at start.
constexpr std::size_t kOlderNamesPerBatch = 1000;

kit::Error wrongSignIn() {
    // The same answer for an unknown name and a wrong password.
    return kit::matchServiceError(Code::NotAuthenticated, "The account name or password is wrong");
}

// Only signUpsPerAddress and signUpWindow come from the settings; the other counts are the largest
// size_t, so in practice only the per-address count can run out.
SignInLimits signUpLimits(const AccountLimits& limits) {
    const auto unlimited = std::numeric_limits<std::size_t>::max();
    return {unlimited, limits.signUpsPerAddress, limits.signUpWindow, unlimited, limits.signUpWindow};
}

} // namespace

Accounts::Accounts(AccountStore& store, MatchDesk& desk, double tokenLifetime, std::function<double()> now,
                   AccountLimits limits)
    : store_(store)
    , desk_(desk)
    , tokenLifetime_(tokenLifetime)
    , now_(std::move(now))
    , limiter_(limits.signIn)
    , signUps_(signUpLimits(limits))
    , hashing_(HashingQueueLimits::forThreads(limits.hashingThreads, kWaitingHashesPerThread,
                                              kWaitingHashesPerAddress)) {}

// Any refusal from the queue, whether full, too slow for kHashingPatience or no longer awaited by
// the asker, comes back as NotAvailable.
kit::Expected<void> Accounts::hashFor(const Asker& asker, const std::function<void()>& work) {
    if (hashing_.run(asker.address, work, asker.stillWaiting, kHashingPatience)) return {};
    return kit::matchServiceError(Code::NotAvailable, "The server is busy; try again shortly");
}

// Made once, from a random token, and shared: a sign-in for an unknown name still runs a full
// verify, so it takes about as long as a wrong password.
const std::string& Accounts::standInHash() {
    std::call_once(standInMade_, [&] { standInHash_ = PasswordHasher::hash(PasswordHasher::newToken()); });
    return standInHash_;
}

// The order is password size, name normalization, script check, sign-up slot, hash, then the
// transaction. The slot is given back only when hashing is refused; later failures keep it
// counted.
kit::Expected<AccountAnswer> Accounts::createAccount(const std::string& name, const std::string& password,
                                                     const Asker& asker) {
    if (password.size() < kMinimumPasswordBytes || password.size() > kMaximumPasswordBytes)
        return kit::matchServiceError(Code::InvalidName, "A password has 8 to 1024 bytes");
    auto normalized = PlayerNames::normalized(name);
    if (!normalized) return normalized.error();
    if (auto oneScript = PlayerNames::checkScripts(*normalized); !oneScript) return oneScript.error();
    const double reservedAt = now_();
    if (auto wait = signUps_.reserve({}, asker.address, reservedAt)) return AccountAnswer{RetryLater{*wait}};
    std::string passwordHash;
    if (auto hashed = hashFor(asker, [&] { passwordHash = PasswordHasher::hash(password); }); !hashed) {
        signUps_.giveBack({}, asker.address, reservedAt);
        return hashed.error();
    }
    // An empty result means the hash call produced nothing.
    if (passwordHash.empty()) return kit::matchServiceError(Code::Storage, "The password cannot be hashed now");
    // The player first: the rules check the name and that nobody has it. Both in one transaction, so
    // a name is never left taken by a player that no account can sign in as.
    const std::string playerID = PasswordHasher::newIdentifier();
    kit::GamePlayer player;
    auto made = desk_.runInTransaction([&](matchservice::MatchRules& rules,
                                           matchservice::WriteScope& scope) -> kit::Expected<void> {
        auto registered = rules.registerPlayer(scope, playerID, *normalized);
        if (!registered) return registered.error();
        player = *registered;
        return store_.insertAccount(
            scope, {*normalized, PlayerNames::foldedKey(*normalized), passwordHash, playerID,
                    PlayerNames::lookalikeKey(*normalized)});
    });
    if (!made) return made.error();
    auto session = openSession(player);
    if (!session) return session.error();
    return AccountAnswer{*session};
}

kit::Expected<AccountAnswer> Accounts::signIn(const std::string& name, const std::string& password,
                                              const Asker& asker) {
    auto normalized = PlayerNames::normalized(name);
    // A name that fails to normalize still gets a key, so its attempts are limited too.
    const std::string key = PlayerNames::foldedKey(normalized ? *normalized : name);
    // The attempt is counted before the password is checked: guesses sent at once cannot all pass.
    const double reservedAt = now_();
    if (auto wait = limiter_.reserve(key, asker.address, reservedAt)) return AccountAnswer{RetryLater{*wait}};
    // A name that fails to normalize is never looked up and is handled like an unknown account.
    auto account = normalized ? store_.account(key) : kit::Expected<std::optional<Account>>(std::nullopt);
    if (!account) return account.error();
    const std::string& storedHash = *account ? account->value().passwordHash : standInHash();
    bool right = false;
    if (auto hashed = hashFor(asker, [&] { right = PasswordHasher::verify(storedHash, password); }); !hashed) {
        // Not checked, so not a guess.
        limiter_.giveBack(key, asker.address, reservedAt);
        return hashed.error();
    }
    // Both failures give the same error, and only a correct password is recorded as a success for
    // this key and address.
    if (!*account || !right) return wrongSignIn();
    limiter_.recordSuccess(key, asker.address, reservedAt);
    auto players = desk_.run([&](matchservice::MatchRules& rules) {
        return rules.loadPlayers(account->value().playerID, {account->value().playerID});
    });
    if (!players) return players.error();
    // An account row whose player the match rules cannot load.
    if (players->empty()) return kit::matchServiceError(Code::Storage, "The account's player is missing");
    auto session = openSession(players->front());
    if (!session) return session.error();
    return AccountAnswer{*session};
}

// The expiry is the current time plus the lifetime: with the default 30 days, 2,592,000 seconds
// after now. The plain token goes only to the client.
kit::Expected<Session> Accounts::openSession(const kit::GamePlayer& player) {
    Session session{player, PasswordHasher::newToken(), now_() + tokenLifetime_};
    if (auto kept = store_.insertToken(PasswordHasher::tokenDigest(session.token), player.playerID,
                                       session.expiresAt);
        !kept)
        return kept.error();
    return session;
}

kit::Expected<void> Accounts::signOut(const std::string& token) {
    const auto digest = PasswordHasher::tokenDigest(token);
    auto removed = store_.deleteToken(digest);
    // Forgotten once it is gone from the store: a read racing the sign-out cannot put it back.
    sessions_.forget(digest);
    return removed;
}

kit::Expected<std::string> Accounts::playerForToken(const std::string& token) {
    if (token.empty()) return kit::matchServiceError(Code::NotAuthenticated, "Sign in first");
    const auto digest = PasswordHasher::tokenDigest(token);
    const double now = now_();
    if (auto known = sessions_.holder(digest, now)) return *known;
    // The mark is taken before the store read and handed to remember, so a sign-out that forgets
    // this digest in between is not undone by caching the older read.
    const auto mark = sessions_.markRead();
    auto holder = store_.holderOfToken(digest, now);
    if (!holder) return holder.error();
    if (!*holder)
        return kit::matchServiceError(Code::NotAuthenticated, "The sign-in is unknown or has expired");
    sessions_.remember(digest, (*holder)->playerID, (*holder)->expiresAt, now, mark);
    return (*holder)->playerID;
}

kit::Expected<void> Accounts::forgetExpiredTokens() {
    return store_.deleteExpiredTokens(now_());
}

// Loops until a batch comes back empty, so each batch written by setLookalikeKeys must drop out of
// the next query.
kit::Expected<void> Accounts::keyOlderNames() {
    while (true) {
        auto unkeyed = store_.accountsWithoutLookalikeKey(kOlderNamesPerBatch);
        if (!unkeyed) return unkeyed.error();
        if (unkeyed->empty()) return {};
        std::vector<std::pair<std::string, std::string>> keys;
        for (const auto& account : *unkeyed)
            keys.emplace_back(account.playerID, PlayerNames::lookalikeKey(account.name));
        if (auto kept = store_.setLookalikeKeys(keys); !kept) return kept.error();
    }
}

} // namespace velmora::matchd
