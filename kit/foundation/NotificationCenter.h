// Named notifications posted synchronously on the main thread to observers that hold a token.
#pragma once

#include "kit/foundation/Observation.h"
#include "kit/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {

struct Notification {
    std::string name;
    const void* sender = nullptr;
    Dictionary userInfo;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& sharedInstance();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Calls `handler` for each post of `name` (any name when empty) from `sender` (any sender when
    // nullptr) until the returned token is destroyed or reset. Observers run in registration order.
    [[nodiscard]] Observation addObserver(const std::string& name, const void* sender, Handler handler);

    // On the main thread: calls the matching observers before returning. Observers added during the
    // post are not called by it; observers removed during it are not called any more. From another
    // thread: delivered on the main thread in the next pass.
    void post(const std::string& name, const void* sender = nullptr, Dictionary userInfo = {});
    void post(const Notification& notification);
    // Whether a post of `name` from `sender` would reach an observer now: a poster whose details
    // cost something to make (many posts with none listening) can skip them.
    bool hasObservers(const std::string& name, const void* sender) const;

private:
    struct Registry;
    std::shared_ptr<Registry> registry_;
};

} // namespace kit
