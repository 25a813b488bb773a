// Counts failed sign-ins per account name from each client address, per client address, and per
// account name from everywhere (a slower limit over a longer window), so a password cannot be guessed
// at speed while a guesser elsewhere does not lock the owner out: past the account's limit only the
// addresses that failed at it within that window are held back, and an address that has not gets its
// attempt checked. Safe to call from several threads.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace velmora::matchd {

struct SignInLimits {
    // Within `window`: one account name from one address, and one address for every name.
    std::size_t failuresPerAccountAndAddress = 5;
    std::size_t failuresPerAddress = 20;
    double window = 300.0;
    // Within `accountWindow`: one account name from every address together. Past it, an address that
    // failed at the name within this window waits; the others are still checked.
    std::size_t failuresPerAccount = 30;
    double accountWindow = 3600.0;
};

class SignInLimiter {
public:
    explicit SignInLimiter(SignInLimits limits = {});

    // Seconds to wait before the next attempt may be made; empty when it may be made now.
    std::optional<double> retryAfter(const std::string& account, const std::string& address, double now);
    // Takes an attempt at `now` when the account and the address have room for one (empty answer);
    // otherwise answers the seconds to wait and takes nothing. The attempt counts as a failure from
    // the start, so guesses sent at once are held back like guesses sent one after another.
    std::optional<double> reserve(const std::string& account, const std::string& address, double now);
    // The reserved attempt at `reservedAt` was right: the account's count clears and the address gets
    // that attempt back (only that one: one good account must not open the way for guesses at others).
    void recordSuccess(const std::string& account, const std::string& address, double reservedAt);
    // The reserved attempt at `reservedAt` was never made (the server could not check it): both
    // counts get it back.
    void giveBack(const std::string& account, const std::string& address, double reservedAt);

private:
    // Attempt times per key, oldest first.
    using Failures = std::map<std::string, std::deque<double>>;
    static constexpr std::size_t kKeysBeforeForgetting = 10000;
    void forgetOld(Failures& failures, double window, double now);
    // The times of `key` still within `window` (older ones dropped); null when none are.
    static const std::deque<double>* recent(Failures& failures, const std::string& key, double window, double now);
    // Seconds until fewer than `limit` of `times` lie within `window`; empty when fewer already do.
    static std::optional<double> waitBelow(const std::deque<double>& times, std::size_t limit, double window,
                                           double now);
    static std::string fromAddress(const std::string& account, const std::string& address);
    // Past the account's limit: how long an address that failed at it waits (none for the others).
    std::optional<double> accountHold(const std::string& account, const std::deque<double>* fromHere, double now);
    std::optional<double> retryAfterLocked(const std::string& account, const std::string& address, double now);
    static void removeOne(Failures& failures, const std::string& key, double reservedAt);
    void addFailureLocked(const std::string& account, const std::string& address, double now);
    double pairWindow() const;

    SignInLimits limits_;
    std::mutex mutex_;
    // Kept for the longer of the two windows: the account's limit asks whether this address failed.
    Failures byAccountAndAddress_;
    Failures byAddress_;
    Failures byAccount_;
};

} // namespace velmora::matchd
