/*
 * Lends each thread one kept set of search buffers: the first workspace marks it in use until its
 * destructor, and any workspace opened meanwhile on that thread gets fresh buffers of its own.
 */
#include "ai/search/SearchWorkspace.h"

namespace velmora {

struct SearchWorkspace::ThreadBuffers {
    SearchBuffers buffers;
    bool inUse = false;
};

SearchWorkspace::ThreadBuffers& SearchWorkspace::threadBuffers() {
    thread_local ThreadBuffers kept;
    return kept;
}

SearchWorkspace::SearchWorkspace(bool referenceSearch) {
    ThreadBuffers& kept = threadBuffers();
    if (kept.inUse) {
        owned_ = std::make_unique<SearchBuffers>();
        buffers_ = owned_.get();
    } else {
        kept.inUse = true;
        lent_ = true;
        buffers_ = &kept.buffers;
    }
    buffers_->beginSearch(referenceSearch);
}

SearchWorkspace::~SearchWorkspace() {
    if (lent_) threadBuffers().inUse = false;
}

} // namespace velmora
