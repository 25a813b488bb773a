/*
 * Keeps three tables of attempt times, each a deque with the oldest first: per account-and-address
 * pair, per address, and per account, all under one mutex. reserve checks them through
 * retryAfterLocked and, when none is full, appends `now` to all three, so every attempt counts as
 * a failure from the start. recordSuccess and giveBack later remove that attempt by its timestamp.
 * The wait answered is the longest that any table demands, in the caller's seconds.
 */
#include "server/limits/SignInLimiter.h"

#include <algorithm>
#include <iterator>

namespace velmora::matchd {

SignInLimiter::SignInLimiter(SignInLimits limits)
    : limits_(limits) {}

std::string SignInLimiter::fromAddress(const std::string& account, const std::string& address) {
    // A name holds no line break, so the pair cannot be taken for another.
    return account + '\n' + address;
}

// With the defaults this is 3600 s, so pair entries live long enough for accountHold to ask
// whether the address failed at the account.
double SignInLimiter::pairWindow() const {
    return std::max(limits_.window, limits_.accountWindow);
}

// The sweep starts only at kKeysBeforeForgetting keys. It drops keys whose newest time has left
// the window; below that size, stale keys stay until a lookup prunes them.
void SignInLimiter::forgetOld(Failures& failures, double window, double now) {
    // Guesses at many names must not grow the table without end.
    if (failures.size() < kKeysBeforeForgetting) return;
    std::erase_if(failures, [&](const auto& entry) { return entry.second.back() <= now - window; });
}

// Lookups also clean up: expired times are popped in place, and a key left empty is erased.
const std::deque<double>* SignInLimiter::recent(Failures& failures, const std::string& key, double window,
                                                double now) {
    auto found = failures.find(key);
    if (found == failures.end()) return nullptr;
    auto& times = found->second;
    while (!times.empty() && times.front() <= now - window)
        times.pop_front();
    if (times.empty()) {
        failures.erase(found);
        return nullptr;
    }
    return &times;
}

std::optional<double> SignInLimiter::waitBelow(const std::deque<double>& times, std::size_t limit, double window,
                                               double now) {
    const auto inWindow = std::find_if(times.begin(), times.end(), [&](double t) { return t > now - window; });
    const auto count = static_cast<std::size_t>(std::distance(inWindow, times.end()));
    if (count < limit) return std::nullopt;
    // The attempt that made the count full leaves the window first.
    return std::max(1.0, times[times.size() - limit] + window - now);
}

std::optional<double> SignInLimiter::retryAfter(const std::string& account, const std::string& address,
                                                double now) {
    std::lock_guard lock(mutex_);
    return retryAfterLocked(account, address, now);
}

std::optional<double> SignInLimiter::accountHold(const std::string& account, const std::deque<double>* fromHere,
                                                 double now) {
    // The owner's right password must not wait for what others guessed: only addresses that took part
    // in the guessing are held, each until the account has room again or its own failures there age out.
    if (!fromHere) return std::nullopt;
    const auto* everywhere = recent(byAccount_, account, limits_.accountWindow, now);
    if (!everywhere) return std::nullopt;
    const auto accountFull = waitBelow(*everywhere, limits_.failuresPerAccount, limits_.accountWindow, now);
    if (!accountFull) return std::nullopt;
    // Example: the account's limit frees in 1200 s, and this address last failed at it 3000 s ago
    // in a 3600 s window. The address waits min(1200, 600) = 600 s.
    return std::min(*accountFull, std::max(1.0, fromHere->back() + limits_.accountWindow - now));
}

std::optional<double> SignInLimiter::retryAfterLocked(const std::string& account, const std::string& address,
                                                      double now) {
    std::optional<double> wait;
    const auto hold = [&](std::optional<double> held) {
        if (held) wait = std::max(wait.value_or(0.0), *held);
    };
    // The pair deque is pruned over the longer window, but waitBelow counts its limit only over
    // `window`.
    const auto* fromHere = recent(byAccountAndAddress_, fromAddress(account, address), pairWindow(), now);
    if (fromHere) hold(waitBelow(*fromHere, limits_.failuresPerAccountAndAddress, limits_.window, now));
    if (const auto* atAddress = recent(byAddress_, address, limits_.window, now))
        hold(waitBelow(*atAddress, limits_.failuresPerAddress, limits_.window, now));
    hold(accountHold(account, fromHere, now));
    return wait;
}

std::optional<double> SignInLimiter::reserve(const std::string& account, const std::string& address,
                                             double now) {
    std::lock_guard lock(mutex_);
    // Check and record under one lock, so attempts sent together cannot all pass the same check.
    if (auto wait = retryAfterLocked(account, address, now)) return wait;
    addFailureLocked(account, address, now);
    return std::nullopt;
}

// Removes one time equal to reservedAt. When it has already aged out, nothing changes.
void SignInLimiter::removeOne(Failures& failures, const std::string& key, double reservedAt) {
    auto found = failures.find(key);
    if (found == failures.end()) return;
    auto& times = found->second;
    if (auto reserved = std::find(times.begin(), times.end(), reservedAt); reserved != times.end())
        times.erase(reserved);
    if (times.empty()) failures.erase(found);
}

void SignInLimiter::recordSuccess(const std::string& account, const std::string& address, double reservedAt) {
    std::lock_guard lock(mutex_);
    // The pair's whole history clears, while the address and the account each lose only this
    // attempt.
    byAccountAndAddress_.erase(fromAddress(account, address));
    removeOne(byAddress_, address, reservedAt);
    // Guesses made elsewhere still count against the account; only this attempt is given back.
    removeOne(byAccount_, account, reservedAt);
}

void SignInLimiter::giveBack(const std::string& account, const std::string& address, double reservedAt) {
    std::lock_guard lock(mutex_);
    removeOne(byAccountAndAddress_, fromAddress(account, address), reservedAt);
    removeOne(byAddress_, address, reservedAt);
    removeOne(byAccount_, account, reservedAt);
}

void SignInLimiter::addFailureLocked(const std::string& account, const std::string& address, double now) {
    // Sweeps run only here, because adding is the only way the tables gain keys.
    forgetOld(byAccountAndAddress_, pairWindow(), now);
    forgetOld(byAddress_, limits_.window, now);
    forgetOld(byAccount_, limits_.accountWindow, now);
    byAccountAndAddress_[fromAddress(account, address)].push_back(now);
    byAddress_[address].push_back(now);
    byAccount_[account].push_back(now);
}

} // namespace velmora::matchd
