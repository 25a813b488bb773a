#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"

#include <functional>
#include <string>
#include <string_view>

namespace velmora::playscript {

/// Plays a script of one local game headless, through the board grid, the ruler and the rules, and
/// hands one JSON line per play to `emit`: whether it was applied, the ruler's refusal code, whose
/// turn it is and the counts after the play and its turn end, the board, and the outcome.
/// A malformed script is an error before anything is played. When `replayDocument` is given, it
/// receives the game's replay document once every play has been made.
kit::Expected<void> run(const kit::Value& script, const std::function<void(const std::string&)>& emit,
                        kit::Dictionary* replayDocument = nullptr);

/// The same from the script's JSON text.
kit::Expected<void> runText(std::string_view text, const std::function<void(const std::string&)>& emit,
                            kit::Dictionary* replayDocument = nullptr);

} // namespace velmora::playscript
