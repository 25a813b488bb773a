#pragma once

#include "ai/search/PlayList.h"
#include "ai/search/ReplyMemo.h"
#include "ai/search/Snapshot.h"
#include "core/board/Node.h"
#include "core/board/Play.h"

#include <cstdint>
#include <memory>
#include <vector>

// The memory of a search: a pair of layers per look-ahead depth, made on first use and reused by
// every nested reply search of that depth, so the search itself never allocates. Kept from one search
// to the next (SearchWorkspace), as setting it up costs more than a short search.
namespace velmora {

// The complete turns stored in a layer that could repeat another turn in a new order (at most one
// regular play), keyed by their plays in a canonical order.
class StoredTurnSet {
public:
    StoredTurnSet();
    ~StoredTurnSet();
    StoredTurnSet(const StoredTurnSet&) = delete;
    StoredTurnSet& operator=(const StoredTurnSet&) = delete;

    // Empties the set, touching only the slots in use.
    void clear();
    bool contains(std::uint64_t key) const;
    void insert(std::uint64_t key);

    // The order-free key of a turn and its next play: one non-zero 16-bit code per play, sorted.
    static std::uint64_t keyOfTurn(const Node& turn, const Play& nextPlay);

private:
    static constexpr unsigned kBits = 14;
    static constexpr std::uint32_t kSlots = std::uint32_t{1} << kBits;
    static constexpr std::uint32_t kMaxSize = kSlots / 2;

    std::uint32_t slotOf(std::uint64_t key) const;
    static std::uint64_t* zeroedSlots();

    // Zeroed memory straight from the system: only the pages in use are ever touched.
    std::uint64_t* slots_;
    std::uint16_t used_[kMaxSize];
    std::uint32_t size_ = 0;
};

struct SearchLayers {
    // A layer holds at most kSnapshotLimit snapshots; the slot after them is the work slot of the
    // turns' last plays, which are never searched further.
    static constexpr std::uint64_t kSnapshotCapacity = 6000;
    static constexpr std::uint64_t kSnapshotLimit = kSnapshotCapacity - 1;

    Snapshot* current;
    Snapshot* next;
    Snapshot* scratch;
    PlayList plays;
    StoredTurnSet storedTurns;
};

class SearchBuffers {
public:
    SearchBuffers();
    ~SearchBuffers();
    SearchBuffers(const SearchBuffers&) = delete;
    SearchBuffers& operator=(const SearchBuffers&) = delete;

    // Readies the buffers for a new search: counts back to zero and the memo emptied, the layers kept.
    void beginSearch(bool reference);

    // The layers of the breadth search at this look-ahead depth (0 for the turn itself).
    SearchLayers& layersForDepth(unsigned evalDepthIndex);

    // The scores of the reply searches run so far, made on first use.
    ReplyMemo& replyMemo();

    // Plays applied by the search and its reply searches, for the benchmark.
    std::uint64_t playsApplied = 0;
    // Every reply searched in full, every time: the plain search the shortcuts are checked against
    // (the memo, and the reply search that ends at a winning reply).
    bool referenceSearch = false;

private:
    struct Depth;
    std::vector<std::unique_ptr<Depth>> depths_;
    std::unique_ptr<ReplyMemo> replyMemo_;
};

} // namespace velmora
