#pragma once

#include "ai/search/Evals.h"
#include "core/board/GameboardState.h"
#include "core/board/Node.h"

#include <cstdint>
#include <memory>
#include <type_traits>

// The scores of the reply searches already run in one search. Many candidate turns leave the same
// board and counts behind (the same tiles in another order), and their replies score the same.
namespace velmora {

// Everything a reply search reads: the board, the counts, the turn it answers (only as a set of plays,
// for the repeat test) and the reply scores it starts from.
struct ReplyKey {
    GameboardState board;
    Play answeredPlays[Node::maxPlays];
    std::uint8_t answeredCount;
    std::uint8_t playerTurn;
    std::uint8_t playsCount;
    std::uint8_t opponentCount;
    std::uint8_t evalDepthIndex;
    std::uint8_t maxEvalDepth;
    std::uint8_t startA;
    std::uint8_t startB;
    std::uint8_t startC;
    std::uint8_t padding[3];

    bool operator==(const ReplyKey&) const = default;

    // The key with the answered turn's plays in a fixed order and every unused byte zero.
    static ReplyKey of(const GameboardState& board, const Node& answered, unsigned playerTurn,
                       unsigned playsCount, unsigned opponentCount, unsigned evalDepthIndex,
                       unsigned maxEvalDepth, const Evals& start);
    std::uint64_t hash() const;
};

static_assert(std::has_unique_object_representations_v<ReplyKey> && sizeof(ReplyKey) % 8 == 0);

class ReplyMemo {
public:
    ReplyMemo();
    ~ReplyMemo();
    ReplyMemo(const ReplyMemo&) = delete;
    ReplyMemo& operator=(const ReplyMemo&) = delete;

    // Forgets every entry at once: the slots of older searches read as empty.
    void clear();

    // The reply scores (index 1) stored for the key, or null.
    const Evals* find(const ReplyKey& key, std::uint64_t hash) const;
    // Keeps the scores while there is room; a full memo just forgets them.
    void store(const ReplyKey& key, std::uint64_t hash, const Evals& scores);

private:
    static constexpr unsigned kBits = 13;
    static constexpr std::uint32_t kSlots = std::uint32_t{1} << kBits;
    // At most half the slots are used, so probing always ends at an empty one.
    static constexpr std::uint32_t kCapacity = kSlots / 2;

    struct Entry {
        ReplyKey key;
        Evals scores;
    };

    // The slot of the key, or the empty slot where it would go.
    std::uint32_t slotOf(const ReplyKey& key, std::uint64_t hash) const;

    // A slot holds an entry's number for the search that wrote it; any other generation reads as
    // empty, so a new search clears nothing.
    struct Slot {
        std::uint32_t generation;
        std::uint32_t entry;
    };
    bool isUsed(std::uint32_t slot) const { return slots_[slot].generation == generation_; }

    // Small slots over entries written one after another: a search touches only the pages it fills.
    std::unique_ptr<Slot[]> slots_;
    Entry* entries_;
    std::uint32_t size_ = 0;
    std::uint32_t generation_ = 1;
};

} // namespace velmora
