#pragma once

#include "kit/gamekit/MatchService.h"

#include <memory>

namespace velmora::OnlineMatchService {

/// The program's one match service, as VELMORA_MATCH_SERVICE names it: the online centre plays on
/// it and the replay store leaves documents where its players can read them. A shared pointer, as
/// every `Services` slot hands out: the centre and its games hold it, and tests empty the slots.
std::shared_ptr<kit::MatchService> sharedInstance();

} // namespace velmora::OnlineMatchService
