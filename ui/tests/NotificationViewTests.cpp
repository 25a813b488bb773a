/*
 * Checks the refusal banner: how it drops in, stays, hides, sizes itself to its text, and copes
 * with unusual call orders. The fixture adds a 300-wide banner to the window. refuse() acts as the
 * owner: it sets the text, places the banner by its new height, then shows it. Position and
 * opacity come from the presentation layer, so they reflect the animation at the current clock.
 * alerts() counts the alert sounds played.
 */
#include "WidgetTestSupport.h"
#include "kit/layers/TextLayer.h"
#include "kit/text/TextLayout.h"
#include "ui/banner/NotificationView.h"
#include "ui/style/StyleSheet.h"

#include <cmath>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class NotificationViewTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        banner = std::make_shared<NotificationView>();
        banner->setWidth(300);
        window->addSubview(banner);
    }
    // The owner's part: the text, the resting place from the new height, then show.
    void refuse(const std::string& message) {
        banner->setMessage(message);
        // The top edge goes at 20 points: the centre is 20 plus half the height that setMessage
        // just set, so setMessage must come first.
        banner->setCenter({187.5, 20 + banner->bounds().size.height / 2});
        banner->show();
    }
    double shownY() const { return banner->layer()->presentation().position.y; }
    double shownOpacity() const { return banner->layer()->presentation().opacity; }
    double restY() const { return banner->center().y; }
    int alerts() const {
        return static_cast<int>(std::count(sounds->names.begin(), sounds->names.end(), "alert"));
    }

    std::shared_ptr<NotificationView> banner;
};

TEST_F(NotificationViewTest, DropsInStaysTwoSecondsThenSlidesUpAndFades) {
    refuse("You cannot play there");
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(alerts(), 1);
    // advance(0) lets the show begin so that its first frame can be read.
    advance(0);
    EXPECT_NEAR(shownY(), -100, 1e-6) << "starts above the screen";
    advance(1.5);
    EXPECT_NEAR(shownY(), restY(), 1e-6);
    EXPECT_DOUBLE_EQ(shownOpacity(), 1);

    // Visibility ends exactly 2 s after the show: still in at 1.99 s, out at 2.0 s.
    advance(0.49);
    EXPECT_TRUE(banner->isVisible()) << "still in at 1.99 s";
    advance(0.01);
    EXPECT_FALSE(banner->isVisible());
    // The hide takes about a quarter second. Midway the banner is above rest and partly faded, and
    // by 0.255 s it is fully faded.
    advance(0.125);
    EXPECT_LT(shownY(), restY());
    EXPECT_GT(shownY(), -200);
    EXPECT_GT(shownOpacity(), 0);
    EXPECT_LT(shownOpacity(), 1);
    advance(0.13);
    EXPECT_DOUBLE_EQ(shownOpacity(), 0);
    // Once faded, the banner's position returns to rest, so the next show starts from a known
    // place.
    EXPECT_NEAR(shownY(), restY(), 1e-6) << "back at rest, ready for the next show";
    EXPECT_EQ(alerts(), 1);
}

TEST_F(NotificationViewTest, RefusalsOneSecondApartKeepOneBannerInUntilTwoSecondsAfterTheLast) {
    const std::string messages[] = {"Not there", "That square is not next to one of your tiles, try another",
                                    "No plays left"};
    double heights[3];
    for (int i = 0; i < 3; ++i) {
        refuse(messages[i]);
        heights[i] = banner->bounds().size.height;
        EXPECT_EQ(banner->textLayer()->string(), messages[i]);
        advance(0.05);
        if (i > 0) {
            EXPECT_NEAR(shownY(), restY(), 1e-6) << "no second drop";
        }
        // Refusals land at 0, 1 and 2 s, and each is checked 0.05 s later for no second drop.
        if (i < 2) advance(0.95);
    }
    EXPECT_GT(heights[1], heights[0]) << "the height follows the text";
    EXPECT_EQ(heights[2], heights[0]);
    EXPECT_EQ(alerts(), 1);
    // 0.05 + 1.94 puts the clock 1.99 s after the last refusal; the next 0.01 s ends the showing.
    advance(1.94);
    EXPECT_TRUE(banner->isVisible());
    advance(0.01);
    EXPECT_FALSE(banner->isVisible()) << "4 s after the first refusal";
}

