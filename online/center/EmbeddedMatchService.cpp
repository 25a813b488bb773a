/*
 * Runs the match service against an SQLite file on this computer: it opens the stores on first
 * need, signs a player in from the profile file or by name, and serves each request through the
 * match rules and photo store, answering on the main thread. openStore must succeed before any
 * sign-in path touches store_, rules_ or photos_, and requireSignIn guards every request after
 * that. Once signed in, a self-repeating poll compares the database's data version with the last
 * one seen, takes the player's pending events and hands each reloaded match to the registered
 * listeners. Every kPollsPerSweep polls it also applies match time-outs. The profile file keeps
 * the signed-in player and every player the profile has used, and only those can be signed in to
 * again by name.
 */
#include "online/center/EmbeddedMatchService.h"

#include "kit/cloud/LocalFolderStore.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Random.h"
#include "kit/foundation/RunLoop.h"
#include "kit/gamekit/MatchServiceError.h"
#include "matchservice/SingleConnectionDatabase.h"
#include "matchservice/SqliteMatchStore.h"
#include "matchservice/SqlitePhotoStore.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace velmora {

namespace {

// Key under which the poll is scheduled, so schedulePoll and signOut can cancel just that perform
// for this object.
constexpr const char* kPollKey = "poll";
// Time-outs of matches nobody opens are applied every this many polls.
constexpr int kPollsPerSweep = 30;
// Room for the many players a shared computer's profile may have signed in as.
constexpr std::size_t kEmbeddedMaximumProfileBytes = 64 * 1024;

// Turns a result into an optional error for completions that take only an error; empty on success.
std::optional<kit::Error> errorOf(const kit::Expected<void>& result) {
    return result ? std::nullopt : std::optional<kit::Error>(result.error());
}

template <class T> std::optional<kit::Error> errorOf(const kit::Expected<T>& result) {
    return result ? std::nullopt : std::optional<kit::Error>(result.error());
}

// "P:" followed by two random 64-bit values as 16 hex digits each, which is 34 characters plus the
// terminator, within the 40-byte buffer.
std::string randomPlayerID() {
    char text[40];
    std::snprintf(text, sizeof text, "P:%016llx%016llx",
                  static_cast<unsigned long long>(kit::Random::sharedInstance().next64()),
                  static_cast<unsigned long long>(kit::Random::sharedInstance().next64()));
    return text;
}

// The profile file: the signed-in player (none once signed out) and every player the profile has
// signed in as. A file from before sign-out holds only the first.
struct Profile {
    std::optional<kit::GamePlayer> signedIn;
    std::vector<kit::GamePlayer> players;

