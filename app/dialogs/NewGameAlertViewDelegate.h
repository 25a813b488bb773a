#pragma once

#include "ui/popups/VLAlertViewDelegate.h"

#include <cstdint>

namespace velmora {

class VLIconButton;

/// Hears the new game chosen in the new-game and computer-game dialogs (the home screen).
class NewGameAlertViewDelegate : public VLAlertViewDelegate {
public:
    /// `mode` is a `GameMode`; the computer's options matter only against the computer.
    virtual void newGameTappedModeAiFirstAiLevelAiDelay(VLIconButton* sender, std::uint64_t mode,
                                                        bool aiFirst, std::uint64_t aiLevel,
                                                        double aiDelay) = 0;
};

} // namespace velmora
