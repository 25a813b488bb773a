/*
 * Tests how deployment settings map keys to environment variable names, let the environment
 * override values loaded from JSON, mask secret values in their description, and come out empty
 * from malformed JSON.
 */
#include "kit/foundation/DeploymentSettings.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(DeploymentSettings, EnvironmentNamesAreUpperSnakeCase) {
    // Runs of capitals such as URL stay one word, digits stay with the word before them, and dots
    // become underscores; every name gets the VELMORA_ prefix.
    const std::pair<const char*, const char*> cases[] = {
        {"replayHost", "VELMORA_REPLAY_HOST"},
        {"crashReporterKey", "VELMORA_CRASH_REPORTER_KEY"},
        {"storageURL", "VELMORA_STORAGE_URL"},
        {"s3Endpoint", "VELMORA_S3_ENDPOINT"},
        {"analytics2Id", "VELMORA_ANALYTICS2_ID"},
        {"URLForAbout", "VELMORA_URL_FOR_ABOUT"},
        {"already_snake", "VELMORA_ALREADY_SNAKE"},
        {"dotted.name", "VELMORA_DOTTED_NAME"},
    };
    for (auto [key, env] : cases) EXPECT_EQ(DeploymentSettings::environmentName(key), env) << key;
}

TEST(DeploymentSettings, EnvironmentOverridesTheFile) {
    auto settings = DeploymentSettings::fromJson(R"({"replayHost": "replays.example", "retries": 3, "beta": true})");
    EXPECT_EQ(settings.string("replayHost"), "replays.example");
    // Numbers and booleans from the file are read back as their text.
    EXPECT_EQ(settings.string("retries"), "3");
    EXPECT_EQ(settings.string("beta"), "true");
    EXPECT_EQ(settings.string("missing", "fallback"), "fallback");
    // Set after the settings were loaded, so the override is looked up at read time. It is removed
    // again so later tests see the file value.
    setenv("VELMORA_REPLAY_HOST", "localhost:9000", 1);
    EXPECT_EQ(settings.string("replayHost"), "localhost:9000");
    unsetenv("VELMORA_REPLAY_HOST");
}

TEST(DeploymentSettings, SecretsAreMaskedInTheDescription) {
    auto settings = DeploymentSettings::fromJson(
        R"({"analyticsKey": "abc123", "storageSecretAccessKey": "s3cr3t", "authToken": "", "replayHost": "h"})");
    EXPECT_TRUE(DeploymentSettings::isSecret("storagePassword"));
    EXPECT_FALSE(DeploymentSettings::isSecret("leaderboardId"));
    // Secret values appear only as (set) or (empty), while other settings show their value.
    std::string text = settings.description();
    EXPECT_EQ(text.find("abc123"), std::string::npos);
    EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
    EXPECT_NE(text.find("analyticsKey = (set)"), std::string::npos);
    EXPECT_NE(text.find("authToken = (empty)"), std::string::npos);
    EXPECT_NE(text.find("replayHost = h"), std::string::npos);
}

TEST(DeploymentSettings, MalformedFileGivesNoSettings) {
    // Empty input, a top-level array, truncated JSON and plain text all give settings with no keys
    // rather than an error.
    for (const char* json : {"", "[1,2]", "{\"a\": ", "not json"})
        EXPECT_FALSE(DeploymentSettings::fromJson(json).find("a")) << json;
}

} // namespace
} // namespace kit
