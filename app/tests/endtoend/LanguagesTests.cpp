/*
 * Checks that no text on the main screens shows cut or ellipsized, on three device profiles in
 * five languages. For each pair the test launches the app fresh with three stored games, sets the
 * language, and walks through home, the new-game and versus-computer dialogs, settings and three
 * of its pages, a resumed game and a game's popup. At each stop TextFit walks the window's view
 * tree and measures each visible label, and each text layer a view draws itself, against its box.
 * Each overrun becomes a failure naming device, language and screen, plus a picture.
 */
#include "app/settings/ButtonSettingCell.h"
#include "app/settings/SettingsViewController.h"
#include "app/tests/endtoend/EndToEndTest.h"
#include "core/services/LanguagesHandler.h"
#include "kit/layers/TextLayer.h"
#include "kit/views/Label.h"
#include "kit/views/TableView.h"

#include <gtest/gtest.h>
#include <functional>
#include <sstream>

namespace velmora::test {
namespace {

// Room a text may overrun its box by before it shows cut: rounding of measured widths.
constexpr double kSlack = 0.5;

// What shows of a text in the window is cut or ends in an ellipsis: a one-line text wider than its
// box, or a wrapped text taller than its box.
class TextFit {
public:
    // One line per overrun, in the order the tree is walked; empty when everything fits.
    std::vector<std::string> problems;

    void check(const kit::View& view) {
        // Hidden or nearly transparent views are skipped together with their whole subtree, since
        // nothing of them shows.
        if (view.isHidden() || view.alpha() < 0.01) return;
        if (auto* label = dynamic_cast<const kit::Label*>(&view)) checkLabel(*label);
        // A view's own layers are scanned here; subviews are reached by the recursion below, not
        // through their layers.
        checkLayers(*view.layer(), view);
        for (const auto& subview : view.subviews()) check(*subview);
    }

private:
    void checkLabel(const kit::Label& label) {
        if (label.text().empty()) return;
        const kit::Size box = label.bounds().size;
        // One line: the width the label wants with no limit is compared with its box width. Other
        // line counts are measured for height at the box width, but only a count of 0 is reported.
        if (label.numberOfLines() == 1) {
            const double width = label.sizeThatFits({0, 0}).width;
            // With kSlack at 0.5, a label needing 120.4 in a 120 box passes, while 120.6 is
            // reported.
            if (width > box.width + kSlack) report("label", label.text(), width, box.width);
            return;
        }
        const double height = label.sizeThatFits({box.width, 0}).height;
        if (label.numberOfLines() == 0 && height > box.height + kSlack)
            report("wrapped label", label.text(), height, box.height);
    }

    // Text layers of a view that are not the layers of its subviews.
    void checkLayers(const kit::Layer& layer, const kit::View& owner) {
        for (const auto& sublayer : layer.sublayers()) {
            if (sublayer->isHidden() || sublayer->opacity() < 0.01) continue;
            bool isSubviewLayer = false;
            // A sublayer that is a subview's layer is left to check() on that subview, so no text
            // is measured twice and a hidden subview's layers are never measured.
            for (const auto& subview : owner.subviews()) isSubviewLayer |= subview->layer() == sublayer;
            if (isSubviewLayer) continue;
            if (auto* text = dynamic_cast<const kit::TextLayer*>(sublayer.get())) checkTextLayer(*text);
            // Deeper sublayers keep the same owner, since only that owner's subviews are compared
            // against them.
            checkLayers(*sublayer, owner);
        }
    }

    void checkTextLayer(const kit::TextLayer& text) {
        if (text.attributedString().string().empty() || text.bounds().width() <= 0) return;
        const kit::Size need = text.preferredSize();
        const kit::Size box = text.bounds().size;
        // A wrapped layer is judged on its height and an unwrapped one on its width, never both.
        if (!text.isWrapped() && need.width > box.width + kSlack)
            report("text layer", text.attributedString().string(), need.width, box.width);
        if (text.isWrapped() && need.height > box.height + kSlack)
            report("wrapped text layer", text.attributedString().string(), need.height, box.height);
    }

