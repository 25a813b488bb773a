// Reads objects back from a keyed archive, checking classes, key types and sizes.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"
#include "kit/formats/Archivable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kit {

// Bounds for archives from disk or from other players.
struct ArchiveLimits {
    size_t maxBytes = 16u << 20;
    size_t maxDepth = 64;             // objects inside objects
    size_t maxElements = 1u << 20;    // property list elements in the whole archive
    size_t maxCollectionCount = 1u << 16;
};

// Usage, inside a class's initWithCoder:
//   auto game = std::make_shared<Game>();
//   game->turn_ = coder.decodeInt32("turn");
//   game->board_ = coder.decodeObject<Board>("board");
//   game->players_ = coder.decodeArray<Player>("players");
//   return game;
// A missing key reads as the type's zero. A key of the wrong type, an object of a class not allowed
// or not of the asked type, or a size over the limits makes the whole unarchive fail; the decoders
// then return zeros, so a factory needs no checks of its own to stay safe.
class KeyedUnarchiver {
public:
    static Expected<std::shared_ptr<Archivable>> unarchiveRoot(std::span<const uint8_t> bytes,
                                                               const std::vector<ArchiveClass>& allowedClasses,
                                                               const ArchiveLimits& limits = {});
    template <class T>
    static Expected<std::shared_ptr<T>> unarchive(std::span<const uint8_t> bytes,
                                                  const std::vector<ArchiveClass>& allowedClasses,
                                                  const ArchiveLimits& limits = {}) {
        auto root = unarchiveRoot(bytes, allowedClasses, limits);
        if (!root) return root.error();
        auto typed = std::dynamic_pointer_cast<T>(*root);
        if (!typed) return wrongRootClass();
        return typed;
    }

    bool containsKey(const std::string& key) const;
    int32_t decodeInt32(const std::string& key);
    int64_t decodeInt64(const std::string& key);
    double decodeDouble(const std::string& key);
    bool decodeBool(const std::string& key);
    std::string decodeString(const std::string& key);
    Data decodeData(const std::string& key);
    Date decodeDate(const std::string& key);
    // A plain value as stored (null when missing).
    Value decodeValue(const std::string& key);

    template <class T>
    std::shared_ptr<T> decodeObject(const std::string& key) {
        const Value* stored = lookup(key);
        return stored ? typedObject<T>(*stored) : nullptr;
    }
    template <class T>
    std::vector<std::shared_ptr<T>> decodeArray(const std::string& key) {
        std::vector<std::shared_ptr<T>> objects;
        const Value* stored = lookupCollection(key, Value::Type::Array);
        if (!stored) return objects;
        for (const Value& element : stored->asArray()) {
            objects.push_back(typedObject<T>(element));
            if (failed()) return {};
        }
        return objects;
    }
    template <class T>
    std::map<std::string, std::shared_ptr<T>> decodeDictionary(const std::string& key) {
        std::map<std::string, std::shared_ptr<T>> objects;
        const Value* stored = lookupCollection(key, Value::Type::Dictionary);
        if (!stored) return objects;
        for (const auto& [name, element] : stored->asDictionary()) {
            objects[name] = typedObject<T>(element);
            if (failed()) return {};
        }
        return objects;
    }

    // Marks the archive as invalid (for values a factory finds impossible); the first error wins.
    void failWithError(const std::string& message);
    bool failed() const { return !failure_.empty(); }

private:
    KeyedUnarchiver(const std::vector<ArchiveClass>& allowedClasses, const ArchiveLimits& limits);
    static Error wrongRootClass();
    const Value* lookup(const std::string& key);
    const Value* lookupTyped(const std::string& key, Value::Type type);
    const Value* lookupCollection(const std::string& key, Value::Type type);
    std::shared_ptr<Archivable> decodeObjectValue(const Value& stored);
    template <class T>
    std::shared_ptr<T> typedObject(const Value& stored) {
        auto object = decodeObjectValue(stored);
        if (!object) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (!typed) failWithError("object of class " + object->archiveClassName() + " where another was expected");
        return typed;
    }

    const std::vector<ArchiveClass>& allowed_;
    ArchiveLimits limits_;
    std::vector<const Dictionary*> scopes_;
    std::string currentKey_;
    std::string failure_;
};

template <class T>
Expected<std::shared_ptr<T>> unarchive(std::span<const uint8_t> bytes, const std::vector<ArchiveClass>& allowedClasses,
                                       const ArchiveLimits& limits = {}) {
    return KeyedUnarchiver::unarchive<T>(bytes, allowedClasses, limits);
}

} // namespace kit
