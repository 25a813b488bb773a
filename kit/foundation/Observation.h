// A movable token that keeps a registration (notification or frame observer) alive until destroyed.
#pragma once

#include <functional>
#include <utility>

namespace kit {

class [[nodiscard]] Observation {
public:
    Observation() = default;
    explicit Observation(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Observation(Observation&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Observation& operator=(Observation&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation() { reset(); }

    // Ends the registration now; no call reaches the observer afterwards, even during a post.
    void reset() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }
    bool active() const { return static_cast<bool>(cancel_); }
    explicit operator bool() const { return active(); }

private:
    std::function<void()> cancel_;
};

} // namespace kit
