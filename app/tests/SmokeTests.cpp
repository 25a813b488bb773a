/*
 * Runs the built program under a virtual X display and checks the screenshot it leaves. A helper
 * looks up each needed tool in PATH, and the test is skipped when one is missing. The test marks
 * the tutorial as shown, then runs a script under timeout and xvfb-run. Finally it reads the PNG
 * the script writes and checks the image size, the theme background in the middle, and dark pixels
 * where the settings icon sits.
 */
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "ui/style/StyleSheet.h"
#include "ui/tests/UiTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tries each colon-separated PATH entry in turn. For "/usr/bin:/bin" it checks "/usr/bin/xdotool",
// then "/bin/xdotool", and stops once start passes the end.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string all(path);
    for (size_t start = 0; start <= all.size();) {
        const size_t end = std::min(all.find(':', start), all.size());
        if (access((all.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

using VelmoraSmokeTest = velmora::test::FreshThemeTest;

TEST_F(VelmoraSmokeTest, StartsUnderXvfbTakesClicksReachesTheHomeScreenAndEndsOnCtrlQNotOnEscape) {
    for (const char* tool : {"xvfb-run", "xdotool", "import", "timeout"})
        if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::filesystem::path shot = std::filesystem::path(VELMORA_SNAPSHOT_DIR) / "velmora-smoke.png";
    std::filesystem::create_directories(shot.parent_path());
    std::filesystem::remove(shot);
    // A later run: the first one shows the welcome screen before the home screen.
    auto& defaults = kit::UserDefaults::sharedInstance();
    // Synchronised before the run, so the launched program sees the flag when it starts.
    defaults.setBool("TutorialAlreadyShown", true);
    ASSERT_TRUE(defaults.synchronize().ok());
    const int scale = VELMORA_TEST_TIME_SCALE;
    // The time limit grows with the time scale: 60 s at scale 1, 120 s at scale 2. The script gets
    // the executable, the screenshot path and the scale.
    const std::string command = "timeout " + std::to_string(60 * scale) +
                                " xvfb-run -a -s '-screen 0 800x800x24' " VELMORA_TEST_DATA_DIR "/smoke.sh '" +
                                VELMORA_EXECUTABLE "' '" + shot.string() + "' " + std::to_string(scale);
    const int status = std::system(command.c_str());
    // A process ended by a signal fails here; a nonzero exit code fails on the next line.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    auto image = kit::Image::readPNG(shot);
    ASSERT_TRUE(image) << "no screenshot at " << shot;
    EXPECT_EQ(image->pixelWidth(), 375);
    EXPECT_EQ(image->pixelHeight(), 667);
    // The home screen within 5 s: the theme's background, not the black window, and the settings icon
    // drawn in the top left corner, where the splash has nothing.
    const auto background = velmora::StyleSheet::sharedInstance()->backgroundColor();
    ASSERT_TRUE(background);
    // x 187 is the middle column of the 375-pixel-wide shot.
    EXPECT_TRUE(velmora::test::colorNear(image->pixel(187, 150), *background));
    int darkPixels = 0;
    // A 28 by 28 square, 784 pixels in all; more than 20 with red under 0.5 counts as the icon
    // being there.
    for (int y = 12; y < 40; ++y)
        for (int x = 12; x < 40; ++x)
            if (image->pixel(x, y).red < 0.5) ++darkPixels;
    EXPECT_GT(darkPixels, 20) << "no settings icon: the home screen was not reached";
}

} // namespace