    // Linear search by identifier only; aliases are not compared.
    bool hasPlayer(const std::string& playerID) const {
        return std::any_of(players.begin(), players.end(),
                           [&](const kit::GamePlayer& player) { return player.playerID == playerID; });
    }
};

// at() throws when either key is missing, which readProfile catches as a damaged file. An empty
// identifier or alias yields nothing, so that entry is skipped instead.
std::optional<kit::GamePlayer> playerFromJson(const nlohmann::json& json) {
    kit::GamePlayer player{
        json.at("playerID").get<std::string>(), json.at("alias").get<std::string>(), {}, false, {}};
    player.displayName = player.alias;
    if (player.playerID.empty() || player.alias.empty()) return std::nullopt;
    return player;
}

Profile readProfile(const std::filesystem::path& path) {
    // When the file cannot be read, the profile is empty: nobody signed in and no players, so
    // authenticate will ask for a name.
    auto text = kit::readTextFile(path, kEmbeddedMaximumProfileBytes);
    if (!text) return {};
    try {
        auto json = nlohmann::json::parse(*text);
        Profile profile;
        // The top-level playerID and alias are the signed-in player; a signed-out profile has no
        // top-level playerID, so signedIn stays empty.
        if (json.contains("playerID")) profile.signedIn = playerFromJson(json);
        if (json.contains("players"))
            for (const auto& entry : json.at("players"))
                if (auto player = playerFromJson(entry)) profile.players.push_back(*player);
        // The older file form has no "players" list, so the signed-in player is added here;
        // without this it could not be signed in to again by name.
        if (profile.signedIn && !profile.hasPlayer(profile.signedIn->playerID))
            profile.players.push_back(*profile.signedIn);
        return profile;
    } catch (const std::exception&) {
        kit::logWarning("The online profile is damaged; the player signs in again");
        return {};
    }
}

// Writes the top-level playerID and alias only while someone is signed in, so readProfile restores
// exactly the signed-in state that was saved, with the full player list beside it.
kit::Expected<void> writeProfile(const std::filesystem::path& path, const Profile& profile) {
    nlohmann::json json = nlohmann::json::object();
    if (profile.signedIn) {
        json["playerID"] = profile.signedIn->playerID;
        json["alias"] = profile.signedIn->alias;
    }
    json["players"] = nlohmann::json::array();
    for (const auto& player : profile.players)
        json["players"].push_back({{"playerID", player.playerID}, {"alias", player.alias}});
    return kit::writeFileAtomically(path, json.dump());
}

// Only the players this profile made can be signed in to again by name: a name is not a password.
kit::Expected<std::optional<kit::GamePlayer>>
playerOfProfileNamed(matchservice::SqliteMatchStore& store, const Profile& profile, const std::string& name) {
    // A database error is passed on. An alias that belongs to no player, or to a player missing
    // from this profile's list, yields an empty result, and the caller then registers a new player
    // instead of taking over that one.
    auto named = store.playerWithAlias(name);
    if (!named) return named.error();
    if (*named && profile.hasPlayer((*named)->playerID)) return *named;
    return std::optional<kit::GamePlayer>();
}

} // namespace

EmbeddedMatchService::EmbeddedMatchService(EmbeddedMatchServiceOptions options)
    : options_(std::move(options)) {}

// The poll's lambda captures this, so every pending perform for this object is cancelled before it
// goes away.
EmbeddedMatchService::~EmbeddedMatchService() {
    kit::cancelAllPerforms(this);
}

std::string EmbeddedMatchService::location() const {
    return options_.databasePath.string();
}

std::shared_ptr<kit::ObjectStore> EmbeddedMatchService::sharedObjectStore() {
    // The profile's own database keeps the folder it always had: <data>/cloud.
    return std::make_shared<kit::LocalFolderStore>(options_.databasePath.parent_path() / "cloud");
}

// Does nothing once store_ is set. Both stores are opened on the same file before any member is
// assigned, so if the photo store fails, all members stay null and the next call tries again. The
// members are declared in the order they are built here, so those built over store_ and
// photoStore_ are destroyed first.
kit::Expected<void> EmbeddedMatchService::openStore() {
    if (store_) return {};
    auto opened = matchservice::SqliteMatchStore::open(options_.databasePath);
    if (!opened) return opened.error();
    auto photoStore = matchservice::SqlitePhotoStore::open(options_.databasePath);
    if (!photoStore) return photoStore.error();
    store_ = std::move(*opened);
    database_ = std::make_unique<matchservice::SingleConnectionDatabase>(*store_);
    rules_ = std::make_unique<matchservice::MatchRules>(*database_, options_.rules);
    photoStore_ = std::move(*photoStore);
    photos_ = std::make_unique<matchservice::PlayerPhotos>(*photoStore_, options_.photoLimits);
    return {};
}

// Fails with NotAuthenticated unless a player is signed in and the stores are open; rules_ stays
// null until openStore succeeds.
kit::Expected<void> EmbeddedMatchService::requireSignIn() {
    if (!local_.isAuthenticated || !rules_)
        return kit::matchServiceError(kit::MatchServiceErrorCode::NotAuthenticated,
                                      "Sign in to Velmora Online first");
    return {};
}

// Does nothing until authenticate has stored a handler; a copy of the handler is dispatched to the
// main thread with the request and error.
void EmbeddedMatchService::answerHandler(std::optional<kit::SignInRequest> request,
                                         std::optional<kit::Error> error) {
    if (!handler_) return;
    kit::dispatchMain([handler = handler_, request, error] { handler(request, error); });
}

