/*
 * Decodes a keyed archive back into objects. unarchiveRoot checks the size, reads the property
 * list under bounds derived from ArchiveLimits, checks the archiver name and version, then decodes
 * the top object. decodeObjectValue finds the class name in the allowed list, pushes the object's
 * dictionary on scopes_ and calls that class's decode factory; the factory's decode calls then
 * read keys from the innermost scope. Errors do not throw: the first message is kept in failure_,
 * later lookups return null so decoders return zeros, and unarchiveRoot turns the message into an
 * Error.
 */
#include "kit/formats/KeyedUnarchiver.h"

#include "kit/formats/ArchiveFormat.h"
#include "kit/foundation/detail/PlistCodec.h"

#include <algorithm>
#include <limits>

namespace kit {

namespace format = archive_format;

namespace {

constexpr const char* kArchiveDomain = "kit.archive";

// The scope stack is pushed and popped around each nested object, also on early returns.
class ScopeGuard {
public:
    ScopeGuard(std::vector<const Dictionary*>& scopes, const Dictionary* scope) : scopes_(scopes) {
        scopes_.push_back(scope);
    }
    ~ScopeGuard() { scopes_.pop_back(); }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    std::vector<const Dictionary*>& scopes_;
};

} // namespace

// allowed_ refers to the caller's vector; this works because the constructor is private and an
// unarchiver only lives inside unarchiveRoot.
KeyedUnarchiver::KeyedUnarchiver(const std::vector<ArchiveClass>& allowedClasses, const ArchiveLimits& limits)
    : allowed_(allowedClasses)
    , limits_(limits) {}

Error KeyedUnarchiver::wrongRootClass() { return Error{kArchiveDomain, 4, "The archive holds another kind of object"}; }

Expected<std::shared_ptr<Archivable>> KeyedUnarchiver::unarchiveRoot(std::span<const uint8_t> bytes,
                                                                    const std::vector<ArchiveClass>& allowedClasses,
                                                                    const ArchiveLimits& limits) {
    if (bytes.size() > limits.maxBytes) return Error{kArchiveDomain, 1, "The archive is too large"};
    detail::PlistLimits plistLimits;
    plistLimits.maxBytes = limits.maxBytes;
    plistLimits.maxObjects = limits.maxElements;
    // Two levels per object (its dictionary and a collection holding it), plus the top.
    plistLimits.maxDepth = limits.maxDepth * 2 + 2;
    // With the default maxDepth of 64, the reader allows 64 * 2 + 2 = 130 levels.
    auto plist = detail::readPlist(bytes, plistLimits);
    if (!plist) return Error{kArchiveDomain, 2, "The archive is damaged: " + plist.error().message};

    const Value& top = *plist;
    if (top[format::kArchiverKey] != Value(format::kArchiverName) || !top[format::kVersionKey].isInteger())
        return Error{kArchiveDomain, 2, "Not a keyed archive"};
    if (top[format::kVersionKey].asInt() < 1 || top[format::kVersionKey].asInt() > format::kVersion)
        return Error{kArchiveDomain, 3, "The archive was written by a newer version"};

    KeyedUnarchiver unarchiver(allowedClasses, limits);
    // Problems are reported through failure_ rather than the return value, so failed() is checked
    // first; a null root without a failure means the top was the null class.
    auto root = unarchiver.decodeObjectValue(top[format::kTopKey]);
    if (unarchiver.failed()) return Error{kArchiveDomain, 2, "The archive is damaged: " + unarchiver.failure_};
    if (!root) return Error{kArchiveDomain, 2, "The archive holds no object"};
    return root;
}

void KeyedUnarchiver::failWithError(const std::string& message) {
    // The key read last is appended, e.g. 'too many elements (key "players")'; any later message
    // is dropped.
    if (!failed()) failure_ = currentKey_.empty() ? message : message + " (key \"" + currentKey_ + "\")";
}

const Value* KeyedUnarchiver::lookup(const std::string& key) {
    if (failed() || scopes_.empty()) return nullptr;
    auto it = scopes_.back()->find(key);
    // Keys starting with '$', which the archiver's put refuses, read as missing. currentKey_
    // changes only on a hit, so a later error names the last key found.
    if (it == scopes_.back()->end() || key.empty() || key.front() == '$') return nullptr;
    currentKey_ = key;
    return &it->second;
}

const Value* KeyedUnarchiver::lookupTyped(const std::string& key, Value::Type type) {
    const Value* stored = lookup(key);
    if (!stored) return nullptr;
    // Asking for Int accepts any value isInteger reports, so unsigned values reach the range
    // checks in decodeInt32 and decodeInt64.
    if (stored->type() != type && !(type == Value::Type::Int && stored->isInteger())) {
        failWithError(std::string("expected ") + Value::typeName(type) + ", found " + Value::typeName(stored->type()));
        return nullptr;
    }
    return stored;
}

const Value* KeyedUnarchiver::lookupCollection(const std::string& key, Value::Type type) {
    const Value* stored = lookupTyped(key, type);
    // The count is checked before any element is decoded, so an oversized collection fails without
    // decoding its elements.
    if (stored && stored->size() > limits_.maxCollectionCount) {
        failWithError("too many elements");
        return nullptr;
    }
    return stored;
}

bool KeyedUnarchiver::containsKey(const std::string& key) const {
    return !scopes_.empty() && !key.empty() && key.front() != '$' && scopes_.back()->count(key) > 0;
}

int32_t KeyedUnarchiver::decodeInt32(const std::string& key) {
    const Value* stored = lookupTyped(key, Value::Type::Int);
    if (!stored) return 0;
    int64_t value = stored->asInt();
    // A UInt above INT32_MAX, e.g. 4294967295, is replaced by INT64_MAX so it fails the range test
    // below whatever asInt gives for it.
    if (stored->isUInt() && stored->asUInt() > uint64_t(std::numeric_limits<int32_t>::max())) value = INT64_MAX;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        failWithError("32-bit integer out of range");
        return 0;
    }
    return static_cast<int32_t>(value);
}

