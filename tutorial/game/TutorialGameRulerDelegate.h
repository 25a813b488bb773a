#pragma once

namespace velmora {

/// Hears of every play the tutorial ruler applied, the user's and the script's.
class TutorialGameRulerDelegate {
public:
    virtual ~TutorialGameRulerDelegate() = default;
    virtual void tilePlayed() = 0;
};

} // namespace velmora