// The handler is kept for every later answer: sign-in, sign-out and cancellation. The order of
// steps is: open the stores; answer at once if already signed in; then try the profile's signed-in
// player. An error while looking that player up is answered as an error. If the player's
// registration in a new database fails, the error is not reported and the player is asked for a
// name instead.
void EmbeddedMatchService::authenticate(AuthenticateHandler handler) {
    handler_ = std::move(handler);
    if (auto opened = openStore(); !opened) return answerHandler(std::nullopt, opened.error());
    if (local_.isAuthenticated) return answerHandler(std::nullopt, std::nullopt);
    if (auto profile = readProfile(options_.profilePath).signedIn) {
        auto known = store_->player(profile->playerID);
        if (!known) return answerHandler(std::nullopt, known.error());
        // becomeSignedIn answers the handler itself.
        if (*known) return becomeSignedIn(**known);
        // A database this profile has not used yet: the player keeps its name there when it is free.
        if (auto registered = rules_->registerPlayer(profile->playerID, profile->alias))
            return becomeSignedIn(*registered);
    }
    // Marks a name request as open, so that cancelSignIn answers only while one is.
    signInRequested_ = true;
    answerHandler(kit::SignInRequest{kit::SignInKind::ChoosePlayerName}, std::nullopt);
}

// Works whether or not a name request is open. The profile is saved before the player becomes
// signed in, so if the save fails, nobody is signed in and the error goes to the completion.
void EmbeddedMatchService::signInWithPlayerName(const std::string& name, ErrorCompletion completion) {
    auto answer = [completion](std::optional<kit::Error> error) {
        if (completion) kit::dispatchMain([completion, error] { completion(error); });
    };
    if (auto opened = openStore(); !opened) return answer(opened.error());
    auto profile = readProfile(options_.profilePath);
    auto returning = playerOfProfileNamed(*store_, profile, name);
    if (!returning) return answer(returning.error());
    // With players P:a "Ann" in this profile and "Ann" naming P:a in the database, the name "Ann"
    // returns P:a; "Bob" registers a new random identifier under that name.
    auto player = *returning ? kit::Expected<kit::GamePlayer>(**returning)
                             : rules_->registerPlayer(randomPlayerID(), name);
    if (!player) return answer(player.error());
    profile.signedIn = *player;
    // The players list has no duplicates, so signing in to P:a again does not grow the file.
    if (!profile.hasPlayer(player->playerID)) profile.players.push_back(*player);
    if (auto saved = writeProfile(options_.profilePath, profile); !saved) return answer(saved.error());
    becomeSignedIn(*player);
    answer(std::nullopt);
}

void EmbeddedMatchService::signOut(ErrorCompletion completion) {
    auto answer = [completion](std::optional<kit::Error> error) {
        if (completion) kit::dispatchMain([completion, error] { completion(error); });
    };
    // Keeps the list of players and drops only the signed-in one. If the save fails, the player
    // stays signed in and nothing else changes.
    auto profile = readProfile(options_.profilePath);
    profile.signedIn.reset();
    if (auto saved = writeProfile(options_.profilePath, profile); !saved) return answer(saved.error());
    const bool wasSignedIn = local_.isAuthenticated;
    local_ = {};
    // Stops the repeating poll; becomeSignedIn starts it again.
    kit::cancelPerforms(this, kPollKey);
    // Listeners hear of a change only if a player was actually signed in.
    if (wasSignedIn)
        kit::NotificationCenter::sharedInstance().post(kAuthenticationDidChangeNotification, this);
    // Sign-out at once asks, through the stored handler, for a name to sign in with.
    signInRequested_ = true;
    answerHandler(kit::SignInRequest{kit::SignInKind::ChoosePlayerName}, std::nullopt);
    answer(std::nullopt);
}

// Answers only while a name request is open, so a second cancel, or a cancel after sign-in, does
// nothing.
void EmbeddedMatchService::cancelSignIn() {
    if (!signInRequested_) return;
    signInRequested_ = false;
    answerHandler(std::nullopt,
                  kit::matchServiceError(kit::MatchServiceErrorCode::Cancelled, "Sign-in was cancelled"));
}

