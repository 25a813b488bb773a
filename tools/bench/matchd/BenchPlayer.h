// One bench client: its own account, one match against its partner, turns until the match holds both
// players' share. Every request is sent again when no answer comes (the server may have been killed);
// a refused stale write reads the match again and goes on from what is stored.
#pragma once

#include "BenchCounters.h"
#include "BenchHttp.h"
#include "kit/gamekit/TurnBasedMatch.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora::bench {

struct MatchPlan {
    // Both players of a match share it; it names the match's data.
    int matchNumber = 0;
    int totalTurns = 0;
    bool inviter = false;
};

class BenchPlayer {
public:
    BenchPlayer(int index, int port, BenchCounters& counters);

    // Makes the account, or signs in when a lost answer had made it already.
    bool signUp();
    bool play(const std::string& opponentID, const MatchPlan& plan);

    const std::string& playerID() const { return playerID_; }
    const std::string& token() const { return token_; }
    const std::string& matchID() const { return matchID_; }
    // The last turn number the server answered as accepted to this player (0: none).
    int acknowledgedTurns() const { return acknowledgedTurns_; }
    const std::vector<double>& turnMilliseconds() const { return turnMilliseconds_; }

private:
    bool openMatch(const std::string& opponentID);
    bool acceptInvitation(const std::string& opponentID);
    bool playTurns(const std::string& opponentID, const MatchPlan& plan);
    bool endTurn(const kit::TurnBasedMatch& match, const std::string& opponentID, const MatchPlan& plan);
    std::optional<kit::TurnBasedMatch> matchWith(const std::string& opponentID, bool& answered);
    std::optional<kit::TurnBasedMatch> readMatch(bool& answered);
    void waitForEvents();
    bool stopped() const;
    // False once the server has stayed silent too long to wait for.
    bool backOff();
    bool fail(const std::string& what, const HttpAnswer& answer);

    int index_;
    BenchHttp http_;
    BenchCounters& counters_;
    std::string playerID_;
    std::string token_;
    std::string matchID_;
    int acknowledgedTurns_ = 0;
    int silentAnswers_ = 0;
    bool failed_ = false;
    std::vector<double> turnMilliseconds_;
};

} // namespace velmora::bench
