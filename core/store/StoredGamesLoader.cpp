/*
 * Reads the stored games into the store a slice per pass of the main run loop. start reads the
 * first slice at once, and each slice schedules the next through a weak pointer, so letting the
 * loader go ends the chain. Change notices are spaced out by media time.
 */
#include "core/store/StoredGamesLoader.h"

#include "core/store/GameStore.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"

namespace velmora {

std::shared_ptr<StoredGamesLoader> StoredGamesLoader::start(std::shared_ptr<GameStore> store) {
    auto loader = std::make_shared<StoredGamesLoader>(std::move(store));
    loader->readSlice();
    return loader;
}

StoredGamesLoader::StoredGamesLoader(std::shared_ptr<GameStore> store)
    : store_(std::move(store)) {}

void StoredGamesLoader::readSlice() {
    if (done_ || !store_) return;
    done_ = !store_->readStoredGamesFor(kSliceSeconds, announced_ ? 1 : kFirstSliceGames);
    const double now = kit::Clock::mediaTime();
    // Posts on the first slice, on the last one, and otherwise only once kAnnounceSeconds have
    // passed since the last post. For example, after a post at 1.00 a slice at 1.20 stays quiet
    // and a slice at 1.26 posts.
    if (done_ || !announced_ || now - announcedAt_ >= kAnnounceSeconds) {
        announced_ = true;
        announcedAt_ = now;
        kit::NotificationCenter::sharedInstance().post(GameStore::kValueChanged);
    }
    if (done_) return;
    std::weak_ptr<StoredGamesLoader> weak = weak_from_this();
    kit::dispatchMain([weak] {
        if (auto loader = weak.lock()) loader->readSlice();
    });
}

} // namespace velmora
