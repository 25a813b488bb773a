/*
 * Picks between the binary and XML readers for incoming bytes, and writes Values either as binary
 * through the binary writer or as tab-indented XML built here. readPlist rejects empty or
 * oversized input before dispatching on the binary magic, and both writers turn a null root into
 * an empty dictionary. appendXml recurses through arrays and dictionaries, escaping text with
 * appendEscaped, encoding data as base64 and formatting dates through formatPlistDate.
 */
#include "kit/foundation/detail/PlistCodec.h"

#include "kit/foundation/detail/BinaryPlistReader.h"
#include "kit/foundation/detail/BinaryPlistWriter.h"
#include "kit/foundation/detail/PlistDate.h"
#include "kit/foundation/detail/XmlPlistReader.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace kit::detail {

namespace {

constexpr const char* kPlistCodecDomain = "kit.plist";

// Escapes the three characters that would break element text, and replaces NUL with the UTF-8
// bytes of U+FFFD.
void appendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\0':
            out += "\xEF\xBF\xBD";
            break; // XML has no NUL character
        default:
            out += c;
        }
    }
}

std::string base64(const Data& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each 3-byte group gives four digits, with '=' for the missing bytes at the end; for example,
    // the single byte 0x4D gives TQ==.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= bytes[i + 2];
        out += kDigits[group >> 18];
        out += kDigits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return out;
}

std::string realText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char text[32];
    // 17 significant digits are enough to read back the same double.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

void appendXml(std::string& out, const Value& value, int indent) {
    const std::string tabs(static_cast<size_t>(indent), '\t');
    auto element = [&](const char* name, const std::string& text) {
        out += tabs + "<" + name + ">" + text + "</" + name + ">\n";
    };
    switch (value.type()) {
    case Value::Type::Null:
        // A null writes nothing, so it disappears from arrays.
        return;
    case Value::Type::Bool:
        out += tabs + (value.asBool() ? "<true/>\n" : "<false/>\n");
        return;
    case Value::Type::Int:
        element("integer", std::to_string(value.asInt()));
        return;
    case Value::Type::UInt:
        element("integer", std::to_string(value.asUInt()));
        return;
    case Value::Type::Double:
        element("real", realText(value.asDouble()));
        return;
    case Value::Type::Date:
        element("date", formatPlistDate(value.asDate().secondsSince1970));
        return;
    case Value::Type::Data:
        element("data", base64(value.asData()));
        return;
    case Value::Type::String: {
        std::string text;
        appendEscaped(text, value.asString());
        element("string", text);
        return;
    }
    case Value::Type::Array:
        out += tabs + "<array>\n";
        for (const auto& item : value.asArray())
            appendXml(out, item, indent + 1);
        out += tabs + "</array>\n";
        return;
    case Value::Type::Dictionary:
        out += tabs + "<dict>\n";
        for (const auto& [key, item] : value.asDictionary()) {
            // Skipping null values here keeps a key from being written without a value after it.
            if (item.isNull()) continue;
            std::string text;
            appendEscaped(text, key);
            out += tabs + "\t<key>" + text + "</key>\n";
            appendXml(out, item, indent + 1);
        }
        out += tabs + "</dict>\n";
        return;
    }
}

} // namespace

Expected<Value> readPlist(std::span<const uint8_t> bytes, const PlistLimits& limits) {
    if (bytes.empty()) return Error{kPlistCodecDomain, 1, "Empty property list"};
    // The 32-bit cap applies even when maxBytes is set larger.
    if (bytes.size() > limits.maxBytes || bytes.size() > std::numeric_limits<uint32_t>::max())
        return Error{kPlistCodecDomain, 2, "Property list too large"};
    if (looksLikeBinaryPlist(bytes)) return readBinaryPlist(bytes, limits);
    return readXmlPlist(bytes, limits);
}

Data writeBinaryPlist(const Value& value) {
    // A null root is written as an empty dictionary, just as writeXmlPlist does.
    return writeBinaryPlistValue(value.isNull() ? Value(Dictionary{}) : value);
}

std::string writeXmlPlist(const Value& value) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<plist version=\"1.0\">\n";
    appendXml(out, value.isNull() ? Value(Dictionary{}) : value, 0);
    return out + "</plist>\n";
}

} // namespace kit::detail
