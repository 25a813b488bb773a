#include "online/dialogs/DamagedMatchAlertView.h"

#include "core/services/Localization.h"
#include "online/dialogs/PopupAction.h"
#include "online/game/OnlineForfeit.h"
#include "online/game/OnlineGame.h"
#include "ui/images/Icons.h"

#include <algorithm>

namespace velmora {

namespace {

// Forfeit only while there is a match to lose; remove only once the service lets it go.
std::vector<DamagedMatchAlertView::Choice> choicesFor(const OnlineGame& game) {
    using Choice = DamagedMatchAlertView::Choice;
    if (game.isMatchOpen() || game.isMatching()) return {Choice::Reload, Choice::Forfeit};
    return {Choice::Reload, Choice::Remove};
}

std::vector<std::string> titlesOf(const std::vector<DamagedMatchAlertView::Choice>& choices) {
    using Choice = DamagedMatchAlertView::Choice;
    auto& localization = Localization::sharedInstance();
    std::vector<std::string> titles;
    for (const auto choice : choices)
        titles.push_back(localization.localizedString(choice == Choice::Reload    ? "online_reload"
                                                      : choice == Choice::Forfeit ? "forfeit"
                                                                                  : "remove"));
    return titles;
}

} // namespace

std::shared_ptr<DamagedMatchAlertView> DamagedMatchAlertView::make(std::shared_ptr<OnlineGame> game,
                                                                   Reloaded reloaded) {
    if (!game) return nullptr;
    auto choices = choicesFor(*game);
    auto alert = std::make_shared<DamagedMatchAlertView>(std::move(game), std::move(choices), std::move(reloaded));
    alert->setPlayerAlertViewDelegate(alert);
    alert->setPlayer(alert->game()->opponent());
    return alert;
}

DamagedMatchAlertView::DamagedMatchAlertView(std::shared_ptr<OnlineGame> game, std::vector<Choice> choices,
                                             Reloaded reloaded)
    : VLPlayerAlertView(titlesOf(choices))
    , game_(std::move(game))
    , choices_(std::move(choices))
    , reloaded_(std::move(reloaded)) {
    setInteractiveDismissAllowed(true);
    // The title says what happened; the opponent shows whose match; the buttons what can be done.
    setTitle(Localization::sharedInstance().localizedString("online_match_damaged"));
}

kit::ImagePtr DamagedMatchAlertView::iconForButtonAtIndex(std::size_t index) {
    if (index >= choices_.size()) return nullptr;
    return choices_[index] == Choice::Reload ? Icons::tintedAcceptIcon() : Icons::tintedDeclineIcon();
}

void DamagedMatchAlertView::buttonTappedAtIndex(std::size_t index) {
    if (index < choices_.size()) choose(choices_[index]);
}

void DamagedMatchAlertView::choose(Choice choice) {
    const auto found = std::find(choices_.begin(), choices_.end(), choice);
    if (found == choices_.end() || !game_) return;
    const auto index = static_cast<std::size_t>(found - choices_.begin());
    auto self = std::static_pointer_cast<DamagedMatchAlertView>(shared_from_this());
    auto game = game_;
    switch (choice) {
    case Choice::Reload:
        return PopupAction::runAtIndex(
            self, index,
            [game](PopupAction::Answer answer) {
                game->updateWithCompletion([answer](auto, std::optional<kit::Error> error) { answer(error); });
            },
            [reloaded = reloaded_, game](VLPlayerAlertView& popup) {
                popup.dismiss();
                if (reloaded) reloaded(game);
            });
    case Choice::Forfeit:
        // Without reading the match first, nor its board: it is the reading that fails.
        return PopupAction::runAtIndex(
            self, index,
            [game](PopupAction::Answer answer) { OnlineForfeit::quitUnreadableMatchAndRemove(*game, answer); },
            [](VLPlayerAlertView& popup) { popup.dismiss(); });
    case Choice::Remove:
        return PopupAction::runAtIndex(
            self, index, [game](PopupAction::Answer answer) { game->remove(answer); },
            [](VLPlayerAlertView& popup) { popup.dismiss(); });
    }
}

} // namespace velmora
