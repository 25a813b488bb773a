#include "kit/formats/Json.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace kit {

namespace {

constexpr const char* kDomain = "kit.json";
constexpr size_t kMaxDepth = 256;

// Builds a Value straight from parser events, so depth is bounded before anything deep is built.
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    Value result;
    std::string failure;

    bool null() override { return add(Value()); }
    bool boolean(bool b) override { return add(Value(b)); }
    bool number_integer(number_integer_t i) override { return add(Value(static_cast<int64_t>(i))); }
    bool number_unsigned(number_unsigned_t u) override {
        if (u <= static_cast<uint64_t>(INT64_MAX)) return add(Value(static_cast<int64_t>(u)));
        return add(Value(static_cast<uint64_t>(u)));
    }
    bool number_float(number_float_t d, const string_t&) override { return add(Value(static_cast<double>(d))); }
    bool string(string_t& s) override { return add(Value(std::move(s))); }
    bool binary(binary_t& b) override { return add(Value(Data(b.begin(), b.end()))); }
    bool start_object(std::size_t) override { return open(Value(Dictionary{})); }
    bool key(string_t& k) override {
        keys_.back() = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value(Array{})); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
        failure = "at byte " + std::to_string(position) + ": " + e.what();
        return false;
    }

private:
    bool add(Value value) {
        if (stack_.empty()) {
            result = std::move(value);
        } else if (auto array = stack_.back().mutableArray()) {
            array->push_back(std::move(value));
        } else {
            (*stack_.back().mutableDictionary())[keys_.back()] = std::move(value);
        }
        return true;
    }
    bool open(Value container) {
        if (stack_.size() >= kMaxDepth) {
            failure = "nested too deeply";
            return false;
        }
        stack_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }
    bool close() {
        Value done = std::move(stack_.back());
        stack_.pop_back();
        keys_.pop_back();
        return add(std::move(done));
    }

    std::vector<Value> stack_;
    std::vector<std::string> keys_;
};

std::string base64(const Data& data) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    for (size_t i = 0; i < data.size(); i += 3) {
        uint32_t chunk = uint32_t(data[i]) << 16;
        if (i + 1 < data.size()) chunk |= uint32_t(data[i + 1]) << 8;
        if (i + 2 < data.size()) chunk |= data[i + 2];
        out += alphabet[(chunk >> 18) & 63];
        out += alphabet[(chunk >> 12) & 63];
        out += i + 1 < data.size() ? alphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < data.size() ? alphabet[chunk & 63] : '=';
    }
    return out;
}

nlohmann::json toJson(const Value& value) {
    switch (value.type()) {
    case Value::Type::Null: return nullptr;
    case Value::Type::Bool: return value.asBool();
    case Value::Type::Int: return value.asInt();
    case Value::Type::UInt: return value.asUInt();
    case Value::Type::Double: {
        double d = value.asDouble();
        return std::isfinite(d) ? nlohmann::json(d) : nlohmann::json(nullptr);
    }
    case Value::Type::String: return value.asString();
    case Value::Type::Data: return base64(value.asData());
    case Value::Type::Date: return value.asDate().secondsSince1970;
    case Value::Type::Array: {
        auto array = nlohmann::json::array();
        for (const auto& item : value.asArray()) array.push_back(toJson(item));
        return array;
    }
    case Value::Type::Dictionary: {
        auto object = nlohmann::json::object();
        for (const auto& [key, item] : value.asDictionary()) object[key] = toJson(item);
        return object;
    }
    }
    return nullptr;
}

} // namespace

Expected<Value> Json::parse(std::string_view text) {
    ValueBuilder builder;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text, &builder);
    } catch (const std::exception& e) {
        return Error{kDomain, 1, std::string("Malformed JSON: ") + e.what()};
    }
    if (!ok) return Error{kDomain, 1, "Malformed JSON " + builder.failure};
    return std::move(builder.result);
}

std::string Json::write(const Value& value, bool pretty) {
    // Invalid UTF-8 in a string is replaced rather than thrown on.
    return toJson(value).dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace kit
