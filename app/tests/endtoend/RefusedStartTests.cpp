#include "app/shell/ProgramStart.h"
#include "app/shell/RefusedStartDelegate.h"
#include "app/shell/RefusedStartViewController.h"
#include "app/tests/endtoend/EndToEndTest.h"
#include "core/services/LanguagesHandler.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/ProfileLock.h"
#include "kit/views/KeyboardInput.h"
#include "kit/views/Label.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace velmora::test {
namespace {

using kit::Key;

// The refused start as the player meets it: launched, the window says why, and Close (or Escape) ends
// the program.
class RefusedStart : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        Services::languagesHandler()->setLang(std::string("en"));
    }
    void beginRun() {
        start = ProgramStart::begin([this] { ++closes; });
    }
    void launchRefused(const std::string& expectedReason, const std::string& picture) {
        ASSERT_TRUE(start && start->isRefused());
        EXPECT_EQ(start->exitStatus(0), 1) << "a refused start ends with 1 however it is closed";
        ASSERT_TRUE(host->launch(start->delegate()));
        advance(0.5);
        auto refusal = std::dynamic_pointer_cast<RefusedStartDelegate>(start->delegate());
        ASSERT_TRUE(refusal && refusal->window() && refusal->screen());
        screen = refusal->screen();
        refusal->window()->updateIfNeeded();

        EXPECT_NE(screen->reasonLabel()->text().find(expectedReason), std::string::npos)
            << screen->reasonLabel()->text();
        const kit::Rect shown = refusal->window()->bounds();
        for (const kit::View* part : {static_cast<const kit::View*>(screen->reasonLabel().get()),
                                      static_cast<const kit::View*>(screen->closeButton().get())}) {
            const kit::Rect frame = part->convertRectTo(part->bounds(), nullptr);
            EXPECT_GT(frame.height(), 20);
            EXPECT_TRUE(frame.minX() >= 0 && frame.minY() >= 0 && frame.maxX() <= shown.maxX() &&
                        frame.maxY() <= shown.maxY())
                << "all of it in the window";
        }
        EXPECT_TRUE(kit::KeyboardInput::isReachable(*screen->closeButton()));
        // The text is drawn: the label's area is not all background.
        const auto picture_ = host->render();
        const kit::Rect label =
            screen->reasonLabel()->convertRectTo(screen->reasonLabel()->bounds(), nullptr);
        const kit::Color background = picture_->colorAt({1, 1});
        bool inked = false;
        for (double y = label.minY(); y < label.maxY() && !inked; y += 1)
            for (double x = label.minX(); x < label.maxX() && !inked; x += 1)
                inked = picture_->colorAt({x, y}).hexString() != background.hexString();
        EXPECT_TRUE(inked);
        snapshot(picture);

        host->tap(centreOf(*screen->closeButton()));
        EXPECT_EQ(closes, 1) << "Close ends the program";
        EXPECT_TRUE(host->pressKey({Key::Escape}));
        EXPECT_EQ(closes, 2) << "so does Escape";
    }

    std::optional<ProgramStart> start;
    std::shared_ptr<RefusedStartViewController> screen;
    int closes = 0;
};

TEST_F(RefusedStart, ASecondCopyOnTheSameProfileTellsWhyInTheGamesWindow) {
    auto held = kit::ProfileLock::acquire(kit::Paths::data() / "velmora.lock");
    ASSERT_TRUE(held.ok()) << held.error().message;
    beginRun();
    launchRefused("already running with this profile", "refused-start-second-copy");
}

TEST_F(RefusedStart, ADataFolderThatCannotBeWrittenIsNamedInTheGamesWindow) {
    // A file where the profile's folders should be: nothing can be made below it, also as root (for
    // whom a read-only folder is no obstacle).
    const std::string home = std::getenv("VELMORA_HOME");
    const auto blocker = kit::Paths::temp() / "not-a-folder";
    { std::ofstream(blocker) << "x"; }
    setenv("VELMORA_HOME", blocker.c_str(), 1);
    beginRun();
    setenv("VELMORA_HOME", home.c_str(), 1);
    const auto data = (blocker / "data").string();
    launchRefused("cannot write to its data folder " + data, "refused-start-read-only");
}

} // namespace
} // namespace velmora::test
