/*
 * Files each observer in a registry under its name and sender. A post on the main thread goes to
 * the observers filed under the four keys that can match it, in the order they were added; posts
 * from other threads are sent there through dispatchMain. A token removes its entry through weak
 * pointers, marking it removed first so a post already under way skips it.
 */
#include "kit/foundation/NotificationCenter.h"

#include "kit/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kit {

// Observers filed by name and sender, so that a post looks only at those it may reach: every player
// of every listed game watches its own board's tiles under the same names.
struct NotificationCenter::Registry {
    struct Entry {
        std::string name;
        const void* sender = nullptr;
        Handler handler;
        std::atomic<bool> removed{false};
        // One sequence shared by all keys, so entries from different lists can be merged back into
        // registration order.
        uint64_t order = 0;
    };
    using Key = std::pair<std::string, const void*>;
    struct KeyHash {
        size_t operator()(const Key& key) const {
            return std::hash<std::string>()(key.first) ^ (std::hash<const void*>()(key.second) * 31);
        }
    };

    std::mutex mutex;
    std::unordered_map<Key, std::vector<std::shared_ptr<Entry>>, KeyHash> entries;
    uint64_t nextOrder = 0;

    void add(const std::shared_ptr<Entry>& entry) {
        std::lock_guard lock(mutex);
        entry->order = nextOrder++;
        entries[Key{entry->name, entry->sender}].push_back(entry);
    }

    void remove(const std::shared_ptr<Entry>& entry) {
        std::lock_guard lock(mutex);
        auto it = entries.find(Key{entry->name, entry->sender});
        if (it == entries.end()) return;
        std::erase(it->second, entry);
        if (it->second.empty()) entries.erase(it);
    }

    // An empty name and a null sender are filed as wildcards, so these four keys are every list a
    // post of (name, sender) can reach.
    bool any(const std::string& name, const void* sender) {
        std::lock_guard lock(mutex);
        const auto filed = [&](const std::string& n, const void* s) { return entries.count(Key{n, s}) > 0; };
        return filed(name, sender) || filed(name, nullptr) || filed({}, sender) || filed({}, nullptr);
    }

    // In the order they were added, as one list would hold them.
    std::vector<std::shared_ptr<Entry>> matching(const Notification& n) {
        std::lock_guard lock(mutex);
        std::vector<std::shared_ptr<Entry>> result;
        // When the post's own name is empty or its sender null, keys coincide. Sorting and unique
        // keep any list from being appended twice: an empty name with a null sender leaves one key
        // of four.
        std::vector<Key> keys{{n.name, n.sender}, {n.name, nullptr}, {std::string(), n.sender}, {std::string(), nullptr}};
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        size_t lists = 0;
        for (const Key& key : keys) {
            auto it = entries.find(key);
            if (it == entries.end()) continue;
            result.insert(result.end(), it->second.begin(), it->second.end());
            ++lists;
        }
        // A single list is already in add order, since add pushes with a rising number; only a
        // merge of several lists needs sorting.
        if (lists > 1)
            std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
        return result;
    }
};

NotificationCenter& NotificationCenter::sharedInstance() {
    static auto* center = new NotificationCenter;
    return *center;
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

Observation NotificationCenter::addObserver(const std::string& name, const void* sender, Handler handler) {
    // An empty handler files nothing and gives a token that is not active.
    if (!handler) return {};
    auto entry = std::make_shared<Registry::Entry>();
    entry->name = name;
    entry->sender = sender;
    entry->handler = std::move(handler);
    registry_->add(entry);
    // Weak links both ways: a token may outlive the centre, and the centre never keeps a token alive.
    std::weak_ptr<Registry> weakRegistry = registry_;
    std::weak_ptr<Registry::Entry> weakEntry = entry;
    return Observation([weakRegistry, weakEntry] {
        auto entry = weakEntry.lock();
        // Fails only when neither the registry nor a running post still holds the entry; then
        // nothing is left to remove.
        if (!entry) return;
        entry->removed = true;
        if (auto registry = weakRegistry.lock()) registry->remove(entry);
    });
}

void NotificationCenter::post(const std::string& name, const void* sender, Dictionary userInfo) {
    post(Notification{name, sender, std::move(userInfo)});
}

bool NotificationCenter::hasObservers(const std::string& name, const void* sender) const {
    return registry_->any(name, sender);
}

void NotificationCenter::post(const Notification& notification) {
    if (!isMainThread()) {
        std::weak_ptr<Registry> weakRegistry = registry_;
        dispatchMain([this, weakRegistry, notification] {
            // The centre may be gone before the main thread runs this. `this` is used only while
            // the registry lives, and the call now passes the main-thread check.
            if (weakRegistry.lock()) post(notification);
        });
        return;
    }
    // matching returns a copy made under the lock, so handlers run without it and may add or
    // remove observers; observers they add are not in this copy.
    for (const auto& entry : registry_->matching(notification)) {
        if (!entry->removed) entry->handler(notification);
    }
}

} // namespace kit
