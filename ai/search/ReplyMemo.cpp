/*
 * Caches reply-search scores by key. A hash picks where a linear probe starts over 8192 slots,
 * each stamped with a generation and an index into an append-only array of at most 4096 entries.
 * Keys are hashed and compared as raw bytes.
 */
#include "ai/search/ReplyMemo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velmora {

namespace {

// Packs x, y, kind and subState into one word with x highest, so sorting gives one fixed order.
constexpr std::uint32_t orderOfPlay(const Play& play) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(play.position.x)) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(play.position.y)) << 16 |
           static_cast<std::uint32_t>(play.kind) << 8 | play.subState;
}

} // namespace

ReplyKey ReplyKey::of(const GameboardState& board, const Node& answered, unsigned playerTurn,
                      unsigned playsCount, unsigned opponentCount, unsigned evalDepthIndex,
                      unsigned maxEvalDepth, const Evals& start) {
    // Every member is set, the padding array and unused play slots included, so equal keys hold
    // equal bytes for hash and ==.
    ReplyKey key{};
    key.board = board;
    const unsigned count = answered.playCount();
    std::copy(answered.plays, answered.plays + count, key.answeredPlays);
    // Plays at (1,2) then (0,5), and at (0,5) then (1,2), both sort to (0,5), (1,2) and share a
    // key.
    std::sort(key.answeredPlays, key.answeredPlays + count,
              [](const Play& lhs, const Play& rhs) { return orderOfPlay(lhs) < orderOfPlay(rhs); });
    key.answeredCount = static_cast<std::uint8_t>(count);
    key.playerTurn = static_cast<std::uint8_t>(playerTurn);
    key.playsCount = static_cast<std::uint8_t>(playsCount);
    key.opponentCount = static_cast<std::uint8_t>(opponentCount);
    key.evalDepthIndex = static_cast<std::uint8_t>(evalDepthIndex);
    key.maxEvalDepth = static_cast<std::uint8_t>(maxEvalDepth);
    key.startA = start.a[1];
    key.startB = start.b[1];
    key.startC = start.c[1];
    return key;
}

std::uint64_t ReplyKey::hash() const {
    std::uint64_t words[sizeof(ReplyKey) / 8];
    std::memcpy(words, this, sizeof words);
    std::uint64_t h = 0;
    for (const std::uint64_t word : words) {
        // Each 8-byte word is mixed in by an odd multiply and a fold of the high half onto the low
        // half.
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 32;
    }
    // slotOf reads only the top kBits of the result.
    return h * 0x9E3779B97F4A7C15ull;
}

ReplyMemo::ReplyMemo()
    : slots_(new Slot[kSlots]())
    , entries_(static_cast<Entry*>(std::malloc(sizeof(Entry) * kCapacity))) {
    // The entries are left uninitialised: one is read only through a slot of the current
    // generation, after store has written it.
    if (entries_ == nullptr) throw std::bad_alloc();
}

ReplyMemo::~ReplyMemo() {
    std::free(entries_);
}

void ReplyMemo::clear() {
    size_ = 0;
    // A new generation makes every earlier slot read as unused. Only when the count wraps to 0 are
    // the slots zeroed and numbering restarted at 1, since 0 is what fresh slots hold.
    if (++generation_ != 0) return;
    // After four billion searches the oldest generation would read as current again.
    std::fill(slots_.get(), slots_.get() + kSlots, Slot{});
    generation_ = 1;
}

std::uint32_t ReplyMemo::slotOf(const ReplyKey& key, std::uint64_t hash) const {
    std::uint32_t slot = static_cast<std::uint32_t>(hash >> (64 - kBits));
    // The probe stops at the key or at an empty slot; the half-full cap means an empty slot always
    // exists.
    while (isUsed(slot) && !(entries_[slots_[slot].entry].key == key))
        slot = (slot + 1) & (kSlots - 1);
    return slot;
}

const Evals* ReplyMemo::find(const ReplyKey& key, std::uint64_t hash) const {
    const std::uint32_t slot = slotOf(key, hash);
    return isUsed(slot) ? &entries_[slots_[slot].entry].scores : nullptr;
}

void ReplyMemo::store(const ReplyKey& key, std::uint64_t hash, const Evals& scores) {
    const std::uint32_t slot = slotOf(key, hash);
    if (isUsed(slot)) {
        entries_[slots_[slot].entry].scores = scores;
        return;
    }
    // A full memo drops the scores, and find keeps returning null for this key.
    if (size_ >= kCapacity) return;
    entries_[size_] = Entry{key, scores};
    slots_[slot] = Slot{generation_, size_++};
}

} // namespace velmora
