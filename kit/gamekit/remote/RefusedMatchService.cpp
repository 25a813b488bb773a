/*
 * Each authenticate call that has a handler is answered on the main thread with no sign-in request
 * and the stored reason.
 */
#include "kit/gamekit/remote/RefusedMatchService.h"

#include "kit/foundation/RunLoop.h"

namespace kit {

void RefusedMatchService::authenticate(AuthenticateHandler handler) {
    if (handler)
        dispatchMain([handler = std::move(handler), reason = reason_] { handler(std::nullopt, reason); });
}

} // namespace kit
