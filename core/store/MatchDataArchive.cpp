/*
 * Sets the decoding limits shared by every reader of match data: 4 MiB, depth 32, 262,144
 * elements, 16,384 per collection.
 */
#include "core/store/MatchDataArchive.h"

namespace velmora::MatchDataArchive {

kit::ArchiveLimits limits() {
    kit::ArchiveLimits limits;
    limits.maxBytes = 4u << 20;
    limits.maxDepth = 32;
    limits.maxElements = 1u << 18;
    limits.maxCollectionCount = 1u << 14;
    return limits;
}

} // namespace velmora::MatchDataArchive
