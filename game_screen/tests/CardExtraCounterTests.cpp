/*
 * Tests the floating "+N" counter that pops over a board square and then flies its small square to
 * a target point. The tests check its text, the layout of the square beside the text, the move
 * time it returns, its fading and colour on the way, and where the square lands. counterOver
 * builds each counter in the window's root layer. squareShownAt reads the drawn square back in
 * window coordinates. Timing checks step the shared clock with advance, so each expected opacity
 * or colour follows from the show and hide delays passed to
 * showCountToPointWithShowDelayHideDelayColor.
 */
#include "CardTestSupport.h"
#include "core/services/Services.h"
#include "core/tests/GameTestSupport.h"
#include "game_screen/cards/DefaultPlayerCard.h"
#include "game_screen/cards/ExtraCounterLayer.h"
#include "ui/style/StyleSheet.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// A fixed player colour; the tests look for it on the square once the counter starts flying.
const kit::Color kExtraCounterPlayerColor = kit::Color::rgba(0.9, 0.2, 0.1);

class ExtraCounterTest : public CardTest {
protected:
    /// A counter over a board square of `side` points centred at `at`, in the window's layer.
    std::shared_ptr<ExtraCounterLayer> counterOver(kit::Point at, double side = 60) {
        auto counter = ExtraCounterLayer::make();
        counter->setBounds({0, 0, side, side});
        // The position is taken as the square's centre, which squareShownAt relies on when it
        // subtracts half the bounds.
        counter->setPosition(at);
        // Added to the window's root layer so its presentation position is already in window
        // coordinates.
        window->layer()->addSublayer(counter);
        return counter;
    }
    /// Where the counter's square is drawn now, in the window's coordinates.
    static kit::Point squareShownAt(const ExtraCounterLayer& counter) {
        // The presentation copy holds the values drawn mid-animation, so this follows the flight
        // rather than the final model values.
        auto shown = counter.presentation();
        kit::Point square = counter.microTileLayer()->position();
        // Example: a 60-point counter at (100, 100) has its top-left corner at (70, 70), so a
        // square placed at (22, 30) inside it is drawn at (92, 100).
        return {shown.position.x - shown.bounds.width() / 2 + square.x,
                shown.position.y - shown.bounds.height() / 2 + square.y};
    }
};

TEST_F(ExtraCounterTest, ShowsThePlusCount) {
    // Covers one and two digits, with a fresh counter for each count; the text is read without
    // advancing the clock, so the call itself sets it.
    for (std::uint64_t count : {1u, 2u, 12u}) {
        auto counter = counterOver({100, 100});
        counter->showCountToPointWithShowDelayHideDelayColor(count, {100, 400}, 0, 1, kExtraCounterPlayerColor);
        EXPECT_EQ(counter->counterText()->string(), "+" + std::to_string(count));
    }
}

TEST_F(ExtraCounterTest, PlacesSquareAndTextSideBySideCentredWithSharpCorners) {
    auto counter = counterOver({100, 100});
    counter->counterText()->setString("+1");
    counter->layoutSublayers();
    auto square = counter->microTileLayer();
    auto text = counter->counterText();
    EXPECT_EQ(square->bounds().size, (kit::Size{8, 8}));
    EXPECT_EQ(square->cornerRadius(), 0);
    double textWidth = text->bounds().width();
    EXPECT_GT(textWidth, 0);
    // Square and text are centred as one group 8 + 2 + textWidth wide. For a 14-point text the
    // square's centre is round(44 / 2) = 22 and the text's centre is round(22 + 4 + 2 + 7) = 35,
    // so the group spans 18 to 42 about the middle at 30.
    EXPECT_EQ(square->position().x, std::round((60 - (textWidth + 2)) / 2));
    // Half of the 60-point side puts both on the vertical middle.
    EXPECT_EQ(square->position().y, 30);
    EXPECT_EQ(text->position().x, std::round(square->position().x + 4 + 2 + textWidth / 2));
    EXPECT_EQ(text->position().y, 30);

    // The device is switched before the second counter is made, so only that counter picks up the
    // tablet size of 16.
    useDevice(kit::DeviceProfile::tablet());
    auto big = counterOver({100, 100});
    big->layoutSublayers();
    EXPECT_EQ(big->microTileLayer()->bounds().size, (kit::Size{16, 16}));
}

