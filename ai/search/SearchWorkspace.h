#pragma once

#include "ai/search/SearchBuffers.h"

#include <memory>

// The search buffers of the calling thread, kept between searches: the layers and the memo are
// megabytes whose first touch costs more than a short search. A nested search on the same thread gets
// buffers of its own.
namespace velmora {

class SearchWorkspace {
public:
    // Lends the thread's buffers, readied for a new search, until the workspace is dropped.
    explicit SearchWorkspace(bool referenceSearch);
    ~SearchWorkspace();
    SearchWorkspace(const SearchWorkspace&) = delete;
    SearchWorkspace& operator=(const SearchWorkspace&) = delete;

    SearchBuffers& buffers() { return *buffers_; }

private:
    struct ThreadBuffers;
    static ThreadBuffers& threadBuffers();

    std::unique_ptr<SearchBuffers> owned_;
    SearchBuffers* buffers_;
    bool lent_ = false;
};

} // namespace velmora
