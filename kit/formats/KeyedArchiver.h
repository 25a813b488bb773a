// Writes Archivable objects, with what they contain, to a keyed archive (a binary property list).
#pragma once

#include "kit/foundation/Value.h"
#include "kit/formats/Archivable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// Usage, inside encodeWithCoder:
//   coder.encodeInt32("turn", turn_);
//   coder.encodeObject("board", board_);
//   coder.encodeArray("players", players_);
class KeyedArchiver {
public:
    // The archive of `root` and everything it encodes.
    static Data archivedData(const Archivable& root);

    // Keys are the object's own names; keys starting with '$' are reserved and ignored.
    void encodeInt32(const std::string& key, int32_t value) { put(key, Value(value)); }
    void encodeInt64(const std::string& key, int64_t value) { put(key, Value(value)); }
    void encodeDouble(const std::string& key, double value) { put(key, Value(value)); }
    void encodeBool(const std::string& key, bool value) { put(key, Value(value)); }
    void encodeString(const std::string& key, const std::string& value) { put(key, Value(value)); }
    void encodeData(const std::string& key, const Data& value) { put(key, Value(value)); }
    // A date outside the calendar (or NaN) is written at the calendar's nearest end, so the archive
    // stays readable.
    void encodeDate(const std::string& key, Date value);
    // A plain value: numbers, strings, data, dates and arrays or dictionaries of them.
    void encodeValue(const std::string& key, const Value& value) { put(key, value); }

    // A nested object; a null pointer writes nothing (it decodes as nullptr).
    void encodeObject(const std::string& key, const Archivable* object);
    template <class T>
    void encodeObject(const std::string& key, const std::shared_ptr<T>& object) {
        encodeObject(key, static_cast<const Archivable*>(object.get()));
    }
    // Arrays and dictionaries of objects; null elements are kept and decode as nullptr.
    template <class T>
    void encodeArray(const std::string& key, const std::vector<std::shared_ptr<T>>& objects) {
        Array array;
        array.reserve(objects.size());
        for (const auto& object : objects) array.push_back(encoded(object.get()));
        put(key, Value(std::move(array)));
    }
    template <class T>
    void encodeDictionary(const std::string& key, const std::map<std::string, std::shared_ptr<T>>& objects) {
        Dictionary dictionary;
        for (const auto& [name, object] : objects) dictionary[name] = encoded(object.get());
        put(key, Value(std::move(dictionary)));
    }

private:
    KeyedArchiver() = default;
    void put(const std::string& key, Value value);
    Value encoded(const Archivable* object);

    Dictionary* current_ = nullptr;
    std::vector<const Archivable*> encoding_;
};

inline Data archivedData(const Archivable& root) { return KeyedArchiver::archivedData(root); }

} // namespace kit
