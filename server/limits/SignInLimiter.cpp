#include "server/limits/SignInLimiter.h"

#include <algorithm>

namespace velmora::matchd {

SignInLimiter::SignInLimiter(SignInLimits limits)
    : limits_(limits) {}

void SignInLimiter::forgetOld(Failures& failures, double now) {
    // Guesses at many names must not grow the table without end.
    if (failures.size() < kKeysBeforeForgetting) return;
    std::erase_if(failures, [&](const auto& entry) { return entry.second.back() <= now - limits_.window; });
}

std::optional<double> SignInLimiter::retryAfterIn(Failures& failures, const std::string& key,
                                                  std::size_t limit, double now) {
    auto found = failures.find(key);
    if (found == failures.end()) return std::nullopt;
    auto& times = found->second;
    while (!times.empty() && times.front() <= now - limits_.window)
        times.pop_front();
    if (times.empty()) {
        failures.erase(found);
        return std::nullopt;
    }
    if (times.size() < limit) return std::nullopt;
    // The attempt that made the count full leaves the window first.
    return std::max(1.0, times[times.size() - limit] + limits_.window - now);
}

std::optional<double> SignInLimiter::retryAfter(const std::string& account, const std::string& address,
                                                double now) {
    std::lock_guard lock(mutex_);
    return retryAfterLocked(account, address, now);
}

std::optional<double> SignInLimiter::retryAfterLocked(const std::string& account, const std::string& address,
                                                      double now) {
    auto forAccount = retryAfterIn(byAccount_, account, limits_.failuresPerAccount, now);
    auto forAddress = retryAfterIn(byAddress_, address, limits_.failuresPerAddress, now);
    if (!forAccount) return forAddress;
    if (!forAddress) return forAccount;
    return std::max(*forAccount, *forAddress);
}

std::optional<double> SignInLimiter::reserve(const std::string& account, const std::string& address,
                                             double now) {
    std::lock_guard lock(mutex_);
    if (auto wait = retryAfterLocked(account, address, now)) return wait;
    addFailureLocked(account, address, now);
    return std::nullopt;
}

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
    byAccount_.erase(account);
    removeOne(byAddress_, address, reservedAt);
}

void SignInLimiter::giveBack(const std::string& account, const std::string& address, double reservedAt) {
    std::lock_guard lock(mutex_);
    removeOne(byAccount_, account, reservedAt);
    removeOne(byAddress_, address, reservedAt);
}

void SignInLimiter::addFailureLocked(const std::string& account, const std::string& address, double now) {
    forgetOld(byAccount_, now);
    forgetOld(byAddress_, now);
    byAccount_[account].push_back(now);
    byAddress_[address].push_back(now);
}

} // namespace velmora::matchd
