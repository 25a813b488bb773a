#pragma once

#include "kit/foundation/ProfileLock.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class ApplicationDelegate;
class Bundle;
} // namespace kit

namespace velmora {

/// What a run of the program starts with: the profile locked for it and the game, or, when the game
/// cannot run (its resources are missing, another copy holds the profile, the data folder cannot be
/// written), a window that tells why.
class ProgramStart {
public:
    /// Checks the bundle and locks the profile. `close`: what the refusal's Close button does (ends
    /// the program).
    static ProgramStart begin(std::function<void()> close);
    /// The same with the given bundle.
    static ProgramStart begin(const kit::Bundle& bundle, std::function<void()> close);

    bool isRefused() const { return !lock_.has_value(); }
    /// Why the game cannot start, in the interface language; empty when it can.
    const std::string& refusal() const { return refusal_; }
    /// The game's delegate, or the refusal window's.
    const std::shared_ptr<kit::ApplicationDelegate>& delegate() const { return delegate_; }
    /// A refused start ends with 1 however its window was closed.
    int exitStatus(int hostStatus) const { return isRefused() ? 1 : hostStatus; }

private:
    ProgramStart() = default;

    std::optional<kit::ProfileLock> lock_;
    std::string refusal_;
    std::shared_ptr<kit::ApplicationDelegate> delegate_;
};

} // namespace velmora