TEST_F(ExtraCounterTest, AnswersTheMoveTimeWithoutDelayOrPause) {
    auto counter = counterOver({100, 100});
    counter->counterText()->setString("+1");
    counter->layoutSublayers();
    // The target of a layer standing still: its own square's place.
    kit::Point still = squareShownAt(*counter);
    EXPECT_NEAR(counter->showCountToPointWithShowDelayHideDelayColor(1, still, 0, 1, kExtraCounterPlayerColor), 0, 1e-6);

    auto other = counterOver({100, 100});
    // A 60-by-80 offset is 100 points away and answers 0.22, with the show and hide delays left
    // out of the returned time.
    EXPECT_NEAR(other->showCountToPointWithShowDelayHideDelayColor(1, {still.x + 60, still.y + 80}, 0, 1,
                                                                   kExtraCounterPlayerColor),
                0.22, 1e-6);
}

TEST_F(ExtraCounterTest, PopsThenFliesSoItsSquareLandsOnTheTarget) {
    auto light = StyleSheet::sharedInstance()->lightTextColor();
    // A wide text and an odd side: the square still lands on the target.
    for (double side : {60.0, 45.0}) {
        auto counter = counterOver({100, 100}, side);
        kit::Point target{300, 500};
        double move =
            counter->showCountToPointWithShowDelayHideDelayColor(123, target, 0.1, 0.5, kExtraCounterPlayerColor);
        EXPECT_EQ(counter->presentation().opacity, 0) << "hidden before the pop";
        advance(0.3);
        EXPECT_NEAR(counter->presentation().opacity, 1, 1e-6);
        EXPECT_TRUE(colorNear(counter->microTileLayer()->color(), *light)) << "neutral while it pops";
        advance(0.25);
        EXPECT_TRUE(colorNear(counter->microTileLayer()->color(), kExtraCounterPlayerColor))
            << "the player's once it flies";
        EXPECT_NEAR(counter->counterText()->presentation().opacity, 1, 1e-6);
        // The clock has run 0.55 so far; this step brings it to move + 0.6, past the 0.5 hide
        // delay plus the move time.
        advance(move - 0.05 + 0.1);
        kit::Point landed = squareShownAt(*counter);
        EXPECT_NEAR(landed.x, target.x, 1e-6) << "side " << side;
        EXPECT_NEAR(landed.y, target.y, 1e-6) << "side " << side;
        EXPECT_EQ(counter->counterText()->presentation().opacity, 0) << "the text is gone on arrival";
        EXPECT_LT(counter->microTileLayer()->presentation().opacity, 1) << "the square fades at the target";
        EXPECT_TRUE(counter->superlayer());
        // The counter must be gone from its superlayer within 0.2 more.
        advance(0.2);
        EXPECT_FALSE(counter->superlayer()) << "the counter leaves once its flight ends";
    }
}

TEST_F(ExtraCounterTest, FliesFromItsBoardSquareOntoTheCardsRow) {
    auto local = LocalGame::make();
    auto card = std::make_shared<DefaultPlayerCard>();
    card->setFrame({195, 60, 150, 150});
    card->setColor(kExtraCounterPlayerColor);
    card->setPlayer(local.game->player1());
    window->addSubview(card);
    card->layoutIfNeeded();

    // A board tile of the player's under the counter.
    auto tile = kit::Layer::make();
    tile->setFrame({70, 420, 60, 60});
    tile->setCornerRadius(8);
    tile->setBackgroundColor(kExtraCounterPlayerColor);
    window->layer()->addSublayer(tile);
    auto counter = counterOver({100, 450});

    // Past the end of the row the counter still lands on its last square.
    kit::Point target = card->convertPointTo(card->microTilePositionAtIndex(4), nullptr);
    EXPECT_EQ(target, card->convertPointTo(card->microTilePositionAtIndex(3), nullptr));
    double move = counter->showCountToPointWithShowDelayHideDelayColor(2, target, 0, 0.4, kExtraCounterPlayerColor);
    // At 0.35 the counter is still popping, before the 0.4 hide delay.
    advance(0.35);
    cardSnapshot("extra-counter-pop");
    // The clock now stands at 0.4 + move / 2, mid-flight.
    advance(0.05 + move / 2);
    cardSnapshot("extra-counter-flight");
    // At 0.45 + move the flight is over and the square is checked on the target.
    advance(move / 2 + 0.05);
    kit::Point landed = squareShownAt(*counter);
    EXPECT_NEAR(landed.x, target.x, 1e-6);
    EXPECT_NEAR(landed.y, target.y, 1e-6);
}

} // namespace
} // namespace velmora::test
