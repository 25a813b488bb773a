#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"

namespace velmora::servicestest {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A fresh hub, no stored preferences, the virtual clock, and the main bundle at `bundleRoot` (the
// built bundle when empty) for the length of a test.
class ServicesFixture {
public:
    explicit ServicesFixture(const std::filesystem::path& bundleRoot = {}) : savedBundle_(kit::Bundle::sharedInstance()) {
        if (!bundleRoot.empty()) kit::Bundle::sharedInstance() = kit::Bundle(bundleRoot);
        for (const char* key : {"Sound", "Language"}) kit::UserDefaults::sharedInstance().removeObject(key);
        kit::RunLoop::sharedInstance().useVirtualClock();
        Services::reset();
        Localization::sharedInstance().setFallbackBundle(nullptr);
    }
    ~ServicesFixture() {
        Services::reset();
        Localization::sharedInstance().setFallbackBundle(nullptr);
        kit::Bundle::sharedInstance() = savedBundle_;
        for (const char* key : {"Sound", "Language"}) kit::UserDefaults::sharedInstance().removeObject(key);
    }

private:
    kit::Bundle savedBundle_;
};

inline std::filesystem::path languagesFixture() { return std::filesystem::path(VELMORA_TEST_DATA_DIR) / "languages"; }

} // namespace velmora::servicestest
