/*
 * Moves replay documents between the program and object storage, one object per identifier. An
 * upload writes the document to its own temporary file and sends it with a create-only policy.
 * When an object already exists, replaceIfSameGame downloads it, compares it with
 * isEarlierRecordOfSameGame and replaces it only with a longer record of the same game. A download
 * fetches the object to a local file, parses it as a JSON object and deletes the file. Completions
 * are called from main-thread continuations or posted to the main thread, and a cancelled request
 * answers Cancelled whichever step it had reached.
 */
#include "online/replay/ReplayStore.h"

#include "core/replay/GameExport.h"
#include "core/services/Services.h"
#include "kit/cloud/CloudError.h"
#include "kit/cloud/ObjectStoreFactory.h"
#include "kit/formats/Json.h"
#include "kit/foundation/DeploymentSettings.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "online/center/OnlineMatchService.h"

#include <algorithm>
#include <cctype>

namespace velmora {

std::shared_ptr<ReplayStore> ReplayStore::sharedInstance() {
    // The factory runs only when the Services slot is empty, so callers share one store until the
    // slot is swapped.
    return Services::shared<ReplayStore>([] { return std::make_shared<ReplayStore>(); });
}

namespace {

// A replay document is a few hundred kilobytes at most; anything far larger is not one.
constexpr size_t kMaxDocumentBytes = 16u << 20;

// Returns a null pointer whose deleter removes the file; each continuation holding a copy keeps
// the file, and it goes when the last copy is released, whether the transfer succeeded, failed or
// was cancelled.
std::shared_ptr<void> removeWhenDone(const std::filesystem::path& file) {
    return std::shared_ptr<void>(nullptr, [file](void*) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    });
}

void answerOnMain(ReplayStore::UploadCompletion completion, std::optional<kit::Error> error) {
    if (!completion) return;
    // The completion is posted to the main thread instead of being called here, so early refusals
    // answer from the main run loop like finished transfers.
    kit::dispatchMain([completion = std::move(completion), error = std::move(error)] { completion(error); });
}

kit::Error cancelled() {
    return kit::cloudError(kit::CloudErrorCode::Cancelled, "cancelled");
}

// Empty when the file cannot be read within kMaxDocumentBytes, is not JSON, or holds JSON that is
// not an object, such as an array.
std::optional<kit::Dictionary> readDocument(const std::filesystem::path& file) {
    auto text = kit::readTextFile(file, kMaxDocumentBytes);
    if (!text) return std::nullopt;
    auto parsed = kit::Json::parse(*text);
    if (!parsed || !parsed->isDictionary()) return std::nullopt;
    return parsed->asDictionary();
}

// A missing key yields null, which the comparison treats as a mismatch.
const kit::Value* entry(const kit::Dictionary& dictionary, const std::string& key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &it->second;
}

} // namespace

ReplayStore::ReplayStore()
    : ReplayStore(defaultObjectStore()) {}

std::shared_ptr<kit::ObjectStore> ReplayStore::defaultObjectStore() {
    const auto& settings = kit::DeploymentSettings::sharedInstance();
    // An explicit storage endpoint wins; next comes the match service's shared store; otherwise
    // the factory chooses from the same settings.
    if (!settings.string("storageEndpoint").empty()) return kit::ObjectStoreFactory::make(settings);
    if (auto service = OnlineMatchService::sharedInstance())
        if (auto shared = service->sharedObjectStore()) {
            kit::logInfo("Replays: kept where the match service's players share them");
            return shared;
        }
    return kit::ObjectStoreFactory::make(settings);
}

ReplayStore::ReplayStore(std::shared_ptr<kit::ObjectStore> objectStore, std::filesystem::path uploadFolder)
    : objectStore_(std::move(objectStore))
    , uploadFolder_(std::move(uploadFolder)) {}

std::filesystem::path ReplayStore::defaultUploadFolder() {
    return kit::Paths::temp() / "replay-uploads";
}

// Each upload writes its own file, so a cancelled upload still reading its file never sees the next
// one's bytes; the file goes once its transfer has answered.
std::filesystem::path ReplayStore::freshUploadFile(const std::string& identifier) const {
    // A process-wide counter: identifier 12345 gives "12345-1.json", then "12345-2.json", so two
    // uploads of one replay never share a file.
    static unsigned counter = 0;
    return uploadFolder_ / (identifier + "-" + std::to_string(++counter) + ".json");
}

