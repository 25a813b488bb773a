#pragma once

#include "core/game/ScheduledGameEventHandler.h"
#include "game_screen/cards/MicroTileLayer.h"
#include "kit/graphics/Point.h"
#include "kit/views/View.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

/// The row of small squares under a player's name: one per play the player may have in a turn, lit
/// in the player's colour for the plays left, neutral for the other plays of the shown total, outlines
/// beyond it. A total that must wait for an animation is shown after its delay, and until then the row
/// holds the turn hand-over back through the shared game-event handler queue. Main thread only.
class PlaysLeftView : public kit::View, public ScheduledGameEventHandler {
public:
    using Color = MicroTileLayer::Color;

    PlaysLeftView();
    /// Cancels its delayed calls and leaves the queue.
    ~PlaysLeftView() override;

    void layoutSubviews() override;

    std::uint64_t maxCount() const { return maxCount_; }
    /// A new number of squares, neither enabled nor highlighted until the next refresh.
    void setMaxCount(std::uint64_t maxCount);
    /// The plays left: how many squares are highlighted.
    std::uint64_t count() const { return count_; }
    void setCount(std::uint64_t count);
    const Color& color() const { return color_; }
    void setColor(Color color);

    /// The shown total: how many squares are enabled.
    std::uint64_t totalCount() const { return totalCount_; }
    void setTotalCount(std::uint64_t total) { setTotalCountAnimated(total, true); }
    /// Shows the total now, then a larger total that waited behind a delayed one.
    void setTotalCountAnimated(std::uint64_t total, bool animated);
    /// While a delayed total is pending, a larger total waits until the delayed totals are shown;
    /// anything else is shown at once.
    void enqueueTotalCountAnimated(std::uint64_t total, bool animated);
    /// Shows the total after the delay (at once when 0 and not animated). Every total asked for shows
    /// at its own time, in the order asked, so the row ends on the last one; while one waits with a
    /// delay the row is in the shared game-event handler queue, once.
    void setTotalCountAnimatedAfterDelay(std::uint64_t total, bool animated, double delay);
    /// The queue's flush: every pending total is shown at once, in order.
    void performEvent(GameEventHandlerQueue& queue) override;
    bool isSettingTotalCount() const { return !pendingTotals_.empty(); }
    std::optional<std::uint64_t> enqueuedTotalCount() const { return enqueuedTotalCount_; }

    /// Highlights the plays left and enables the shown total; newly enabled squares light up from left
    /// to right 0.1 s apart when animated.
    void refreshMicroTiles(bool animated);
    /// The centre of the square at the index, in the row's coordinates; past the end, the last
    /// square's (the zero point for a row without squares).
    kit::Point microTilePositionAtIndex(std::uint64_t index) const;
    const std::vector<std::shared_ptr<MicroTileLayer>>& tiles() const { return tiles_; }

private:
    struct PendingTotal {
        std::uint64_t id;
        std::uint64_t total;
    };

    void showPendingTotalsThrough(std::uint64_t id);
    void showAllPendingTotals();
    void finishPendingTotals();
    void storeAndRefreshTotal(std::uint64_t total, bool animated);
    void joinQueue();
    void leaveQueue();

    std::uint64_t maxCount_ = 0;
    std::uint64_t totalCount_ = 0;
    std::uint64_t count_ = 0;
    Color color_;
    std::vector<std::shared_ptr<MicroTileLayer>> tiles_;
    std::optional<std::uint64_t> enqueuedTotalCount_;
    std::deque<PendingTotal> pendingTotals_;
    std::uint64_t nextPendingId_ = 0;
    bool inQueue_ = false;
};

} // namespace velmora
