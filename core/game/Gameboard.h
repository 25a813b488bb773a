#pragma once

#include "core/board/GameboardStateContainer.h"
#include "core/game/Tile.h"
#include "core/game/TileModelDelegate.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Expected.h"
#include "kit/foundation/NotificationCenter.h"

#include <memory>
#include <vector>

namespace velmora {

class BaseGameRuler;

/// The grid of tiles over one board record: keeps both in step and hands the tiles' play requests to
/// the game's ruler. Main thread only.
class Gameboard : public TileModelDelegate, public std::enable_shared_from_this<Gameboard> {
public:
    using TileColumns = std::vector<std::vector<std::shared_ptr<Tile>>>;

    /// A grid on the start board.
    static std::shared_ptr<Gameboard> make();
    /// A grid on the given record (a saved game's board, a tutorial step).
    static std::shared_ptr<Gameboard> makeWithGameboard(std::shared_ptr<GameboardStateContainer> container);

    /// The start board from the bundle; a missing or empty one is an error that says which file.
    static kit::Expected<std::shared_ptr<GameboardStateContainer>> loadStartBoard(
        const kit::Bundle& bundle = kit::Bundle::sharedInstance());

    /// Empties every tile, then puts the start board in place (an empty board when it is missing, with
    /// the error logged).
    void restart();

    const std::shared_ptr<GameboardStateContainer>& gameboardStateContainer() const { return container_; }
    /// A copy of the record holding only plays made, for a save: a square whose rampart is being
    /// dragged holds what it held before the drag, since the drag's preview is no play.
    std::shared_ptr<GameboardStateContainer> gameboardStateOfPlaysMade() const;
    void setGameboardStateContainer(std::shared_ptr<GameboardStateContainer> container) {
        setGameboardStateContainerAnimated(std::move(container), false);
    }
    void setGameboardStateContainerAnimated(std::shared_ptr<GameboardStateContainer> container, bool animated);
    /// Brings every tile to the record, column by column.
    void refreshTypesAndStates(bool animated);

    /// The tile of (x, y) is column x, entry y; rebuilt when the record's side changes.
    const TileColumns& tiles();
    std::shared_ptr<Tile> tileAtPosition(TilePosition position);
    /// The sender of this grid's tiles' "TileStateChanged" and "TileSubStateChanged".
    const void* tileNotificationSender() const { return static_cast<const TileModelDelegate*>(this); }
    /// The tile a "TileStateChanged" or "TileSubStateChanged" speaks of, when this grid sent it.
    std::shared_ptr<Tile> tileOfNotification(const kit::Notification& notification);

    std::uint8_t tileStateAtPosition(TilePosition position) const;
    std::uint8_t tileTypeAtPosition(TilePosition position) const;
    std::uint8_t tileSubStateAtPosition(TilePosition position) const;
    unsigned tileNumberBySide() const;

    /// The road by which a play reaches record and tiles.
    void setTileStateAtPositionAnimatedDelayJustPlayed(std::uint8_t state, TilePosition position, bool animated,
                                                       double delay, bool justPlayed);
    void setTileSubStateAtPositionAnimatedDelay(std::uint8_t subState, TilePosition position, bool animated,
                                                double delay);

    std::shared_ptr<BaseGameRuler> ruler() const { return ruler_.lock(); }
    void setRuler(std::weak_ptr<BaseGameRuler> ruler) { ruler_ = std::move(ruler); }

    GameboardState* gameboardState() const;

    // TileModelDelegate
    std::shared_ptr<Player> currentPlayer() const override;
    unsigned canRegularPlayAtPosition(TilePosition position) const override;
    void regularPlayAtPosition(TilePosition position) override;
    unsigned canSpecialPlayAtPosition(TilePosition position) const override;
    void specialPlayAtPositionToSubState(TilePosition position, std::uint8_t subState) override;
    void setStateAtPosition(std::uint8_t state, TilePosition position) override;
    void setSubStateAtPosition(std::uint8_t subState, TilePosition position) override;

    Gameboard() = default;

private:
    std::uint8_t subStateBeforeDragAtPosition(TilePosition position) const;

    TileColumns tiles_;
    std::shared_ptr<GameboardStateContainer> container_ = std::make_shared<GameboardStateContainer>();
    std::weak_ptr<BaseGameRuler> ruler_;
};

} // namespace velmora
