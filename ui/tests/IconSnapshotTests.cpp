/*
 * Snapshot tests that render every tintable bundle icon in every theme, the hidden theme included,
 * and the theme icons of all themes. Each picture is written through test::writeSnapshot, and a
 * few pixels are checked so that a wrong tint or layout fails even without comparing snapshots.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "kit/foundation/Bundle.h"
#include "kit/graphics/Context.h"
#include "kit/views/Screen.h"
#include "ui/images/ImageCache.h"
#include "ui/images/Icons.h"
#include "ui/style/Hexa.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeHandler.h"
#include "ui/style/ThemeIconView.h"

using namespace velmora;
using velmora::test::colorNear;

namespace {

// Every tintable icon of the bundle ("*-icon" files without device or scale variants).
std::vector<std::string> bundleIconNames() {
    std::vector<std::string> names;
    for (const auto& path : kit::Bundle::sharedInstance().pathsForResources("svg", "images")) {
        std::string name = path.stem().string();
        // The length check leaves out a name that is only "-icon"; "play-icon" passes.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, "-icon") == 0) names.push_back(name);
    }
    return names;
}

class IconSnapshots : public test::FreshThemeTest {
protected:
    void SetUp() override {
        test::FreshThemeTest::SetUp();
        kit::Screen::sharedInstance().setProfile(kit::DeviceProfile::phone());
        // Forgets images held in memory by an earlier test, so icons are made with this theme's
        // tint.
        ImageCache::forgetRunState();
        // Unlocking puts the hidden theme into themes(), so it is snapshotted too.
        kit::UserDefaults::sharedInstance().setBool(ThemeHandler::kUnlockSecretThemeKey, true);
    }
};

} // namespace

TEST_F(IconSnapshots, EveryIconInEveryTheme) {
    auto names = bundleIconNames();
    // Guards against an empty or short bundle listing, which would let the loop pass without
    // checking anything.
    ASSERT_GT(names.size(), 20u);
    auto handler = ThemeHandler::sharedInstance();
    auto themes = handler->themes();
    const double cell = 36;
    for (const auto& theme : themes) {
        // setTheme drops the old colours and loads the new dictionary, so the sheet's colours
        // below belong to this theme.
        handler->setTheme(theme);
        auto sheet = StyleSheet::sharedInstance();
        auto accent = *sheet->player1Color();
        const int columns = 8;
        // Rounds up: 21 icons over 8 columns give (21 + 7) / 8 = 3 rows.
        int rows = static_cast<int>((names.size() + columns - 1) / columns);
        // The 48 points under the grid hold the logo, drawn from 4 points above the grid's bottom
        // edge.
        auto picture = kit::Image::render({columns * cell, rows * cell + 48}, 2, [&](kit::Context& c) {
            c.setFillColor(*sheet->backgroundColor());
            c.fillRect({0, 0, columns * cell, rows * cell + 48});
            for (size_t i = 0; i < names.size(); ++i) {
                auto icon = Icons::tintedIconNamed(names[i]);
                ASSERT_TRUE(icon) << names[i];
                kit::Size s = icon->size();
                // Centres each icon in its 36-point cell: a 24-point icon sits 6 points in.
                double x = (i % columns) * cell + (cell - s.width) / 2;
                double y = (i / columns) * cell + (cell - s.height) / 2;
                c.drawImage(*icon, kit::Point{x, y});
            }
            if (auto logo = Icons::tintedLogo()) c.drawImage(*logo, kit::Point{8, rows * cell - 4});
        });
        test::writeSnapshot(*picture, "icons", theme);

        // The tint really is the accent: the play triangle's left stroke carries it.
        auto play = Icons::tintedPlayIcon();
        EXPECT_TRUE(colorNear(play->colorAt({8, 12}), accent)) << theme;
    }
}

TEST_F(IconSnapshots, ThemeIconsShowBothPlayersColours) {
    auto handler = ThemeHandler::sharedInstance();
    auto themes = handler->themes();
    const double side = 24, gap = 12;
    // Each theme takes a square and the gap after it, plus one leading gap; the height is one
    // square with a gap above and below.
    auto picture = kit::Image::render({themes.size() * (side + gap) + gap, side + 2 * gap}, 3, [&](kit::Context& c) {
        c.setFillColor(kit::Color::white());
        c.fillRect({0, 0, themes.size() * (side + gap) + gap, side + 2 * gap});
        for (size_t i = 0; i < themes.size(); ++i) {
            auto properties = handler->propertiesForTheme(themes[i]);
            auto main = Hexa::colorWithHexaString((*properties)["player_1_color"].asString());
            auto secondary = Hexa::colorWithHexaString((*properties)["player_2_color"].asString());
            // Saving and translating lets drawIcon paint at its own origin; restore undoes the
            // shift before the next theme.
            c.save();
            c.translate(gap + i * (side + gap), gap);
            ThemeIconView::drawIcon(c, {side, side}, *main, *secondary);
            c.restore();
        }
    });
    test::writeSnapshot(*picture, "ui", "theme-icons");

    // 24 points: squares of 16 at (0, 0) and (8, 8); the main colour lies on top.
    auto probe = kit::Image::render({24, 24}, 2, [](kit::Context& c) {
        ThemeIconView::drawIcon(c, {24, 24}, kit::Color::rgba(1, 0, 0), kit::Color::rgba(0, 0, 1));
    });
    EXPECT_TRUE(colorNear(probe->colorAt({4, 4}), kit::Color::rgba(1, 0, 0)));
    EXPECT_TRUE(colorNear(probe->colorAt({12, 12}), kit::Color::rgba(1, 0, 0))) << "main on top where they overlap";
    EXPECT_TRUE(colorNear(probe->colorAt({20, 20}), kit::Color::rgba(0, 0, 1)));
    // The top right lies outside both squares, so the transparent background shows.
    EXPECT_TRUE(colorNear(probe->colorAt({20, 4}), kit::Color::clear()));
    // A point 0.2 in from each edge sits inside the 2-point corner radius.
    EXPECT_TRUE(colorNear(probe->colorAt({0.2, 0.2}), kit::Color::clear())) << "rounded corner";
}
