// The program's folders: config, data, caches and temp, under XDG or all under VELMORA_HOME.
#pragma once

#include <filesystem>

namespace kit {

class Paths {
public:
    // Each folder is created (owner-only) on demand. With VELMORA_HOME set they are
    // $VELMORA_HOME/{config,data,caches,tmp}; otherwise the XDG base folders plus "velmora". Without
    // HOME the base folders fall back into a private folder made for this run.
    static std::filesystem::path config();
    static std::filesystem::path data();
    static std::filesystem::path caches();
    static std::filesystem::path temp();
};

} // namespace kit
