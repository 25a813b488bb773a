#pragma once

#include "kit/foundation/Expected.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class VLPlayerAlertView;

namespace PopupAction {

using Answer = std::function<void(std::optional<kit::Error>)>;

/// Runs an action of a popup's button: the button's spinner until the action answers, then the
/// error popup for an error, else `succeeded`. A popup gone by then is left alone.
void runAtIndex(const std::shared_ptr<VLPlayerAlertView>& popup, std::size_t index,
                const std::function<void(Answer)>& action, std::function<void(VLPlayerAlertView&)> succeeded);

} // namespace PopupAction
} // namespace velmora
