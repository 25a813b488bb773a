#pragma once

#include "app/home/GamesMenuSection.h"
#include "app/home/GamesMenuSectionType.h"
#include "online/dialogs/InviteAlertViewDelegate.h"
#include "ui/lists/VLCollectionViewCellDelegate.h"
#include "ui/lists/VLCollectionViewDataSource.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class Game;
class GamesMenuViewController;
class LocalGameCell;
class OnlineGame;

/// Files the games into the list's four sections, gives the list its cells and headers, and decides
/// what a tap on a game does: the dialog the game needs, or the game itself.
class GamesMenuDataSource : public VLCollectionViewDataSource,
                            public VLCollectionViewCellDelegate,
                            public InviteAlertViewDelegate,
                            public std::enable_shared_from_this<GamesMenuDataSource> {
public:
    GamesMenuDataSource();

    std::shared_ptr<GamesMenuViewController> controller() const { return controller_.lock(); }
    void setController(std::weak_ptr<GamesMenuViewController> controller) {
        controller_ = std::move(controller);
    }

    /// Refiles every game, each section latest first.
    void setGames(const std::vector<std::shared_ptr<Game>>& games);
    static GamesMenuSectionType sectionTypeForGame(const Game& game);
    const std::vector<GamesMenuSection>& sections() const { return sections_; }
    bool hasGames() const;
    /// The game at a list position; none past a section's end.
    std::shared_ptr<Game> gameAtIndexPath(kit::IndexPath indexPath) const;

    // The list's questions.
    size_t numberOfSectionsInCollectionView(kit::CollectionView&) override { return sections_.size(); }
    size_t collectionViewNumberOfItemsInSection(kit::CollectionView&, size_t section) override;
    std::shared_ptr<kit::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(kit::CollectionView& list, kit::IndexPath indexPath) override;
    std::shared_ptr<kit::CollectionReusableView>
    supplementaryView(kit::CollectionView& list, const std::string& kind, kit::IndexPath indexPath) override;
    bool hasTitleForSection(size_t section) override;
    double itemHeightForWidth(double width) override;

    // A cell's tap and long press.
    void buttonTapped(VLCollectionViewCell& cell) override;
    /// The game-over popup for any game, finished or not.
    void longPress(VLCollectionViewCell& cell) override;

    /// Shows the dialog the game needs (declined invitation, game over, invitation) and answers
    /// whether it did.
    bool showAlertViewIfNeededIndexPath(const std::shared_ptr<Game>& game,
                                        std::optional<kit::IndexPath> indexPath);
    /// An accepted invitation opens its game.
    void inviteAccepted(const std::shared_ptr<OnlineGame>& game) override;
    /// Whether the cell shows the online game tapped last.
    bool isCurrentCell(const LocalGameCell& cell) const;
    const std::optional<std::string>& currentMatchID() const { return currentMatchID_; }

    void refreshTexts();
    void refreshColors();

private:
    std::weak_ptr<GamesMenuViewController> controller_;
    std::optional<std::string> currentMatchID_;
    std::vector<GamesMenuSection> sections_;
};

} // namespace velmora