void EmbeddedMatchService::becomeSignedIn(kit::GamePlayer player) {
    signInRequested_ = false;
    // A photo set from another profile of this player shows here too.
    if (auto withPhoto = photos_->withPhotoVersion(player)) player = std::move(*withPhoto);
    local_ = {std::move(player), true};
    answerHandler(std::nullopt, std::nullopt);
    kit::NotificationCenter::sharedInstance().post(kAuthenticationDidChangeNotification, this);
    // The version is read before the first poll, so the poll calls pollEvents only for changes
    // made after this point; if it cannot be read, the member falls back to -1, its starting
    // value.
    auto version = store_->dataVersion();
    lastDataVersion_ = version ? *version : -1;
    // Events that waited while the program was closed.
    pollEvents();
    schedulePoll();
}

// Listeners are held weakly. Expired ones are never removed, only skipped in deliver.
void EmbeddedMatchService::registerListener(std::weak_ptr<kit::MatchServiceListener> listener) {
    listeners_.push_back(std::move(listener));
}

// Events -----------------------------------------------------------------------------------------------

void EmbeddedMatchService::schedulePoll() {
    // Only one poll is pending at a time. Each run schedules the next, so the chain lasts until
    // signOut or the destructor cancels it.
    kit::cancelPerforms(this, kPollKey);
    kit::performAfter(this, kPollKey, options_.pollInterval, [this] {
        auto version = store_->dataVersion();
        // Events are taken only when the data version changed; when the version cannot be read,
        // this poll takes nothing.
        if (version && *version != lastDataVersion_) {
            lastDataVersion_ = *version;
            pollEvents();
        }
        // With the default pollInterval of 1.0, time-outs are applied about every 30 seconds. The
        // sweep's result is ignored, and events are then taken whether or not the version changed.
        if (++pollsSinceSweep_ >= kPollsPerSweep) {
            pollsSinceSweep_ = 0;
            (void)rules_->sweepTimeouts();
            pollEvents();
        }
        schedulePoll();
    });
}

// Stays silent when no one is signed in. A failure to take events is logged, and nothing is
// delivered.
void EmbeddedMatchService::pollEvents() {
    if (!requireSignIn()) return;
    auto events = store_->takeEvents(local_.player.playerID);
    if (!events) return kit::logWarning("Velmora Online: " + events.error().message);
    deliver(*events);
}

// Each event's match is reloaded for the local player, so listeners get the stored state, not what
// the event carried.
void EmbeddedMatchService::deliver(const std::vector<kit::MatchEvent>& events) {
    for (const auto& event : events) {
        auto match = rules_->loadMatch(local_.player.playerID, event.matchID);
        if (!match) continue; // removed meanwhile
        // Walks a copy of listeners_, so a listener that registers another during its callback
        // cannot invalidate the loop.
        for (const auto& weak : std::vector(listeners_)) {
            auto listener = weak.lock();
            if (!listener) continue;
            // The program is already in front when it polls: no event brings it there.
            if (event.kind == kit::MatchEventKind::Ended)
                listener->matchEnded(local_.player.playerID, *match);
            else
                listener->receivedTurnEventForMatch(local_.player.playerID, *match, false);
        }
    }
}

// Calls -----------------------------------------------------------------------------------------------

// Answers on the main thread with what `work` gives, or the sign-in's or the work's error.
template <class T, class Completion, class Work>
static void answerValue(kit::Expected<void> signedIn, Completion completion, Work work) {
    // Values start default-constructed, so on any error the completion gets an empty vector or
    // nullopt together with the error. work is not called when sign-in failed.
    T values{};
    std::optional<kit::Error> error;
    if (!signedIn) {
        error = signedIn.error();
    } else if (auto result = work()) {
        values = std::move(*result);
    } else {
        error = result.error();
    }
    if (completion)
        kit::dispatchMain([completion = std::move(completion), values, error] { completion(values, error); });
}

// An error gives the completion nullopt, with the error beside it.
void EmbeddedMatchService::answerMatch(MatchCompletion completion,
                                       const std::function<kit::Expected<kit::TurnBasedMatch>()>& work) {
    answerValue<std::optional<kit::TurnBasedMatch>>(requireSignIn(), std::move(completion), work);
}

// For calls with no value: the completion gets only the optional error, on the main thread.
static void answerError(kit::Expected<void> result, kit::MatchService::ErrorCompletion completion) {
    auto error = errorOf(result);
    if (completion) kit::dispatchMain([completion = std::move(completion), error] { completion(error); });
}

