/*
 * Adapts the replay store to the replay transfer interface: uploads are wrapped in a request that
 * can cancel the store's upload and be handed back as the previous one, and a download is turned
 * into a document, an error, or neither.
 */
#include "online/game/ReplayStoreTransfer.h"

#include "kit/cloud/UploadRequest.h"
#include "online/replay/ReplayStore.h"

namespace velmora {

namespace {

class StoreUpload : public ReplayTransfer::Request {
public:
    explicit StoreUpload(std::shared_ptr<kit::UploadRequest> upload)
        : upload(std::move(upload)) {}
    void cancel() override {
        if (upload) upload->cancel();
    }
    std::shared_ptr<kit::UploadRequest> upload;
};

} // namespace

std::shared_ptr<ReplayTransfer::Request> ReplayStoreTransfer::uploadDictionary(const kit::Dictionary& document,
                                                                               const std::string& identifier,
                                                                               const std::shared_ptr<Request>& previous,
                                                                               UploadCompletion completion) {
    // A previous request made by another kind of transfer casts to null, so the store then gets no
    // earlier upload to cancel.
    auto earlier = std::dynamic_pointer_cast<StoreUpload>(previous);
    auto upload =
        store_->uploadDocument(document, identifier, earlier ? earlier->upload : nullptr,
                               [completion](const std::optional<kit::Error>& error) { completion(error); });
    return std::make_shared<StoreUpload>(std::move(upload));
}

void ReplayStoreTransfer::downloadDictionary(const std::string& identifier, DownloadCompletion completion) {
    store_->downloadDictionaryWithIdentifierCompletion(identifier, [completion](const ReplayDownload& download) {
        if (download.hasDocument()) return completion(download.documentValue(), std::nullopt);
        if (download.isFailure()) return completion(std::nullopt, download.error());
        // A download with neither a document nor a failure reaches the caller as two empty values.
        completion(std::nullopt, std::nullopt);
    });
}

} // namespace velmora
