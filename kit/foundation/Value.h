// The dynamic value carried by notifications, property lists, JSON and archives.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kit {

class Value;

using Data = std::vector<uint8_t>;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value>;

// A point in time as seconds since 1970-01-01 00:00:00 UTC.
struct Date {
    // 0001-01-01 00:00:00 and 9999-12-31 23:59:59 UTC: the dates a calendar shows.
    static constexpr double kEarliest = -62135596800.0;
    static constexpr double kLatest = 253402300799.0;

    double secondsSince1970 = 0;
    // Finite and within the calendar's years; anything else in a stored file is damage.
    bool isWithinCalendar() const { return secondsSince1970 >= kEarliest && secondsSince1970 <= kLatest; }
    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

class Value {
public:
    enum class Type { Null, Bool, Int, UInt, Double, String, Data, Date, Array, Dictionary };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : storage_(b) {}
    template <std::signed_integral T>
    Value(T i) : storage_(static_cast<int64_t>(i)) {}
    template <std::unsigned_integral T>
        requires(!std::same_as<T, bool>)
    Value(T u) : storage_(static_cast<uint64_t>(u)) {}
    Value(double d) : storage_(d) {}
    Value(float f) : storage_(static_cast<double>(f)) {}
    Value(const char* s) : storage_(std::string(s)) {}
    Value(std::string_view s) : storage_(std::string(s)) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(kit::Data d) : storage_(std::move(d)) {}
    Value(kit::Date d) : storage_(d) {}
    Value(kit::Array a) : storage_(std::move(a)) {}
    Value(kit::Dictionary d) : storage_(std::move(d)) {}

    Type type() const { return static_cast<Type>(storage_.index()); }
    static const char* typeName(Type type);

    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int; }
    bool isUInt() const { return type() == Type::UInt; }
    bool isInteger() const { return isInt() || isUInt(); }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isInteger() || isDouble(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Numbers convert between each other (saturating, doubles truncate toward zero); any other kind
    // gives the fallback. asBool also takes numbers (non-zero is true).
    bool asBool(bool fallback = false) const;
    int64_t asInt(int64_t fallback = 0) const;
    uint64_t asUInt(uint64_t fallback = 0) const;
    double asDouble(double fallback = 0) const;
    std::string asString(std::string fallback = {}) const;
    kit::Date asDate(kit::Date fallback = {}) const;
    // Empty containers for a wrong kind; the references live as long as this value is unchanged.
    const kit::Data& asData() const;
    const kit::Array& asArray() const;
    const kit::Dictionary& asDictionary() const;

    // In-place access for building values; nullptr for a wrong kind.
    kit::Array* mutableArray();
    kit::Dictionary* mutableDictionary();

    // Dictionary lookup: null when missing or when this is not a dictionary.
    const Value& operator[](const std::string& key) const;
    const Value& operator[](const char* key) const { return (*this)[std::string(key)]; }
    // Array element: null when out of range or when this is not an array.
    const Value& at(size_t index) const;
    bool contains(const std::string& key) const;
    // Elements of an array or entries of a dictionary; 0 for other kinds.
    size_t size() const;

    // Same kind and contents; signed and unsigned integers compare by numeric value.
    friend bool operator==(const Value& a, const Value& b);

    // A short readable form for logs and test failures.
    std::string debugDescription() const;

private:
    std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string, kit::Data, kit::Date,
                 kit::Array, kit::Dictionary>
        storage_;
};

void PrintTo(const Value& value, std::ostream* os);

} // namespace kit
