/*
 * Turns a StoredMatch's fields, other than its identifier, version and data, into one JSON text
 * and back. recordOf writes each participant through participantToJson, and matchFromRecord reads
 * them back through participantFromJson in the same seat order. Optional fields are written only
 * when set and read only when their key is present, so an unset value comes back unset. Enums are
 * kept as their integer values.
 */
#include "matchservice/MatchRecord.h"

#include <nlohmann/json.hpp>

namespace velmora::matchservice::MatchRecord {

namespace {

nlohmann::json participantToJson(const kit::Participant& p) {
    // Status and outcome go in as integers; participantFromJson casts them back to the enums.
    nlohmann::json json{{"status", static_cast<int>(p.status)},
                        {"outcome", static_cast<int>(p.matchOutcome)}};
    if (p.playerID) json["player"] = *p.playerID;
    if (p.lastTurnDate) json["lastTurn"] = *p.lastTurnDate;
    return json;
}

kit::Participant participantFromJson(const nlohmann::json& json) {
    kit::Participant p;
    // A missing "player" key leaves playerID unset, as participantToJson omits it for an unset
    // seat.
    if (json.contains("player")) p.playerID = json.at("player").get<std::string>();
    // json.at throws when a required key is missing, and get throws on a wrong type;
    // matchFromRecord lets both reach its caller.
    p.status = static_cast<kit::ParticipantStatus>(json.at("status").get<int>());
    p.matchOutcome = static_cast<kit::MatchOutcome>(json.at("outcome").get<int>());
    if (json.contains("lastTurn")) p.lastTurnDate = json.at("lastTurn").get<double>();
    return p;
}

} // namespace

std::string recordOf(const StoredMatch& stored) {
    const auto& m = stored.match;
    nlohmann::json json{{"created", m.creationDate},          {"status", static_cast<int>(m.status)},
                        {"maxData", m.matchDataMaximumSize},  {"group", stored.playerGroup},
                        {"turnTimeout", stored.turnTimeout},  {"removedBy", stored.removedBy},
                        {"scoresPosted", stored.scoresPosted}};
    // The array keeps the participants in seat order, so "current", a seat index, still names the
    // same seat after a round trip.
    auto& participants = json["participants"] = nlohmann::json::array();
    for (const auto& p : m.participants)
        participants.push_back(participantToJson(p));
    if (m.currentParticipantIndex) json["current"] = *m.currentParticipantIndex;
    if (m.turnDeadline) json["deadline"] = *m.turnDeadline;
    return json.dump();
}

StoredMatch matchFromRecord(std::string id, std::int64_t version, const std::string& record) {
    // parse throws on text that is not JSON.
    const auto json = nlohmann::json::parse(record);
    StoredMatch stored;
    auto& m = stored.match;
    // The identifier and version come from the caller, not from the record.
    m.matchID = std::move(id);
    m.version = version;
    m.creationDate = json.at("created").get<double>();
    m.status = static_cast<kit::MatchStatus>(json.at("status").get<int>());
    m.matchDataMaximumSize = json.at("maxData").get<std::size_t>();
    for (const auto& p : json.at("participants"))
        m.participants.push_back(participantFromJson(p));
    if (json.contains("current")) m.currentParticipantIndex = json.at("current").get<std::size_t>();
    if (json.contains("deadline")) m.turnDeadline = json.at("deadline").get<double>();
    stored.playerGroup = json.at("group").get<int>();
    stored.turnTimeout = json.at("turnTimeout").get<double>();
    stored.removedBy = json.at("removedBy").get<std::vector<std::string>>();
    stored.scoresPosted = json.at("scoresPosted").get<bool>();
    return stored;
}

} // namespace velmora::matchservice::MatchRecord
