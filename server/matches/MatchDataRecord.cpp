/*
 * Turns match data, a keyed archive of one entry table, into a MatchDataRecord and back. Four keys
 * are read, all optional. A creator or board of the wrong type fails decoding, while a bench turn
 * or replay identifier of the wrong type is skipped. The board is its own archive nested in the
 * table, unarchived under the same limits as the outer one. encode writes only the fields that are
 * set.
 */
#include "server/matches/MatchDataRecord.h"

#include "core/board/GameboardStateContainer.h"
#include "core/store/MatchDataArchive.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

#include <array>

namespace velmora::matchd {

namespace {

constexpr const char* kCreatorID = "creator_id";
constexpr const char* kGameboardState = "gameboard_state";
constexpr const char* kBenchTurn = "bench_turn";
constexpr const char* kExportIdentifier = "export_identifier";

constexpr std::array kReadKeys{kCreatorID, kGameboardState, kBenchTurn, kExportIdentifier};
// The archive's root as the game writes it; only the entries the server reads are kept.
using MatchDataTable = MatchDataArchive::Table<kReadKeys>;

// Every decode failure shares this domain and code 1; only the message says what went wrong.
kit::Error damaged(const std::string& why) {
    return kit::Error{"velmora-matchd.data", 1, "The match data is damaged: " + why};
}

} // namespace

kit::Expected<MatchDataRecord> MatchDataRecord::decode(const std::vector<std::uint8_t>& data) {
    // Only the table's own class may be unarchived, under the game's archive limits; anything else
    // fails as a damaged archive.
    auto table = kit::unarchive<MatchDataTable>(data, {kit::archiveClass<MatchDataTable>()},
                                                MatchDataArchive::limits());
    if (!table) return damaged("not a match-data archive");
    const auto& entries = (*table)->entries;
    MatchDataRecord record;
    if (auto found = entries.find(kCreatorID); found != entries.end()) {
        if (!found->second.isString()) return damaged("the creator is not a text");
        record.creatorID = found->second.asString();
    }
    if (auto found = entries.find(kGameboardState); found != entries.end()) {
        if (!found->second.isData()) return damaged("the board is not an archive");
        auto board = kit::unarchive<GameboardStateContainer>(found->second.asData(),
                                                             {kit::archiveClass<GameboardStateContainer>()},
                                                             MatchDataArchive::limits());
        // Fails both when unarchiving fails and when it yields a null container.
        if (!board || !*board) return damaged("the board does not decode");
        record.board = *(*board)->gameboardState();
    }
    // A bench turn that is not an integer is left unset rather than refused, and the same holds
    // for a replay identifier that is not a string.
    if (auto found = entries.find(kBenchTurn); found != entries.end() && found->second.isInteger())
        record.benchTurn = found->second.asInt();
    if (auto found = entries.find(kExportIdentifier); found != entries.end() && found->second.isString())
        record.replayIdentifier = found->second.asString();
    return record;
}

std::vector<std::uint8_t> MatchDataRecord::encode() const {
    MatchDataTable table;
    if (creatorID) table.entries[kCreatorID] = kit::Value(*creatorID);
    if (board)
        table.entries[kGameboardState] = kit::Value(kit::archivedData(GameboardStateContainer(*board)));
    if (benchTurn) table.entries[kBenchTurn] = kit::Value(*benchTurn);
    if (replayIdentifier) table.entries[kExportIdentifier] = kit::Value(*replayIdentifier);
    return kit::archivedData(table);
}

} // namespace velmora::matchd