TEST_F(NotificationViewTest, ARefusalDuringTheHideComesBackFromWhereTheBannerIs) {
    refuse("Not there");
    // 2.1 s is 0.1 s into the hide, with the banner between -100 and its rest.
    advance(2.1);
    ASSERT_FALSE(banner->isVisible());
    const double hidingY = shownY();
    ASSERT_LT(hidingY, restY());
    ASSERT_GT(hidingY, -100) << "the case only shows when the banner is below the usual start";

    refuse("Still not there");
    advance(0);
    EXPECT_EQ(alerts(), 2);
    EXPECT_TRUE(banner->isVisible());
    // The new show starts from where the hiding banner is, at full opacity, and plays a second
    // alert.
    EXPECT_NEAR(shownY(), hidingY, 1e-6);
    EXPECT_DOUBLE_EQ(shownOpacity(), 1) << "no longer fading";
    advance(1.5);
    EXPECT_NEAR(shownY(), restY(), 1e-6);
    EXPECT_DOUBLE_EQ(shownOpacity(), 1);
    advance(0.6);
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(NotificationViewTest, SizesItselfToTheTextWithTenPointInsets) {
    const std::string message =
        "This tile is cut off from its king, so it cannot be fortified until the path is open again";
    banner->setMessage(message);
    kit::TextLayoutOptions options;
    options.width = 280;
    kit::TextLayout layout(kit::AttributedString(message, {banner->textLayer()->font()}), options);
    ASSERT_EQ(layout.lineCount(), 3);
    // The height is the text's exact height rounded up, plus 10 points above and below; the width
    // stays 300, with 280 for the text.
    EXPECT_EQ(banner->bounds(), kit::Rect(0, 0, 300, std::ceil(layout.exactSize().height) + 20));
    EXPECT_EQ(banner->textLayer()->frame(), kit::Rect(10, 10, 280, std::ceil(layout.exactSize().height)));
    EXPECT_FALSE(banner->isVisible()) << "sizing does not show";
}

TEST_F(NotificationViewTest, HidingWhatIsNotShownTakesNoTimeAndStillCompletes) {
    bool done = false;
    // Hiding a banner that is not shown still runs the completion on the next tick, and plays no
    // sound.
    banner->hideWithCompletion([&] { done = true; });
    advance(0);
    EXPECT_TRUE(done);
    EXPECT_TRUE(sounds->names.empty());

    refuse("Not there");
    done = false;
    advance(0.5);
    // A hide called 0.5 s into a show completes after about 0.25 s: not yet at 0.2 s, done by 0.26
    // s.
    banner->hideWithCompletion([&] { done = true; });
    advance(0.2);
    EXPECT_FALSE(done);
    advance(0.06);
    EXPECT_TRUE(done);
}

TEST_F(NotificationViewTest, ABannerOutsideAnyWindowOrGoneBeforeItsHideIsHarmless) {
    banner->removeFromSuperview();
    refuse("Not there");
    EXPECT_TRUE(banner->isVisible());
    advance(2.5);
    EXPECT_FALSE(banner->isVisible());

    refuse("Not there either");
    // Dropping the banner before its hide fires must cause no failure; the second refusal's alert
    // still counts.
    banner.reset();
    advance(3);
    EXPECT_EQ(alerts(), 2);
}

TEST_F(NotificationViewTest, Snapshot) {
    refuse("That square is not next to one of your tiles");
    advance(1);
    // Sampled at x 60 on the resting centre line, the banner's fill is the button background
    // colour.
    EXPECT_TRUE(
        colorNear(host->render()->colorAt({60, restY()}), *StyleSheet::sharedInstance()->buttonBackgroundColor()));
    snapshot("banner");
}

} // namespace
} // namespace velmora::test
