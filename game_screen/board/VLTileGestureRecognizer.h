#pragma once

#include "game_screen/board/VLTileGestureRecognizerDelegate.h"
#include "kit/graphics/Point.h"
#include "kit/views/GestureRecognizer.h"

#include <memory>

namespace velmora {

/// Follows one finger on a tile view and tells a tap from a rampart drag. It never recognises:
/// it stays possible and forwards the sequence to its tile delegate, so it holds no other gesture up.
class VLTileGestureRecognizer : public kit::GestureRecognizer {
public:
    /// A touch becomes a drag once the finger is this far from where it went down.
    static constexpr double kDragThreshold = 20;
    /// Beyond this distance the drag is given up: 200 points on the tablet, 160 otherwise.
    static double dragLimit();

    bool isTapping() const { return tapping_; }
    void setTapping(bool tapping) { tapping_ = tapping; }
    bool canceledPan() const { return canceledPan_; }
    void setCanceledPan(bool canceled) { canceledPan_ = canceled; }
    std::shared_ptr<VLTileGestureRecognizerDelegate> tileDelegate() const { return tileDelegate_.lock(); }
    void setTileDelegate(std::weak_ptr<VLTileGestureRecognizerDelegate> delegate) {
        tileDelegate_ = std::move(delegate);
    }
    kit::Point startingPoint() const { return startingPoint_; }
    void setStartingPoint(kit::Point point) { startingPoint_ = point; }

    void touchesBegan(const kit::TouchSet& touches, const kit::Event& event) override;
    void touchesMoved(const kit::TouchSet& touches, const kit::Event& event) override;
    void touchesEnded(const kit::TouchSet& touches, const kit::Event& event) override;
    /// A sequence the system takes away (focus lost, another touch) ends like a drag beyond the
    /// limit: the pressed look and any rampart preview are undone at once.
    void touchesCancelled(const kit::TouchSet& touches, const kit::Event& event) override;

private:
    // Measured in the window, not in the tile view: the tile itself leans under the finger.
    static kit::Point locationOf(const kit::TouchSet& touches);

    bool tapping_ = false;
    bool canceledPan_ = false;
    bool tracking_ = false;
    std::weak_ptr<VLTileGestureRecognizerDelegate> tileDelegate_;
    kit::Point startingPoint_;
};

} // namespace velmora
