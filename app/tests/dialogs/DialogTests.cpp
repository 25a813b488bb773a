/*
 * Tests the new-game dialog, and the computer-game dialog it leads to, from the home screen. A
 * recorder acts as the dialogs' delegate and notes each new game asked for and each popup
 * dismissed. The fixture shows the new-game dialog, and can tap its computer button and find the
 * computer dialog among the window's subviews. The tests check the values each button sends, the
 * online button against sign-in states, and slider levels from positions, taps and drags. They
 * also check single dismissal, dark-theme snapshots, and that the versus word fits across
 * languages and devices.
 */
#include "app/dialogs/AIAlertView.h"
#include "app/dialogs/AILevelKnob.h"
#include "app/dialogs/AILevelSlider.h"
#include "app/dialogs/NewGameAlertView.h"
#include "app/tests/AppTestSupport.h"
#include "core/services/LanguagesHandler.h"
#include "kit/text/TextLayout.h"
#include "kit/views/Label.h"
#include "online/center/OnlineCenter.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/players/PlayerImage.h"
#include "ui/style/ThemeHandler.h"

#include <gtest/gtest.h>
#include <vector>

namespace velmora::test {
namespace {

/// Notes every new game asked for and every popup gone.
struct NewGameRecorder : NewGameAlertViewDelegate {
    // One request as the delegate received it; the sender is kept as a raw pointer to compare with
    // the dialog's buttons.
    struct Asked {
        VLIconButton* sender;
        std::uint64_t mode;
        bool aiFirst;
        std::uint64_t level;
        double delay;
    };
    void newGameTappedModeAiFirstAiLevelAiDelay(VLIconButton* sender, std::uint64_t mode, bool aiFirst,
                                                std::uint64_t level, double delay) override {
        asked.push_back({sender, mode, aiFirst, level, delay});
    }
    // The pointers are only counted and compared; they are not dereferenced here.
    void alertViewDidDismiss(VLAlertView& alert) override { dismissed.push_back(&alert); }
    std::vector<Asked> asked;
    std::vector<VLAlertView*> dismissed;
};

class DialogTest : public AppTest {
protected:
    // Every test starts from the home screen.
    void SetUp() override {
        AppTest::SetUp();
        launchToHome();
    }
    std::shared_ptr<NewGameAlertView> showNewGame() {
        auto dialog = NewGameAlertView::make();
        dialog->setDelegate(recorder);
        dialog->show();
        // Lets the show animation finish before any tap or snapshot.
        advance(0.5);
        return dialog;
    }
    /// The computer-game dialog that the new-game dialog's computer button opened.
    std::shared_ptr<AIAlertView> openAIDialog() {
        auto dialog = showNewGame();
        tap(*dialog->aiButton());
        advance(0.6);
        window()->updateIfNeeded();
        for (const auto& view : window()->subviews())
            if (auto ai = std::dynamic_pointer_cast<AIAlertView>(view)) return ai;
        return nullptr;
    }
    // Shared, so both dialogs hold the same delegate and a test can compare ai->delegate() with
    // it.
    std::shared_ptr<NewGameRecorder> recorder = std::make_shared<NewGameRecorder>();
};

TEST_F(DialogTest, LocalButtonAsksForALocalGameWithTheDefaultComputerValuesAndStaysOpen) {
    auto dialog = showNewGame();
    snapshot("dialog-new-game");
    tap(*dialog->localButton());
    advance(0.5);
    ASSERT_EQ(recorder->asked.size(), 1u);
    const auto& asked = recorder->asked[0];
    EXPECT_EQ(asked.sender, dialog->localButton().get());
    EXPECT_EQ(asked.mode, GameModeLocal);
    EXPECT_FALSE(asked.aiFirst);
    // The local button still sends the computer values the dialog starts with: level 2, delay 0.4,
    // player first.
    EXPECT_EQ(asked.level, 2u);
    EXPECT_DOUBLE_EQ(asked.delay, 0.4);
    // Asking for a game neither closes this dialog nor reports a dismissal.
    EXPECT_TRUE(dialog->superview());
    EXPECT_TRUE(recorder->dismissed.empty());
}

TEST_F(DialogTest, OnlineButtonFollowsTheSignInStatus) {
    struct Case {
        OnlineStatus status;
        bool loading;
    };
    // One dialog takes every status in turn, so each case starts from the state the previous one
    // left.
    auto fresh = NewGameAlertView::make();
    for (const auto& [status, loading] :
         {Case{OnlineStatusNone, true}, Case{OnlineStatusSettingUp, true},
          Case{OnlineStatusAuthenticationPending, false}, Case{OnlineStatusAuthenticated, false},
          // A refused sign-in (a plain-http address, an outage) stops the spinner: a tap tries again.
          Case{OnlineStatusSettingUp, true}, Case{OnlineStatusSignInFailed, false}}) {
        fresh->onlineStatusChanged(status);
        EXPECT_EQ(fresh->gameCenterButton()->isLoading(), loading) << status;
        // The button must be enabled only when it is not loading; while it is loading, its enabled
        // state is not checked.
        if (!loading) {
            EXPECT_TRUE(fresh->gameCenterButton()->isEnabled()) << status;
        }
    }
    // A cancelled sign-in disables the button for the rest of this dialog's life.
    fresh->onlineStatusChanged(OnlineStatusCancelled);
    fresh->onlineStatusChanged(OnlineStatusAuthenticated);
    EXPECT_FALSE(fresh->gameCenterButton()->isEnabled());
    EXPECT_FALSE(fresh->gameCenterButton()->isLoading());
}

TEST_F(DialogTest, ComputerButtonSwapsInTheComputerDialogWithTheSameDelegate) {
    auto ai = openAIDialog();
    ASSERT_TRUE(ai);
    // The swap dismisses the new-game dialog once, reported through the shared delegate.
    EXPECT_EQ(recorder->dismissed.size(), 1u) << "the new-game dialog went";
    EXPECT_EQ(ai->delegate(), recorder);
    // The player's avatar starts highlighted; tapping p2 instead makes the computer start, as the
    // difficulty test does.
    EXPECT_TRUE(ai->p1Image()->isHighlighted());
    EXPECT_FALSE(ai->p2Image()->isHighlighted());
    snapshot("dialog-versus-ai");
}

TEST_F(DialogTest, PlayWithoutChangesStartsAMediumGameWithThePlayerFirst) {
    auto ai = openAIDialog();
    ASSERT_TRUE(ai);
    tap(*ai->playButton());
    advance(0.6);
    ASSERT_EQ(recorder->asked.size(), 1u);
    EXPECT_EQ(recorder->asked[0].mode, GameModeAI);
    EXPECT_FALSE(recorder->asked[0].aiFirst);
    // Left untouched, the slider stays on the middle level, 1, unlike the local button's 2.
    EXPECT_EQ(recorder->asked[0].level, 1u);
    EXPECT_DOUBLE_EQ(recorder->asked[0].delay, 0.4);
    EXPECT_FALSE(ai->superview());
}

TEST_F(DialogTest, EachDifficultyAndWhoStartsReachThePlayButton) {
    struct Case {
        double sliderShare;
        std::uint64_t level;
        bool computerFirst;
    };
    for (const auto& [share, level, computerFirst] :
         {Case{0.0, 0, true}, Case{0.5, 1, false}, Case{1.0, 2, true}}) {
        // Cleared each round, because every round opens a fresh dialog and must see exactly one
        // request.
        recorder->asked.clear();
        auto ai = openAIDialog();
        ASSERT_TRUE(ai);
        if (computerFirst) tap(*ai->p2Image());
        advance(0.5);
        const auto& slider = *ai->slider();
        // A point along the track: share 0 at the margin, share 1 at width minus 40 past it. At
        // width 280 with a margin of 20 that gives x 20, 140 and 260, the knob centres the knob
        // test expects.
        const double x = AILevelSlider::sliderMargin() + share * (slider.bounds().width() - 40);
        // Tapped 10 points above the slider's bottom edge, converted to window coordinates for the
        // host.
        host->tap(slider.convertPointTo({x, slider.bounds().height() - 10}, nullptr));
        advance(0.5);
        EXPECT_EQ(ai->level(), level);
        snapshot("dialog-slider-level-" + std::to_string(level));
        tap(*ai->playButton());
        advance(0.6);
        ASSERT_EQ(recorder->asked.size(), 1u);
        EXPECT_EQ(recorder->asked[0].level, level);
        EXPECT_EQ(recorder->asked[0].aiFirst, computerFirst);
    }
}

TEST_F(DialogTest, ADimmedBackgroundTapClosesTheComputerDialogWithoutAGame) {
    auto ai = openAIDialog();
    ASSERT_TRUE(ai);
    recorder->dismissed.clear();
    // The point (4, 4) is on the dimmed backdrop, outside the dialog.
    host->tap({4, 4});
    advance(0.6);
    EXPECT_TRUE(recorder->asked.empty());
    EXPECT_EQ(recorder->dismissed.size(), 1u);
}

TEST_F(DialogTest, ADialogIsDismissedOnceHoweverOftenItIsAsked) {
    auto dialog = showNewGame();
    // Two calls at once, and one more after the animation, must still give a single dismissal.
    dialog->dismiss();
    dialog->dismiss();
    advance(0.6);
    dialog->dismiss();
    advance(0.6);
    EXPECT_EQ(recorder->dismissed.size(), 1u);
}

TEST_F(DialogTest, SliderLevelFromPositions) {
    struct Case {
        double width;
        double x;
        std::uint64_t level;
    };
    auto slider = AILevelSlider::make();
    // At width 280 the ticks sit at 20, 140 and 260, and the level changes halfway between them.
    // So x 79 is easy, 80 is medium and 200 is hard: a tie goes to the harder level. Points off
    // the track clamp to the nearest end.
    for (const auto& [width, x, level] :
         {Case{280, 79, 0}, Case{280, 80, 1}, Case{280, 200, 2}, Case{280, 5, 0}, Case{280, 275, 2},
          Case{280, 140, 1}, Case{280, -50, 0},
          // No room for a track: easy, never a division by zero.
          Case{40, 30, 0}, Case{30, 25, 0}, Case{0, 0, 0}}) {
        // The height comes from the class; only the width varies.
        slider->setFrame({0, 0, width, AILevelSlider::height()});
        EXPECT_EQ(slider->levelFromPosition({x, 10}), level) << width << " " << x;
    }
}

TEST_F(DialogTest, KnobSitsOnItsTickOnTheTrack) {
    auto slider = AILevelSlider::make();
    slider->setFrame({0, 0, 280, 38});
    // The knob is 20 by 20 with its top at 16, and its centre sits on the tick, 140 for the middle
    // level.
    EXPECT_EQ(slider->knobFrameForLevel(1), (kit::Rect{130, 16, 20, 20}));
    EXPECT_EQ(slider->knobFrameForLevel(0), (kit::Rect{10, 16, 20, 20}));
    EXPECT_EQ(slider->knobFrameForLevel(2), (kit::Rect{250, 16, 20, 20}));
    // A level past the last one gives the easy frame.
    EXPECT_EQ(slider->knobFrameForLevel(7), slider->knobFrameForLevel(0));
    slider->setLevel(1);
    slider->layoutIfNeeded();
    EXPECT_EQ(slider->knob()->center(), (kit::Point{140, 26}));
    // Half the knob's side, so the knob draws as a circle.
    EXPECT_EQ(slider->knob()->layer()->cornerRadius(), 10);
}

TEST_F(DialogTest, APanSettlesOnTheTickNearestTheKnob) {
    auto ai = openAIDialog();
    ASSERT_TRUE(ai);
    const auto& slider = *ai->slider();
    const double w = slider.bounds().width();
    const double y = slider.bounds().height() - 10;
    // From the middle tick to just past three quarters: nearer the hard tick.
    const auto from = slider.convertPointTo({w / 2, y}, nullptr);
    // 80% along the track, past the 75% point that lies halfway between the middle and hard ticks,
    // so the release picks hard.
    const auto to = slider.convertPointTo({20 + 0.8 * (w - 40), y}, nullptr);
    // Counted before the drag, so only the sounds the drag plays are measured: exactly one
    // "select".
    const auto selects = std::count(sounds->names.begin(), sounds->names.end(), "select");
    host->drag(from, to);
    EXPECT_EQ(slider.level(), 2u) << "set at once on release";
    EXPECT_EQ(ai->level(), 2u);
    advance(0.5);
    // After the settle animation, the knob sits on the hard tick's frame.
    EXPECT_EQ(slider.knob()->frame(), slider.knobFrameForLevel(2));
    EXPECT_EQ(std::count(sounds->names.begin(), sounds->names.end(), "select"), selects + 1);
}

TEST_F(DialogTest, DialogsInTheDarkTheme) {
    // The hidden theme is set directly on the handler, with no unlock step.
    ThemeHandler::sharedInstance()->setTheme(ThemeHandler::kHiddenTheme);
    auto dialog = showNewGame();
    snapshot("dialog-new-game-dark");
    // Dismissed so that the computer dialog opened next comes from a new new-game dialog.
    dialog->dismiss();
    advance(0.6);
    auto ai = openAIDialog();
    ASSERT_TRUE(ai);
    snapshot("dialog-versus-ai-dark");
}

// The word between the avatars is a whole word in some languages: it stays whole on every device.
TEST_F(DialogTest, TheVersusWordIsNeverCut) {
    // Each device and language pair starts from a freshly launched home screen, so the dialog is
    // laid out for that pair.
    for (const auto& profile : kit::DeviceProfile::all()) {
        for (const char* language : {"en", "fr", "de", "es", "ja"}) {
            SCOPED_TRACE(profile.name + " " + language);
            Services::languagesHandler()->setLang(std::string(language));
            useDevice(profile);
            launchToHome();
            auto dialog = showNewGame();
            window()->updateIfNeeded();
            const auto& label = *dialog->vsLabel();
            ASSERT_TRUE(label.attributedText());
            kit::TextLayoutOptions options;
            options.width = label.bounds().size.width;
            // Laid out again at the label's own width; more than one line means the word would
            // wrap.
            const kit::TextLayout layout(*label.attributedText(), options);
            EXPECT_EQ(layout.lineCount(), 1)
                << label.attributedText()->string() << " in " << label.bounds().size.width << " points";
            // Centred, and clear of both avatars.
            const double textWidth = layout.exactSize().width;
            const double middle = label.frame().midX();
            // Each edge of the centred text must clear its avatar by kVersusGap, with half a point
            // of slack for rounding.
            EXPECT_GE(middle - textWidth / 2,
                      dialog->p1Image()->frame().maxX() + VersusAlertView::kVersusGap - 0.5)
                << label.attributedText()->string();
            EXPECT_LE(middle + textWidth / 2,
                      dialog->p2Image()->frame().minX() - VersusAlertView::kVersusGap + 0.5)
                << label.attributedText()->string();
            // One snapshot is kept, of the small-phone profile in German.
            if (profile.name == "small-phone" && std::string(language) == "de") snapshot("dialog-new-game-small-phone-de");
        }
    }
}

} // namespace
} // namespace velmora::test
