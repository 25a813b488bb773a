#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kit {

/// Views that scrolled out of a list, kept by reuse identifier until a new row or item needs one.
template <typename T> class ReusePool {
public:
    void enqueue(const std::string& identifier, std::shared_ptr<T> view) {
        if (!identifier.empty() && view) views_[identifier].push_back(std::move(view));
    }

    /// The most recently enqueued view under the identifier, or null when none waits.
    std::shared_ptr<T> dequeue(const std::string& identifier) {
        auto it = views_.find(identifier);
        if (it == views_.end() || it->second.empty()) return nullptr;
        auto view = std::move(it->second.back());
        it->second.pop_back();
        return view;
    }

    size_t count(const std::string& identifier) const {
        auto it = views_.find(identifier);
        return it == views_.end() ? 0 : it->second.size();
    }

private:
    std::map<std::string, std::vector<std::shared_ptr<T>>> views_;
};

} // namespace kit
