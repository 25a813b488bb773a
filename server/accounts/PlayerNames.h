// Account and player names as the server keeps them: Unicode in one form (NFC), nothing that can hide
// or turn text (controls, format and invisible characters, direction marks, odd spaces), and one case
// folding of the server's own, so that every store tells the same names apart.
#pragma once

#include "kit/foundation/Expected.h"

#include <string>

namespace velmora::matchd {

class PlayerNames {
public:
    // The name in NFC; InvalidName when it is not UTF-8 or holds a character a name may not hold.
    static kit::Expected<std::string> normalized(const std::string& name);
    // The key two names share when they differ only by case (full case folding, then NFC). For names
    // that `normalized` gave; others fold as far as they decode.
    static std::string foldedKey(const std::string& name);
};

} // namespace velmora::matchd
