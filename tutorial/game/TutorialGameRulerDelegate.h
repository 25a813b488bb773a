#pragma once

namespace velmora {

/// Hears of every play the tutorial ruler applied, the user's and the script's, and of taps that
/// missed the play the lesson waits for.
class TutorialGameRulerDelegate {
public:
    virtual ~TutorialGameRulerDelegate() = default;
    virtual void tilePlayed() = 0;
    /// A square other than the expected one was tapped, or the expected rampart was tapped, not dragged.
    virtual void expectedPlayMissed() {}
};

} // namespace velmora
