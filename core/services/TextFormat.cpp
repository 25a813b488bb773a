/*
 * Copies a format text one character at a time, putting its argument in place of each recognised
 * directive and keeping every other character as written.
 */
#include "core/services/TextFormat.h"

#include <cctype>

namespace velmora::TextFormat {

namespace {

bool isDirectiveLetter(char c) { return c == '@' || c == 'i'; }

} // namespace

std::string fill(std::string_view format, const std::vector<std::string>& arguments) {
    std::string text;
    text.reserve(format.size());
    std::size_t next = 0;
    auto argument = [&](std::size_t index) -> const std::string& {
        static const std::string none;
        // An index past the arguments yields a shared empty string, so a missing argument
        // vanishes.
        return index < arguments.size() ? arguments[index] : none;
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // A lone '%' at the very end is copied as is.
        if (c != '%' || i + 1 >= format.size()) {
            text += c;
            continue;
        }
        char d = format[i + 1];
        if (d == '%') {
            text += '%';
            ++i;
        } else if (isDirectiveLetter(d)) {
            text += argument(next++);
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(d))) {
            // "%N$@" or "%N$i": a numbered argument, counted from 1.
            std::size_t j = i + 1;
            std::size_t number = 0;
            // Reading stops once the number reaches 1000; the next character is then a digit
            // rather than '$', so the '%' is kept and the digits follow as plain text.
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])) && number < 1000)
                number = number * 10 + static_cast<std::size_t>(format[j++] - '0');
            if (number > 0 && j + 1 < format.size() && format[j] == '$' && isDirectiveLetter(format[j + 1])) {
                text += argument(number - 1);
                // With "%2$@" and arguments {a, b}, number is 2, b is added, and i lands on '@'.
                i = j + 1;
            } else {
                text += c;
            }
        } else {
            text += c;
        }
    }
    return text;
}

} // namespace velmora::TextFormat
