/*
 * Decides how a run begins. begin first checks that the resources bundle exists, then tries to
 * lock the profile. On success it keeps the lock inside the ProgramStart, so the lock lasts as
 * long as that object, and makes the game's AppDelegate. On either failure it stores the reason
 * and makes a RefusedStartDelegate that shows it. isRefused depends only on whether a lock is
 * held.
 */
#include "app/shell/ProgramStart.h"

#include "app/ProfileGuard.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/RefusedStartDelegate.h"
#include "core/services/Localization.h"
#include "kit/foundation/Bundle.h"

#include <utility>

namespace velmora {

namespace {

// Without the bundle there are no string tables: these words are the program's own.
std::string resourcesMissing(const kit::Bundle& bundle) {
    return "Velmora cannot find its resources folder " + bundle.root().string() +
           ". Install the game again, or set VELMORA_RESOURCES to the folder that holds them.";
}
constexpr const char* kCloseWithoutResources = "Close";

} // namespace

ProgramStart ProgramStart::begin(std::function<void()> close) {
    // Uses the shared bundle.
    return begin(kit::Bundle::sharedInstance(), std::move(close));
}

ProgramStart ProgramStart::begin(const kit::Bundle& bundle, std::function<void()> close) {
    ProgramStart start;
    // Checked before locking, so a missing bundle leaves the profile untouched.
    if (!bundle.isPresent()) {
        start.refusal_ = resourcesMissing(bundle);
        // The Close button's title is a fixed word here, since no string tables can be read.
        start.delegate_ = std::make_shared<RefusedStartDelegate>(start.refusal_, kCloseWithoutResources, std::move(close));
        return start;
    }
    auto lock = lockProfileForThisRun();
    if (lock) {
        start.lock_ = std::move(*lock);
        start.delegate_ = std::make_shared<AppDelegate>();
    } else {
        // The lock error's message is shown as it stands; the button title comes from the
        // localized tables, which exist once the bundle is present.
        start.refusal_ = lock.error().message;
        start.delegate_ = std::make_shared<RefusedStartDelegate>(
            start.refusal_, Localization::sharedInstance().localizedString("start_refused_close"), std::move(close));
    }
    return start;
}

} // namespace velmora
