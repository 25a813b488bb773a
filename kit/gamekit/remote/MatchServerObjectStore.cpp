/*
 * Carries cloud object transfers to the match server. pathForKey turns a key into a server path,
 * and upload and download check the bucket and key on the calling thread before handing one
 * blocking HTTP exchange to TransferQueue::run, which completes the task from there. put and get
 * translate the outcome into cloud errors, so callers see CloudErrorCode values rather than
 * match-service ones. Each transfer asks the access callback once: uploads take the address and
 * the token from it, while downloads take only the address and send no token.
 */
#include "kit/gamekit/remote/MatchServerObjectStore.h"

#include "kit/cloud/CloudError.h"
#include "kit/cloud/TransferQueue.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Paths.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/remote/HttpClient.h"
#include "kit/gamekit/remote/RemoteCall.h"

namespace kit {

namespace {

constexpr std::string_view kFolder = "replays/";
constexpr std::string_view kExtension = ".json";

// Both a cancel seen before sending and a cancel reported by the transport end here, so the caller
// sees one Cancelled code either way.
Error cancelled() {
    return cloudError(CloudErrorCode::Cancelled, "cancelled");
}

// The server's refusal in the cloud's terms; its own message says why.
Error errorForAnswer(const HttpResponse& response) {
    // The text comes from RemoteCall's reading of the body, so an error message the server sent
    // survives even though the cloud code is chosen from the status alone.
    const std::string why = RemoteCall::errorForAnswer(response).message;
    switch (response.status) {
    // 412 comes from the If-None-Match: * header a CreateOnly upload adds. For example, a second
    // CreateOnly upload of replays/a.json finds the object there and gets AlreadyExists.
    case 412:
        return cloudError(CloudErrorCode::AlreadyExists, why);
    case 401:
    case 403:
        return cloudError(CloudErrorCode::AccessDenied, why);
    case 404:
        return cloudError(CloudErrorCode::NotFound, "no such object");
    default:
        return cloudError(CloudErrorCode::Server, why);
    }
}

// No answer at all: the server cannot be reached (the match service's error says so already).
Error errorForNoAnswer(const Error& error) {
    // A cancel through the cancel flag comes back as a match-service Cancelled error and is turned
    // into the cloud Cancelled, so callers test a single code.
    if (isMatchServiceError(error, MatchServiceErrorCode::Cancelled)) return cancelled();
    return cloudError(CloudErrorCode::Network, error.message);
}

// Any 2xx status counts as stored, and the answer's body is ignored.
Expected<std::monostate> put(const HttpRequest& request, const std::atomic<bool>& cancel) {
    auto response = HttpClient::send(request, &cancel);
    if (!response) return errorForNoAnswer(response.error());
    if (response->status < 200 || response->status >= 300) return errorForAnswer(*response);
    return std::monostate{};
}

// Unlike put, only 200 is a success, and the send has no cancel flag. The body is written
// atomically into a fresh file from TransferQueue::makeDownloadFile, whose path becomes the task's
// result. A failed write becomes LocalFile.
Expected<std::filesystem::path> get(const HttpRequest& request, const std::filesystem::path& downloads) {
    auto response = HttpClient::send(request);
    if (!response) return errorForNoAnswer(response.error());
    if (response->status != 200) return errorForAnswer(*response);
    auto file = TransferQueue::makeDownloadFile(downloads);
    if (!file) return file.error();
    auto written = writeFileAtomically(*file, response->body);
    if (!written) return cloudError(CloudErrorCode::LocalFile, written.error().message);
    return *file;
}

} // namespace

MatchServerObjectStore::MatchServerObjectStore(std::function<MatchServerAccess()> access,
                                               std::filesystem::path downloads, double timeoutSeconds)
    : access_(std::move(access))
    , downloads_(std::move(downloads))
    , timeoutSeconds_(timeoutSeconds) {}

// For example, "replays/abc.json" passes every check: the name is the 16 characters minus 8 for
// the folder and 5 for the extension, "abc", giving "/v1/replays/abc". "replays/.json" leaves an
// empty name and "replays/a/b.json" a name with a slash, and both are refused.
std::optional<std::string> MatchServerObjectStore::pathForKey(const std::string& key) {
    if (!isValidKey(key) || !key.starts_with(kFolder) || !key.ends_with(kExtension)) return std::nullopt;
    std::string name = key.substr(kFolder.size(), key.size() - kFolder.size() - kExtension.size());
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    return "/v1/replays/" + name;
}

std::shared_ptr<UploadTask> MatchServerObjectStore::upload(std::shared_ptr<UploadRequest> request) {
    auto task = UploadTask::make();
    // A null request or a bad bucket yields nullopt before the key is read, so a null request is
    // never dereferenced.
    auto path = request && isValidBucket(request->bucket()) ? pathForKey(request->key()) : std::nullopt;
    if (!path) {
        task->complete(cloudError(CloudErrorCode::InvalidName, "not a bucket and key"));
        return task;
    }
    // Asked once, here on the calling thread. With no callback the empty access has no token, so
    // the upload is refused just below.
    const auto access = access_ ? access_() : MatchServerAccess{};
    if (access.token.empty()) {
        task->complete(cloudError(CloudErrorCode::AccessDenied, "Sign in to Velmora Online first"));
        return task;
    }
    HttpRequest http;
    http.method = "PUT";
    http.url = access.address + *path;
    http.timeoutSeconds = timeoutSeconds_;
    http.headers = {{"Authorization", "Bearer " + access.token}, {"Content-Type", "application/json"}};
    // Asks the server to store the body only if nothing is there yet; a clash comes back as 412,
    // which is mapped to AlreadyExists.
    if (request->policy() == WritePolicy::CreateOnly) http.headers.emplace_back("If-None-Match", "*");
    // The file is read on the transfer thread rather than by the caller. Cancel is checked before
    // reading and again after the send, so a cancel that races a successful PUT still reports
    // Cancelled.
    TransferQueue::run([task, request, http = std::move(http)]() mutable {
        if (request->isCancelled()) return task->complete(cancelled());
        auto body = readFile(request->body());
        if (!body)
            return task->complete(cloudError(CloudErrorCode::LocalFile,
                                             "cannot read the upload's file: " + body.error().message));
        http.body.assign(body->begin(), body->end());
        auto result = put(http, request->cancelFlag());
        if (request->isCancelled()) return task->complete(cancelled());
        task->complete(std::move(result));
    });
    return task;
}

std::shared_ptr<DownloadTask> MatchServerObjectStore::download(const std::string& bucket,
                                                               const std::string& key) {
    auto task = DownloadTask::make();
    auto path = isValidBucket(bucket) ? pathForKey(key) : std::nullopt;
    if (!path) {
        task->complete(cloudError(CloudErrorCode::InvalidName, "not a bucket and key"));
        return task;
    }
    HttpRequest http;
    // No Authorization header is sent. With no access callback the URL is the bare path.
    http.url = (access_ ? access_().address : std::string()) + *path;
    http.timeoutSeconds = timeoutSeconds_;
    http.headers = {{"Accept", "application/json"}};
    // An empty downloads folder falls back to "cloud-downloads" under the temporary directory.
    auto downloads = downloads_.empty() ? Paths::temp() / "cloud-downloads" : downloads_;
    TransferQueue::run([task, http = std::move(http), downloads] { task->complete(get(http, downloads)); });
    return task;
}

} // namespace kit
