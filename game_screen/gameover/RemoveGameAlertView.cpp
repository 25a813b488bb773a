/*
 * A confirmation popup shown before a game is removed. ask builds it with Remove and Keep buttons
 * and makes it its own delegate. When there is a game, it also shows the game's player and colour.
 * The remove callback runs only on a Remove tap, after the popup has been dismissed.
 */
#include "game_screen/gameover/RemoveGameAlertView.h"

#include "core/services/Localization.h"
#include "core/store/Game.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "game_screen/gameover/GameOverButtonType.h"
#include "game_screen/gameover/GameOverHelper.h"
#include "ui/images/Icons.h"
#include "ui/style/StyleSheet.h"

#include <string>
#include <utility>
#include <vector>

namespace velmora {

namespace {

std::vector<std::string> buttonTitles() {
    auto& localization = Localization::sharedInstance();
    // The order of the titles must match ButtonIndex: Remove at 0, Keep at 1.
    return {localization.localizedString("remove"), localization.localizedString("remove_game_keep")};
}

} // namespace

std::shared_ptr<RemoveGameAlertView> RemoveGameAlertView::ask(const std::shared_ptr<Game>& game,
                                                              std::function<void()> remove) {
    auto popup = std::make_shared<RemoveGameAlertView>(std::move(remove));
    popup->setTitle(Localization::sharedInstance().localizedString("remove_game_title"));
    popup->setPlayerAlertViewDelegate(popup);
    if (game) {
        popup->setPlayerColor(GameOverAlertView::playerColorForGame(*game));
        popup->setPlayer(GameOverAlertView::playerForGame(*game));
    }
    popup->setInteractiveDismissAllowed(true);
    popup->show();
    return popup;
}

RemoveGameAlertView::RemoveGameAlertView(std::function<void()> remove)
    : VLPlayerAlertView(buttonTitles())
    , remove_(std::move(remove)) {}

kit::ImagePtr RemoveGameAlertView::iconForButtonAtIndex(std::size_t index) {
    const auto tint = StyleSheet::sharedInstance()->player1Color();
    if (index == RemoveButton) return GameOverHelper::iconForButtonTypeColor(GameOverButtonTypeRemove, tint);
    // Any index other than Remove, Keep included, gets the cancel icon.
    return Icons::iconNamedTint("cancel-icon", tint);
}

void RemoveGameAlertView::buttonTappedAtIndex(std::size_t index) {
    // The strong reference keeps the popup and its callback alive through dismiss, so remove_ can
    // still be called afterwards.
    auto keepAlive = std::static_pointer_cast<RemoveGameAlertView>(shared_from_this());
    dismiss();
    if (index == RemoveButton && remove_) remove_();
}

} // namespace velmora
