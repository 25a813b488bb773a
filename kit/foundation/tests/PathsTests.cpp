/*
 * Checks where the Paths folders land in three cases: an explicit VELMORA_HOME, XDG variables with
 * a HOME, and neither of them. ScopedEnvironment lets a test change variables and puts them back
 * when it ends, so later tests see the harness's setup again.
 */
#include "kit/foundation/Paths.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace kit {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and restores them afterwards.
class ScopedEnvironment {
public:
    // Records the value before the change, or its absence when unset, so the destructor can
    // restore or unset it; a null value unsets the variable.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Restores in reverse order, so a name set twice ends with the value saved first, the one it
    // had before the test.
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Paths, VelmoraHomeHoldsEveryFolder) {
    // Relies on the test run having VELMORA_HOME set; every folder is a fixed child of it and must
    // exist after the call.
    fs::path home = fs::path(std::getenv("VELMORA_HOME"));
    EXPECT_EQ(Paths::config(), home / "config");
    EXPECT_EQ(Paths::data(), home / "data");
    EXPECT_EQ(Paths::caches(), home / "caches");
    EXPECT_EQ(Paths::temp(), home / "tmp");
    for (const auto& folder : {Paths::config(), Paths::data(), Paths::caches(), Paths::temp()})
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
}

TEST(Paths, XdgFoldersWithoutVelmoraHome) {
    fs::path base = fs::path(std::getenv("VELMORA_HOME")) / "xdg";
    ScopedEnvironment env;
    env.set("VELMORA_HOME", nullptr);
    env.set("HOME", (base / "home").c_str());
    env.set("XDG_CONFIG_HOME", (base / "cfg").c_str());
    // A relative XDG path is passed over, so data falls back to HOME/.local/share; the unset cache
    // variable falls back to HOME/.cache.
    env.set("XDG_DATA_HOME", "relative/is/ignored");
    env.set("XDG_CACHE_HOME", nullptr);
    EXPECT_EQ(Paths::config(), base / "cfg/velmora");
    EXPECT_EQ(Paths::data(), base / "home/.local/share/velmora");
    EXPECT_EQ(Paths::caches(), base / "home/.cache/velmora");
    // The config folder is created with access for its owner only and nothing for group or others.
    EXPECT_EQ(fs::status(Paths::config()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(Paths, WithoutHomeAPrivateFolderIsMadeAndNothingPrePlacedIsFollowed) {
    ScopedEnvironment env;
    env.set("VELMORA_HOME", nullptr);
    env.set("HOME", nullptr);
    env.set("XDG_DATA_HOME", nullptr);
    const fs::path data = Paths::data();
    // data is privateHome/.local/share/velmora, so three parent_path steps climb back to the
    // private home.
    const fs::path privateHome = data.parent_path().parent_path().parent_path();
    EXPECT_NE(privateHome, fs::temp_directory_path());
    EXPECT_EQ(privateHome.parent_path(), fs::temp_directory_path());
    // symlink_status rather than status, so a link placed there beforehand fails the check instead
    // of being followed.
    EXPECT_EQ(fs::symlink_status(privateHome).type(), fs::file_type::directory);
    EXPECT_EQ(fs::status(privateHome).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(data, privateHome / ".local/share/velmora");
    fs::remove_all(privateHome);
}

} // namespace
} // namespace kit
