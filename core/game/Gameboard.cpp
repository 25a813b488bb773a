/*
 * Keeps a grid of Tile objects in step with one GameboardStateContainer record, and passes the
 * tiles' play requests to a weakly held ruler. Setting a container rebuilds the grid when the side
 * changes and pushes every square's type, state and sub-state onto its tile. The two animated
 * setters write the record first, then the tile. Each tile holds a weak pointer back to this
 * board, so the board must already be owned by a shared_ptr; both factories create it with
 * make_shared.
 */
#include "core/game/Gameboard.h"

#include "core/board/BoardValues.h"
#include "core/board/MapReader.h"
#include "core/game/BaseGameRuler.h"
#include "core/game/GameNotifications.h"
#include "core/rules/PlayCheck.h"
#include "kit/foundation/Log.h"

#include <cstddef>

namespace velmora {

// Created with make_shared before restart, because restart builds the tiles and they need
// weak_from_this, which is empty until a shared_ptr owns the object.
std::shared_ptr<Gameboard> Gameboard::make() {
    auto gameboard = std::make_shared<Gameboard>();
    gameboard->restart();
    return gameboard;
}

// Unlike make, no start board is loaded and no tile state is reset first. The given container
// becomes the live record itself, not a copy.
std::shared_ptr<Gameboard> Gameboard::makeWithGameboard(std::shared_ptr<GameboardStateContainer> container) {
    auto gameboard = std::make_shared<Gameboard>();
    gameboard->setGameboardStateContainer(std::move(container));
    return gameboard;
}

kit::Expected<std::shared_ptr<GameboardStateContainer>> Gameboard::loadStartBoard(const kit::Bundle& bundle) {
    auto container = MapReader(bundle).gameboardStateFromMap();
    // A null container and a side of 0 both count as no board. The error carries domain
    // "velmora.gameboard", code 1 and the bundle's root path.
    if (!container || container->tileNumberBySide() == 0) {
        return kit::Error{"velmora.gameboard", 1,
                          "the start board maps/map.json is missing from the bundle " + bundle.root().string() + " or holds no board"};
    }
    return container;
}

void Gameboard::restart() {
    // Tiles are reset at the current record's size. tiles() may rebuild the grid to that side
    // here, before the new record is set.
    for (const auto& column : tiles())
        for (const auto& tile : column) tile->resetStates();
    auto startBoard = loadStartBoard();
    if (!startBoard) {
        kit::logError("[Gameboard] " + startBoard.error().message);
        // On a failed load, the previous record is dropped and replaced with a default container.
        setGameboardStateContainer(std::make_shared<GameboardStateContainer>());
        return;
    }
    setGameboardStateContainer(startBoard.value());
}

void Gameboard::setGameboardStateContainerAnimated(std::shared_ptr<GameboardStateContainer> container,
                                                   bool animated) {
    // A null argument becomes a default container, so container_ is never null for the methods
    // that dereference it.
    container_ = container ? std::move(container) : std::make_shared<GameboardStateContainer>();
    refreshTypesAndStates(animated);
}

void Gameboard::refreshTypesAndStates(bool animated) {
    const auto& grid = tiles();
    // The record's state must not be null. Each square is copied onto its tile with no delay and
    // is not marked as just played.
    const auto& record = *container_->gameboardState();
    for (std::size_t x = 0; x < grid.size(); ++x) {
        for (std::size_t y = 0; y < grid[x].size(); ++y) {
            const TilePosition position = makeTilePosition(static_cast<int>(x), static_cast<int>(y));
            Tile& tile = *grid[x][y];
            tile.setType(record.typeAtPosition(position));
            tile.setStateAnimatedDelayJustPlayed(record.stateAtPosition(position), animated, 0, false);
            tile.setSubStateAnimatedDelay(record.subStateAtPosition(position), animated, 0);
        }
    }
}

const Gameboard::TileColumns& Gameboard::tiles() {
    const std::size_t side = tileNumberBySide();
    // Only the number of columns is compared with the side. Going from side 8 to side 6 drops all
    // 64 tiles and builds 36 new ones, so Tile pointers held elsewhere then refer to tiles outside
    // the grid.
    if (tiles_.size() != side) {
        tiles_.clear();
        const std::weak_ptr<TileModelDelegate> self = weak_from_this();
        for (std::size_t x = 0; x < side; ++x) {
            auto& column = tiles_.emplace_back();
            for (std::size_t y = 0; y < side; ++y) {
                auto tile = std::make_shared<Tile>();
                tile->setPosition(makeTilePosition(static_cast<int>(x), static_cast<int>(y)));
                tile->setModelDelegate(self);
                column.push_back(std::move(tile));
            }
        }
    }
    return tiles_;
}

std::shared_ptr<Tile> Gameboard::tileAtPosition(TilePosition position) {
    const auto& grid = tiles();
    // Negative coordinates are refused before the casts to size_t, where they would wrap to huge
    // values.
    if (position.x < 0 || position.y < 0) return nullptr;
    const auto x = static_cast<std::size_t>(position.x);
    const auto y = static_cast<std::size_t>(position.y);
    if (x >= grid.size() || y >= grid[x].size()) return nullptr;
    return grid[x][y];
}

std::shared_ptr<Tile> Gameboard::tileOfNotification(const kit::Notification& notification) {
    if (notification.sender != tileNotificationSender()) return nullptr;
    const auto& info = notification.userInfo;
    const auto x = info.find(GameNotifications::positionXKey);
    const auto y = info.find(GameNotifications::positionYKey);
    if (x == info.end() || y == info.end()) return nullptr;
    // A missing coordinate value reads as -1, which tileAtPosition turns into null.
    return tileAtPosition(
        makeTilePosition(static_cast<int>(x->second.asInt(-1)), static_cast<int>(y->second.asInt(-1))));
}

std::shared_ptr<GameboardStateContainer> Gameboard::gameboardStateOfPlaysMade() const {
    auto copy = std::make_shared<GameboardStateContainer>(*container_->gameboardState());
    const auto side = static_cast<int>(copy->tileNumberBySide());
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            const TilePosition position = makeTilePosition(x, y);
            // Only squares holding a rampart drag change. The live record keeps its preview,
            // because the change is made to the copy.
            if (isRampartDrag(copy->subStateAtPosition(position)))
                copy->setSubStateAtPosition(subStateBeforeDragAtPosition(position), position);
        }
    }
    return copy;
}

