/*
 * Tests VLIconButton's size classes, layout, loading state and colours, and VLThemeButton's sounds
 * and theme icons, under the device profiles and themes WidgetTest can switch. addButton makes,
 * titles and adds a button and lays out the window, so frames read right after it are settled.
 * Later changes need another layoutIfNeeded. shownTitleWidth measures the label's attributed text
 * as laid out, to check that fitting kept the title inside its width. The snapshot test stacks one
 * button of each kind per device and theme and writes a picture of each column.
 */
#include "WidgetTestSupport.h"
#include "kit/text/TextLayout.h"
#include "kit/views/ActivityIndicatorView.h"
#include "kit/views/ImageView.h"
#include "kit/views/Label.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/buttons/VLThemeButton.h"
#include "ui/images/Icons.h"
#include "ui/style/Hexa.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeHandler.h"
#include "ui/style/ThemeIconView.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class VLIconButtonTest : public WidgetTest {
protected:
    std::shared_ptr<VLIconButton> addButton(const kit::Rect& frame, VLIconButtonSize size,
                                            const std::string& title) {
        auto button = std::make_shared<VLIconButton>(frame);
        button->setSize(size);
        button->setTitle(title);
        window->addSubview(button);
        window->layoutIfNeeded();
        return button;
    }
    static double shownTitleWidth(const kit::Label& label) {
        return kit::TextLayout(*label.attributedText()).exactSize().width;
    }
};

TEST_F(VLIconButtonTest, SizeClassesPerIdiom) {
    kit::DeviceProfile unknown = kit::DeviceProfile::phone();
    unknown.idiom = kit::Idiom::Unspecified;
    struct Case {
        kit::DeviceProfile device;
        VLIconButtonSize size;
        double height, font, margin;
    };
    // Heights, font sizes and title left margins for each idiom and size class. An unspecified
    // idiom gets the phone values.
    const Case cases[] = {
        {kit::DeviceProfile::phone(), VLIconButtonSizeSmall, 32, 14, 42},
        {kit::DeviceProfile::phone(), VLIconButtonSizeMedium, 40, 18, 40},
        {kit::DeviceProfile::phone(), VLIconButtonSizeLarge, 54, 18, 54},
        {kit::DeviceProfile::tablet(), VLIconButtonSizeSmall, 36, 18, 42},
        {kit::DeviceProfile::tablet(), VLIconButtonSizeMedium, 60, 26, 60},
        {kit::DeviceProfile::tablet(), VLIconButtonSizeLarge, 80, 30, 80},
        {unknown, VLIconButtonSizeLarge, 54, 18, 54},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.name + " size " + std::to_string(c.size));
        useDevice(c.device);
        EXPECT_EQ(VLIconButton::defaultHeight(c.size), c.height);
        EXPECT_EQ(VLIconButton::fontSize(c.size), c.font);
        EXPECT_EQ(VLIconButton::titleLeftMargin(c.size), c.margin);
        VLIconButton button;
        button.setSize(c.size);
        // The instance margin must match the static one for the button's size class.
        EXPECT_EQ(button.titleLabelLeftMargin(), c.margin);
    }
}

TEST_F(VLIconButtonTest, TitleIsUpperCaseAndFittedToItsWidth) {
    auto button = addButton({10, 10, 300, 54}, VLIconButtonSizeLarge, "Versus the computer");
    button->setIconImage(Icons::tintedPlayIcon());
    window->layoutIfNeeded();
    EXPECT_EQ(button->title(), "VERSUS THE COMPUTER");
    // 300 − 54 − 8 = 238: the title starts after a square as wide as the 54-point button is tall
    // and keeps 8 points at the right end.
    EXPECT_EQ(button->titleWidth(), 300 - 54 - 8);
    EXPECT_EQ(button->titleLabel()->frame(), kit::Rect(54, 0, 238, 54));
    ASSERT_TRUE(button->titleLabel()->attributedText());
    EXPECT_LE(shownTitleWidth(*button->titleLabel()), 238);
    auto fitted = button->titleLabel()->attributedText()->attributesAt(0);
    // At the full 18-point size with kerning 6, this title does not fit in 238 points, so the
    // fitting has reduced one or the other.
    EXPECT_TRUE(*fitted.kerning < 6 || fitted.font->size() < 18) << "fitting had to tighten this title";

    kit::Size icon = button->iconView()->bounds().size;
    // The icon is centred in the 54-point square at the left, rounded to whole points.
    EXPECT_EQ(button->iconView()->frame().origin,
              kit::Point(std::round((54 - icon.width) / 2), std::round((54 - icon.height) / 2)));

    button->setIconView(nullptr);
    window->layoutIfNeeded();
    // Without an icon, the title starts at 10 points and keeps 10 at the right: 280 wide.
    EXPECT_EQ(button->titleLabel()->frame(), kit::Rect(10, 0, 280, 54));
}

