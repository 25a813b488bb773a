/*
 * Converts the match service's types to and from JSON Values. Each toJson builds a Dictionary
 * keyed by member names, with enums as numbers and optional members only when set. Each fromJson
 * specialisation reads fields in order through a Reader, which records the first problem as a
 * Malformed error and gives defaults for every read after it; the decoded struct is returned only
 * when nothing failed. Nested objects and lists decode through fromJson and listFromJson, and
 * their errors are wrapped with the name of the field that held them.
 */
#include "kit/matchwire/MatchJson.h"

#include "kit/formats/Json.h"
#include "kit/gamekit/MatchServiceError.h"

#include <climits>
#include <cmath>
#include <limits>

namespace kit {

namespace {

// Default bounds of Reader::integer, so an unbounded read accepts any signed 64-bit value.
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// Maps a character of the standard base64 alphabet to its 6-bit value; '=', '-', '_' and anything
// else give −1.
int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Only the canonical form: whole quads, padding at the end only, no stray bits.
std::optional<std::vector<std::uint8_t>> decodeBase64(const std::string& text) {
    // Whole quads only, so a length of 6 is rejected; an empty string gives no bytes.
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        // Only the last quad may end in padding: '==' counts 2, a lone final '=' counts 1, and '='
        // in the third place without one in the fourth counts 0, so it reaches base64Digit and is
        // rejected, as is any '=' in an earlier quad.
        int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        std::uint32_t chunk = 0;
        for (int j = 0; j < 4 - padding; ++j) {
            int digit = base64Digit(text[i + j]);
            if (digit < 0) return std::nullopt;
            chunk = chunk << 6 | static_cast<std::uint32_t>(digit);
        }
        // Shifts the digits up to a full 24 bits: "TQ==" has T = 19 and Q = 16, giving 0x4D0,
        // shifted by 12 to 0x4D0000, one byte 0x4D with the low 16 bits zero.
        chunk <<= 6 * padding;
        // With one '=' only 16 bits carry data, so the last 8 must be zero.
        if (padding == 1 && (chunk & 0xFF) != 0) return std::nullopt;
        // "TR==" gives 0x4D1000, whose low 16 bits are not zero, so it is refused rather than read
        // as 0x4D.
        if (padding == 2 && (chunk & 0xFFFF) != 0) return std::nullopt;
        // Emits 3 bytes for an unpadded quad, 2 for one '=' and 1 for '=='.
        bytes.push_back(static_cast<std::uint8_t>(chunk >> 16));
        if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(chunk >> 8));
        if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(chunk));
    }
    return bytes;
}

// Reads the fields of one object; the first problem is kept and later reads give defaults.
class Reader {
public:
    // what names the object in messages; a value that is not a dictionary fails at once with no
    // key, giving "Malformed <what>: is not an object", and every later read returns its default.
    Reader(const Value& value, const char* what)
        : value_(value)
        , what_(what) {
        if (!value.isDictionary()) fail("", "is not an object");
    }

