/*
 * Holds one section of the games list: its cached title and colour, both computed from its type at
 * construction and again on refresh, and its games ordered by date.
 */
#include "app/home/GamesMenuSection.h"

#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/store/Game.h"
#include "ui/style/StyleSheet.h"

#include <algorithm>

namespace velmora {

GamesMenuSection::GamesMenuSection(GamesMenuSectionType sectionType)
    : sectionType_(sectionType) {
    refreshText();
    refreshColor();
}

// Any value outside the four types yields no title, and the data source then shows no header for
// that section.
std::optional<std::string> GamesMenuSection::titleForSectionType(std::uint64_t sectionType) {
    const char* key = nullptr;
    switch (sectionType) {
    case GamesMenuSectionTypeInvitations:
        key = "invitations";
        break;
    case GamesMenuSectionTypeYourTurn:
        key = "your_turn";
        break;
    case GamesMenuSectionTypeWaitingForOpponent:
        key = "waiting_for_opponent";
        break;
    case GamesMenuSectionTypeGameOver:
        key = "game_over";
        break;
    default:
        return std::nullopt;
    }
    return Localization::sharedInstance().localizedString(key);
}

// Your turn takes the first player's colour and waiting takes the second player's; invitations,
// game over and any other value use the text colour.
std::optional<kit::Color> GamesMenuSection::colorForSectionType(std::uint64_t sectionType) {
    auto style = StyleSheet::sharedInstance();
    switch (sectionType) {
    case GamesMenuSectionTypeYourTurn:
        return style->player1Color();
    case GamesMenuSectionTypeWaitingForOpponent:
        return style->player2Color();
    default:
        return style->textColor();
    }
}

void GamesMenuSection::refreshText() {
    title_ = titleForSectionType(sectionType_);
}

void GamesMenuSection::refreshColor() {
    color_ = colorForSectionType(sectionType_);
}

void GamesMenuSection::sortGames() {
    // The sort is stable, so games with equal dates keep the order setGames filed them in; greater
    // dates come first.
    std::stable_sort(games_.begin(), games_.end(),
                     [](const auto& a, const auto& b) { return a->dateToSort() > b->dateToSort(); });
}

} // namespace velmora
