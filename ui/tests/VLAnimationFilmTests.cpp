/*
 * Renders film strips of VLAnimation builders running on a tile layer and writes them as PNGs for
 * viewing. Each test also checks the colour at the tile's centre in the rendered frames. SetUp
 * puts the run loop on its virtual clock and builds an 80×80 root layer holding a 68×68 tile inset
 * by 6. film renders that tree through a Compositor at times offset from the current clock, then
 * joins the frames side by side 80 points apart.
 */
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Context.h"
#include "kit/layers/Compositor.h"
#include "ui/animation/VLAnimation.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace velmora {
namespace {

using namespace kit;

// Film strips of a few builders on a tile, for people to look at (build/snapshots/animation/).
class VLAnimationFilm : public testing::Test {
protected:
    void SetUp() override {
        RunLoop::sharedInstance().useVirtualClock(5);
        root_->setFrame({0, 0, 80, 80});
        root_->setBackgroundColor(Color::rgba(0.96, 0.95, 0.92));
        tile_->setFrame({6, 6, 68, 68});
        tile_->setContents(square(Color::rgba(0.86, 0.85, 0.82)));
        tile_->setShadowOffset({0, 0});
        tile_->setShadowRadius(4);
        root_->addSublayer(tile_);
    }

    // Fills a rounded square inset 3 in a 68-point image. On the tile at offset 6, the root's
    // point (40, 40) falls inside the fill.
    static ImagePtr square(const Color& color) {
        return Image::render({68, 68}, 2, [&](Context& c) {
            c.setFillColor(color);
            c.fillRoundedRect({3, 3, 62, 62}, CornerRadii::all(6));
        });
    }

    // Frames at the given times after now, side by side; returns the frames too.
    std::vector<ImagePtr> film(const std::string& name, const std::vector<double>& times) {
        // Frames are rendered at start + t for each given time. Because the clock itself is not
        // advanced, animations added just before are sampled at those offsets.
        Compositor compositor(2);
        double start = Clock::mediaTime();
        std::vector<ImagePtr> frames;
        for (double t : times)
            frames.push_back(compositor.renderImage(*root_, start + t));
        auto strip = Image::render({80.0 * static_cast<double>(frames.size()), 80}, 2, [&](Context& c) {
            for (std::size_t i = 0; i < frames.size(); ++i)
                c.drawImage(*frames[i], Point{80.0 * static_cast<double>(i), 0});
        });
        auto folder = std::filesystem::path(VELMORA_SNAPSHOT_DIR) / "animation";
        std::filesystem::create_directories(folder);
        strip->writePNG(folder / (name + ".png"));
        return frames;
    }

    LayerPtr root_ = Layer::make();
    LayerPtr tile_ = Layer::make();
};

// The green image is set as the tile's final contents before the animation is added. The
// cross-fade after the 0.1 s delay starts at the empty square's 0.85 green and ends at 0.62. The
// 0.15 s frame must be strictly between the two.
TEST_F(VLAnimationFilm, TileTurnsToThePlayersColourWithADip) {
    auto empty = tile_->contents();
    auto green = square(Color::rgba(0.30, 0.62, 0.38));
    tile_->setContents(green);
    tile_->addAnimation(
        VLAnimation::tileTransitionWithBackgroundImagesAtDelaysScale({empty, green}, {0.1}, true));
    auto frames = film("tile-transition", {0, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4});
    EXPECT_NEAR(frames.front()->colorAt({40, 40}).green, 0.85, 0.02);
    EXPECT_NEAR(frames.back()->colorAt({40, 40}).green, 0.62, 0.02);
    Color middle = frames[2]->colorAt({40, 40}); // during the change
    EXPECT_GT(middle.green, 0.64);
    EXPECT_LT(middle.green, 0.84);
    // A cross-fade only ever mixes the two colours.
    for (const auto& frame : frames) {
        Color c = frame->colorAt({40, 40});
        EXPECT_LE(c.red, 0.87);
        EXPECT_GE(c.red, 0.29);
        EXPECT_LE(c.green, 0.86);
        EXPECT_GE(c.green, 0.61);
    }
}

TEST_F(VLAnimationFilm, WaveSquareAppearsFromABlankImageWithADip) {
    auto blank = Image::create({1, 1}, 2);
    auto green = square(Color::rgba(0.30, 0.62, 0.38));
    tile_->setContents(green);
    tile_->addAnimation(
        VLAnimation::tileTransitionWithBackgroundImagesAtDelaysScale({blank, green}, {0}, true));
    auto frames = film("wave-square", {0, 0.04, 0.08, 0.12, 0.16, 0.2, 0.25, 0.3});
    // Only the square's own colour over the table, at a share rising from nothing to all of it.
    std::vector<double> shares;
    for (const auto& frame : frames) {
        Color c = frame->colorAt({40, 40});
        // The share is derived from red against the root background's 0.96. For example, red 0.63
        // gives (0.96 - 0.63)/0.66 = 0.5, and green must then be near 0.95 + 0.5·(0.62 - 0.95) ≈
        // 0.785.
        const double share = (0.96 - c.red) / (0.96 - 0.30);
        EXPECT_NEAR(c.green, 0.95 + share * (0.62 - 0.95), 0.02);
        if (!shares.empty()) {
            // The share may not fall by more than 0.01 from one frame to the next.
            EXPECT_GE(share, shares.back() - 0.01);
        }
        shares.push_back(share);
    }
    EXPECT_NEAR(shares.front(), 0, 0.02);
    EXPECT_GT(shares[1], 0.2);
    EXPECT_LT(shares[1], 0.8);
    EXPECT_NEAR(shares.back(), 1, 0.02);
}

TEST_F(VLAnimationFilm, PopInAndBounceWithShadow) {
    // Before the 0.1 s delay the tile is transparent, so the background's red 0.96 shows; at the
    // end the square's 0.86 shows.
    tile_->addAnimation(VLAnimation::standardAppearanceAnimationAfterDelay(0.1));
    auto frames = film("pop-in", {0, 0.09, 0.13, 0.19, 0.25, 0.31, 0.37, 0.46});
    EXPECT_NEAR(frames[0]->colorAt({40, 40}).red, 0.96, 0.02); // transparent before its delay
    EXPECT_NEAR(frames.back()->colorAt({40, 40}).red, 0.86, 0.02);

    // The pop-in is run out before the bounce is added, so the two animations do not overlap.
    RunLoop::sharedInstance().advance(0.5);
    tile_->addAnimation(VLAnimation::tileBounceAnimation(0.04), "bounce");
    auto bounce = film("tile-bounce", {0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4});
    // The shadow pulses with the bounce (to 0.06 opacity) and is gone at rest.
    EXPECT_LT(bounce[2]->colorAt({40, 72.5}).red, bounce.back()->colorAt({40, 72.5}).red - 0.005);
}

} // namespace
} // namespace velmora