void EmbeddedMatchService::loadPlayers(const std::vector<std::string>& playerIDs,
                                       PlayersCompletion completion) {
    // work captures by reference, and answerValue runs it before returning, so playerIDs and the
    // other arguments are still alive when it runs.
    answerValue<std::vector<kit::GamePlayer>>(requireSignIn(), std::move(completion), [&] {
        auto players = rules_->loadPlayers(local_.player.playerID, playerIDs);
        return players ? photos_->withPhotoVersions(std::move(*players)) : players;
    });
}

void EmbeddedMatchService::loadPlayerWithAlias(const std::string& alias, PlayersCompletion completion) {
    answerValue<std::vector<kit::GamePlayer>>(requireSignIn(), std::move(completion), [&] {
        auto players = rules_->loadPlayerWithAlias(local_.player.playerID, alias);
        return players ? photos_->withPhotoVersions(std::move(*players)) : players;
    });
}

void EmbeddedMatchService::loadMatches(MatchesCompletion completion) {
    answerValue<std::vector<kit::TurnBasedMatch>>(requireSignIn(), std::move(completion), [&] {
        auto matches = rules_->matchesForPlayer(local_.player.playerID);
        return matches ? photos_->withPhotoVersions(std::move(*matches)) : matches;
    });
}

void EmbeddedMatchService::loadMatch(const std::string& matchID, MatchCompletion completion) {
    answerMatch(std::move(completion), [&] { return rules_->loadMatch(local_.player.playerID, matchID); });
}

void EmbeddedMatchService::findMatch(const kit::MatchRequest& request, MatchCompletion completion) {
    answerMatch(std::move(completion), [&] { return rules_->findMatch(local_.player.playerID, request); });
}

// An invite is resolved by its matchID alone, through the same path as loadMatch.
void EmbeddedMatchService::matchForInvite(const kit::MatchInvite& invite, MatchCompletion completion) {
    loadMatch(invite.matchID, std::move(completion));
}

// Returns the stored match data for that identifier, not the data carried in the match passed in.
void EmbeddedMatchService::loadMatchData(const kit::TurnBasedMatch& match, DataCompletion completion) {
    answerValue<std::vector<std::uint8_t>>(
        requireSignIn(), std::move(completion), [&]() -> kit::Expected<std::vector<std::uint8_t>> {
            auto loaded = rules_->loadMatch(local_.player.playerID, match.matchID);
            if (!loaded) return loaded.error();
            return loaded->matchData;
        });
}

// Each turn call passes the local player's identifier, so the rules act as that player; the
// completion gets the match the rules return, or their error.
void EmbeddedMatchService::saveCurrentTurn(const kit::TurnBasedMatch& match,
                                           const std::vector<std::uint8_t>& data,
                                           MatchCompletion completion) {
    answerMatch(std::move(completion),
                [&] { return rules_->saveCurrentTurn(local_.player.playerID, match, data); });
}

void EmbeddedMatchService::endTurn(const kit::TurnBasedMatch& match,
                                   const std::vector<kit::Participant>& nextParticipants, double turnTimeout,
                                   const std::vector<std::uint8_t>& data, MatchCompletion completion) {
    answerMatch(std::move(completion), [&] {
        return rules_->endTurn(local_.player.playerID, match, nextParticipants, turnTimeout, data);
    });
}

void EmbeddedMatchService::participantQuitInTurn(const kit::TurnBasedMatch& match, kit::MatchOutcome outcome,
                                                 const std::vector<kit::Participant>& nextParticipants,
                                                 double turnTimeout, const std::vector<std::uint8_t>& data,
                                                 MatchCompletion completion) {
    answerMatch(std::move(completion), [&] {
        return rules_->participantQuitInTurn(local_.player.playerID, match, outcome, nextParticipants,
                                             turnTimeout, data);
    });
}

void EmbeddedMatchService::participantQuitOutOfTurn(const kit::TurnBasedMatch& match,
                                                    kit::MatchOutcome outcome, MatchCompletion completion) {
    answerMatch(std::move(completion),
                [&] { return rules_->participantQuitOutOfTurn(local_.player.playerID, match, outcome); });
}

