/*
 * Maps case through GLib's locale-independent Unicode functions, after validating the whole input
 * and returning it untouched when invalid; uppercased and lowercased pass the whole buffer to
 * GLib, while capitalizedWords walks code points itself and reuses lowercased for the rest of each
 * word.
 */
#include "kit/foundation/TextCase.h"

#include <glib.h>

namespace kit {

namespace {

// With an explicit length, g_utf8_validate also rejects an embedded NUL byte, so such text counts
// as invalid and comes back unchanged.
bool isValid(std::string_view text) {
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// Takes a GLib string, frees it.
std::string adopt(gchar* text) {
    std::string out(text ? text : "");
    g_free(text);
    return out;
}

void appendCodePoint(std::string& out, gunichar code) {
    char bytes[6];
    out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(code, bytes)));
}

} // namespace

std::string uppercased(std::string_view text) {
    if (!isValid(text)) return std::string(text);
    // The length is passed, so the view need not be NUL-terminated; the result may be longer than
    // the input, as "ß" gives "SS".
    return adopt(g_utf8_strup(text.data(), static_cast<gssize>(text.size())));
}

std::string lowercased(std::string_view text) {
    if (!isValid(text)) return std::string(text);
    return adopt(g_utf8_strdown(text.data(), static_cast<gssize>(text.size())));
}

std::string capitalizedWords(std::string_view text) {
    if (!isValid(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    const char* end = text.data() + text.size();
    const char* p = text.data();
    while (p < end) {
        const gunichar first = g_utf8_get_char(p);
        const char* next = g_utf8_next_char(p);
        if (g_unichar_isspace(first)) {
            out.append(p, next);
            p = next;
            continue;
        }
        // The rest of the word is lowered as a whole, so that context rules (a final sigma) apply.
        const char* wordEnd = next;
        while (wordEnd < end && !g_unichar_isspace(g_utf8_get_char(wordEnd)))
            wordEnd = g_utf8_next_char(wordEnd);
        appendCodePoint(out, g_unichar_totitle(first));
        // The whole text passed validation and the split falls on character boundaries, so this
        // slice is valid and is always mapped.
        out += lowercased(std::string_view(next, static_cast<std::size_t>(wordEnd - next)));
        p = wordEnd;
    }
    return out;
}

} // namespace kit
