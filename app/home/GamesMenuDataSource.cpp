/*
 * Files games into sections indexed by GamesMenuSectionType, serves the collection view's cells
 * and headers from those sections, and routes cell taps. setGames clears and refills every
 * section, then sorts each one. A list index path maps straight to a section index and a position
 * in that section's vector, so sections_ must hold exactly one entry per type, in enum order. A
 * tap first remembers the online match, then shows any dialog the game needs, and only otherwise
 * asks the home controller to open the game. The object acts as delegate of its cells and of
 * invitation popups through shared_from_this, so a shared_ptr must own it.
 */
#include "app/home/GamesMenuDataSource.h"

#include "app/home/GameFinished.h"
#include "app/home/GameMatchID.h"
#include "app/home/GameScreens.h"
#include "app/home/GamesMenuViewController.h"
#include "app/home/LocalGameCell.h"
#include "app/home/OnlineGameCell.h"
#include "core/game/Player.h"
#include "core/services/Services.h"
#include "core/store/Game.h"
#include "kit/views/CollectionViewFlowLayout.h"
#include "online/center/OnlineCenter.h"
#include "online/game/OnlineGame.h"
#include "ui/lists/VLCollectionHeaderView.h"
#include "ui/lists/VLCollectionView.h"

namespace velmora {

namespace {

// An online-mode game that is not an OnlineGame is filed as waiting for the opponent. A declined
// invitation counts as game over before pending invitations are checked. Otherwise it is your turn
// only when the current player is an OnlinePlayer whose ID the online center reports as local.
GamesMenuSectionType onlineSectionType(const Game& game) {
    const auto* online = dynamic_cast<const OnlineGame*>(&game);
    if (!online) return GamesMenuSectionTypeWaitingForOpponent;
    if (online->opponentDeclinedInvite()) return GamesMenuSectionTypeGameOver;
    if (online->isPendingInvite()) return GamesMenuSectionTypeInvitations;
    const auto current = std::dynamic_pointer_cast<OnlinePlayer>(online->currentPlayer());
    const bool yours = current && OnlineCenter::sharedInstance()->isLocalPlayer(current->playerID());
    return yours ? GamesMenuSectionTypeYourTurn : GamesMenuSectionTypeWaitingForOpponent;
}

} // namespace

// Creates one section per type, 0 through kGamesMenuSectionCount - 1, so each section type is also
// its index in sections_.
GamesMenuDataSource::GamesMenuDataSource() {
    for (std::uint64_t type = 0; type < kGamesMenuSectionCount; ++type)
        sections_.emplace_back(static_cast<GamesMenuSectionType>(type));
}

// Every section is cleared first, so games missing from the new list disappear. Null entries are
// skipped.
void GamesMenuDataSource::setGames(const std::vector<std::shared_ptr<Game>>& games) {
    for (auto& section : sections_)
        section.games().clear();
    for (const auto& game : games)
        if (game) sections_[sectionTypeForGame(*game)].games().push_back(game);
    // Sorting once, after all games are filed, gives each section its latest-first order.
    for (auto& section : sections_)
        section.sortGames();
}

// A finished game goes to game over whatever its mode. This check runs before the online filing,
// so a finished online game never lands in your turn.
GamesMenuSectionType GamesMenuDataSource::sectionTypeForGame(const Game& game) {
    if (isGameFinished(game)) return GamesMenuSectionTypeGameOver;
    // A game against the computer left on its turn goes on only when opened, so it waits for the player
    // among the local games, its text naming the computer, not for an opponent who would play meanwhile.
    return game.mode() == GameModeOnline ? onlineSectionType(game) : GamesMenuSectionTypeYourTurn;
}

bool GamesMenuDataSource::hasGames() const {
    for (const auto& section : sections_)
        if (!section.games().empty()) return true;
    return false;
}

// An out-of-range section or item yields null instead of failing, and cell creation relies on
// this.
std::shared_ptr<Game> GamesMenuDataSource::gameAtIndexPath(kit::IndexPath indexPath) const {
    if (indexPath.section >= sections_.size()) return nullptr;
    const auto& games = sections_[indexPath.section].games();
    return indexPath.item < games.size() ? games[indexPath.item] : nullptr;
}

size_t GamesMenuDataSource::collectionViewNumberOfItemsInSection(kit::CollectionView&, size_t section) {
    return section < sections_.size() ? sections_[section].games().size() : 0;
}

std::shared_ptr<kit::CollectionViewCell>
GamesMenuDataSource::collectionViewCellForItemAtIndexPath(kit::CollectionView& list,
                                                          kit::IndexPath indexPath) {
    auto game = gameAtIndexPath(indexPath);
    if (!game) return nullptr;
    // Online cells are also cast to LocalGameCell, so the online cell type must derive from it. A
    // failed cast or a missing game yields null.
    const char* reuseIdentifier =
        game->mode() == GameModeOnline ? OnlineGameCell::kReuseIdentifier : LocalGameCell::kReuseIdentifier;
    auto cell =
        std::dynamic_pointer_cast<LocalGameCell>(list.dequeueReusableCell(reuseIdentifier, indexPath));
    if (!cell) return nullptr;
    // The cell reports taps and long presses back here through a weak reference. It keeps its
    // index path so a tap can report its position.
    cell->setDelegate(weak_from_this());
    cell->setIndexPath(indexPath);
    cell->setGame(std::move(game));
    return cell;
}

std::shared_ptr<kit::CollectionReusableView>
GamesMenuDataSource::supplementaryView(kit::CollectionView& list, const std::string& kind,
                                       kit::IndexPath indexPath) {
    // Footers use the list's shared footer identifier; every other kind is treated as a header.
    if (kind == kit::CollectionViewFlowLayout::kSectionFooter)
        return list.dequeueReusableSupplementaryView(kind, VLCollectionView::kFooterIdentifier, indexPath);
    auto header = std::dynamic_pointer_cast<VLCollectionHeaderView>(
        list.dequeueReusableSupplementaryView(kind, "VLCollectionHeaderView", indexPath));
    // A header past the last section is returned without a title or colour.
    if (header && indexPath.section < sections_.size()) {
        const auto& section = sections_[indexPath.section];
        header->setTitleColor(section.title(), section.color());
    }
    return header;
}

// An empty section gets no header, and neither does a section whose localized title is missing or
// empty.
bool GamesMenuDataSource::hasTitleForSection(size_t section) {
    if (section >= sections_.size()) return false;
    const auto& title = sections_[section].title();
    return !sections_[section].games().empty() && title && !title->empty();
}

// Every item gets the local cell's height, online items included.
double GamesMenuDataSource::itemHeightForWidth(double width) {
    return LocalGameCell::heightForWidth(width);
}

void GamesMenuDataSource::buttonTapped(VLCollectionViewCell& tapped) {
    auto* cell = dynamic_cast<LocalGameCell*>(&tapped);
    if (!cell || !cell->game()) return;
    const auto game = cell->game();
    // The match is remembered before any dialog, so even a tap that only opens a popup marks that
    // online cell as current. A local game leaves the previous match in place.
    if (auto matchID = matchIDOfGame(*game)) currentMatchID_ = matchID;
    // Showing a dialog ends the tap; otherwise the controller opens the game from its cell.
    if (showAlertViewIfNeededIndexPath(game, cell->indexPath())) return;
    if (auto home = controller()) {
        home->setCurrentIndexPath(cell->indexPath());
        home->pushNewGameFromCellAnimated(
            game, std::static_pointer_cast<LocalGameCell>(cell->shared_from_this()), true);
    }
}

void GamesMenuDataSource::longPress(VLCollectionViewCell& pressed) {
    auto* cell = dynamic_cast<LocalGameCell*>(&pressed);
    if (!cell || !cell->game()) return;
    if (auto home = controller()) home->showGameOverAlert(cell->game());
}

// The checks run in a fixed order: a declined invitation beats game over, and game over beats a
// pending invitation. For online games with a position, the controller's current index path is set
// first, whichever popup follows. Without a controller, a finished game shows nothing and the
// method returns false.
bool GamesMenuDataSource::showAlertViewIfNeededIndexPath(const std::shared_ptr<Game>& game,
                                                         std::optional<kit::IndexPath> indexPath) {
    if (!game) return false;
    auto home = controller();
    if (game->mode() == GameModeOnline && indexPath && home) home->setCurrentIndexPath(*indexPath);
    auto online = std::dynamic_pointer_cast<OnlineGame>(game);
    if (online && online->opponentDeclinedInvite()) {
        GameScreens::showDeclinedAlert(online);
        return true;
    }
    if (isGameFinished(*game)) {
        if (!home) return false;
        home->showGameOverAlert(game);
        return true;
    }
    if (online && online->isPendingInvite()) {
        // This data source answers the invitation popup through a weak reference.
        GameScreens::showInviteAlert(online,
                                     std::static_pointer_cast<InviteAlertViewDelegate>(shared_from_this()));
        return true;
    }
    return false;
}

// No cell is passed, because the invitation popup, not a cell, started this; the push is animated.
void GamesMenuDataSource::inviteAccepted(const std::shared_ptr<OnlineGame>& game) {
    // Accepting brought the game up to date already.
    if (auto home = controller()) home->pushNewGameFromCellReloadGameAnimated(game, nullptr, false, true);
}

// Local games have no match ID, so only online cells can be current, and no cell is current before
// the first online tap.
bool GamesMenuDataSource::isCurrentCell(const LocalGameCell& cell) const {
    if (!cell.game()) return false;
    const auto matchID = matchIDOfGame(*cell.game());
    return matchID && currentMatchID_ && *matchID == *currentMatchID_;
}

// Recomputes each section's cached title; otherwise it stays as computed at construction.
void GamesMenuDataSource::refreshTexts() {
    for (auto& section : sections_)
        section.refreshText();
}

// Recomputes each section's cached colour, which otherwise stays as computed at construction.
void GamesMenuDataSource::refreshColors() {
    for (auto& section : sections_)
        section.refreshColor();
}

} // namespace velmora
