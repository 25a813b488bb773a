/*
 * Parses localized strings tables. parse picks the encoding from a byte-order mark, converting
 * UTF-16 to UTF-8 or dropping a UTF-8 mark, then hands the text to Parser. Parser walks the text
 * once with pos_, alternating skipSpaceAndComments with token for keys and values, and collects
 * entries into a map. Tokens are runs of bare characters or quoted strings with C-style and \U
 * escapes, which are decoded to UTF-8. Each error comes back as an Error naming the line where
 * parsing stopped.
 */
#include "kit/formats/StringsTable.h"

#include <cctype>

#include "kit/foundation/Utf8.h"

namespace kit {

namespace {

constexpr const char* kStringsDomain = "kit.strings";

// UTF-16 with a byte-order mark to UTF-8; unpaired surrogates become U+FFFD.
Expected<std::string> decodeUtf16Text(std::span<const uint8_t> bytes, bool bigEndian) {
    // Each unit is two bytes, so e.g. 5 bytes after the mark cannot be decoded.
    if (bytes.size() % 2 != 0) return Error{kStringsDomain, 1, "UTF-16 text with an odd number of bytes"};
    return kit::utf16ToUtf8(bytes.size() / 2, [&](size_t i) -> uint32_t {
        const uint8_t* unit = &bytes[2 * i];
        // Joins each unit's two bytes in the marked order: bytes 0x00 0x41 give 0x0041 big-endian
        // and 0x4100 little-endian.
        return bigEndian ? (uint32_t(unit[0]) << 8 | unit[1]) : (uint32_t(unit[1]) << 8 | unit[0]);
    });
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    Expected<StringsTable::Table> parse() {
        StringsTable::Table table;
        for (;;) {
            if (!skipSpaceAndComments()) return error("unterminated comment");
            // The end of the text is accepted only between entries, so empty input or input with
            // only comments gives an empty table.
            if (atEnd()) return table;
            auto key = token();
            if (!key) return key.error();
            if (!skipSpaceAndComments()) return error("unterminated comment");
            // E.g. `Hello;` maps Hello to Hello.
            if (peek() == ';') { // a lone key stands for itself
                ++pos_;
                table[*key] = *key;
                continue;
            }
            if (peek() != '=') return error("expected '=' after a key");
            ++pos_;
            if (!skipSpaceAndComments()) return error("unterminated comment");
            auto value = token();
            if (!value) return value.error();
            if (!skipSpaceAndComments()) return error("unterminated comment");
            if (peek() != ';') return error("expected ';' after a value");
            ++pos_;
            table[*key] = std::move(*value);
        }
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    Error error(const std::string& message) const {
        size_t line = 1;
        for (size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n';
        return Error{kStringsDomain, 2, "Line " + std::to_string(line) + ": " + message};
    }

    // False on an unterminated block comment.
    bool skipSpaceAndComments() {
        while (!atEnd()) {
            char c = text_[pos_];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (text_.substr(pos_, 2) == "//") {
                // A // comment on the last line with no newline runs to the end of the text.
                size_t end = text_.find('\n', pos_);
                pos_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else if (text_.substr(pos_, 2) == "/*") {
                size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) return false;
                pos_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    static bool isBareCharacter(char c) {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up count as bare, so UTF-8 letters may appear unquoted; spaces, quotes,
        // '=' and ';' end a token.
        return std::isalnum(u) || c == '_' || c == '.' || c == '$' || c == ':' || c == '/' || c == '-' || u >= 0x80;
    }

    Expected<std::string> token() {
        if (peek() == '"') return quoted();
        size_t start = pos_;
        while (!atEnd() && isBareCharacter(text_[pos_])) ++pos_;
        // An empty token means the next character is neither bare nor a quote, e.g. '=' where a
        // key was expected.
        if (pos_ == start) return error(atEnd() ? "unexpected end of text" : "unexpected character");
        return std::string(text_.substr(start, pos_ - start));
    }

    Expected<std::string> quoted() {
        ++pos_; // opening quote
        std::string out;
        while (!atEnd()) {
            char c = text_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character leaves the loop and reports an unterminated
            // string.
            if (atEnd()) break;
            char e = text_[pos_++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case 'U':
            case 'u': {
                auto code = unicodeEscape();
                if (!code) return code.error();
                appendUtf8(out, *code);
                break;
            }
            default:
                // Up to three octal digits are read, so \101 gives 'A' and \0 a NUL byte; larger
                // codes such as \777 (511) are encoded by appendUtf8.
                if (e >= '0' && e <= '7') {
                    uint32_t code = static_cast<uint32_t>(e - '0');
                    for (int i = 0; i < 2 && peek() >= '0' && peek() <= '7'; ++i) code = code * 8 + (text_[pos_++] - '0');
                    appendUtf8(out, code);
                } else {
                    out += e; // \" \\ \' and any other character stand for themselves
                }
            }
        }
        return error("unterminated string");
    }

    Expected<uint32_t> hexUnit() {
        uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            char h = peek();
            // Exactly four digits are read; fewer, or a non-hex character, fail the whole parse.
            if (!std::isxdigit(static_cast<unsigned char>(h))) return error("\\U needs four hexadecimal digits");
            code = code * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
            ++pos_;
        }
        return code;
    }

    // \Uxxxx is one UTF-16 unit; a high surrogate followed by \Uxxxx with a low one is one character.
    Expected<uint32_t> unicodeEscape() {
        auto high = hexUnit();
        if (!high) return high;
        // Units outside the high-surrogate range are returned as they are.
        if (*high < 0xD800 || *high > 0xDBFF) return high;
        // A high surrogate not followed by another escape becomes U+FFFD.
        if (text_.substr(pos_, 2) != "\\U" && text_.substr(pos_, 2) != "\\u") return 0xFFFDu;
        size_t save = pos_;
        pos_ += 2;
        auto low = hexUnit();
        if (!low) return low;
        if (*low < 0xDC00 || *low > 0xDFFF) {
            // pos_ is rewound so the second escape is read again on its own as the next character.
            pos_ = save;
            return 0xFFFDu;
        }
        // E.g. \UD83D\UDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((*high - 0xD800) << 10) + (*low - 0xDC00);
    }

    std::string_view text_;
    size_t pos_ = 0;
};

} // namespace

Expected<StringsTable::Table> StringsTable::parse(std::span<const uint8_t> bytes) {
    // FF FE marks little-endian UTF-16 and FE FF big-endian; the mark is stripped before decoding.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        auto text = decodeUtf16Text(bytes.subspan(2), false);
        if (!text) return text.error();
        return Parser(*text).parse();
    }
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        auto text = decodeUtf16Text(bytes.subspan(2), true);
        if (!text) return text.error();
        return Parser(*text).parse();
    }
    // Without a UTF-16 mark the bytes are taken as UTF-8, and this function does not check them.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) bytes = bytes.subspan(3);
    return Parser(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).parse();
}

Expected<StringsTable::Table> StringsTable::parse(std::string_view text) {
    // The text is passed on as bytes, so a byte-order mark at its start is still honoured.
    return parse(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace kit