    // A missing field gives an empty string; a field of another type records the failure, and
    // whatever it returns is dropped because result then gives the error.
    std::string string(const char* key) {
        const Value* field = required(key);
        if (field && !field->isString()) fail(key, "is not a string");
        return field ? field->asString() : std::string();
    }
    // A missing field or one holding null gives nullopt; a present field of another type fails as
    // in string.
    std::optional<std::string> optionalString(const char* key) {
        if (!present(key)) return std::nullopt;
        return string(key);
    }
    bool boolean(const char* key) {
        const Value* field = required(key);
        if (field && !field->isBool()) fail(key, "is not true or false");
        return field && field->asBool();
    }
    // NaN and infinities fail as well as non-numbers.
    double number(const char* key) {
        const Value* field = required(key);
        if (!field) return 0;
        if (!field->isNumber() || !std::isfinite(field->asDouble())) fail(key, "is not a number");
        return field->asDouble();
    }
    std::optional<double> optionalNumber(const char* key) {
        if (!present(key)) return std::nullopt;
        return number(key);
    }
    // Missing, non-integer and out-of-range fields all fail and give minimum; both bounds are
    // inclusive, so with 0 and 5 a 6 or a −1 fails.
    std::int64_t integer(const char* key, std::int64_t minimum = kInt64Min,
                         std::int64_t maximum = kInt64Max) {
        const Value* field = required(key);
        if (!field) return minimum;
        if (!field->isInteger()) {
            fail(key, "is not an integer");
            return minimum;
        }
        auto number = field->asInt();
        // An unsigned value is also compared with maximum as unsigned, so the range check does not
        // rest only on its asInt reading.
        if ((field->isUInt() && field->asUInt() > static_cast<std::uint64_t>(maximum)) || number < minimum ||
            number > maximum) {
            fail(key, "is out of range");
            return minimum;
        }
        return number;
    }
    std::optional<std::int64_t> optionalInteger(const char* key, std::int64_t minimum, std::int64_t maximum) {
        if (!present(key)) return std::nullopt;
        return integer(key, minimum, maximum);
    }
    // Reads the enum's number within first to last inclusive; on failure first is cast to Enum,
    // and result then discards it.
    template <class Enum> Enum enumeration(const char* key, int first, int last) {
        return static_cast<Enum>(integer(key, first, last));
    }
    // Decodes a nested object with that type's fromJson; a missing field or a failed decode gives
    // a default-constructed T.
    template <class T> T object(const char* key) {
        const Value* field = required(key);
        if (!field) return T{};
        return take(key, MatchJson::fromJson<T>(*field));
    }
    template <class T> std::vector<T> list(const char* key) {
        const Value* field = required(key);
        if (!field) return {};
        return take(key, MatchJson::listFromJson<T>(*field));
    }
    std::vector<std::uint8_t> data(const char* key) {
        const Value* field = required(key);
        if (!field) return {};
        return take(key, MatchJson::dataFromJson(*field));
    }
    std::vector<std::string> strings(const char* key) {
        const Value* field = required(key);
        if (!field) return {};
        return take(key, MatchJson::stringsFromJson(*field));
    }

    // Only the first problem is kept, so the error names the earliest failing field in reading
    // order, e.g. 'Malformed match field "status": is out of range'.
    void fail(const std::string& key, const std::string& problem) {
        if (!error_)
            error_ = MatchJson::malformed(key.empty() ? what_ : what_ + " field \"" + key + "\"", problem);
    }
    bool failed() const { return error_.has_value(); }

    template <class T> Expected<T> result(T decoded) const {
        if (error_) return *error_;
        return decoded;
    }

private:
    // A key holding null counts as absent here, so optional fields may be sent as null.
    bool present(const char* key) const { return !value_[key].isNull(); }
    // After the first failure every read gets nullptr and returns a default without recording
    // more; a key present with null passes this check and then fails the caller's type check.
    const Value* required(const char* key) {
        if (error_) return nullptr;
        if (!value_.contains(key)) {
            fail(key, "is missing");
            return nullptr;
        }
        return &value_[key];
    }
    // A nested error's message follows the outer field's name, so a session whose player lacks an
    // alias reports under session field "player" and then the player's own message.
    template <class T> T take(const char* key, Expected<T> decoded) {
        if (!decoded) {
            if (!error_)
                error_ = MatchJson::malformed(what_ + " field \"" + key + "\"", decoded.error().message);
            return T{};
        }
        return std::move(*decoded);
    }

    // Held by reference, so the Reader must not outlive the Value it reads.
    const Value& value_;
    std::string what_;
    std::optional<Error> error_;
};

// Leaves the key out when the value is empty, which optionalString and optionalNumber read back as
// nullopt.
void setOptional(Dictionary& object, const char* key, const std::optional<std::string>& value) {
    if (value) object[key] = *value;
}
void setOptional(Dictionary& object, const char* key, const std::optional<double>& value) {
    if (value) object[key] = *value;
}

} // namespace

