#pragma once

#include "online/game/OnlineCompletion.h"

#include <vector>

namespace velmora {

class OnlineGame;

/// Whether a match that ends or is quit takes its game out of the list.
enum class AfterEnd { KeepGame, RemoveGame };

/// Removes an online game's match, and the game from its list with it, once: a removal asked while
/// one is out waits for its answer, one asked after a removal answers at once. A part of its game;
/// main thread only.
class OnlineGameRemoval {
public:
    explicit OnlineGameRemoval(OnlineGame& game)
        : game_(game) {}
    OnlineGameRemoval(const OnlineGameRemoval&) = delete;
    OnlineGameRemoval& operator=(const OnlineGameRemoval&) = delete;

    void remove(OnlineErrorCallback completion);

private:
    void answerWaiters(const std::optional<kit::Error>& error);

    OnlineGame& game_;
    bool removing_ = false;
    bool removed_ = false;
    std::vector<OnlineErrorCallback> waiters_;
};

} // namespace velmora
