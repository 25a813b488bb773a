#pragma once

#include "kit/cloud/ObjectStore.h"
#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"
#include "online/replay/ReplayDownload.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

/// Keeps replay documents in object storage as compact JSON, one object per replay identifier
/// ("velmoragame", "replays/<identifier>.json"). Main thread only; every callback runs on the main
/// thread, once.
class ReplayStore {
public:
    /// The program's shared instance, made on first use. A shared pointer, as every `Services` slot
    /// hands out: the online games' replay transfer keeps it, and tests swap the slot.
    static std::shared_ptr<ReplayStore> sharedInstance();

    static constexpr const char* kBucket = "velmoragame";
    static constexpr const char* kFolder = "replays";

    using UploadCompletion = std::function<void(const std::optional<kit::Error>& error)>;
    using DownloadCompletion = std::function<void(const ReplayDownload& download)>;

    /// The store of `defaultObjectStore`.
    ReplayStore();
    /// Upload files are written under `uploadFolder` (the temporary folder's "replay-uploads").
    explicit ReplayStore(std::shared_ptr<kit::ObjectStore> objectStore,
                         std::filesystem::path uploadFolder = defaultUploadFolder());
    static std::filesystem::path defaultUploadFolder();
    /// An S3-compatible endpoint when the deployment settings name one; otherwise where the match
    /// service's players share files (beside the shared database, or on the match server), so that
    /// the opponent reads what this player uploads.
    static std::shared_ptr<kit::ObjectStore> defaultObjectStore();

    /// Uploads the document under the identifier after cancelling `previous` (the caller's last
    /// upload of the same game, whose completion then hears Cancelled) and answers the new request
    /// to cancel next time. An empty document or identifier does nothing and answers null. An
    /// identifier not of the replay form, or a document that cannot be written to its temporary
    /// file, is reported to `completion` and nothing is sent. An object already stored under the
    /// identifier is replaced only when it is an earlier record of the same game; another game's
    /// is never overwritten (AlreadyExists).
    std::shared_ptr<kit::UploadRequest> uploadDocument(const kit::Dictionary& document,
                                                       const std::string& identifier,
                                                       std::shared_ptr<kit::UploadRequest> previous,
                                                       UploadCompletion completion);

    /// Fetches the document stored under the identifier. No identifier, a cancelled download or
    /// a stored object that is not a JSON object: noDocument. Without a completion nothing happens.
    void downloadDictionaryWithIdentifierCompletion(const std::string& identifier,
                                                    DownloadCompletion completion);

    /// The request for a local file: key "replays/" + `filename`, created only where no object is.
    std::shared_ptr<kit::UploadRequest> uploadRequestWithURLFilename(const std::filesystem::path& file,
                                                                     const std::string& filename) const;
    /// The object key of a file name: "replays/" + `filename`.
    static std::string keyForFilename(const std::string& filename);

    /// The form of replay identifiers: seventeen digits (creation minute and five random digits),
    /// and an "r" for the replay seen from the second player's side. Nothing else becomes a key.
    static bool isValidIdentifier(const std::string& identifier);

    /// A store error that the replay page cannot use: "<errorDomainPrefix>.VelmoraErrorDomain",
    /// code 1, "body not a URL".
    static kit::Error bodyNotAURLError();

    /// Whether `stored` is an earlier record of the game of `document`: the same creation minute
    /// and board, and every stored board also the document's, in the same order.
    static bool isEarlierRecordOfSameGame(const kit::Dictionary& stored, const kit::Dictionary& document);

    const std::shared_ptr<kit::ObjectStore>& objectStore() const { return objectStore_; }

private:
    static void replaceIfSameGame(std::shared_ptr<kit::ObjectStore> objectStore,
                                  const kit::Dictionary& document,
                                  std::shared_ptr<kit::UploadRequest> request, std::shared_ptr<void> cleanup,
                                  UploadCompletion completion);

    std::filesystem::path freshUploadFile(const std::string& identifier) const;

    std::shared_ptr<kit::ObjectStore> objectStore_;
    std::filesystem::path uploadFolder_;
};

} // namespace velmora
