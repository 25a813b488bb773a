// Account and player names as the server keeps them: Unicode in one form (NFC), nothing that can hide
// or turn text (controls, format and invisible characters, direction marks, odd spaces), and one case
// folding of the server's own, so that every store tells the same names apart. A new name must also
// not pass for another: it keeps to one script and its look-alike key is nobody else's.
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

    // InvalidName when a new name mixes scripts the way a look-alike does (Latin with Cyrillic or
    // Greek). Digits, punctuation and marks go with any script; Latin with Han and kana, or with
    // Hangul, is how names are written there and passes. For names that `normalized` gave.
    static kit::Expected<void> checkScripts(const std::string& name);
    // The key two names share when they look alike: compatibility forms (fullwidth, mathematical
    // letters, ligatures) and case folded, then every character taken to the one it passes for.
    // For names that `normalized` gave.
    static std::string lookalikeKey(const std::string& name);
};

} // namespace velmora::matchd
