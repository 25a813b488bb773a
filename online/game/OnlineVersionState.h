#pragma once

#include "kit/gamekit/TurnBasedMatch.h"
#include "online/game/OnlineCompletion.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

/// Whether a save of an online game only keeps the turn's plays or also hands the turn on.
enum class SaveKind { MidTurn, EndOfTurn };

/// Where an online game stands against its match's versions: the version it shows and its data's
/// digest, its own sends out or waiting, and the newest read held back while they are. Owned by the
/// game; its turn sender keeps the sends, its read sequencer the reads, and each reads the rest here
/// rather than asking the other. README.md in this folder gives the rules. Main thread only.
class OnlineVersionState {
public:
    /// The game's state on its way to the match, and everyone who asked for it.
    struct Save {
        SaveKind kind = SaveKind::MidTurn;
        std::vector<OnlineErrorCallback> completions;
        // Of the data this send carries, once it has left.
        std::uint64_t sentDigest = 0;
    };

    /// The game shows this version (its data's digest given): read and applied, or sent by the game.
    void markShown(std::int64_t version, std::uint64_t dataDigest) {
        shownVersion_ = version;
        shownDigest_ = dataDigest;
    }
    std::optional<std::int64_t> shownVersion() const { return shownVersion_; }
    /// The digest of the match data of the version shown: what the game's next plays are made on.
    std::uint64_t shownDigest() const { return shownDigest_; }
    /// The game no longer shows what the service holds at the version shown (plays it did not take):
    /// the next read of that version is applied.
    void forgetShown() { shownVersion_.reset(); }

    /// A send is out or waiting: the game's own plays are newer than any read answered meanwhile.
    bool hasSendsOut() const { return sendOut_ || waitingSave_.has_value(); }
    bool isSendOut() const { return sendOut_; }
    void sendLeft() { sendOut_ = true; }
    void sendAnswered() { sendOut_ = false; }
    bool hasWaitingSave() const { return waitingSave_.has_value(); }
    /// The save that goes next, made when none waits: saves asked for meanwhile join it.
    Save& waitingSave();
    std::optional<Save> takeWaitingSave();
    /// A send that must go again goes first, with whatever was saved meanwhile: a queued end of turn
    /// stays one.
    void putBackSave(Save save);

    /// Keeps the newest read answered while sends were out.
    void deferRead(const kit::TurnBasedMatch& read);
    /// The read held back, once no send is out any more.
    std::optional<kit::TurnBasedMatch> takeDeferredRead();

private:
    // The match version whose data the game shows: read and applied, or sent by the game itself.
    std::optional<std::int64_t> shownVersion_;
    std::uint64_t shownDigest_ = 0;
    bool sendOut_ = false;
    std::optional<Save> waitingSave_;
    std::optional<kit::TurnBasedMatch> deferredRead_;
};

} // namespace velmora
