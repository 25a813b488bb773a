/*
 * Declares the replay transfer that sends every upload and download of online games' replay
 * documents on to a replay store held by shared pointer.
 */
#pragma once

#include "online/game/ReplayTransfer.h"

#include <memory>

namespace velmora {

class ReplayStore;

/// Online games' replay documents through the program's replay store.
class ReplayStoreTransfer : public ReplayTransfer {
public:
    explicit ReplayStoreTransfer(std::shared_ptr<ReplayStore> store)
        : store_(std::move(store)) {}

    std::shared_ptr<Request> uploadDictionary(const kit::Dictionary& document, const std::string& identifier,
                                              const std::shared_ptr<Request>& previous,
                                              UploadCompletion completion) override;
    void downloadDictionary(const std::string& identifier, DownloadCompletion completion) override;

private:
    // Set only at construction, so each call reaches the same store.
    std::shared_ptr<ReplayStore> store_;
};

} // namespace velmora
