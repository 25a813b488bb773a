#include "ai/search/SearchBuffers.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace velmora {

namespace {

constexpr std::uint16_t codeOfPlay(const Play& play) {
    // Plays come from the enumeration, so x and y lie on the board; a regular play's sub-state is
    // not part of it.
    const unsigned subState = play.kind == PlayKindSpecial ? play.subState : 0;
    return static_cast<std::uint16_t>(1 + ((play.position.x & 7) | (play.position.y & 7) << 3 |
                                           (play.kind & 1) << 6 | subState << 7));
}

} // namespace

// Most searches never store a turn here (replies are tiles only), so the table is made on first use.
StoredTurnSet::StoredTurnSet() : slots_(nullptr) {}

StoredTurnSet::~StoredTurnSet() {
    if (slots_ != nullptr) munmap(slots_, kSlots * sizeof(std::uint64_t));
}

void StoredTurnSet::clear() {
    for (std::uint32_t i = 0; i < size_; ++i) slots_[used_[i]] = 0;
    size_ = 0;
}

// Pages straight from the system read as zero until written: the allocator's calloc would clear the
// whole table (and fault in every page) on each search.
std::uint64_t* StoredTurnSet::zeroedSlots() {
    void* pages = mmap(nullptr, kSlots * sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    return static_cast<std::uint64_t*>(pages);
}

std::uint32_t StoredTurnSet::slotOf(std::uint64_t key) const {
    std::uint32_t i = static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
    while (slots_[i] != 0 && slots_[i] != key) i = (i + 1) & (kSlots - 1);
    return i;
}

bool StoredTurnSet::contains(std::uint64_t key) const { return slots_ != nullptr && slots_[slotOf(key)] == key; }

void StoredTurnSet::insert(std::uint64_t key) {
    // A layer stores fewer turns than this, so the table never fills and probing always ends.
    if (size_ >= kMaxSize) return;
    if (slots_ == nullptr) slots_ = zeroedSlots();
    const std::uint32_t slot = slotOf(key);
    if (slots_[slot] == key) return;
    slots_[slot] = key;
    used_[size_++] = static_cast<std::uint16_t>(slot);
}

std::uint64_t StoredTurnSet::keyOfTurn(const Node& turn, const Play& nextPlay) {
    std::uint16_t codes[Node::maxPlays + 1];
    unsigned count = 0;
    for (unsigned i = 0; i < turn.playCount(); ++i) codes[count++] = codeOfPlay(turn.plays[i]);
    if (count < Node::maxPlays) codes[count++] = codeOfPlay(nextPlay);
    // A few codes: an insertion sort, as std::sort's set-up costs more than the sorting.
    for (unsigned i = 1; i < count; ++i) {
        const std::uint16_t code = codes[i];
        unsigned j = i;
        for (; j > 0 && codes[j - 1] > code; --j) codes[j] = codes[j - 1];
        codes[j] = code;
    }
    std::uint64_t key = 0;
    for (unsigned i = 0; i < count; ++i) key = key << 16 | codes[i];
    return key;
}

struct SearchBuffers::Depth {
    Depth()
        : storage(static_cast<Snapshot*>(std::malloc(sizeof(Snapshot) * (2 * SearchLayers::kSnapshotCapacity + 1)))) {
        if (storage == nullptr) throw std::bad_alloc();
        // Snapshots are plain records: the layers are written before they are read, never cleared.
        layers.current = storage;
        layers.next = storage + SearchLayers::kSnapshotCapacity;
        layers.scratch = storage + 2 * SearchLayers::kSnapshotCapacity;
    }
    ~Depth() { std::free(storage); }

    Snapshot* storage;
    SearchLayers layers;
};

SearchBuffers::SearchBuffers() = default;
SearchBuffers::~SearchBuffers() = default;

void SearchBuffers::beginSearch(bool reference) {
    playsApplied = 0;
    referenceSearch = reference;
    if (replyMemo_) replyMemo_->clear();
}

SearchLayers& SearchBuffers::layersForDepth(unsigned evalDepthIndex) {
    if (evalDepthIndex >= depths_.size()) depths_.resize(evalDepthIndex + 1);
    if (!depths_[evalDepthIndex]) depths_[evalDepthIndex] = std::make_unique<Depth>();
    return depths_[evalDepthIndex]->layers;
}

ReplyMemo& SearchBuffers::replyMemo() {
    if (!replyMemo_) replyMemo_ = std::make_unique<ReplyMemo>();
    return *replyMemo_;
}

} // namespace velmora
