/*
 * Checks the player avatar: its drawn disc and name text, its icon and photo, the highlight ring,
 * taps, and the thinking shake with its sounds. avatar() builds a laid-out avatar at (100, 100)
 * with a fixed colour and name. ring() reaches the highlight view's layer, and soundsNamed()
 * counts the recorded sound names. Timing checks move the clock with advance().
 */
#include "WidgetTestSupport.h"
#include "kit/layers/Layer.h"
#include "kit/views/ImageView.h"
#include "kit/views/Label.h"
#include "ui/players/PlayerImage.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

const kit::Color kPlayerColor = kit::Color::rgba(0.2, 0.5, 0.8);

// Delegate that only counts the taps it receives.
class TapRecorder : public PlayerImageDelegate {
public:
    void playerImageTapped(PlayerImage&) override { ++taps; }
    int taps = 0;
};

class PlayerImageTest : public WidgetTest {
protected:
    std::shared_ptr<PlayerImage> avatar(double side = 104) {
        auto made = PlayerImage::make();
        made->setFrame({100, 100, side, side});
        made->setColor(kPlayerColor);
        made->setName("p1");
        window->addSubview(made);
        // Lays out at once so the disc and label exist before a test reads them.
        made->layoutIfNeeded();
        return made;
    }
    int soundsNamed(const std::string& name) const {
        return static_cast<int>(std::count(sounds->names.begin(), sounds->names.end(), name));
    }
    static const kit::Layer& ring(const PlayerImage& image) { return *image.highlightView()->layer(); }
};

TEST_F(PlayerImageTest, DrawsItsDiscAndTextAtAThirdOfItsHeight) {
    auto image = avatar(104);
    EXPECT_TRUE(image->layer()->contents());
    ASSERT_TRUE(image->nameLabel()->attributedText());
    // The name p1 is shown upper-cased as P1.
    EXPECT_EQ(image->nameLabel()->attributedText()->string(), "P1");
    auto font = image->nameLabel()->attributedText()->attributesAt(0).font;
    ASSERT_TRUE(font);
    EXPECT_EQ(font->size(), 33) << "104 / 3.2 = 32.5, rounded up";
    EXPECT_FALSE(image->nameLabel()->isHidden());
    EXPECT_TRUE(image->imageView()->isHidden());
    // An avatar with a side of zero draws no disc.
    EXPECT_FALSE(avatar(0)->layer()->contents()) << "no disc without a size";
}

TEST_F(PlayerImageTest, AnIconHidesTheTextAndAPhotoWinsOverTheIcon) {
    auto image = avatar();
    image->setImageName("ai-face");
    EXPECT_TRUE(image->nameLabel()->isHidden());
    EXPECT_FALSE(image->imageView()->isHidden());
    EXPECT_TRUE(image->imageView()->image());
    // An empty image name removes the icon and brings the text back.
    image->setImageName("");
    EXPECT_FALSE(image->nameLabel()->isHidden());
    EXPECT_TRUE(image->imageView()->isHidden());

    auto photo = kit::Image::create({10, 10});
    image->setImageName("ai-face");
    image->setImage(photo);
    EXPECT_EQ(image->imageView()->image(), photo);
    image->layoutIfNeeded();
    kit::Rect photoFrame = image->imageView()->frame();
    // With a 104-point side the photo is inset 104/30 ≈ 3.47 on each side, about 97.07 wide. Its
    // corner radius is half that width, which makes it round.
    EXPECT_NEAR(photoFrame.x(), 104.0 / 30, 1e-9) << "a rim of a thirtieth of the side";
    EXPECT_NEAR(photoFrame.width(), 104 - 2 * 104.0 / 30, 1e-9);
    EXPECT_NEAR(image->imageView()->layer()->cornerRadius(), photoFrame.width() / 2, 1e-9);
}