// Every decoding error uses the Unknown code; only the message "Malformed <what>: <problem>" tells
// problems apart.
Error MatchJson::malformed(const std::string& what, const std::string& problem) {
    return matchServiceError(MatchServiceErrorCode::Unknown, "Malformed " + what + ": " + problem);
}

// Participant --------------------------------------------------------------------------------------------

Value MatchJson::toJson(const Participant& participant) {
    Dictionary object{{"status", static_cast<int>(participant.status)},
                      {"matchOutcome", static_cast<int>(participant.matchOutcome)}};
    setOptional(object, "playerID", participant.playerID);
    setOptional(object, "lastTurnDate", participant.lastTurnDate);
    setOptional(object, "photoVersion", participant.photoVersion);
    return object;
}

template <> Expected<Participant> MatchJson::fromJson(const Value& value) {
    Reader reader(value, "participant");
    Participant participant;
    participant.playerID = reader.optionalString("playerID");
    // Both enums accept 0 to 5; anything else fails instead of being cast.
    participant.status = reader.enumeration<ParticipantStatus>("status", 0, 5);
    participant.matchOutcome = reader.enumeration<MatchOutcome>("matchOutcome", 0, 5);
    participant.lastTurnDate = reader.optionalNumber("lastTurnDate");
    // Servers from before listed photo versions send none.
    participant.photoVersion = reader.optionalString("photoVersion");
    return reader.result(std::move(participant));
}

// TurnBasedMatch -----------------------------------------------------------------------------------------

Value MatchJson::toJson(const TurnBasedMatch& match) {
    Dictionary object{{"matchID", match.matchID},
                      {"creationDate", match.creationDate},
                      {"status", static_cast<int>(match.status)},
                      {"participants", listToJson(match.participants)},
                      {"matchData", dataToJson(match.matchData)},
                      {"matchDataMaximumSize", match.matchDataMaximumSize},
                      {"version", match.version}};
    if (match.currentParticipantIndex) object["currentParticipantIndex"] = *match.currentParticipantIndex;
    setOptional(object, "turnDeadline", match.turnDeadline);
    return object;
}

template <> Expected<TurnBasedMatch> MatchJson::fromJson(const Value& value) {
    Reader reader(value, "match");
    TurnBasedMatch match;
    match.matchID = reader.string("matchID");
    match.creationDate = reader.number("creationDate");
    match.status = reader.enumeration<MatchStatus>("status", 0, 3);
    match.participants = reader.list<Participant>("participants");
    // The index must be non-negative and below the participant count: with three participants, 3
    // fails. The bound is checked only when nothing has failed, since participants may then be the
    // empty default.
    if (auto index = reader.optionalInteger("currentParticipantIndex", 0, kInt64Max)) {
        if (!reader.failed() && static_cast<std::size_t>(*index) >= match.participants.size())
            reader.fail("currentParticipantIndex", "is not a seat of the match");
        match.currentParticipantIndex = static_cast<std::size_t>(*index);
    }
    match.turnDeadline = reader.optionalNumber("turnDeadline");
    match.matchData = reader.data("matchData");
    // Negative sizes fail, so the cast to size_t cannot wrap.
    match.matchDataMaximumSize = static_cast<std::size_t>(reader.integer("matchDataMaximumSize", 0));
    match.version = reader.integer("version");
    return reader.result(std::move(match));
}

// Players, scores, requests ------------------------------------------------------------------------------

Value MatchJson::toJson(const GamePlayer& player) {
    return Dictionary{{"playerID", player.playerID},
                      {"alias", player.alias},
                      {"displayName", player.displayName},
                      {"isFriend", player.isFriend},
                      {"photoVersion", player.photoVersion}};
}

template <> Expected<GamePlayer> MatchJson::fromJson(const Value& value) {
    Reader reader(value, "player");
    GamePlayer player;
    player.playerID = reader.string("playerID");
    player.alias = reader.string("alias");
    player.displayName = reader.string("displayName");
    player.isFriend = reader.boolean("isFriend");
    // Servers from before photos send none.
    player.photoVersion = reader.optionalString("photoVersion").value_or("");
    return reader.result(std::move(player));
}

