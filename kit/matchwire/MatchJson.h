// The JSON forms the match server and the remote service exchange. Field names are the members'
// names; enums travel as their numbers, dates as seconds since 1970, data as base64, and optional
// members are left out when empty. Decoding is strict: a wrong type, a missing field or an unknown
// enum number is an error, never a guess.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"
#include "kit/gamekit/GamePlayer.h"
#include "kit/gamekit/LeaderboardScore.h"
#include "kit/gamekit/MatchEvent.h"
#include "kit/gamekit/MatchRequest.h"
#include "kit/gamekit/MatchServiceListener.h"
#include "kit/gamekit/TurnBasedMatch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// What signing in or creating an account asks for.
struct AccountCredentials {
    std::string name;
    std::string password;

    bool operator==(const AccountCredentials&) const = default;
};

// What the server answers to a sign-in: the player and the bearer token for later requests.
struct AccountSession {
    GamePlayer player;
    std::string token;
    // Seconds since 1970.
    double expiresAt = 0;

    bool operator==(const AccountSession&) const = default;
};

class MatchJson {
public:
    static Value toJson(const Participant& participant);
    static Value toJson(const TurnBasedMatch& match);
    static Value toJson(const GamePlayer& player);
    static Value toJson(const LeaderboardScore& score);
    static Value toJson(const LeaderboardQuery& query);
    static Value toJson(const MatchRequest& request);
    static Value toJson(const MatchInvite& invite);
    static Value toJson(const FriendRequest& request);
    static Value toJson(const MatchEvent& event);
    static Value toJson(const AccountCredentials& credentials);
    static Value toJson(const AccountSession& session);
    // `{"error": {"code", "message"}}`; the domain stays behind (every answer is the service's).
    static Value toJson(const Error& error);
    // The service error an error body carries; empty when the body is not one.
    static std::optional<Error> errorFromJson(const Value& value);

    // Specialised for every type above.
    template <class T> static Expected<T> fromJson(const Value& value);

    template <class T> static Value listToJson(const std::vector<T>& items) {
        Array array;
        array.reserve(items.size());
        for (const auto& item : items)
            array.push_back(toJson(item));
        return array;
    }
    template <class T> static Expected<std::vector<T>> listFromJson(const Value& value) {
        if (!value.isArray()) return malformed("a list", "is not an array");
        std::vector<T> items;
        items.reserve(value.size());
        for (const auto& element : value.asArray()) {
            auto item = fromJson<T>(element);
            if (!item) return item.error();
            items.push_back(std::move(*item));
        }
        return items;
    }

    // Match data as a base64 string.
    static Value dataToJson(const std::vector<std::uint8_t>& data);
    static Expected<std::vector<std::uint8_t>> dataFromJson(const Value& value);
    static Value stringsToJson(const std::vector<std::string>& strings);
    static Expected<std::vector<std::string>> stringsFromJson(const Value& value);

    // A request or answer body: a JSON object (anything else is an error).
    static Expected<Value> parseObject(std::string_view text);
    static std::string write(const Value& value);

    // The error decoding gives; callers answering a request turn it into a 400.
    static Error malformed(const std::string& what, const std::string& problem);
};

template <> Expected<Participant> MatchJson::fromJson(const Value& value);
template <> Expected<TurnBasedMatch> MatchJson::fromJson(const Value& value);
template <> Expected<GamePlayer> MatchJson::fromJson(const Value& value);
template <> Expected<LeaderboardScore> MatchJson::fromJson(const Value& value);
template <> Expected<LeaderboardQuery> MatchJson::fromJson(const Value& value);
template <> Expected<MatchRequest> MatchJson::fromJson(const Value& value);
template <> Expected<MatchInvite> MatchJson::fromJson(const Value& value);
template <> Expected<FriendRequest> MatchJson::fromJson(const Value& value);
template <> Expected<MatchEvent> MatchJson::fromJson(const Value& value);
template <> Expected<AccountCredentials> MatchJson::fromJson(const Value& value);
template <> Expected<AccountSession> MatchJson::fromJson(const Value& value);

} // namespace kit