    void report(const char* kind, const std::string& text, double needs, double has) {
        std::ostringstream line;
        line << kind << " \"" << text << "\" needs " << needs << " pt, has " << has;
        problems.push_back(line.str());
    }
};

TEST_F(EndToEnd, EveryScreenInEveryLanguageFits) {
    addGame(GameModeLocal, false, 0, 10);
    addGame(GameModeAI, false, 1, 20);
    addGame(GameModeAI, true, 0, 30);
    std::string where;
    // Lays the window out before measuring. ADD_FAILURE records each problem without stopping the
    // journey, and a picture is taken only when something overran.
    auto expectEveryTextFits = [&](const std::string& screen) {
        window()->updateIfNeeded();
        TextFit fit;
        fit.check(*window());
        for (const auto& problem : fit.problems) ADD_FAILURE() << where << ", " << screen << ": " << problem;
        if (!fit.problems.empty()) snapshot("fit-" + where + "-" + screen);
    };
    auto openSettings = [&]() -> std::shared_ptr<SettingsViewController> {
        tap(*home()->settingsButton());
        advance(1);
        auto presented = stack()->presentedViewController();
        // Settings come up presented as a navigation controller whose first view controller is the
        // settings screen; the result is null when either is missing.
        auto* settings = presented ? presented->asNavigationController() : nullptr;
        return settings ? std::dynamic_pointer_cast<SettingsViewController>(settings->viewControllers().front())
                        : nullptr;
    };
    auto journey = [&] {
        ASSERT_EQ(stack()->topViewController(), home());
        expectEveryTextFits("home");

        tap(*home()->button());
        advance(0.6);
        auto newGame = popupOnScreen<NewGameAlertView>();
        ASSERT_TRUE(newGame);
        expectEveryTextFits("new-game");
        tap(*newGame->aiButton());
        advance(0.6);
        auto versus = popupOnScreen<AIAlertView>();
        ASSERT_TRUE(versus);
        expectEveryTextFits("versus-computer");
        versus->dismiss();
        advance(0.6);

        auto settings = openSettings();
        ASSERT_TRUE(settings);
        expectEveryTextFits("settings");
        const auto& rows = settings->settings();
        for (SettingType type : {SettingTypeThemes, SettingTypeAbout, SettingTypeLanguage}) {
            // The row is where the type sits in the settings list. A type not in the list gives
            // the list's size, so no cell is found and the ASSERT stops this journey.
            const auto row = static_cast<std::size_t>(std::find(rows.begin(), rows.end(), type) - rows.begin());
            auto cell = std::dynamic_pointer_cast<ButtonSettingCell>(settings->tableView()->cellForRowAtIndexPath({0, row}));
            ASSERT_TRUE(cell);
            tap(*cell->button());
            advance(1);
            expectEveryTextFits("settings-" + std::to_string(type));
            // Popped without animation, so half a second brings the settings list back for the
            // next row.
            settings->navigationController()->popViewControllerAnimated(false);
            advance(0.5);
        }
        settings->dismiss();
        advance(1);

        auto cell = std::dynamic_pointer_cast<LocalGameCell>(
            home()->collectionView()->cellForItemAtIndexPath({GamesMenuSectionTypeYourTurn, 0}));
        ASSERT_TRUE(cell);
        tap(*cell);
        advance(1.5);
        auto game = std::dynamic_pointer_cast<GameViewController>(stack()->topViewController());
        ASSERT_TRUE(game);
        expectEveryTextFits("game");
        tap(*game->backButton());
        advance(1.5);

        window()->updateIfNeeded();
        // The cell found before opening the game is pressed again after coming back; the layout
        // pass first gives centreOf its current frame.
        host->longPress(centreOf(*cell));
        advance(0.6);
        ASSERT_TRUE(popupOnScreen<GameOverAlertView>());
        expectEveryTextFits("game-popup");
    };
    const std::pair<const char*, kit::DeviceProfile> devices[] = {
        {"phone", kit::DeviceProfile::phone()},
        {"small-phone", kit::DeviceProfile::smallPhone()},
        {"tablet", kit::DeviceProfile::tablet()},
    };
    // Each of the 15 device and language pairs launches afresh, and `where` names the pair in
    // traces and pictures. An ASSERT inside journey returns only from that lambda, so the next
    // pair still runs.
    for (const auto& [deviceName, device] : devices) {
        for (const char* language : {"en", "fr", "es", "de", "ja"}) {
            where = std::string(deviceName) + "-" + language;
            SCOPED_TRACE(where);
            useDevice(device);
            launch();
            Services::languagesHandler()->setLang(std::string(language));
            advance(3.0 + 0.4 + 0.1);
            journey();
        }
    }
}

} // namespace
} // namespace velmora::test
