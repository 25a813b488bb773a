// The stored form of a match's fields other than its identifier, version and data: one JSON text,
// the same in every database the service keeps matches in.
#pragma once

#include "matchservice/MatchStore.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::matchservice {

namespace MatchRecord {

// A record is ours, but a damaged database must not make us read without end.
inline constexpr std::size_t kMaximumRecordBytes = 1 << 20;

std::string recordOf(const StoredMatch& stored);
// Throws on a damaged record; the match data is left empty for the caller to fill.
StoredMatch matchFromRecord(std::string id, std::int64_t version, const std::string& record);

} // namespace MatchRecord

} // namespace velmora::matchservice
