// The player's preferences: typed values by key over registered defaults, kept in a property list.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace kit {

class UserDefaults {
public:
    // Backed by "defaults.plist" in the config folder; loaded on first use.
    static UserDefaults& sharedInstance();

    // Loads `file` when it exists; an unreadable file is logged and starts empty (and is replaced
    // on the next write).
    explicit UserDefaults(std::filesystem::path file);

    // The stored value, else the registered default, else null.
    Value object(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    std::string stringForKey(const std::string& key) const;

    // Each change is written to disk at once, atomically. Setting null removes the key.
    void setObject(const std::string& key, Value value);
    void setBool(const std::string& key, bool value) { setObject(key, Value(value)); }
    void setInteger(const std::string& key, int64_t value) { setObject(key, Value(value)); }
    void setDouble(const std::string& key, double value) { setObject(key, Value(value)); }
    void setString(const std::string& key, std::string value) { setObject(key, Value(std::move(value))); }
    void removeObject(const std::string& key);

    // Values answered for keys never set; not written to disk. Later registrations win.
    void registerDefaults(const Dictionary& defaults);

    // The stored values (without the registered defaults).
    Dictionary storedValues() const;
    const std::filesystem::path& file() const { return file_; }
    // Writes the stored values now; setters already do this, so only needed after a failed write.
    Expected<void> synchronize();

private:
    Expected<void> saveLocked();

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    Dictionary stored_;
    Dictionary registered_;
};

} // namespace kit
