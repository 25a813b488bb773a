// A fixed set of open database connections (stores, one connection each) lent to one thread at a
// time: a borrower waits until one is free and gives it back when its lease ends.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace velmora::matchd {

template <class Store> class ConnectionLanes {
public:
    class Lease {
    public:
        Lease(ConnectionLanes& lanes, Store& store)
            : lanes_(&lanes)
            , store_(&store) {}
        Lease(Lease&& other) noexcept
            : lanes_(std::exchange(other.lanes_, nullptr))
            , store_(other.store_) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (lanes_) lanes_->giveBack(*store_);
        }
        Store& store() const { return *store_; }

    private:
        ConnectionLanes* lanes_;
        Store* store_;
    };

    explicit ConnectionLanes(std::vector<std::unique_ptr<Store>> stores)
        : stores_(std::move(stores)) {
        for (auto& store : stores_)
            free_.push_back(store.get());
    }

    bool empty() const { return stores_.empty(); }
    std::size_t size() const { return stores_.size(); }

    Lease borrow() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return !free_.empty(); });
        Store* store = free_.back();
        free_.pop_back();
        return Lease(*this, *store);
    }

private:
    void giveBack(Store& store) {
        {
            std::lock_guard lock(mutex_);
            free_.push_back(&store);
        }
        freed_.notify_one();
    }

    std::vector<std::unique_ptr<Store>> stores_;
    std::vector<Store*> free_;
    std::mutex mutex_;
    std::condition_variable freed_;
};

} // namespace velmora::matchd
