#pragma once

namespace velmora {

/// What an online game answers for its end: the game-over actions and title ask it through this.
class OnlineGameOverQuestions {
public:
    virtual ~OnlineGameOverQuestions() = default;
    virtual bool isOpponentAFriend() const = 0;
    /// Whether the local participant's outcome is a win.
    virtual bool hasLocalPlayerWon() const = 0;
    /// Whether the local player created the match (the other one sees the board turned).
    virtual bool isCurrentPlayerCreator() const = 0;
};

} // namespace velmora