TEST_F(VLIconButtonTest, LoadingMakesRoomForTheSpinnerInsideTheButton) {
    struct Case {
        VLIconButtonSize size;
        double height;
        kit::Rect spinner; // 20-point spinner in a 300-point button
        double loadingTitleWidth;
    };
    // Title widths are 300 minus the size's left margin minus 8, as in the size table: 238, 252
    // and 250. Loading takes the spinner's 20 points plus its gap on each side. That is 34 on the
    // large button (2 × 7 + 20), 20 on the medium one, whose spinner sits flush at the right end,
    // and 32 on the small one (2 × 6 + 20).
    const Case cases[] = {
        // Half the height from the right end: 27 points on a large button, the spinner 7 from the end.
        {VLIconButtonSizeLarge, 54, {273, 17, 20, 20}, 238 - (2 * 7 + 20)},
        {VLIconButtonSizeMedium, 40, {280, 10, 20, 20}, 252 - 20},
        // Too low for that rule: as far from the right end as from the top.
        {VLIconButtonSizeSmall, 32, {274, 6, 20, 20}, 250 - (2 * 6 + 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        auto button = addButton({0, 100, 300, c.height}, c.size, "Loading");
        button->setIconImage(Icons::tintedPlayIcon());
        button->setLoading(true);
        window->layoutIfNeeded();
        EXPECT_EQ(button->spinner()->frame(), c.spinner);
        EXPECT_TRUE(button->bounds().contains(button->spinner()->frame()));
        EXPECT_EQ(button->titleWidth(), c.loadingTitleWidth);
        EXPECT_TRUE(button->spinner()->isAnimating());
        EXPECT_FALSE(button->spinner()->isHidden());
        // Removed, so the next case's button is the only one in the window.
        button->removeFromSuperview();
    }
}

TEST_F(VLIconButtonTest, ALoadingButtonIsDisabledUntilLoadingEnds) {
    auto button = addButton({0, 100, 300, 54}, VLIconButtonSizeLarge, "Accept");
    int taps = 0;
    button->addAction(kit::ControlEventTouchUpInside, [&](kit::Control&) { ++taps; });
    button->setLoading(true);
    // Loading disables the button and fades it to 0.6 alpha, so the tap below is not counted.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_DOUBLE_EQ(button->alpha(), 0.6);
    host->tap({150, 127});
    EXPECT_EQ(taps, 0);
    window->layoutIfNeeded();
    EXPECT_EQ(button->spinner()->frame(), kit::Rect(273, 17, 20, 20)) << "at the right end also without an icon";

    button->setLoading(false);
    window->layoutIfNeeded();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(button->spinner()->isAnimating());
    // When loading ends, the title gets back its full 238 points.
    EXPECT_EQ(button->titleWidth(), 238);
    host->tap({150, 127});
    EXPECT_EQ(taps, 1);
}

TEST_F(VLIconButtonTest, MultilineHeightNeverBelowTheDefault) {
    const double oneLine =
        VLIconButton::heightWithTitleConstraintToWidthSize("Play", 300, VLIconButtonSizeMedium);
    // A title that fits on one line gets the default medium height of 40.
    EXPECT_EQ(oneLine, 40);
    const std::string longTitle = "A title long enough to need several lines on a narrow button";
    const double wrapped =
        VLIconButton::heightWithTitleConstraintToWidthSize(longTitle, 200, VLIconButtonSizeMedium);
    const double wider =
        VLIconButton::heightWithTitleConstraintToWidthSize(longTitle, 260, VLIconButtonSizeMedium);
    // A narrower width wraps onto more lines, so the button is taller, and the height is kept to
    // whole points.
    EXPECT_GT(wrapped, wider);
    EXPECT_GT(wider, 40);
    EXPECT_EQ(wrapped, std::floor(wrapped)) << "whole points";
    useDevice(kit::DeviceProfile::tablet());
    EXPECT_EQ(VLIconButton::heightWithTitleConstraintToWidthSize("Play", 300, VLIconButtonSizeLarge), 80);
}

TEST_F(VLIconButtonTest, TitleColourFollowsSelectionAndReturnsToTheTheme) {
    auto sheet = StyleSheet::sharedInstance();
    auto button = addButton({0, 100, 300, 54}, VLIconButtonSizeLarge, "Themes");
    EXPECT_TRUE(colorNear(button->titleLabel()->textColor(), *sheet->textColor()));
    button->setTextColor(kit::Color::rgba(1, 0, 0));
    EXPECT_TRUE(colorNear(button->titleLabel()->textColor(), kit::Color::rgba(1, 0, 0)));
    button->setSelected(true);
    // Selection overrides the custom text colour with lightTextColor.
    EXPECT_TRUE(colorNear(button->titleLabel()->textColor(), *sheet->lightTextColor()));
    button->setSelected(false);
    button->refreshColors();
    // Deselecting and refreshing goes back to the theme's text colour, not the custom red. The
    // spinner takes the same colour.
    EXPECT_TRUE(colorNear(button->titleLabel()->textColor(), *sheet->textColor()));
    EXPECT_TRUE(colorNear(button->spinner()->color(), *sheet->textColor()));
}

class VLThemeButtonTest : public WidgetTest {};

TEST_F(VLThemeButtonTest, PlaysValidUnlessToldOtherwise) {
    struct Case {
        bool playValid, shouldPlaySound;
        std::vector<std::string> expected;
    };
    // The valid sound plays even when shouldPlaySound is false. Without it, the menu sound plays
    // only when sound is on.
    const Case cases[] = {
        {true, true, {"valid"}},
        {true, false, {"valid"}},
        {false, true, {"menu"}},
        {false, false, {}},
    };
    auto button = std::make_shared<VLThemeButton>(kit::Rect{0, 100, 300, 54});
    window->addSubview(button);
    for (const auto& c : cases) {
        sounds->names.clear();
        button->setPlayValidSoundOnTap(c.playValid);
        button->setShouldPlaySound(c.shouldPlaySound);
        host->tap({150, 127});
        EXPECT_EQ(sounds->names, c.expected) << c.playValid << c.shouldPlaySound;
    }
}

TEST_F(VLThemeButtonTest, ShowsTheThemeOrTheTickAtTheMiniTileSize) {
    auto button = std::make_shared<VLThemeButton>(kit::Rect{0, 100, 300, 54});
    window->addSubview(button);
    button->setMainColor(*Hexa::colorWithHexaString("#FF8800"));
    button->setSecondaryColor(*Hexa::colorWithHexaString("#0088FF"));
    window->layoutIfNeeded();
    EXPECT_EQ(button->iconView().get(), button->themeIcon().get());
    // (54 − 16) / 2 = 19 on each axis.
    EXPECT_EQ(button->themeIcon()->frame(), kit::Rect(19, 19, 16, 16)) << "centred in the 54-point square";
    EXPECT_TRUE(colorNear(button->themeIcon()->mainColor(), *Hexa::colorWithHexaString("#FF8800")));

    button->setSelected(true);
    window->layoutIfNeeded();
    EXPECT_EQ(button->iconView().get(), button->selectedThemeIcon().get());
    // Selecting swaps in the selected icon and takes the unselected one out of the view tree.
    EXPECT_EQ(button->themeIcon()->superview(), nullptr);
    EXPECT_EQ(button->selectedThemeIcon()->frame(), kit::Rect(19, 19, 16, 16));
    EXPECT_TRUE(button->selectedThemeIcon()->image());

    useDevice(kit::DeviceProfile::tablet());
    // Mini tiles are 24 points on a tablet.
    EXPECT_EQ(VLThemeButton().miniTilesSize(), 24);
}

TEST_F(VLIconButtonTest, Snapshots) {
    struct Case {
        const char* name;
        kit::DeviceProfile device;
        const char* theme;
    };
    const Case cases[] = {
        {"buttons-phone", kit::DeviceProfile::phone(), ThemeHandler::kDefaultTheme},
        {"buttons-tablet", kit::DeviceProfile::tablet(), ThemeHandler::kDefaultTheme},
        {"buttons-phone-dark", kit::DeviceProfile::phone(), ThemeHandler::kHiddenTheme},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThemeHandler::sharedInstance()->setTheme(std::string(c.theme));
        useDevice(c.device);
        auto sheet = StyleSheet::sharedInstance();
        // Buttons leave 20 points on each side of the window.
        const double width = window->bounds().size.width - 40;
        double y = 20;
        auto add = [&](std::shared_ptr<VLIconButton> button, VLIconButtonSize size,
                       const std::string& title) {
            const double height = VLIconButton::defaultHeight(size);
            button->setFrame({20, y, width, height});
            button->setSize(size);
            button->setTitle(title);
            window->addSubview(button);
            // Each button is stacked 12 points below the one before.
            y += height + 12;
            return button;
        };
        add(std::make_shared<VLIconButton>(), VLIconButtonSizeLarge, "Play")
            ->setIconImage(Icons::tintedPlayIcon());
        add(std::make_shared<VLIconButton>(), VLIconButtonSizeMedium, "Rules")
            ->setIconImage(Icons::tintedRulesIcon());
        add(std::make_shared<VLIconButton>(), VLIconButtonSizeSmall, "Versus computer")
            ->setIconImage(Icons::tintedAIIcon());
        auto loading = add(std::make_shared<VLIconButton>(), VLIconButtonSizeLarge, "Accept the invitation");
        loading->setIconImage(Icons::tintedAcceptIcon());
        loading->setLoading(true);
        auto smallLoading = add(std::make_shared<VLIconButton>(), VLIconButtonSizeSmall, "Loading");
        smallLoading->setIconImage(Icons::tintedDeclineIcon());
        smallLoading->setLoading(true);
        add(std::make_shared<VLIconButton>(), VLIconButtonSizeLarge, "Selected")->setSelected(true);
        auto pressed = add(std::make_shared<VLIconButton>(), VLIconButtonSizeLarge, "Pressed");
        pressed->setHighlighted(true);
        auto theme = std::make_shared<VLThemeButton>();
        add(theme, VLIconButtonSizeMedium, "Green orange light");
        theme->setMainColor(*sheet->player1Color());
        theme->setSecondaryColor(*sheet->player2Color());
        auto chosen = std::make_shared<VLThemeButton>();
        add(chosen, VLIconButtonSizeMedium, "Chosen theme");
        chosen->setSelected(true);
        auto multiline = add(std::make_shared<VLIconButton>(), VLIconButtonSizeMedium, "");
        multiline->setMultiline(true);
        multiline->setIconImage(Icons::tintedNewGameIcon());
        const std::string longTitle = "A new game against a friend on this device";
        multiline->setTitle(longTitle);
        kit::Rect frame = multiline->frame();
        // The multiline button's height is worked out for its title at the column width.
        frame.size.height =
            VLIconButton::heightWithTitleConstraintToWidthSize(longTitle, width, VLIconButtonSizeMedium);
        multiline->setFrame(frame);
        // Lets the animations started by the pressed and selected buttons settle before the
        // picture is taken.
        advance(0.5);
        snapshot(c.name);
        // Two points into the second, "Rules", button: 20 top margin, then the large height, then
        // 12 spacing. x = width is inside that button, 20 points before its right end.
        const double rulesY = 20 + VLIconButton::defaultHeight(VLIconButtonSizeLarge) + 12 + 2;
        EXPECT_TRUE(colorNear(host->render()->colorAt({width, rulesY}), *sheet->buttonBackgroundColor()));
    }
}

TEST_F(VLIconButtonTest, SmallButtonIconsKeepThePhonesAirOnTheTablet) {
    struct Case {
        kit::DeviceProfile profile;
        double height, iconSide;
    };
    const Case cases[] = {{kit::DeviceProfile::phone(), 32, 24}, {kit::DeviceProfile::tablet(), 36, 28}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        useDevice(c.profile);
        auto button = addButton({0, 100, 300, c.height}, VLIconButtonSizeSmall, "Rules");
        button->setIconImage(Icons::tintedRulesIcon());
        window->layoutIfNeeded();
        const kit::Rect icon = button->iconView()->frame();
        // Small icons are 24 points in a 32-point phone button and 28 in a 36-point tablet button,
        // leaving 4 points above in both.
        EXPECT_EQ(icon.size, (kit::Size{c.iconSide, c.iconSide}));
        EXPECT_EQ(icon.origin.y, 4);
        // Centred across the 42-point small margin: 9 on the phone and 7 on the tablet.
        EXPECT_EQ(icon.origin.x, std::round((42 - c.iconSide) / 2));
    }
}

} // namespace
} // namespace velmora::test
