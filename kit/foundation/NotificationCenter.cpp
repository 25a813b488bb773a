#include "kit/foundation/NotificationCenter.h"

#include "kit/foundation/RunLoop.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace kit {

struct NotificationCenter::Registry {
    struct Entry {
        std::string name;
        const void* sender = nullptr;
        Handler handler;
        std::atomic<bool> removed{false};
    };

    std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;

    std::vector<std::shared_ptr<Entry>> matching(const Notification& n) {
        std::lock_guard lock(mutex);
        std::vector<std::shared_ptr<Entry>> result;
        for (const auto& entry : entries) {
            if ((entry->name.empty() || entry->name == n.name) && (!entry->sender || entry->sender == n.sender))
                result.push_back(entry);
        }
        return result;
    }
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* center = new NotificationCenter;
    return *center;
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

Observation NotificationCenter::addObserver(const std::string& name, const void* sender, Handler handler) {
    if (!handler) return {};
    auto entry = std::make_shared<Registry::Entry>();
    entry->name = name;
    entry->sender = sender;
    entry->handler = std::move(handler);
    {
        std::lock_guard lock(registry_->mutex);
        registry_->entries.push_back(entry);
    }
    // Weak links both ways: a token may outlive the centre, and the centre never keeps a token alive.
    std::weak_ptr<Registry> weakRegistry = registry_;
    std::weak_ptr<Registry::Entry> weakEntry = entry;
    return Observation([weakRegistry, weakEntry] {
        auto entry = weakEntry.lock();
        if (!entry) return;
        entry->removed = true;
        if (auto registry = weakRegistry.lock()) {
            std::lock_guard lock(registry->mutex);
            std::erase(registry->entries, entry);
        }
    });
}

void NotificationCenter::post(const std::string& name, const void* sender, Dictionary userInfo) {
    post(Notification{name, sender, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    if (!isMainThread()) {
        std::weak_ptr<Registry> weakRegistry = registry_;
        dispatchMain([this, weakRegistry, notification] {
            if (weakRegistry.lock()) post(notification);
        });
        return;
    }
    for (const auto& entry : registry_->matching(notification)) {
        if (!entry->removed) entry->handler(notification);
    }
}

} // namespace kit