bool ReplayStore::isValidIdentifier(const std::string& identifier) {
    // Only identifiers of the export form are accepted, which keeps arbitrary text out of object
    // keys.
    return GameExport::isExportID(identifier);
}

std::string ReplayStore::keyForFilename(const std::string& filename) {
    return std::string(kFolder) + "/" + filename;
}

kit::Error ReplayStore::bodyNotAURLError() {
    // The prefix falls back to a built-in value when the settings lack "errorDomainPrefix".
    std::string prefix = kit::DeploymentSettings::sharedInstance().string("errorDomainPrefix", "io.moonfinch");
    return kit::Error{prefix + ".VelmoraErrorDomain", 1, "body not a URL"};
}

std::shared_ptr<kit::UploadRequest>
ReplayStore::uploadRequestWithURLFilename(const std::filesystem::path& file,
                                          const std::string& filename) const {
    // Create-only makes an existing object fail with AlreadyExists rather than be overwritten;
    // uploadDocument's continuation then decides whether to replace it.
    return std::make_shared<kit::UploadRequest>(kBucket, keyForFilename(filename), file,
                                                kit::WritePolicy::CreateOnly);
}

bool ReplayStore::isEarlierRecordOfSameGame(const kit::Dictionary& stored, const kit::Dictionary& document) {
    // Both documents must hold equal creation time and board; a key missing from either is a
    // mismatch.
    for (const char* key : {"timestamp", "gameboard"}) {
        const kit::Value* a = entry(stored, key);
        const kit::Value* b = entry(document, key);
        if (!a || !b || !(*a == *b)) return false;
    }
    const kit::Value* storedStates = entry(stored, "gameboard_states");
    const kit::Value* states = entry(document, "gameboard_states");
    if (!storedStates || !states || !storedStates->isArray() || !states->isArray()) return false;
    const kit::Array& earlier = storedStates->asArray();
    const kit::Array& later = states->asArray();
    // A stored record longer than the new one cannot be its earlier part: 6 stored states against
    // 5 is refused, while 3 against 5 goes on to compare the first 3.
    if (earlier.size() > later.size()) return false;
    // Only the boards count: a state's player entries gain their play once the next play is made.
    for (size_t i = 0; i < earlier.size(); ++i) {
        if (!earlier[i].isDictionary() || !later[i].isDictionary()) return false;
        // Only the tile lists of each state are compared, so a stored state whose player data was
        // filled in later still matches.
        for (const char* list : {"states", "substates"}) {
            const kit::Value* a = entry(earlier[i].asDictionary(), list);
            const kit::Value* b = entry(later[i].asDictionary(), list);
            if (!a || !b || !(*a == *b)) return false;
        }
    }
    return true;
}

std::shared_ptr<kit::UploadRequest> ReplayStore::uploadDocument(const kit::Dictionary& document,
                                                                const std::string& identifier,
                                                                std::shared_ptr<kit::UploadRequest> previous,
                                                                UploadCompletion completion) {
    // Nothing is sent and no completion runs for an empty document or identifier.
    if (document.empty() || identifier.empty()) return nullptr;
    if (!isValidIdentifier(identifier)) {
        kit::logWarning("Replay upload refused: not a replay identifier");
        answerOnMain(std::move(completion),
                     kit::cloudError(kit::CloudErrorCode::InvalidName, "not a replay identifier"));
        return nullptr;
    }
    // The file is written before previous is cancelled, so a document that cannot be written
    // leaves the earlier upload running.
    auto file = freshUploadFile(identifier);
    auto written = kit::writeFileAtomically(file, kit::Json::write(kit::Value(document)));
    if (!written) {
        kit::logError("Replay upload: cannot write the document: " + written.error().message);
        answerOnMain(std::move(completion),
                     kit::cloudError(kit::CloudErrorCode::LocalFile, "cannot write the replay document"));
        return nullptr;
    }
    // Cancelling marks the earlier request, whose continuation then answers Cancelled even if its
    // transfer has already ended.
    if (previous) previous->cancel();

    auto request = uploadRequestWithURLFilename(file, identifier + ".json");
    // cleanup travels with every continuation of this upload, including the replace, which sends
    // the same file again.
    auto cleanup = removeWhenDone(file);
    auto task = objectStore_->upload(request);
    // The lambda holds the object store rather than this, so the transfer can finish even if the
    // shared store is swapped meanwhile.
    task->continueOnMain([objectStore = objectStore_, document, request, cleanup,
                          completion](const kit::UploadTask::Result& result) {
        // A transfer may end on its worker before the next upload cancels it; its caller has moved
        // on to the next one all the same.
        if (request->isCancelled()) {
            if (completion) completion(cancelled());
            return;
        }
        // Success, or any error other than AlreadyExists, is the answer; only an existing object
        // leads on to the comparison.
        if (result.ok() || !kit::isCloudError(result.error(), kit::CloudErrorCode::AlreadyExists)) {
            if (completion)
                completion(result.ok() ? std::nullopt : std::optional<kit::Error>(result.error()));
            return;
        }
        replaceIfSameGame(objectStore, document, request, cleanup, completion);
    });
    return request;
}

