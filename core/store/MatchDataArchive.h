// What a match's data is as an archive, for everyone who reads it (the game and the match server):
// the class name of its root table and the limits its decoding is held to.
#pragma once

#include "kit/formats/KeyedUnarchiver.h"

#include <string_view>

namespace velmora::MatchDataArchive {

// The root table's class: its entries are the match data's keys.
inline constexpr std::string_view kTableClassName = "MatchData";

// Far above a real game's data (the match data limit), far below what could hurt a reader.
kit::ArchiveLimits limits();

} // namespace velmora::MatchDataArchive
