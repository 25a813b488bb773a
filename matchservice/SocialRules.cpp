/*
 * Applies the rules for player names and friends on top of MatchDatabase: it checks names,
 * registers players, looks players up with the asker's friends marked, and takes a friend request
 * from sending to acceptance. Reads run as lambdas handed to database_.reading. Writes run as
 * lambdas handed to database_.write, and an error returned from the lambda is what the public
 * method returns. The WriteScope overload of registerPlayer and addFriendshipEvents do their work
 * inside a write the caller has already opened. Refusals are built with refused() and a Code, so
 * callers can tell a broken rule from a storage error.
 */
#include "matchservice/SocialRules.h"

#include "matchservice/MatchRulesSupport.h"

#include <algorithm>

namespace velmora::matchservice {

using namespace matchrules;

namespace {

// Refuses an empty name, a space at either end, and any control byte (below 0x20, or DEL). The
// cast to unsigned char lets bytes of 0x80 and above through, so UTF-8 names pass. For example,
// "Ann" passes, " Ann" fails and "A\tB" fails.
bool isTrimmedPrintable(const std::string& text) {
    if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// The limit counts bytes, not characters. A 41-byte ASCII name is refused with the same message as
// an empty one.
kit::Expected<void> checkAlias(const std::string& alias) {
    if (!isTrimmedPrintable(alias) || alias.size() > SocialRules::kMaximumAliasBytes)
        return refused(Code::InvalidName,
                       "A player name is 1 to 40 characters without leading or trailing spaces");
    return {};
}

} // namespace

// Checks the name before any write is opened, so a bad name costs no transaction. The player is
// copied out of the lambda and returned only once the write has succeeded.
kit::Expected<kit::GamePlayer> SocialRules::registerPlayer(const std::string& playerID,
                                                           const std::string& alias) {
    if (auto valid = checkAlias(alias); !valid) return valid.error();
    kit::GamePlayer player;
    auto done = database_.write([&](WriteScope& scope) -> kit::Expected<void> {
        auto registered = registerPlayer(scope, playerID, alias);
        if (!registered) return registered.error();
        player = std::move(*registered);
        return {};
    });
    if (!done) return done.error();
    return player;
}

kit::Expected<kit::GamePlayer> SocialRules::registerPlayer(WriteScope& scope, const std::string& playerID,
                                                           const std::string& alias) {
    // Checked again here because this overload can be called directly inside someone else's
    // transaction.
    if (auto valid = checkAlias(alias); !valid) return valid.error();
    // The alias doubles as the display name. isFriend starts false because friendship depends on
    // who is asking, which playersFor works out.
    kit::GamePlayer player{playerID, alias, alias, false};
    auto taken = scope.players().playerWithAlias(alias);
    if (!taken) return taken.error();
    // An existing holder of the name gives NameTaken here, before the insert is tried, rather than
    // an error from the insert.
    if (*taken) return refused(Code::NameTaken, "The player name is taken");
    if (auto inserted = scope.players().insertPlayer(player); !inserted) return inserted.error();
    return player;
}

kit::Expected<std::vector<kit::GamePlayer>>
SocialRules::loadPlayers(const std::string& asker, const std::vector<std::string>& playerIDs) {
    return database_.reading([&](MatchStore& store) { return playersFor(store, asker, playerIDs); });
}

// Reads the asker's friend list once, then each requested player in order. IDs with no player are
// dropped, so the result can be shorter than playerIDs, and a repeated ID appears twice. isFriend
// comes from a linear search of the friend list.
kit::Expected<std::vector<kit::GamePlayer>>
SocialRules::playersFor(MatchStore& store, const std::string& asker,
                        const std::vector<std::string>& playerIDs) const {
    auto friends = store.friendsOf(asker);
    if (!friends) return friends.error();
    std::vector<kit::GamePlayer> players;
    for (const auto& id : playerIDs) {
        auto found = store.player(id);
        if (!found) return found.error();
        if (!*found) continue;
        kit::GamePlayer player = **found;
        player.isFriend = std::find(friends->begin(), friends->end(), id) != friends->end();
        players.push_back(std::move(player));
    }
    return players;
}

kit::Expected<std::vector<kit::GamePlayer>> SocialRules::loadPlayerWithAlias(const std::string& asker,
                                                                             const std::string& alias) {
    // Gives an empty list when nobody has the name, otherwise a list of one. That one player goes
    // through playersFor so that isFriend is set for the asker.
    return database_.reading([&](MatchStore& store) -> kit::Expected<std::vector<kit::GamePlayer>> {
        auto found = store.playerWithAlias(alias);
        if (!found) return found.error();
        if (!*found) return std::vector<kit::GamePlayer>();
        return playersFor(store, asker, {found->value().playerID});
    });
}

kit::Expected<void> SocialRules::sendFriendRequest(const std::string& sender,
                                                   const std::vector<std::string>& recipients,
                                                   const std::string& message) {
    // Both limits are checked before the database is touched. An empty message is allowed. The
    // message limit counts bytes (kMaximumMessageBytes, 500).
    if (recipients.empty()) return refused(Code::InvalidState, "A friend request needs a recipient");
    if (message.size() > kMaximumMessageBytes) return refused(Code::InvalidState, "The message is too long");
    // The sender is read in its own read before the write, because the stored alias is copied into
    // every request.
    auto from = database_.reading([&](MatchStore& store) { return store.player(sender); });
    if (!from) return from.error();
    if (!*from) return refused(Code::NotAuthenticated, "Unknown sender");
    return database_.write([&](WriteScope& scope) -> kit::Expected<void> {
        for (const auto& recipient : recipients) {
            auto to = scope.players().player(recipient);
            if (!to) return to.error();
            // Asking yourself is answered like an unknown player. The first bad recipient ends the
            // loop and makes the write return NotFound.
            if (!*to || recipient == sender) return refused(Code::NotFound, "No such player");
            if (auto added =
                    scope.friends().addFriendRequest({sender, from->value().alias, recipient, message});
                !added)
                return added;
        }
        return {};
    });
}

kit::Expected<std::vector<kit::FriendRequest>> SocialRules::friendRequests(const std::string& recipient) {
    return database_.reading([&](MatchStore& store) { return store.friendRequestsFor(recipient); });
}

kit::Expected<void> SocialRules::acceptFriendRequest(const std::string& recipient,
                                                     const std::string& senderID) {
    // The check, the friendship, the events and the removal of the request all run in one write.
    // The request is deleted last, so any earlier failure returns before it is removed.
    return database_.write([&](WriteScope& scope) -> kit::Expected<void> {
        auto requests = scope.friends().friendRequestsFor(recipient);
        if (!requests) return requests.error();
        bool found = std::any_of(requests->begin(), requests->end(), [&](const kit::FriendRequest& request) {
            return request.senderID == senderID;
        });
        if (!found) return refused(Code::NotFound, "No such friend request");
        if (auto added = scope.friends().addFriendship(recipient, senderID); !added) return added;
        if (auto told = addFriendshipEvents(scope, recipient, senderID); !told) return told;
        return scope.friends().deleteFriendRequest(senderID, recipient);
    });
}

// A friendship changes what both players are offered in the matches they share (a rematch), so each
// hears of it through those matches, like of any other change made elsewhere.
kit::Expected<void> SocialRules::addFriendshipEvents(WriteScope& scope, const std::string& a,
                                                     const std::string& b) {
    // Starts from a's matches and keeps only those where b also sits. Each of the two players who
    // has not removed the match gets a Turn event that is not marked as became-active. For
    // example, two shared matches, one of them removed by b, give three events.
    auto matches = scope.matches().matchesOfPlayer(a);
    if (!matches) return matches.error();
    for (const auto& stored : *matches) {
        if (!stored.match.indexOfPlayer(b)) continue;
        for (const auto& player : {a, b}) {
            if (std::find(stored.removedBy.begin(), stored.removedBy.end(), player) != stored.removedBy.end())
                continue;
            if (auto added = scope.addEvent({player, MatchEventKind::Turn, stored.match.matchID, false});
                !added)
                return added;
        }
    }
    return {};
}

} // namespace velmora::matchservice
