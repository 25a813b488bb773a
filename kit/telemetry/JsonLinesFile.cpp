#include "kit/telemetry/JsonLinesFile.h"

#include <fstream>
#include <system_error>

namespace kit {

bool JsonLinesFile::append(const nlohmann::json& object) const {
    std::error_code ignored;
    std::filesystem::create_directories(path_.parent_path(), ignored);
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (!out) return false;
    // Invalid UTF-8 in a label must not throw out of an analytics call.
    out << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return static_cast<bool>(out);
}

} // namespace kit