TEST_F(PlayerImageTest, TheRingReplaysOnlyOnATappableAvatar) {
    auto image = avatar();
    EXPECT_EQ(ring(*image).opacity(), 0) << "hidden from the start";
    image->setHighlight(true);
    auto first = ring(*image).animationForKey(PlayerImageHighlightView::kShowAnimationKey);
    ASSERT_TRUE(first);
    EXPECT_EQ(ring(*image).opacity(), 1);
    image->setHighlight(true);
    // While the avatar is not tappable, repeating setHighlight(true) keeps the running show
    // animation; once tappable, it replaces it with a new one.
    EXPECT_EQ(ring(*image).animationForKey(PlayerImageHighlightView::kShowAnimationKey), first);
    image->setTappable(true);
    image->setHighlight(true);
    EXPECT_NE(ring(*image).animationForKey(PlayerImageHighlightView::kShowAnimationKey), first);
    // An unanimated hide sets the ring's opacity to 0 and leaves no animation on it.
    image->setHighlightAnimated(false, false);
    EXPECT_EQ(ring(*image).opacity(), 0);
    EXPECT_FALSE(ring(*image).hasAnimations());
}

TEST_F(PlayerImageTest, ATappableAvatarPlaysItsSoundAndTellsItsDelegate) {
    auto image = avatar();
    auto recorder = std::make_shared<TapRecorder>();
    image->setDelegate(recorder);
    host->tap({150, 150});
    // A tap on an avatar that is not tappable reaches no delegate.
    EXPECT_EQ(recorder->taps, 0);
    image->setTappable(true);
    host->tap({150, 150});
    EXPECT_EQ(recorder->taps, 1);
    // Each delivered tap plays the ia sound once.
    EXPECT_EQ(soundsNamed("ia"), 1);
    image->setTappable(false);
    host->tap({150, 150});
    EXPECT_EQ(recorder->taps, 1);
}

TEST_F(PlayerImageTest, ThinkingShakesAfterAPauseUntilStopped) {
    auto image = avatar();
    image->startThinking();
    // The shake waits first: it has not started at 0.7 s, and has started with one think sound by
    // 0.85 s.
    advance(0.7);
    EXPECT_FALSE(image->isThinking());
    EXPECT_EQ(soundsNamed("think"), 0);
    advance(0.15);
    EXPECT_TRUE(image->isThinking());
    EXPECT_EQ(soundsNamed("think"), 1);
    // A second start while thinking leaves the thinking animation on the ring.
    image->startThinking();
    EXPECT_TRUE(ring(*image).animationForKey(PlayerImage::kThinkingAnimationKey));
    // Shake, pause, shake again: one sound per shake.
    advance(3);
    EXPECT_GE(soundsNamed("think"), 2);
    // stopThinking(false) plays the idea sound once, and no more shakes follow.
    image->stopThinking(false);
    EXPECT_EQ(soundsNamed("idea"), 1);
    int shakes = soundsNamed("think");
    advance(3);
    EXPECT_EQ(soundsNamed("think"), shakes) << "no cycle after the stop";
}

TEST_F(PlayerImageTest, AnEarlyStopLeavesNoTraceAndASilentStopBouncesWithoutSound) {
    auto image = avatar();
    image->startThinking();
    advance(0.5);
    // Stopping within the opening pause leaves no sound and no ring animation.
    image->stopThinking(false);
    advance(2);
    EXPECT_EQ(soundsNamed("think"), 0);
    EXPECT_EQ(soundsNamed("idea"), 0);
    EXPECT_FALSE(ring(*image).hasAnimations());

    image->startThinking();
    advance(0.9);
    // stopThinking(true) plays no idea sound and lets the shake that is already running finish by
    // itself.
    image->stopThinking(true);
    EXPECT_EQ(soundsNamed("idea"), 0);
    EXPECT_EQ(ring(*image).animationKeys(), (std::vector<std::string>{PlayerImage::kThinkingAnimationKey}))
        << "the running shake ends by itself";
    EXPECT_TRUE(ring(*image).hasAnimations());
}

} // namespace
} // namespace velmora::test