Value MatchJson::toJson(const LeaderboardScore& score) {
    return Dictionary{{"leaderboardID", score.leaderboardID},
                      {"playerID", score.playerID},
                      {"value", score.value},
                      {"rank", score.rank}};
}

template <> Expected<LeaderboardScore> MatchJson::fromJson(const Value& value) {
    Reader reader(value, "score");
    LeaderboardScore score;
    score.leaderboardID = reader.string("leaderboardID");
    score.playerID = reader.string("playerID");
    score.value = reader.integer("value");
    // Ranks below 0 fail before the cast.
    score.rank = static_cast<std::size_t>(reader.integer("rank", 0));
    return reader.result(std::move(score));
}

Value MatchJson::toJson(const LeaderboardQuery& query) {
    return Dictionary{{"leaderboardID", query.leaderboardID},
                      {"playerIDs", stringsToJson(query.playerIDs)},
                      {"playerScope", static_cast<int>(query.playerScope)},
                      {"timeScope", static_cast<int>(query.timeScope)}};
}

template <> Expected<LeaderboardQuery> MatchJson::fromJson(const Value& value) {
    Reader reader(value, "leaderboard query");
    LeaderboardQuery query;
    query.leaderboardID = reader.string("leaderboardID");
    query.playerIDs = reader.strings("playerIDs");
    // playerScope accepts 0 or 1, timeScope 0 to 2.
    query.playerScope = reader.enumeration<LeaderboardPlayerScope>("playerScope", 0, 1);
    query.timeScope = reader.enumeration<LeaderboardTimeScope>("timeScope", 0, 2);
    return reader.result(std::move(query));
}

Value MatchJson::toJson(const MatchRequest& request) {
    return Dictionary{{"minPlayers", request.minPlayers},
                      {"maxPlayers", request.maxPlayers},
                      {"playerGroup", request.playerGroup},
                      {"playersToInvite", stringsToJson(request.playersToInvite)}};
}

template <> Expected<MatchRequest> MatchJson::fromJson(const Value& value) {
    Reader reader(value, "match request");
    MatchRequest request;
    // Bounding to the int range makes each cast to int exact.
    request.minPlayers = static_cast<int>(reader.integer("minPlayers", INT_MIN, INT_MAX));
    request.maxPlayers = static_cast<int>(reader.integer("maxPlayers", INT_MIN, INT_MAX));
    request.playerGroup = static_cast<int>(reader.integer("playerGroup", INT_MIN, INT_MAX));
    request.playersToInvite = reader.strings("playersToInvite");
    return reader.result(std::move(request));
}

Value MatchJson::toJson(const MatchInvite& invite) {
    return Dictionary{{"matchID", invite.matchID}, {"senderID", invite.senderID}};
}

template <> Expected<MatchInvite> MatchJson::fromJson(const Value& value) {
    Reader reader(value, "invite");
    MatchInvite invite;
    invite.matchID = reader.string("matchID");
    invite.senderID = reader.string("senderID");
    return reader.result(std::move(invite));
}

Value MatchJson::toJson(const FriendRequest& request) {
    return Dictionary{{"senderID", request.senderID},
                      {"senderAlias", request.senderAlias},
                      {"recipientID", request.recipientID},
                      {"message", request.message}};
}

template <> Expected<FriendRequest> MatchJson::fromJson(const Value& value) {
    Reader reader(value, "friend request");
    FriendRequest request;
    request.senderID = reader.string("senderID");
    request.senderAlias = reader.string("senderAlias");
    request.recipientID = reader.string("recipientID");
    request.message = reader.string("message");
    return reader.result(std::move(request));
}

Value MatchJson::toJson(const MatchEvent& event) {
    return Dictionary{{"recipientID", event.recipientID},
                      {"kind", static_cast<int>(event.kind)},
                      {"matchID", event.matchID},
                      {"becameActive", event.becameActive}};
}