void ReplayStore::replaceIfSameGame(std::shared_ptr<kit::ObjectStore> objectStore,
                                    const kit::Dictionary& document,
                                    std::shared_ptr<kit::UploadRequest> request,
                                    std::shared_ptr<void> cleanup, UploadCompletion completion) {
    auto finish = [completion](std::optional<kit::Error> error) {
        if (completion) completion(error);
    };
    // The stored object is fetched to a local file, which is read and then deleted before the
    // comparison.
    objectStore->download(request->bucket(), request->key())
        ->continueOnMain([objectStore, document, request, cleanup,
                          finish](const kit::DownloadTask::Result& stored) {
            // Cancellation is checked after each transfer, so a superseded upload answers
            // Cancelled and never replaces the object.
            if (request->isCancelled()) return finish(cancelled());
            if (!stored) return finish(stored.error());
            auto storedDocument = readDocument(*stored);
            std::error_code ignored;
            std::filesystem::remove(*stored, ignored);
            // A stored object that cannot be read as a JSON object counts as another game's and is
            // never overwritten.
            if (!storedDocument || !isEarlierRecordOfSameGame(*storedDocument, document)) {
                kit::logWarning(
                    "Replay upload refused: another game's replay is stored under its identifier");
                return finish(kit::cloudError(kit::CloudErrorCode::AlreadyExists,
                                              "another game's replay is stored under this identifier"));
            }
            // The replacement reuses the bucket, key and body file of the refused request,
            // changing only the policy to Replace.
            auto replace = std::make_shared<kit::UploadRequest>(request->bucket(), request->key(),
                                                                request->body(), kit::WritePolicy::Replace);
            objectStore->upload(replace)->continueOnMain(
                [request, cleanup, finish](const kit::UploadTask::Result& r) {
                    if (request->isCancelled()) return finish(cancelled());
                    finish(r.ok() ? std::nullopt : std::optional<kit::Error>(r.error()));
                });
        });
}

void ReplayStore::downloadDictionaryWithIdentifierCompletion(const std::string& identifier,
                                                             DownloadCompletion completion) {
    // Without a completion, the result would reach no one, so no transfer starts.
    if (!completion) return;
    if (identifier.empty()) {
        // An empty identifier answers noDocument without touching storage, posted to the main
        // thread like the other answers.
        kit::dispatchMain([completion] { completion(ReplayDownload::noDocument()); });
        return;
    }
    if (!isValidIdentifier(identifier)) {
        kit::logWarning("Replay download refused: not a replay identifier");
        kit::dispatchMain([completion] {
            completion(ReplayDownload::failure(
                kit::cloudError(kit::CloudErrorCode::InvalidName, "not a replay identifier")));
        });
        return;
    }
    objectStore_->download(kBucket, keyForFilename(identifier + ".json"))
        ->continueOnMain([completion](const kit::DownloadTask::Result& result) {
            if (!result) {
                // A cancelled download is reported as no document rather than as a failure.
                if (kit::isCloudError(result.error(), kit::CloudErrorCode::Cancelled)) {
                    return completion(ReplayDownload::noDocument());
                }
                return completion(ReplayDownload::failure(result.error()));
            }
            std::error_code missing;
            // The download result must name a regular file; anything else is reported as
            // bodyNotAURLError.
            if (!std::filesystem::is_regular_file(*result, missing)) {
                return completion(ReplayDownload::failure(bodyNotAURLError()));
            }
            auto document = readDocument(*result);
            std::error_code ignored;
            // The local copy is removed once it has been read, whether or not it parsed.
            std::filesystem::remove(*result, ignored);
            if (!document) {
                // Unparsable content is logged but answered as noDocument, not as a failure.
                kit::logWarning("Replay download: the stored object is not a replay document");
                return completion(ReplayDownload::noDocument());
            }
            completion(ReplayDownload::document(std::move(*document)));
        });
}

} // namespace velmora
