#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/TurnBasedMatch.h"

namespace velmora {

class VLMatchmakerViewController;

// Who opened the matchmaker hears how it ended; each answer comes once.
class VLMatchmakerViewControllerDelegate {
public:
    virtual ~VLMatchmakerViewControllerDelegate() = default;
    virtual void turnBasedMatchmakerViewControllerDidFindMatch(VLMatchmakerViewController& matchmaker,
                                                               const kit::TurnBasedMatch& match) = 0;
    virtual void turnBasedMatchmakerViewControllerWasCancelled(VLMatchmakerViewController& matchmaker) = 0;
    virtual void matchmakerDidFail(VLMatchmakerViewController& matchmaker, const kit::Error& error) = 0;
};

} // namespace velmora
