// Counts failed sign-ins per account name and per client address over a sliding window, so a
// password cannot be guessed at speed. Safe to call from several threads.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace velmora::matchd {

struct SignInLimits {
    std::size_t failuresPerAccount = 5;
    std::size_t failuresPerAddress = 20;
    double window = 300.0;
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
    using Failures = std::map<std::string, std::deque<double>>;
    static constexpr std::size_t kKeysBeforeForgetting = 10000;
    void forgetOld(Failures& failures, double now);
    std::optional<double> retryAfterIn(Failures& failures, const std::string& key, std::size_t limit,
                                       double now);
    std::optional<double> retryAfterLocked(const std::string& account, const std::string& address, double now);
    static void removeOne(Failures& failures, const std::string& key, double reservedAt);
    void addFailureLocked(const std::string& account, const std::string& address, double now);

    SignInLimits limits_;
    std::mutex mutex_;
    Failures byAccount_;
    Failures byAddress_;
};

} // namespace velmora::matchd