int64_t KeyedUnarchiver::decodeInt64(const std::string& key) {
    const Value* stored = lookupTyped(key, Value::Type::Int);
    if (!stored) return 0;
    // A UInt from 2^63 upward has no int64 form and fails.
    if (stored->isUInt() && stored->asUInt() > uint64_t(std::numeric_limits<int64_t>::max())) {
        failWithError("64-bit integer out of range");
        return 0;
    }
    return stored->asInt();
}

double KeyedUnarchiver::decodeDouble(const std::string& key) {
    const Value* stored = lookup(key);
    if (!stored) return 0;
    if (!stored->isNumber()) {
        failWithError(std::string("expected double, found ") + Value::typeName(stored->type()));
        return 0;
    }
    return stored->asDouble();
}

bool KeyedUnarchiver::decodeBool(const std::string& key) {
    const Value* stored = lookupTyped(key, Value::Type::Bool);
    return stored && stored->asBool();
}

std::string KeyedUnarchiver::decodeString(const std::string& key) {
    const Value* stored = lookupTyped(key, Value::Type::String);
    return stored ? stored->asString() : std::string();
}

Data KeyedUnarchiver::decodeData(const std::string& key) {
    const Value* stored = lookupTyped(key, Value::Type::Data);
    return stored ? stored->asData() : Data();
}

Date KeyedUnarchiver::decodeDate(const std::string& key) {
    const Value* stored = lookupTyped(key, Value::Type::Date);
    if (!stored) return Date();
    // The archiver clamps such dates; on reading, one fails the whole archive.
    if (!stored->asDate().isWithinCalendar()) {
        failWithError("a date outside the calendar");
        return Date();
    }
    return stored->asDate();
}

Value KeyedUnarchiver::decodeValue(const std::string& key) {
    const Value* stored = lookup(key);
    return stored ? *stored : Value();
}

std::shared_ptr<Archivable> KeyedUnarchiver::decodeObjectValue(const Value& stored) {
    if (failed()) return nullptr;
    if (!stored.isDictionary()) {
        failWithError(std::string("expected an object, found ") + Value::typeName(stored.type()));
        return nullptr;
    }
    const Value& className = stored[format::kClassKey];
    if (!className.isString()) {
        failWithError("object without a class name");
        return nullptr;
    }
    // The null class marks a null pointer written by the archiver; it decodes as nullptr without
    // failing.
    if (className.asString() == format::kNullClass) return nullptr;
    auto allowed = std::find_if(allowed_.begin(), allowed_.end(),
                                [&](const ArchiveClass& c) { return c.name == className.asString(); });
    if (allowed == allowed_.end() || !allowed->decode) {
        failWithError("class " + className.asString() + " is not allowed here");
        return nullptr;
    }
    // scopes_ has one entry per object being decoded, so with maxDepth 64 the 65th nested object
    // fails.
    if (scopes_.size() >= limits_.maxDepth) {
        failWithError("objects nested too deeply");
        return nullptr;
    }
    std::shared_ptr<Archivable> object;
    {
        ScopeGuard scope(scopes_, &stored.asDictionary());
        // Clearing the key makes errors inside the factory name only the nested object's keys;
        // restoring it lets the type check in typedObject name the key that held this object.
        std::string outerKey = currentKey_;
        currentKey_.clear();
        object = allowed->decode(*this);
        if (!failed()) currentKey_ = outerKey;
    }
    if (failed()) return nullptr;
    // A factory that returns null without calling failWithError still fails the archive, so a null
    // result without failure always means the null class.
    if (!object) failWithError("class " + className.asString() + " refused its values");
    return object;
}

} // namespace kit
