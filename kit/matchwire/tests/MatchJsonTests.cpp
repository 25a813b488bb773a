// The JSON forms of the match server: every type survives the trip through text, and damaged
// bodies are refused with an error rather than read as something else.
#include "kit/gamekit/MatchServiceError.h"
#include "kit/matchwire/MatchJson.h"

#include <gtest/gtest.h>

namespace {

using namespace kit;

// Encodes the value, writes it as text, parses that text and decodes it as T, checking each step
// and showing the text when one fails. On a failed decode it returns a default T, so the caller's
// comparison fails instead of reading an error as a value.
template <class T> T throughText(const T& value) {
    auto text = MatchJson::write(MatchJson::toJson(value));
    auto parsed = MatchJson::parseObject(text);
    EXPECT_TRUE(parsed.ok()) << text;
    auto decoded = MatchJson::fromJson<T>(*parsed);
    EXPECT_TRUE(decoded.ok()) << text << " -> " << decoded.error().message;
    return decoded.ok() ? *decoded : T{};
}

// Compares the nine fields the sample match sets, so a field the encoder drops or the decoder
// misreads shows up as a mismatch.
bool sameMatch(const TurnBasedMatch& a, const TurnBasedMatch& b) {
    return a.matchID == b.matchID && a.creationDate == b.creationDate && a.status == b.status &&
           a.participants == b.participants && a.currentParticipantIndex == b.currentParticipantIndex &&
           a.turnDeadline == b.turnDeadline && a.matchData == b.matchData &&
           a.matchDataMaximumSize == b.matchDataMaximumSize && a.version == b.version;
}

// Fills every optional and picks values that careless number handling could lose: fractional
// dates, bytes at both ends of the byte range, and a version above 32 bits. It also pairs a
// participant that has a player and last-turn date with one that has neither.
TurnBasedMatch sampleJsonMatch() {
    TurnBasedMatch match;
    match.matchID = "M:1f";
    match.creationDate = 1765000000.25;
    match.status = MatchStatus::Open;
    match.participants = {
        {"P:a", ParticipantStatus::Active, MatchOutcome::None, 1765000100.5},
        {std::nullopt, ParticipantStatus::Matching, MatchOutcome::None, std::nullopt},
    };
    // Index 1 is the second participant, the one still matching, so the seat lies inside the list.
    match.currentParticipantIndex = 1;
    match.turnDeadline = 1765345600.0;
    // Five bytes is not a multiple of three, so the encoded text has to end in padding.
    match.matchData = {0, 1, 2, 0xFE, 0xFF};
    match.matchDataMaximumSize = 65536;
    // 2^40 + 3 = 1099511627779, a value that a 32-bit reader would truncate.
    match.version = (std::int64_t{1} << 40) + 3;
    return match;
}

TEST(MatchJson, MatchesSurviveTheTripThroughText) {
    auto full = sampleJsonMatch();
    EXPECT_TRUE(sameMatch(throughText(full), full));

    // Empty optionals stay empty, and data of every length mod 3 comes back.
    for (std::size_t length : {0u, 1u, 2u, 3u, 4u}) {
        // This match leaves currentParticipantIndex and turnDeadline unset, so the decoder must
        // not invent values for them.
        TurnBasedMatch bare;
        bare.matchID = "M:2";
        bare.participants = {{"P:b", ParticipantStatus::Invited, MatchOutcome::TimeExpired, std::nullopt}};
        bare.matchData.assign(length, 0xA5);
        auto back = throughText(bare);
        EXPECT_TRUE(sameMatch(back, bare)) << length;
        EXPECT_FALSE(back.currentParticipantIndex);
        EXPECT_FALSE(back.turnDeadline);
    }
    // Empty optionals are left out of the text.
    auto text = MatchJson::write(MatchJson::toJson(Participant{}));
    EXPECT_EQ(text.find("playerID"), std::string::npos) << text;
    EXPECT_EQ(text.find("lastTurnDate"), std::string::npos) << text;
}

TEST(MatchJson, EveryOtherTypeSurvivesTheTripThroughText) {
    // Compared with the type's own equality, so that operator decides which fields count.
    GamePlayer player{"P:x", "Ada", "Ada L.", true, "5e1f"};
    EXPECT_EQ(throughText(player), player);

    LeaderboardScore score{"velmora.elo", "P:x", -42, 3};
    EXPECT_EQ(throughText(score), score);

    // Compared field by field: two IDs in the list check that order is kept, and the scopes are
    // non-default values.
    LeaderboardQuery query{
        "velmora.elo", {"P:x", "P:y"}, LeaderboardPlayerScope::FriendsOnly, LeaderboardTimeScope::Week};
    auto queryBack = throughText(query);
    EXPECT_EQ(queryBack.leaderboardID, query.leaderboardID);
    EXPECT_EQ(queryBack.playerIDs, query.playerIDs);
    EXPECT_EQ(queryBack.playerScope, query.playerScope);
    EXPECT_EQ(queryBack.timeScope, query.timeScope);

    // Only the group and the invite list are checked after the trip.
    MatchRequest request{2, 2, 7, {"P:y"}};
    auto requestBack = throughText(request);
    EXPECT_EQ(requestBack.playerGroup, 7);
    EXPECT_EQ(requestBack.playersToInvite, request.playersToInvite);

    MatchInvite invite{"M:1", "P:x"};
    auto inviteBack = throughText(invite);
    EXPECT_EQ(inviteBack.matchID, "M:1");
    EXPECT_EQ(inviteBack.senderID, "P:x");

    // The message mixes a two-byte UTF-8 character, a quote and a newline, which the writer must
    // escape and the parser must turn back into the same bytes.
    FriendRequest friendRequest{"P:x", "Ada", "P:y", "Play? \xC3\xA9\"\n"};
    auto friendBack = throughText(friendRequest);
    EXPECT_EQ(friendBack.message, friendRequest.message);
    EXPECT_EQ(friendBack.senderAlias, "Ada");

    MatchEvent event{"P:y", MatchEventKind::Invitation, "M:1",
                                            true};
    EXPECT_EQ(throughText(event), event);

    // The session embeds the player from above, so this covers an object nested inside another.
    AccountSession session{player, "t0k3n", 1766000000.5};
    EXPECT_EQ(throughText(session), session);
    AccountCredentials credentials{"Ada", "correct horse"};
    EXPECT_EQ(throughText(credentials), credentials);
}

// A service error with the StaleVersion code is written as a body and read back; errorFromJson
// must recover both the code and the message.
TEST(MatchJson, ErrorBodiesCarryTheServiceCode) {
    auto body = MatchJson::parseObject(MatchJson::write(
        MatchJson::toJson(matchServiceError(MatchServiceErrorCode::StaleVersion, "Someone played first"))));
    auto error = MatchJson::errorFromJson(*body);
    ASSERT_TRUE(error);
    EXPECT_TRUE(isMatchServiceError(*error, MatchServiceErrorCode::StaleVersion));
    EXPECT_EQ(error->message, "Someone played first");

    // None of these bodies holds a usable error: there is no "error" key, the error is a string,
    // the code is text, or the message is missing. errorFromJson must return an empty result for
    // each.
    for (const char* text :
         {R"({})", R"({"error":"x"})", R"({"error":{"code":"8","message":"m"}})", R"({"error":{"code":8}})"})
        EXPECT_FALSE(MatchJson::errorFromJson(*MatchJson::parseObject(text))) << text;
}

// Each text is a well-formed match with one thing wrong.
TEST(MatchJson, DamagedMatchesAreRefused) {
    // This participant is valid as written. matchWith builds a match that lacks only "version",
    // and each case appends the fields it needs after it.
    const std::string participant = R"({"status":4,"matchOutcome":0})";
    auto matchWith = [&](const std::string& fields) {
        return R"({"matchID":"M","creationDate":1,"status":1,"participants":[)" + participant +
               R"(],"matchData":"","matchDataMaximumSize":10)" + fields + "}";
    };
    // The control case: the base plus a version must decode, so each refusal below comes from its
    // one defect alone.
    ASSERT_TRUE(MatchJson::fromJson<TurnBasedMatch>(*MatchJson::parseObject(matchWith(R"(,"version":1)"))));

    // 18446744073709551615 is 2^64 - 1, above the largest signed 64-bit value. The seat case puts
    // index 1 in a list of one participant, and "a*==" contains a character outside the alphabet.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"missing version", matchWith("")},
        {"version as text", matchWith(R"(,"version":"1")")},
        {"version as fraction", matchWith(R"(,"version":1.5)")},
        {"version beyond 64 bits", matchWith(R"(,"version":18446744073709551615)")},
        {"unknown status", R"({"matchID":"M","creationDate":1,"status":9,"participants":[],"matchData":"",)"
                           R"("matchDataMaximumSize":1,"version":1})"},
        {"negative status", R"({"matchID":"M","creationDate":1,"status":-1,"participants":[],"matchData":"",)"
                            R"("matchDataMaximumSize":1,"version":1})"},
        {"seat beyond the participants", matchWith(R"(,"version":1,"currentParticipantIndex":1)")},
        {"negative seat", matchWith(R"(,"version":1,"currentParticipantIndex":-1)")},
        {"date as text", matchWith(R"(,"version":1,"turnDeadline":"tomorrow")")},
        {"participants not a list", R"({"matchID":"M","creationDate":1,"status":1,"participants":{},)"
                                    R"("matchData":"","matchDataMaximumSize":1,"version":1})"},
        {"participant outcome unknown",
         R"({"matchID":"M","creationDate":1,"status":1,"participants":[{"status":4,"matchOutcome":6}],)"
         R"("matchData":"","matchDataMaximumSize":1,"version":1})"},
        {"participant player not text",
         R"({"matchID":"M","creationDate":1,"status":1,"participants":[{"playerID":7,"status":4,)"
         R"("matchOutcome":0}],"matchData":"","matchDataMaximumSize":1,"version":1})"},
        {"data not base64", R"({"matchID":"M","creationDate":1,"status":1,"participants":[],)"
                            R"("matchData":"a*==","matchDataMaximumSize":1,"version":1})"},
        {"negative size", R"({"matchID":"M","creationDate":1,"status":1,"participants":[],"matchData":"",)"
                          R"("matchDataMaximumSize":-5,"version":1})"},
    };
    // Each text must parse as JSON, so the refusal comes from decoding and not from the parser.
    // Each must also carry a non-empty message that the caller can show.
    for (const auto& [name, text] : cases) {
        auto body = MatchJson::parseObject(text);
        ASSERT_TRUE(body.ok()) << name << ": " << text;
        auto decoded = MatchJson::fromJson<TurnBasedMatch>(*body);
        EXPECT_FALSE(decoded.ok()) << name;
        EXPECT_NE(decoded.error().message, "") << name;
    }
    // Not an object at all.
    EXPECT_FALSE(MatchJson::fromJson<TurnBasedMatch>(Value(Array{})).ok());
    EXPECT_FALSE(MatchJson::fromJson<TurnBasedMatch>(Value()).ok());
}

