/*
 * Shared fixtures and checks for the UI tests. FreshThemeTest gives each test its own home folder
 * and clears the theme preferences before and after it runs. colorNear compares optional colours
 * within a tolerance and reports both colours on failure. writeSnapshot writes an image as a PNG
 * under the snapshot directory.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "core/services/Services.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"

namespace velmora::test {

/// Starts each test as a first run: an empty hub and no theme preferences.
class FreshThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test has its own folders: tests run side by side in separate processes.
        static const std::string base = std::getenv("VELMORA_HOME") ? std::getenv("VELMORA_HOME") : "/tmp/velmora-ui";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string home = base + "/" + info->test_suite_name() + "." + info->name();
        setenv("VELMORA_HOME", home.c_str(), 1);
        clear();
    }
    void TearDown() override { clear(); }

private:
    // Resets the services and removes the stored theme and the unlock flag, so each test sees a
    // first run.
    static void clear() {
        Services::reset();
        auto& defaults = kit::UserDefaults::sharedInstance();
        defaults.removeObject("theme");
        defaults.removeObject("UnlockSecretThemeKey");
    }
};

// Missing colours fail. Alpha is always compared, but RGB only when the expected alpha is above
// zero, since a fully transparent colour shows nothing. The default tolerance of 2.5/255 lets 2
// eight-bit steps pass and fails at 3.
inline ::testing::AssertionResult colorNear(const std::optional<kit::Color>& actual, const kit::Color& expected,
                                            double tolerance = 2.5 / 255) {
    if (!actual) return ::testing::AssertionFailure() << "no colour";
    auto off = [&](double a, double b) { return std::abs(a - b) > tolerance; };
    if (off(actual->alpha, expected.alpha) ||
        (expected.alpha > 0 && (off(actual->red, expected.red) || off(actual->green, expected.green) ||
                                off(actual->blue, expected.blue))))
        return ::testing::AssertionFailure() << "got " << actual->hexString() << " alpha " << actual->alpha
                                             << ", expected " << expected.hexString() << " alpha " << expected.alpha;
    return ::testing::AssertionSuccess();
}

// Creates the folder when needed, then writes the image as name.png.
inline void writeSnapshot(const kit::Image& image, const std::string& folder, const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(VELMORA_SNAPSHOT_DIR) / folder;
    std::filesystem::create_directories(dir);
    image.writePNG(dir / (name + ".png"));
}

} // namespace velmora::test