std::uint8_t Gameboard::subStateBeforeDragAtPosition(TilePosition position) const {
    // A negative coordinate wraps to a huge size_t and falls into the no-tile branch. tiles_ is
    // read directly because tiles() is not const and may rebuild.
    const auto x = static_cast<std::size_t>(position.x);
    const auto y = static_cast<std::size_t>(position.y);
    // No tile, no drag: a preview that came with a record is no rampart.
    if (x >= tiles_.size() || y >= tiles_[x].size()) return TileSubStateNone;
    return tiles_[x][y]->lastSolidSubState();
}

GameboardState* Gameboard::gameboardState() const { return container_->gameboardState(); }

std::uint8_t Gameboard::tileStateAtPosition(TilePosition position) const {
    return container_->stateAtPosition(position);
}
std::uint8_t Gameboard::tileTypeAtPosition(TilePosition position) const {
    return container_->typeAtPosition(position);
}
std::uint8_t Gameboard::tileSubStateAtPosition(TilePosition position) const {
    return container_->subStateAtPosition(position);
}
unsigned Gameboard::tileNumberBySide() const { return container_->tileNumberBySide(); }

void Gameboard::setTileStateAtPositionAnimatedDelayJustPlayed(std::uint8_t state, TilePosition position,
                                                              bool animated, double delay, bool justPlayed) {
    // Writes the record first, then the tile. A position outside the grid still changes the record
    // but animates nothing.
    container_->setStateAtPosition(state, position);
    if (auto tile = tileAtPosition(position)) tile->setStateAnimatedDelayJustPlayed(state, animated, delay, justPlayed);
}

void Gameboard::setTileSubStateAtPositionAnimatedDelay(std::uint8_t subState, TilePosition position, bool animated,
                                                       double delay) {
    container_->setSubStateAtPosition(subState, position);
    if (auto tile = tileAtPosition(position)) tile->setSubStateAnimatedDelay(subState, animated, delay);
}

std::shared_ptr<Player> Gameboard::currentPlayer() const {
    auto ruler = this->ruler();
    return ruler ? ruler->currentPlayer() : nullptr;
}

unsigned Gameboard::canRegularPlayAtPosition(TilePosition position) const {
    auto ruler = this->ruler();
    // With the ruler gone, every regular play is refused as not adjacent and every special play as
    // unfortifiable, and the apply methods do nothing.
    return ruler ? ruler->canRegularPlayAtPosition(position) : unsigned{RegularPlayCheckNotAdjacent};
}

void Gameboard::regularPlayAtPosition(TilePosition position) {
    if (auto ruler = this->ruler()) ruler->applyPlay(Play{position, PlayKindRegular, TileSubStateNone});
}

unsigned Gameboard::canSpecialPlayAtPosition(TilePosition position) const {
    auto ruler = this->ruler();
    return ruler ? ruler->canSpecialPlayAtPosition(position) : unsigned{SpecialPlayCheckUnfortifiable};
}

void Gameboard::specialPlayAtPositionToSubState(TilePosition position, std::uint8_t subState) {
    if (auto ruler = this->ruler()) ruler->applyPlay(Play{position, PlayKindSpecial, subState});
}

void Gameboard::setStateAtPosition(std::uint8_t state, TilePosition position) {
    // Writes the record only and leaves the tile untouched.
    container_->setStateAtPosition(state, position);
}

void Gameboard::setSubStateAtPosition(std::uint8_t subState, TilePosition position) {
    container_->setSubStateAtPosition(subState, position);
}

} // namespace velmora