TEST(MatchJson, DamagedBodiesAndOtherTypesAreRefused) {
    // These are an empty text, an array, a string, an unclosed object, a trailing comma, a cut-off
    // literal and two objects in a row. parseObject accepts exactly one complete object.
    for (const char* text : {"", "[]", "\"x\"", "{", R"({"a":1,})", "nul", "{} {}"})
        EXPECT_FALSE(MatchJson::parseObject(text).ok()) << text;

    // A generic lambda, so one helper checks a decode result of any type. body dereferences
    // without checking because every text given to it is a valid object.
    auto refused = [](auto decoded, const char* text) { EXPECT_FALSE(decoded.ok()) << text; };
    auto body = [](const char* text) { return *MatchJson::parseObject(text); };
    refused(MatchJson::fromJson<GamePlayer>(body(R"({"playerID":"P","alias":"A","displayName":"A"})")),
            "player without isFriend");
    refused(MatchJson::fromJson<GamePlayer>(
                body(R"({"playerID":"P","alias":"A","displayName":"A","isFriend":1})")),
            "isFriend as number");
    refused(MatchJson::fromJson<MatchEvent>(
                body(R"({"recipientID":"P","kind":0,"matchID":"M","becameActive":false})")),
            "event kind 0");
    refused(MatchJson::fromJson<LeaderboardQuery>(
                body(R"({"leaderboardID":"L","playerIDs":[1],"playerScope":0,"timeScope":0})")),
            "query ids not text");
    refused(MatchJson::fromJson<LeaderboardQuery>(
                body(R"({"leaderboardID":"L","playerIDs":[],"playerScope":2,"timeScope":0})")),
            "query scope 2");
    // 4294967296 is 2^32, one past what a 32-bit unsigned count holds and beyond any 32-bit int.
    refused(MatchJson::fromJson<MatchRequest>(
                body(R"({"minPlayers":2,"maxPlayers":4294967296,"playerGroup":0,"playersToInvite":[]})")),
            "request beyond int");
    // The nested player has none of its required fields, so decoding the whole session must fail
    // with it.
    refused(MatchJson::fromJson<AccountSession>(body(R"({"player":{},"token":"t","expiresAt":1})")),
            "session with empty player");
    refused(MatchJson::fromJson<AccountCredentials>(body(R"({"name":"A"})")), "credentials without password");
}