template <> Expected<MatchEvent> MatchJson::fromJson(const Value& value) {
    Reader reader(value, "event");
    MatchEvent event;
    event.recipientID = reader.string("recipientID");
    // Kinds start at 1: a 0 fails like any number above 3.
    event.kind = reader.enumeration<MatchEventKind>("kind", 1, 3);
    event.matchID = reader.string("matchID");
    event.becameActive = reader.boolean("becameActive");
    return reader.result(std::move(event));
}

// Accounts -----------------------------------------------------------------------------------------------

Value MatchJson::toJson(const AccountCredentials& credentials) {
    return Dictionary{{"name", credentials.name}, {"password", credentials.password}};
}

template <> Expected<AccountCredentials> MatchJson::fromJson(const Value& value) {
    Reader reader(value, "sign-in");
    AccountCredentials credentials;
    credentials.name = reader.string("name");
    credentials.password = reader.string("password");
    return reader.result(std::move(credentials));
}

Value MatchJson::toJson(const AccountSession& session) {
    return Dictionary{
        {"player", toJson(session.player)}, {"token", session.token}, {"expiresAt", session.expiresAt}};
}

template <> Expected<AccountSession> MatchJson::fromJson(const Value& value) {
    Reader reader(value, "session");
    AccountSession session;
    // A problem inside player is reported under the session's "player" field.
    session.player = reader.object<GamePlayer>("player");
    session.token = reader.string("token");
    session.expiresAt = reader.number("expiresAt");
    return reader.result(std::move(session));
}

// Errors -------------------------------------------------------------------------------------------------

Value MatchJson::toJson(const Error& error) {
    return Dictionary{{"error", Dictionary{{"code", error.code}, {"message", error.message}}}};
}

// Gives nullopt when the body is not an object, has no usable "error" object, or its code or
// message is missing or mistyped.
std::optional<Error> MatchJson::errorFromJson(const Value& value) {
    if (!value.isDictionary()) return std::nullopt;
    // A missing or non-object "error" makes the Reader fail in its constructor, so both reads
    // below give defaults and failed() is true.
    Reader reader(value["error"], "error");
    auto code = reader.integer("code", INT_MIN, INT_MAX);
    auto message = reader.string("message");
    if (reader.failed()) return std::nullopt;
    return matchServiceError(static_cast<MatchServiceErrorCode>(code), std::move(message));
}

// Data, lists, text --------------------------------------------------------------------------------------

Value MatchJson::dataToJson(const std::vector<std::uint8_t>& data) {
    // Json::write turns data into base64; parsing it back gives the string dataFromJson reads.
    return Data(data);
}

// Accepts a Data value, as dataToJson builds in memory, and the base64 string a parsed body holds;
// anything else, or non-canonical base64, is malformed.
Expected<std::vector<std::uint8_t>> MatchJson::dataFromJson(const Value& value) {
    if (value.isData()) return value.asData();
    if (!value.isString()) return malformed("data", "is not a base64 string");
    auto bytes = decodeBase64(value.asString());
    if (!bytes) return malformed("data", "is not valid base64");
    return std::move(*bytes);
}

Value MatchJson::stringsToJson(const std::vector<std::string>& strings) {
    Array array(strings.begin(), strings.end());
    return array;
}

// An empty array gives an empty list; the first non-string element rejects the whole list.
Expected<std::vector<std::string>> MatchJson::stringsFromJson(const Value& value) {
    if (!value.isArray()) return malformed("list", "is not an array");
    std::vector<std::string> strings;
    strings.reserve(value.size());
    for (const auto& element : value.asArray()) {
        if (!element.isString()) return malformed("list", "holds something other than a string");
        strings.push_back(element.asString());
    }
    return strings;
}

// A parse failure keeps the parser's message after "Malformed body"; valid JSON that is not an
// object, such as an array, is refused too.
Expected<Value> MatchJson::parseObject(std::string_view text) {
    auto parsed = Json::parse(text);
    if (!parsed) return malformed("body", parsed.error().message);
    if (!parsed->isDictionary()) return malformed("body", "is not a JSON object");
    return std::move(*parsed);
}

std::string MatchJson::write(const Value& value) {
    return Json::write(value);
}

} // namespace kit
