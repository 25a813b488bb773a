#pragma once

#include <cstddef>
#include <memory>

namespace velmora {

class GameStore;

/// Reads the stored games into the store a slice at a time on the main run loop, so that no frame
/// waits for the whole folder, and posts the store's change after the first slice, then now and
/// then, and after the last: a list shows the games as they come, the ones saved last first. Stops
/// when all are read or when it is let go. Main thread only.
class StoredGamesLoader : public std::enable_shared_from_this<StoredGamesLoader> {
public:
    /// Reading time per pass of the run loop: well inside a frame.
    static constexpr double kSliceSeconds = 0.004;
    /// Reading time between two announcements: a list redraws its rows on each.
    static constexpr double kAnnounceSeconds = 0.25;
    /// Games the first slice reads whatever the time: the rows of a tall screen, shown at once.
    static constexpr std::size_t kFirstSliceGames = 12;

    /// Reads a first slice now (the first picture then shows the games saved last) and the rest in
    /// the passes that follow.
    static std::shared_ptr<StoredGamesLoader> start(std::shared_ptr<GameStore> store);
    explicit StoredGamesLoader(std::shared_ptr<GameStore> store);

    bool isDone() const { return done_; }

private:
    void readSlice();

    std::shared_ptr<GameStore> store_;
    bool done_ = false;
    bool announced_ = false;
    double announcedAt_ = 0;
};

} // namespace velmora
