#include "kit/foundation/detail/PlistCodec.h"

#include "kit/foundation/detail/BinaryPlistReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace kit::detail {

namespace {

constexpr const char* kDomain = "kit.plist";
// Property list dates count from 2001-01-01 00:00:00 UTC.
constexpr double kPlistEpoch = 978307200;

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

plist_t toPlist(const Value& value);

plist_t toPlistDate(Date date) {
    double since2001 = date.secondsSince1970 - kPlistEpoch;
    double whole = std::floor(since2001);
    double clamped = std::clamp(whole, double(std::numeric_limits<int32_t>::min()),
                                double(std::numeric_limits<int32_t>::max()));
    int32_t usec = clamped == whole ? static_cast<int32_t>(std::lround((since2001 - whole) * 1e6)) : 0;
    if (usec >= 1000000) usec = 999999;
    return plist_new_date(static_cast<int32_t>(clamped), usec);
}

plist_t toPlist(const Value& value) {
    switch (value.type()) {
    case Value::Type::Null: return nullptr;
    case Value::Type::Bool: return plist_new_bool(value.asBool());
    // libplist has one integer type; a negative number is kept as its two's complement and comes
    // back negative when read.
    case Value::Type::Int: return plist_new_uint(static_cast<uint64_t>(value.asInt()));
    case Value::Type::UInt: return plist_new_uint(value.asUInt());
    case Value::Type::Double: return plist_new_real(value.asDouble());
    case Value::Type::String: return plist_new_string(value.asString().c_str());
    case Value::Type::Data: {
        const Data& data = value.asData();
        return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
    }
    case Value::Type::Date: return toPlistDate(value.asDate());
    case Value::Type::Array: {
        plist_t array = plist_new_array();
        for (const auto& item : value.asArray()) {
            if (plist_t node = toPlist(item)) plist_array_append_item(array, node);
        }
        return array;
    }
    case Value::Type::Dictionary: {
        plist_t dict = plist_new_dict();
        for (const auto& [key, item] : value.asDictionary()) {
            if (plist_t node = toPlist(item)) plist_dict_set_item(dict, key.c_str(), node);
        }
        return dict;
    }
    }
    return nullptr;
}

struct Converter {
    const PlistLimits& limits;
    size_t objects = 0;
    std::string failure;

    bool fail(std::string message) {
        if (failure.empty()) failure = std::move(message);
        return false;
    }

    bool convert(plist_t node, Value& out, size_t depth) {
        if (++objects > limits.maxObjects) return fail("too many objects");
        if (depth > limits.maxDepth) return fail("nested too deeply");
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            out = Value(b != 0);
            return true;
        }
        case PLIST_UINT: {
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // Without a signed type, values above the signed range are read as negatives.
            out = Value(static_cast<int64_t>(u));
            return true;
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            out = Value(d);
            return true;
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            char* s = nullptr;
            plist_get_string_val(node, &s);
            out = Value(std::string(s ? s : ""));
            std::free(s);
            return true;
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            out = Value(Data(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + length));
            std::free(bytes);
            return true;
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            out = Value(Date{kPlistEpoch + sec + usec / 1e6});
            return true;
        }
        case PLIST_ARRAY: {
            Array array;
            uint32_t count = plist_array_get_size(node);
            array.reserve(std::min<size_t>(count, limits.maxObjects));
            for (uint32_t i = 0; i < count; ++i) {
                Value item;
                if (!convert(plist_array_get_item(node, i), item, depth + 1)) return false;
                array.push_back(std::move(item));
            }
            out = Value(std::move(array));
            return true;
        }
        case PLIST_DICT: {
            Dictionary dict;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!item) {
                    std::free(key);
                    break;
                }
                std::string name = key ? key : "";
                std::free(key);
                Value converted;
                if (!convert(item, converted, depth + 1)) {
                    std::free(it);
                    return false;
                }
                dict[name] = std::move(converted);
            }
            std::free(it);
            out = Value(std::move(dict));
            return true;
        }
        case PLIST_UID: return fail("object references are not supported");
        default: return fail("unknown element");
        }
    }
};

// libplist builds and frees trees recursively; refuse deep nesting before it sees the text. Counts
// container tags roughly (self-closing ones open and close at once), which is enough for a bound.
bool xmlDepthWithin(std::span<const uint8_t> bytes, size_t maxDepth) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t depth = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        std::string_view tag = text.substr(at + 1);
        bool closing = !tag.empty() && tag.front() == '/';
        if (closing) tag.remove_prefix(1);
        bool container = tag.starts_with("array") || tag.starts_with("dict");
        if (!container) continue;
        size_t end = tag.find('>');
        bool selfClosing = end != std::string_view::npos && end > 0 && tag[end - 1] == '/';
        if (closing) {
            if (depth > 0) --depth;
        } else if (!selfClosing && ++depth > maxDepth) {
            return false;
        }
    }
    return true;
}

} // namespace

Expected<Value> readPlist(std::span<const uint8_t> bytes, const PlistLimits& limits) {
    if (bytes.empty()) return Error{kDomain, 1, "Empty property list"};
    if (bytes.size() > limits.maxBytes || bytes.size() > std::numeric_limits<uint32_t>::max())
        return Error{kDomain, 2, "Property list too large"};
    if (looksLikeBinaryPlist(bytes)) return readBinaryPlist(bytes, limits);
    if (!xmlDepthWithin(bytes, limits.maxDepth)) return Error{kDomain, 3, "Malformed property list: nested too deeply"};
    plist_t root = nullptr;
    plist_from_xml(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
    PlistPtr owner(root);
    if (!root) return Error{kDomain, 3, "Malformed property list"};
    Converter converter{limits, 0, {}};
    Value value;
    if (!converter.convert(root, value, 0)) return Error{kDomain, 3, "Malformed property list: " + converter.failure};
    return value;
}

Data writeBinaryPlist(const Value& value) {
    PlistPtr root(toPlist(value.isNull() ? Value(Dictionary{}) : value));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(static_cast<plist_t>(root.get()), &bytes, &length);
    Data out(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + length);
    plist_to_bin_free(bytes);
    return out;
}

std::string writeXmlPlist(const Value& value) {
    PlistPtr root(toPlist(value.isNull() ? Value(Dictionary{}) : value));
    char* text = nullptr;
    uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(root.get()), &text, &length);
    std::string out(text ? text : "", length);
    plist_to_xml_free(text);
    return out;
}

} // namespace kit::detail