void EmbeddedMatchService::endMatchInTurn(const kit::TurnBasedMatch& match,
                                          const std::vector<std::uint8_t>& data,
                                          const std::vector<kit::LeaderboardScore>& scores,
                                          MatchCompletion completion) {
    answerMatch(std::move(completion),
                [&] { return rules_->endMatchInTurn(local_.player.playerID, match, data, scores); });
}

void EmbeddedMatchService::acceptInvite(const kit::TurnBasedMatch& match, MatchCompletion completion) {
    answerMatch(std::move(completion), [&] { return rules_->acceptInvite(local_.player.playerID, match); });
}

void EmbeddedMatchService::declineInvite(const kit::TurnBasedMatch& match, MatchCompletion completion) {
    answerMatch(std::move(completion), [&] { return rules_->declineInvite(local_.player.playerID, match); });
}

// When not signed in, the sign-in error itself is answered and the rules are not called.
void EmbeddedMatchService::remove(const kit::TurnBasedMatch& match, ErrorCompletion completion) {
    auto signedIn = requireSignIn();
    answerError(signedIn ? rules_->remove(local_.player.playerID, match.matchID) : signedIn,
                std::move(completion));
}

void EmbeddedMatchService::loadScores(const kit::LeaderboardQuery& query, ScoresCompletion completion) {
    answerValue<std::vector<kit::LeaderboardScore>>(requireSignIn(), std::move(completion), [&] {
        return rules_->loadScores(local_.player.playerID, query);
    });
}

void EmbeddedMatchService::sendFriendRequest(const std::vector<std::string>& recipientIDs,
                                             const std::string& message, ErrorCompletion completion) {
    auto signedIn = requireSignIn();
    answerError(signedIn ? rules_->sendFriendRequest(local_.player.playerID, recipientIDs, message)
                         : signedIn,
                std::move(completion));
}

void EmbeddedMatchService::loadFriendRequests(FriendRequestsCompletion completion) {
    answerValue<std::vector<kit::FriendRequest>>(requireSignIn(), std::move(completion), [&] {
        return rules_->friendRequests(local_.player.playerID);
    });
}

void EmbeddedMatchService::acceptFriendRequest(const std::string& senderID, ErrorCompletion completion) {
    auto signedIn = requireSignIn();
    answerError(signedIn ? rules_->acceptFriendRequest(local_.player.playerID, senderID) : signedIn,
                std::move(completion));
}

// Photos ----------------------------------------------------------------------------------------------

void EmbeddedMatchService::loadPhoto(const std::string& playerID, kit::PhotoSize size,
                                     DataCompletion completion) {
    // A player with no stored photo yields empty bytes and no error.
    answerValue<std::vector<std::uint8_t>>(requireSignIn(), std::move(completion),
                                           [&]() -> kit::Expected<std::vector<std::uint8_t>> {
                                               auto photo = photos_->photo(playerID, size);
                                               if (!photo) return photo.error();
                                               return *photo ? (*photo)->png : std::vector<std::uint8_t>();
                                           });
}

// On success, the new version is kept in local_ so that localPlayer() reports it without a reload;
// a failure leaves it as it was.
void EmbeddedMatchService::setPhoto(const std::vector<std::uint8_t>& pictureFile,
                                    ErrorCompletion completion) {
    if (auto signedIn = requireSignIn(); !signedIn) return answerError(signedIn, std::move(completion));
    auto version = photos_->setPhoto(local_.player.playerID, pictureFile);
    if (version) local_.player.photoVersion = *version;
    answerError(version ? kit::Expected<void>() : kit::Expected<void>(version.error()),
                std::move(completion));
}

void EmbeddedMatchService::removePhoto(ErrorCompletion completion) {
    if (auto signedIn = requireSignIn(); !signedIn) return answerError(signedIn, std::move(completion));
    auto removed = photos_->removePhoto(local_.player.playerID);
    // Clearing the version only after a successful removal keeps local_ in line with the store.
    if (removed) local_.player.photoVersion.clear();
    answerError(removed, std::move(completion));
}

} // namespace velmora
