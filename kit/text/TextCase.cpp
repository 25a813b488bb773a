/*
 * Upper-cases UTF-8 text with GLib, copies the result into a std::string and frees GLib's buffer.
 */
#include "kit/text/TextCase.h"

#include <glib.h>

namespace kit {

std::string uppercased(std::string_view text) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
    gchar* upper = g_utf8_strup(text.data(), static_cast<gssize>(text.size()));
    std::string out(upper);
    g_free(upper);
    return out;
}

} // namespace kit
