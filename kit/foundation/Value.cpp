/*
 * Implements Value's lenient access: conversions between number kinds clamp instead of
 * overflowing, and accessors for the wrong kind return a fallback or a reference to one of the
 * shared empty objects below, so callers can chain lookups such as v["a"].at(0) without checking
 * types. Equality compares integers across signedness and otherwise uses the variant's own
 * comparison, which recurses through arrays and dictionaries. debugDescription builds a readable
 * form recursively.
 */
#include "kit/foundation/Value.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>

namespace kit {

namespace {

// Namespace-scope objects that the reference-returning accessors hand out on a miss; they last for
// the whole run, so those references stay valid.
const Value kNull;
const Data kEmptyData;
const Array kEmptyArray;
const Dictionary kEmptyDictionary;

int64_t saturatedInt(double d) {
    if (std::isnan(d)) return 0;
    // 9223372036854775807.0 rounds to 2^63 as a double, so anything from 2^63 up, infinity
    // included, clamps; the checks come before the cast because converting an out-of-range double
    // to an integer is undefined. In range the cast truncates toward zero: -2.9 gives -2.
    if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

uint64_t saturatedUInt(double d) {
    // NaN, zero and every negative give 0; 18446744073709551615.0 rounds to 2^64, the first value
    // that would not fit.
    if (std::isnan(d) || d <= 0) return 0;
    if (d >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(d);
}

std::string formatDouble(double d) {
    char buffer[32];
    // Seventeen significant digits read back as the same double, so 0.1 prints as
    // 0.10000000000000001; the longest output, about 24 characters, fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%.17g", d);
    return buffer;
}

} // namespace

const char* Value::typeName(Type type) {
    switch (type) {
    case Type::Null: return "null";
    case Type::Bool: return "bool";
    case Type::Int: return "integer";
    case Type::UInt: return "unsigned integer";
    case Type::Double: return "double";
    case Type::String: return "string";
    case Type::Data: return "data";
    case Type::Date: return "date";
    case Type::Array: return "array";
    case Type::Dictionary: return "dictionary";
    }
    return "unknown";
}

bool Value::asBool(bool fallback) const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(storage_);
    case Type::Int: return std::get<int64_t>(storage_) != 0;
    case Type::UInt: return std::get<uint64_t>(storage_) != 0;
    case Type::Double: return std::get<double>(storage_) != 0;
    default: return fallback;
    }
}

int64_t Value::asInt(int64_t fallback) const {
    switch (type()) {
    case Type::Int: return std::get<int64_t>(storage_);
    case Type::UInt: {
        uint64_t u = std::get<uint64_t>(storage_);
        // A UInt above INT64_MAX clamps to INT64_MAX instead of wrapping negative.
        return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                              : static_cast<int64_t>(u);
    }
    case Type::Double: return saturatedInt(std::get<double>(storage_));
    default: return fallback;
    }
}

uint64_t Value::asUInt(uint64_t fallback) const {
    switch (type()) {
    case Type::Int: {
        int64_t i = std::get<int64_t>(storage_);
        return i < 0 ? 0 : static_cast<uint64_t>(i);
    }
    case Type::UInt: return std::get<uint64_t>(storage_);
    case Type::Double: return saturatedUInt(std::get<double>(storage_));
    default: return fallback;
    }
}

double Value::asDouble(double fallback) const {
    switch (type()) {
    // Integers above 2^53 can lose precision here: 2^53 + 1 becomes 2^53.
    case Type::Int: return static_cast<double>(std::get<int64_t>(storage_));
    case Type::UInt: return static_cast<double>(std::get<uint64_t>(storage_));
    case Type::Double: return std::get<double>(storage_);
    default: return fallback;
    }
}

std::string Value::asString(std::string fallback) const {
    // Only strings convert; a number gives the fallback, unlike UserDefaults::stringForKey, which
    // formats integers itself.
    if (auto s = std::get_if<std::string>(&storage_)) return *s;
    return fallback;
}

Date Value::asDate(Date fallback) const {
    if (auto d = std::get_if<Date>(&storage_)) return *d;
    return fallback;
}

const Data& Value::asData() const {
    if (auto d = std::get_if<Data>(&storage_)) return *d;
    return kEmptyData;
}

const Array& Value::asArray() const {
    if (auto a = std::get_if<Array>(&storage_)) return *a;
    return kEmptyArray;
}

const Dictionary& Value::asDictionary() const {
    if (auto d = std::get_if<Dictionary>(&storage_)) return *d;
    return kEmptyDictionary;
}

Array* Value::mutableArray() { return std::get_if<Array>(&storage_); }

Dictionary* Value::mutableDictionary() { return std::get_if<Dictionary>(&storage_); }

const Value& Value::operator[](const std::string& key) const {
    if (auto d = std::get_if<Dictionary>(&storage_)) {
        auto it = d->find(key);
        if (it != d->end()) return it->second;
    }
    return kNull;
}

const Value& Value::at(size_t index) const {
    if (auto a = std::get_if<Array>(&storage_); a && index < a->size()) return (*a)[index];
    return kNull;
}

bool Value::contains(const std::string& key) const {
    auto d = std::get_if<Dictionary>(&storage_);
    return d && d->count(key) > 0;
}

size_t Value::size() const {
    if (auto a = std::get_if<Array>(&storage_)) return a->size();
    if (auto d = std::get_if<Dictionary>(&storage_)) return d->size();
    return 0;
}

bool operator==(const Value& a, const Value& b) {
    if (a.isInteger() && b.isInteger()) {
        if (a.isInt() && b.isInt()) return a.asInt() == b.asInt();
        if (a.isUInt() && b.isUInt()) return a.asUInt() == b.asUInt();
        const Value& s = a.isInt() ? a : b;
        const Value& u = a.isInt() ? b : a;
        int64_t i = std::get<int64_t>(s.storage_);
        // A negative Int never equals a UInt: Int -1 against UInt 18446744073709551615 is false,
        // while Int 5 and UInt 5 are equal.
        return i >= 0 && static_cast<uint64_t>(i) == std::get<uint64_t>(u.storage_);
    }
    // The variant compares its index first, so Int 1 and Double 1.0 differ; arrays and
    // dictionaries compare element by element through this operator, so nested integers also
    // compare across signedness.
    return a.storage_ == b.storage_;
}

std::string Value::debugDescription() const {
    switch (type()) {
    case Type::Null: return "null";
    case Type::Bool: return std::get<bool>(storage_) ? "true" : "false";
    case Type::Int: return std::to_string(std::get<int64_t>(storage_));
    // The "u" suffix keeps an unsigned 2 distinguishable from a signed 2 in output.
    case Type::UInt: return std::to_string(std::get<uint64_t>(storage_)) + "u";
    case Type::Double: return formatDouble(std::get<double>(storage_));
    case Type::String: return "\"" + std::get<std::string>(storage_) + "\"";
    case Type::Data: return "<" + std::to_string(asData().size()) + " bytes>";
    case Type::Date: return "@" + formatDouble(std::get<Date>(storage_).secondsSince1970);
    case Type::Array: {
        std::string out = "[";
        for (size_t i = 0; i < asArray().size(); ++i) out += (i ? ", " : "") + asArray()[i].debugDescription();
        return out + "]";
    }
    case Type::Dictionary: {
        std::string out = "{";
        bool first = true;
        // std::map iterates in key order, so {"b": 1, "a": true} prints as {a: true, b: 1}, with
        // keys unquoted.
        for (const auto& [key, value] : asDictionary()) {
            out += (first ? "" : ", ") + key + ": " + value.debugDescription();
            first = false;
        }
        return out + "}";
    }
    }
    return "?";
}

// GoogleTest finds this overload by argument-dependent lookup to print Values in assertion
// failures.
void PrintTo(const Value& value, std::ostream* os) { *os << value.debugDescription(); }

} // namespace kit