TEST(MatchJson, DataIsCanonicalBase64) {
    struct Case {
        const char* text;
        std::optional<std::vector<std::uint8_t>> bytes;
    };
    // "/+8A" uses the two symbols of the standard alphabet and decodes to FF EF 00. Padding in the
    // middle, a line break and the '-'/'_' symbols are all refused.
    const std::vector<Case> cases = {
        {"", std::vector<std::uint8_t>{}},
        {"AA==", std::vector<std::uint8_t>{0}},
        {"AAE=", std::vector<std::uint8_t>{0, 1}},
        {"/+8A", std::vector<std::uint8_t>{0xFF, 0xEF, 0}},
        {"AA=", std::nullopt},  // not whole quads
        {"A===", std::nullopt}, // too much padding
        {"AB==", std::nullopt}, // stray bits
        {"A=A=", std::nullopt}, // padding inside
        {"AA==AA==", std::nullopt},
        {"AA\n==", std::nullopt},
        {"-_8A", std::nullopt}, // the URL alphabet is not ours
    };
    for (const auto& c : cases) {
        auto decoded = MatchJson::dataFromJson(Value(c.text));
        EXPECT_EQ(decoded.ok(), c.bytes.has_value()) << c.text;
        // Bytes are compared only when both sides expect success, so a failed result is never
        // dereferenced.
        if (decoded && c.bytes) {
            EXPECT_EQ(*decoded, *c.bytes) << c.text;
        }
    }
    // A JSON number is not data, even though a string would be accepted.
    EXPECT_FALSE(MatchJson::dataFromJson(Value(12)).ok());
}

} // namespace
