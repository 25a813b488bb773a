/*
 * Shared fixture for the tutorial screen tests. SetUp builds on StackScreenTest and shows the home
 * screen; open() creates the tutorial controller from a bundle, the shared one by default, makes
 * the FinishRecorder its delegate, pushes it animated and runs 1.5 s so the push settles.
 * fixture() points a bundle at a named folder under the test data directory, and tutorialSnapshot
 * names its pictures with the "tutorial" prefix.
 */
#pragma once

#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileView.h"
#include "tutorial/screens/TutorialGameViewController.h"
#include "tutorial/tests/TutorialHand.h"
#include "ui/tests/StackScreenTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace velmora::test {

/// Counts the tutorial's ends.
struct FinishRecorder : TutorialViewControllerDelegate {
    // How many times the tutorial reported its end; tests compare it with 0 or 1.
    int finished = 0;
    void tutorialDidFinish() override { ++finished; }
};

/// A headless window with a navigation stack, as the settings push the tutorial; pictures go to
/// "tutorial-<name>.png".
class TutorialScreenTest : public StackScreenTest {
protected:
    void SetUp() override {
        StackScreenTest::SetUp();
        showHome();
    }
    std::shared_ptr<TutorialGameViewController> open(const kit::Bundle& bundle = kit::Bundle::sharedInstance()) {
        auto screen = TutorialGameViewController::initFromSettings(true, bundle);
        // The delegate is set before the push, so a script that ends during open() is still
        // counted.
        screen->setDelegate(finishes);
        stack->pushViewController(screen, true);
        advance(1.5);
        return screen;
    }
    void tutorialSnapshot(const std::string& name) { writeSnapshot("tutorial", name); }
    static kit::Bundle fixture(const char* name) {
        return kit::Bundle(std::filesystem::path(VELMORA_TEST_DATA_DIR) / name);
    }

    // One recorder per test object; a test that opens several screens resets it itself.
    std::shared_ptr<FinishRecorder> finishes = std::make_shared<FinishRecorder>();
};

} // namespace velmora::test
