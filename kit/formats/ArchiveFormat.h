// The layout of a keyed archive, shared by the archiver and the unarchiver.
#pragma once

namespace kit::archive_format {

// Top level: {"$archiver": kArchiverName, "$version": kVersion, "$top": object}.
// An object: a dictionary of its keys plus "$class"; a null element of an array: {"$class": "$null"}.
inline constexpr const char* kArchiverKey = "$archiver";
inline constexpr const char* kArchiverName = "kit.KeyedArchive";
inline constexpr const char* kVersionKey = "$version";
inline constexpr int kVersion = 1;
inline constexpr const char* kTopKey = "$top";
inline constexpr const char* kClassKey = "$class";
inline constexpr const char* kNullClass = "$null";

} // namespace kit::archive_format
