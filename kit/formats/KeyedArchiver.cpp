/*
 * Builds a keyed archive: archivedData wraps the root's encoding in a top dictionary with the
 * archiver name and version, then writes that dictionary as a binary property list. Each object
 * becomes a dictionary that holds its class name and the fields its encodeWithCoder puts. encoded
 * points current_ at that dictionary for the call and restores the outer one afterwards, so nested
 * objects fill their own dictionaries. encoding_ holds the chain of objects being encoded at the
 * moment, which is how cycles are found.
 */
#include "kit/formats/KeyedArchiver.h"

#include "kit/formats/ArchiveFormat.h"
#include "kit/formats/PropertyList.h"
#include "kit/foundation/Log.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace format = archive_format;

Data KeyedArchiver::archivedData(const Archivable& root) {
    KeyedArchiver archiver;
    Dictionary top{{format::kArchiverKey, Value(format::kArchiverName)},
                   {format::kVersionKey, Value(format::kVersion)},
                   {format::kTopKey, archiver.encoded(&root)}};
    return PropertyList::writeBinary(Value(std::move(top)));
}

void KeyedArchiver::put(const std::string& key, Value value) {
    // current_ is null when no object is being encoded, and a value put then is dropped.
    if (!current_) return;
    if (key.empty() || key.front() == '$') {
        logError("Keyed archive: ignoring reserved key '" + key + "'");
        return;
    }
    (*current_)[key] = std::move(value);
}

void KeyedArchiver::encodeObject(const std::string& key, const Archivable* object) {
    if (object) put(key, encoded(object));
}

void KeyedArchiver::encodeDate(const std::string& key, Date value) {
    if (!value.isWithinCalendar()) {
        logError("Keyed archive: date " + std::to_string(value.secondsSince1970) + " outside the calendar for '" + key + "'");
        // NaN compares false with both bounds, so clamp cannot place it; it is written as 0
        // instead.
        value.secondsSince1970 = std::isnan(value.secondsSince1970)
                                     ? 0
                                     : std::clamp(value.secondsSince1970, Date::kEarliest, Date::kLatest);
    }
    put(key, Value(value));
}

Value KeyedArchiver::encoded(const Archivable* object) {
    if (!object) return Value(Dictionary{{format::kClassKey, Value(format::kNullClass)}});
    // A cycle would never end; it is a programming error, so it is logged and cut.
    if (std::find(encoding_.begin(), encoding_.end(), object) != encoding_.end()) {
        logError("Keyed archive: cycle through an object of class " + object->archiveClassName());
        return Value(Dictionary{{format::kClassKey, Value(format::kNullClass)}});
    }
    Dictionary fields{{format::kClassKey, Value(object->archiveClassName())}};
    Dictionary* outer = current_;
    current_ = &fields;
    encoding_.push_back(object);
    object->encodeWithCoder(*this);
    encoding_.pop_back();
    current_ = outer;
    return Value(std::move(fields));
}

} // namespace kit
