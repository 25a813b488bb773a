#pragma once

#include "core/board/TilePosition.h"
#include "game_screen/board/TileInputDelegate.h"
#include "game_screen/board/TileViewDelegate.h"

#include <cstdint>
#include <memory>

namespace velmora {

class Tile;

/// Turns the taps and drags that a board's tile views report into plays: a tap goes to the tile, a
/// drag on an own tile previews and builds a rampart, and a drag the rules refuse posts the reason
/// and leans the tile. A game screen keeps one for its board. Main thread only.
class TileGestureController : public TileInputDelegate {
public:
    /// Narrows the rampart sides a drag may take (the tutorial's ruler); none allows every side.
    std::shared_ptr<TileViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TileViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // TileInputDelegate
    void tileViewPannedWithOffset(TileView& view, kit::Point offset) override;
    void tileViewReleasedTap(TileView& view) override;
    void tileViewReleasedPan(TileView& view, bool cancelled) override;

    /// The side itself, unless the delegate refuses it at that square (then none).
    std::uint8_t subStateIfAllowedAtPosition(std::uint8_t side, TilePosition position) const;
    /// The drag side an offset points to, as seen on screen (`inverted`: the board is turned).
    static std::uint8_t rampartSideForOffset(kit::Point offset, bool inverted);

private:
    /// Ends a drag on the tile: builds the rampart previewed, or puts back the one it had.
    static void releaseTile(Tile& tile, bool cancelled);
    static void postRefusal(const char* key);

    std::weak_ptr<TileViewDelegate> delegate_;
};

} // namespace velmora
