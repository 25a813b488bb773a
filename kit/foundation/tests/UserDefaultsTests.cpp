/*
 * Tests UserDefaults backed by a plist file: typed setters and getters, persistence to a fresh
 * instance on the same file, registered defaults that answer only until a value is set, zero-like
 * answers for missing keys, recovery from a damaged file, and where the shared instance keeps its
 * file. Each test writes into its own TempFolder.
 */
#include "TempFolder.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

using testing::TempFolder;

TEST(UserDefaults, TypedValuesPersistAcrossInstances) {
    TempFolder temp;
    auto file = temp / "defaults.plist";
    {
        UserDefaults defaults(file);
        defaults.setBool("sound", true);
        defaults.setInteger("level", -2);
        defaults.setDouble("volume", 0.75);
        defaults.setString("name", "Ada");
        defaults.setObject("recent", Value(Array{Value("a"), Value("b")}));
        defaults.setString("gone", "soon");
        // A removed key must be gone from the file too; it reads back as null below.
        defaults.removeObject("gone");
    }
    // The first instance has been destroyed, so this one sees only what reached the file.
    UserDefaults reloaded(file);
    EXPECT_TRUE(reloaded.boolForKey("sound"));
    EXPECT_EQ(reloaded.integerForKey("level"), -2);
    EXPECT_DOUBLE_EQ(reloaded.doubleForKey("volume"), 0.75);
    EXPECT_EQ(reloaded.stringForKey("name"), "Ada");
    EXPECT_EQ(reloaded.object("recent").at(1), Value("b"));
    EXPECT_TRUE(reloaded.object("gone").isNull());
}

TEST(UserDefaults, RegisteredDefaultsAnswerUntilSetAndAreNotStored) {
    TempFolder temp;
    UserDefaults defaults(temp / "d.plist");
    defaults.registerDefaults({{"sound", Value(true)}, {"level", Value(1)}});
    EXPECT_TRUE(defaults.boolForKey("sound"));
    defaults.setBool("sound", false);
    EXPECT_FALSE(defaults.boolForKey("sound"));
    // Removing the stored value lets the registered default answer again.
    defaults.removeObject("sound");
    EXPECT_TRUE(defaults.boolForKey("sound"));
    EXPECT_EQ(defaults.integerForKey("level"), 1);
    // A new instance on the same file finds "level" null, because registered defaults are never
    // written out.
    EXPECT_FALSE(UserDefaults(temp / "d.plist").object("level").isNull() == false);
}

TEST(UserDefaults, MissingKeysReadAsZeros) {
    TempFolder temp;
    UserDefaults defaults(temp / "none.plist");
    EXPECT_FALSE(defaults.boolForKey("x"));
    EXPECT_EQ(defaults.integerForKey("x"), 0);
    EXPECT_EQ(defaults.doubleForKey("x"), 0);
    EXPECT_EQ(defaults.stringForKey("x"), "");
}

TEST(UserDefaults, DamagedFileStartsEmptyAndIsReplacedOnWrite) {
    TempFolder temp;
    auto file = temp / "defaults.plist";
    // Writes content that cannot be parsed as a property list.
    ASSERT_TRUE(writeFileAtomically(file, "bplist00 garbage").ok());
    std::vector<std::string> errors;
    Log::setCaptureHook([&](LogLevel level, const std::string& message) {
        if (level == LogLevel::Error) errors.push_back(message);
    });
    UserDefaults defaults(file);
    // Cleared straight after construction, so only errors logged while loading are counted, and
    // exactly one is expected.
    Log::setCaptureHook(nullptr);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(defaults.storedValues().empty());
    defaults.setInteger("level", 3);
    // The first write replaces the damaged file, and a new instance reads the value back.
    EXPECT_EQ(UserDefaults(file).integerForKey("level"), 3);
}

TEST(UserDefaults, StandardLivesInTheConfigFolder) {
    EXPECT_EQ(UserDefaults::sharedInstance().file(), Paths::config() / "defaults.plist");
}

} // namespace
} // namespace kit
