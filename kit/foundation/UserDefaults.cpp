/*
 * Keeps two dictionaries under one mutex: stored values, loaded from and rewritten to a
 * property-list file, and registered defaults held only in memory. Reads look in stored values
 * first, then registered ones, and the typed getters convert the copied Value, also parsing
 * strings. Every effective change rewrites the whole stored dictionary as a binary plist while the
 * lock is still held, so writes to the file happen one at a time.
 */
#include "kit/foundation/UserDefaults.h"

#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/detail/PlistCodec.h"

#include <system_error>

namespace kit {

UserDefaults& UserDefaults::sharedInstance() {
    // Allocated with new and never deleted, so the instance outlives static destruction.
    static auto* defaults = new UserDefaults(Paths::config() / "defaults.plist");
    return *defaults;
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code error;
    // A missing file, or one whose existence cannot be checked, leaves stored_ empty without
    // logging.
    if (!std::filesystem::exists(file_, error)) return;
    auto bytes = readFile(file_, 16u << 20);
    auto value = bytes ? detail::readPlist(*bytes) : Expected<Value>(bytes.error());
    if (value && value->isDictionary()) {
        stored_ = value->asDictionary();
    } else {
        logError("Ignoring unreadable defaults " + file_.string() + ": " +
                 (value ? std::string("not a dictionary") : value.error().message));
    }
}

Value UserDefaults::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (auto it = stored_.find(key); it != stored_.end()) return it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return {};
}

bool UserDefaults::boolForKey(const std::string& key) const {
    Value value = object(key);
    if (value.isString()) {
        std::string s = value.asString();
        // Only these four spellings count as true; any other string, such as "TRUE" or "on", gives
        // false.
        return s == "YES" || s == "yes" || s == "true" || s == "1";
    }
    return value.asBool();
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
    Value value = object(key);
    // strtoll parses a leading decimal number, so "12px" gives 12 and "abc" gives 0.
    if (value.isString()) return std::strtoll(value.asString().c_str(), nullptr, 10);
    if (value.isBool()) return value.asBool() ? 1 : 0;
    return value.asInt();
}

double UserDefaults::doubleForKey(const std::string& key) const {
    Value value = object(key);
    if (value.isString()) return std::strtod(value.asString().c_str(), nullptr);
    if (value.isBool()) return value.asBool() ? 1 : 0;
    return value.asDouble();
}

std::string UserDefaults::stringForKey(const std::string& key) const {
    Value value = object(key);
    if (value.isInt()) return std::to_string(value.asInt());
    if (value.isUInt()) return std::to_string(value.asUInt());
    return value.asString();
}

void UserDefaults::setObject(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    if (value.isNull()) {
        // Erasing a key that is not stored changes nothing, so no file is written.
        if (stored_.erase(key) == 0) return;
    } else {
        auto it = stored_.find(key);
        // The type check is needed because Value == treats Int 5 and UInt 5 as equal; without it a
        // switch between them would be skipped and never saved.
        if (it != stored_.end() && it->second == value && it->second.type() == value.type()) return;
        stored_[key] = std::move(value);
    }
    if (auto saved = saveLocked(); !saved) logError("Cannot save defaults: " + saved.error().message);
}

void UserDefaults::removeObject(const std::string& key) { setObject(key, Value()); }

void UserDefaults::registerDefaults(const Dictionary& defaults) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : defaults) registered_[key] = value;
}

Dictionary UserDefaults::storedValues() const {
    std::lock_guard lock(mutex_);
    return stored_;
}

Expected<void> UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return saveLocked();
}

Expected<void> UserDefaults::saveLocked() { return writeFileAtomically(file_, detail::writeBinaryPlist(Value(stored_))); }

} // namespace kit
