/*
 * Keeps a row of micro squares for one player's plays. The count highlights squares, the total
 * enables them, and maxCount decides how many squares exist. A total can apply at once, after a
 * delay, or be enqueued. Delayed totals get increasing ids and are always shown in id order. While
 * any of them waits with a real delay, the row is registered with the game event handler queue,
 * which can flush them all through performEvent. A raised total enqueued during that wait is kept
 * and passed to setTotalCount once the pending totals are done.
 */
#include "game_screen/cards/PlaysLeftView.h"

#include "core/game/GameEventHandlerQueue.h"
#include "core/services/Services.h"
#include "kit/foundation/RunLoop.h"
#include "kit/layers/Transaction.h"

#include <cmath>
#include <string>

namespace velmora {

namespace {

const std::string kPendingTotalKey = "performEvent";
const std::string kEnableKey = "enable";
// The gap between squares lighting in turn: the third newly enabled square lights after 0.2 s.
constexpr double kLightingStep = 0.1;

double roundPlaysHalfAway(double value) {
    return std::round(static_cast<float>(value));
}

} // namespace

PlaysLeftView::PlaysLeftView() = default;

PlaysLeftView::~PlaysLeftView() {
    kit::cancelAllPerforms(this);
    for (const auto& tile : tiles_)
        kit::cancelAllPerforms(tile.get());
    // The queue holds the row while it waits, so this only matters after a queue reset; a queue that
    // waited for a destroyed row would never hand the turn over.
    if (inQueue_) Services::gameEventHandlerQueue()->removeScheduledGameEventHandler(this);
}

void PlaysLeftView::layoutSubviews() {
    kit::View::layoutSubviews();
    double height = bounds().height();
    double whole = std::floor(height);
    // An odd whole height loses a point, so the square and its gap stay whole: 11.4 gives a side
    // of 10 and a gap of 5, while 10.4 keeps 10.4 with a gap of 5.2.
    double side = std::fmod(whole, 2) == 1 ? whole - 1 : height;
    double gap = side / 2;
    double n = static_cast<double>(maxCount_);
    // Centres the row: 3 squares of 10 with gaps of 5 in 60 points start at (60 - 30 - 10) / 2 =
    // 10.
    double x0 = roundPlaysHalfAway((bounds().width() - n * side - (n - 1) * gap) / 2);
    double y = roundPlaysHalfAway((height - side) / 2);
    kit::Transaction::withoutActions([&] {
        for (std::size_t i = 0; i < tiles_.size(); ++i)
            tiles_[i]->setFrame({x0 + static_cast<double>(i) * (side + gap), y, side, side});
    });
}

void PlaysLeftView::setMaxCount(std::uint64_t maxCount) {
    // The same count keeps the existing squares and their pending lighting.
    if (maxCount == maxCount_) return;
    maxCount_ = maxCount;
    for (const auto& tile : tiles_) {
        // An old square's pending lighting is dropped before the square is removed.
        kit::cancelAllPerforms(tile.get());
        tile->removeFromSuperlayer();
    }
    tiles_.clear();
    for (std::uint64_t i = 0; i < maxCount; ++i) {
        auto tile = MicroTileLayer::make();
        tile->setColor(color_);
        layer()->addSublayer(tile);
        tiles_.push_back(tile);
    }
    setNeedsLayout();
}

void PlaysLeftView::setCount(std::uint64_t count) {
    count_ = count;
    refreshMicroTiles(true);
}

void PlaysLeftView::setColor(Color color) {
    color_ = color;
    for (const auto& tile : tiles_)
        tile->setColor(color);
    refreshMicroTiles(true);
}

void PlaysLeftView::setTotalCountAnimated(std::uint64_t total, bool animated) {
    if (total == totalCount_) return;
    storeAndRefreshTotal(total, animated);
    // A raise held back by enqueueTotalCountAnimated is applied once isSettingTotalCount no longer
    // holds.
    if (enqueuedTotalCount_ && !isSettingTotalCount()) {
        std::uint64_t waiting = *enqueuedTotalCount_;
        enqueuedTotalCount_.reset();
        setTotalCount(waiting);
    }
}

void PlaysLeftView::storeAndRefreshTotal(std::uint64_t total, bool animated) {
    if (total == totalCount_) return;
    totalCount_ = total;
    refreshMicroTiles(animated);
}

void PlaysLeftView::enqueueTotalCountAnimated(std::uint64_t total, bool animated) {
    // Only a raised total waits; a lower or equal total applies at once.
    if (isSettingTotalCount() && total > totalCount_) {
        enqueuedTotalCount_ = total;
        return;
    }
    setTotalCountAnimated(total, animated);
}

void PlaysLeftView::setTotalCountAnimatedAfterDelay(std::uint64_t total, bool animated, double delay) {
    if (delay <= 0 && !animated) {
        // A total for now comes after every total asked for before it.
        showAllPendingTotals();
        setTotalCountAnimated(total, false);
        return;
    }
    std::uint64_t id = nextPendingId_++;
    pendingTotals_.push_back({id, total});
    // Only a real delay registers the row with the event queue; an animated total with no delay
    // still goes through a scheduled perform.
    if (delay > 0) joinQueue();
    std::weak_ptr<kit::View> weakSelf = weak_from_this();
    // The id is captured, not the total: when the perform fires, this total and any earlier
    // pending ones are shown in order.
    kit::performAfter(this, kPendingTotalKey, std::max(delay, 0.0), [weakSelf, id] {
        if (auto self = weakSelf.lock()) static_cast<PlaysLeftView&>(*self).showPendingTotalsThrough(id);
    });
}

void PlaysLeftView::performEvent(GameEventHandlerQueue&) {
    // The queue takes the row out itself.
    inQueue_ = false;
    showAllPendingTotals();
}

void PlaysLeftView::showPendingTotalsThrough(std::uint64_t id) {
    // A total whose time comes shows after every total asked for before it.
    while (!pendingTotals_.empty() && pendingTotals_.front().id <= id) {
        std::uint64_t total = pendingTotals_.front().total;
        pendingTotals_.pop_front();
        storeAndRefreshTotal(total, true);
    }
    // Once nothing is pending, any enqueued raise is applied and the row leaves the queue.
    if (pendingTotals_.empty()) finishPendingTotals();
}

void PlaysLeftView::showAllPendingTotals() {
    if (pendingTotals_.empty()) return;
    // The scheduled performs are cancelled because their totals are all shown here.
    kit::cancelPerforms(this, kPendingTotalKey);
    showPendingTotalsThrough(pendingTotals_.back().id);
}

void PlaysLeftView::finishPendingTotals() {
    if (enqueuedTotalCount_) {
        std::uint64_t waiting = *enqueuedTotalCount_;
        enqueuedTotalCount_.reset();
        setTotalCount(waiting);
    }
    leaveQueue();
}

void PlaysLeftView::joinQueue() {
    if (inQueue_) return;
    inQueue_ = true;
    Services::gameEventHandlerQueue()->addScheduledGameEventHandler(
        std::static_pointer_cast<PlaysLeftView>(shared_from_this()));
}

void PlaysLeftView::leaveQueue() {
    if (!inQueue_) return;
    inQueue_ = false;
    Services::gameEventHandlerQueue()->removeScheduledGameEventHandler(this);
}

void PlaysLeftView::refreshMicroTiles(bool animated) {
    // Counts the squares lit in this pass. It starts at the first square inside the total that is
    // not yet enabled, and every later square steps it. With a total of 4 and squares 0 and 1
    // already on, square 2 lights at once and square 3 after 0.1 s.
    std::optional<std::uint64_t> step;
    for (std::uint64_t index = 0; index < tiles_.size(); ++index) {
        const auto& tile = tiles_[index];
        // Lighting scheduled by an earlier pass is cancelled, so the latest total decides each
        // square.
        kit::cancelPerforms(tile.get(), kEnableKey);
        tile->setHighlight(index < count_);
        bool withinTotal = index < totalCount_;
        if (!step) {
            if (!withinTotal || tile->isEnabled()) {
                tile->setEnable(withinTotal);
                continue;
            }
            step = 0;
        }
        if (withinTotal) {
            if (animated) {
                std::weak_ptr<MicroTileLayer> weakTile = tile;
                kit::performAfter(tile.get(), kEnableKey, static_cast<double>(*step) * kLightingStep,
                                  [weakTile] {
                                      if (auto lit = weakTile.lock()) lit->enable();
                                  });
            } else {
                kit::Transaction::withoutActions([&] { tile->enable(); });
            }
        } else {
            kit::TransactionScope scope;
            // Outside an animated pass, squares are disabled without implicit animation.
            kit::Transaction::setDisableActions(!animated);
            tile->disable();
        }
        ++*step;
    }
}

kit::Point PlaysLeftView::microTilePositionAtIndex(std::uint64_t index) const {
    // An empty row answers the zero point.
    if (tiles_.empty()) return {};
    // Past the end the last square stands in, so a counter flying there lands on the row.
    std::size_t at = index < tiles_.size() ? static_cast<std::size_t>(index) : tiles_.size() - 1;
    return tiles_[at]->position();
}

} // namespace velmora
