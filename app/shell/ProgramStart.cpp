#include "app/shell/ProgramStart.h"

#include "app/ProfileGuard.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/RefusedStartDelegate.h"

namespace velmora {

ProgramStart ProgramStart::begin(std::function<void()> close) {
    ProgramStart start;
    auto lock = lockProfileForThisRun();
    if (lock) {
        start.lock_ = std::move(*lock);
        start.delegate_ = std::make_shared<AppDelegate>();
    } else {
        start.refusal_ = lock.error().message;
        start.delegate_ = std::make_shared<RefusedStartDelegate>(start.refusal_, std::move(close));
    }
    return start;
}

} // namespace velmora
