/*
 * Talks to an S3-compatible endpoint over HttpTransfer. targetFor() turns a bucket and key into a
 * host, path and URL, in path or host style. upload() and download() check names, copy the
 * settings into a TransferQueue job and complete the task from there. They sign with SigV4Signer
 * unless the credentials are anonymous. Create-only uploads probe with HEAD, then send the PUT
 * with If-None-Match, so an object created in between is still refused. errorOf() maps transport
 * failures and HTTP statuses onto the cloud error codes.
 */
#include "kit/cloud/S3ObjectStore.h"

#include "kit/cloud/CloudError.h"
#include "kit/cloud/TransferQueue.h"
#include "kit/foundation/HttpTransfer.h"
#include "kit/foundation/Paths.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace kit {

namespace {

// Used as the payload hash when signing the HEAD and GET requests, which carry no body.
constexpr const char* kEmptyPayloadSha256 =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// The answer, or why none came.
using Reply = Expected<HttpResponse>;

// One request's inputs; perform() copies them into an HttpRequest, and the header map's sorted
// pairs become the request's header list.
struct Exchange {
    std::string method;
    std::string url;
    std::map<std::string, std::string> headers;
    std::FILE* upload = nullptr;
    std::int64_t uploadSize = 0;
    std::FILE* sink = nullptr;
    const std::atomic<bool>* cancelled = nullptr;
    long timeoutSeconds = 30;
};

Reply perform(const Exchange& exchange) {
    HttpRequest request;
    request.method = exchange.method;
    request.url = exchange.url;
    request.headers.assign(exchange.headers.begin(), exchange.headers.end());
    request.uploadFile = exchange.upload;
    request.uploadBytes = exchange.uploadSize;
    request.downloadFile = exchange.sink;
    request.timeoutSeconds = static_cast<double>(exchange.timeoutSeconds);
    return HttpTransfer::perform(request, exchange.cancelled);
}

// A status of 0 stands for no reply at all, so a transport failure never matches 404.
long statusOf(const Reply& reply) { return reply.ok() ? reply->status : 0; }

// What a reply means when it is not a success. The endpoint's error body names its S3 code only.
Error errorOf(const Reply& reply, bool cancelled) {
    // Cancellation, reported either by the caller's flag or by the transport, wins over every
    // other reading.
    if (cancelled || (!reply.ok() && HttpTransfer::failureOf(reply.error()) == HttpTransferFailure::Cancelled))
        return cloudError(CloudErrorCode::Cancelled, "cancelled");
    if (!reply.ok()) return cloudError(CloudErrorCode::Network, reply.error().message);
    switch (reply->status) {
    case 404:
        return cloudError(CloudErrorCode::NotFound, "no such object");
    // 412 answers the If-None-Match condition of a create-only PUT when the object appeared after
    // the HEAD probe.
    case 412:
        return cloudError(CloudErrorCode::AlreadyExists, "the object already exists");
    case 401:
    case 403:
        return cloudError(CloudErrorCode::AccessDenied,
                          "access denied (HTTP " + std::to_string(reply->status) + ")");
    default:
        return cloudError(CloudErrorCode::Server, "HTTP " + std::to_string(reply->status));
    }
}

bool succeeded(const Reply& reply) { return reply.ok() && reply->isSuccess(); }

struct EndpointParts {
    std::string scheme;
    std::string host; // with its port when given
};

EndpointParts splitEndpoint(const std::string& endpoint) {
    EndpointParts parts;
    auto schemeEnd = endpoint.find("://");
    parts.scheme = schemeEnd == std::string::npos ? "https" : endpoint.substr(0, schemeEnd);
    std::string rest = schemeEnd == std::string::npos ? endpoint : endpoint.substr(schemeEnd + 3);
    parts.host = rest.substr(0, rest.find('/'));
    return parts;
}

} // namespace

S3ObjectStore::S3ObjectStore(S3Settings settings)
    : settings_(std::move(settings)) {}

S3ObjectStore::Target S3ObjectStore::targetFor(const std::string& bucket, const std::string& key) const {
    auto endpoint = splitEndpoint(settings_.endpoint);
    Target target;
    // The key is encoded once, by the signer's own encoder, so the signed path and the requested
    // URL path are the same string.
    std::string encodedKey = SigV4Signer::uriEncode(key, true);
    if (settings_.pathStyle) {
        target.host = endpoint.host;
        target.path = "/" + bucket + "/" + encodedKey;
    } else {
        // Host style: bucket "logs" on host "h:9000" gives host "logs.h:9000" and path "/" plus
        // the encoded key.
        target.host = bucket + "." + endpoint.host;
        target.path = "/" + encodedKey;
    }
    target.url = endpoint.scheme + "://" + target.host + target.path;
    return target;
}

std::string S3ObjectStore::urlFor(const std::string& bucket, const std::string& key) const {
    return targetFor(bucket, key).url;
}

std::shared_ptr<UploadTask> S3ObjectStore::upload(std::shared_ptr<UploadRequest> request) {
    auto task = UploadTask::make();
    if (!request || !isValidBucket(request->bucket()) || !isValidKey(request->key())) {
        task->complete(cloudError(CloudErrorCode::InvalidName, "not a bucket and key"));
        return task;
    }
    Target target = targetFor(request->bucket(), request->key());
    // The settings and target are copied into the job, so the worker never reads the store itself.
    S3Settings settings = settings_;
    TransferQueue::run([task, request, target, settings] {
        auto cancelledError = [] { return cloudError(CloudErrorCode::Cancelled, "cancelled"); };
        if (request->isCancelled()) return task->complete(cancelledError());
        SigV4Signer signer(settings.credentials, settings.region);
        // Headers passed as extra are both signed and sent; with anonymous credentials they are
        // sent unsigned.
        auto signedHeaders = [&](const std::string& method, const std::string& payload,
                                 const std::map<std::string, std::string>& extra) {
            std::map<std::string, std::string> headers = extra;
            if (settings.credentials.isAnonymous()) return headers;
            auto signature =
                signer.sign(method, target.host, target.path, payload, std::time(nullptr), extra);
            headers.insert(signature.begin(), signature.end());
            return headers;
        };

        std::map<std::string, std::string> conditions;
        if (request->policy() == WritePolicy::CreateOnly) {
            Reply head = perform({"HEAD", target.url, signedHeaders("HEAD", kEmptyPayloadSha256, {}), nullptr,
                                  0, nullptr, &request->cancelFlag(), settings.timeoutSeconds});
            // A successful HEAD means the object exists. Only a 404 lets the create-only upload go
            // on; anything else (403, a network failure, a cancel) ends it through errorOf.
            if (succeeded(head))
                return task->complete(cloudError(CloudErrorCode::AlreadyExists, "the object already exists"));
            if (statusOf(head) != 404) return task->complete(errorOf(head, request->isCancelled()));
            conditions["if-none-match"] = "*";
        }
        // The hash comes from reading the whole file before the PUT; an empty result counts as an
        // unreadable file.
        std::string payloadHash = SigV4Signer::sha256HexOfFile(request->body().string());
        FILE* body = std::fopen(request->body().c_str(), "rb");
        if (!body || payloadHash.empty()) {
            if (body) std::fclose(body);
            return task->complete(cloudError(CloudErrorCode::LocalFile, "cannot read the upload's file"));
        }
        std::fseek(body, 0, SEEK_END);
        // The size is the file's length at this point, passed on as the upload's byte count.
        const std::int64_t size = std::ftell(body);
        std::fseek(body, 0, SEEK_SET);
        auto headers = signedHeaders("PUT", payloadHash, conditions);
        // Set after signing, so Content-Type is sent but is not among the signed headers.
        headers["Content-Type"] = "application/json";
        Reply put = perform({"PUT", target.url, headers, body, size, nullptr, &request->cancelFlag(),
                             settings.timeoutSeconds});
        std::fclose(body);
        // A cancel during the PUT answers Cancelled even if the endpoint accepted the object.
        if (request->isCancelled()) return task->complete(cancelledError());
        if (!succeeded(put)) return task->complete(errorOf(put, false));
        task->complete(std::monostate{});
    });
    return task;
}

std::shared_ptr<DownloadTask> S3ObjectStore::download(const std::string& bucket, const std::string& key) {
    auto task = DownloadTask::make();
    if (!isValidBucket(bucket) || !isValidKey(key)) {
        task->complete(cloudError(CloudErrorCode::InvalidName, "not a bucket and key"));
        return task;
    }
    Target target = targetFor(bucket, key);
    S3Settings settings = settings_;
    TransferQueue::run([task, target, settings] {
        auto file = TransferQueue::makeDownloadFile(
            settings.downloads.empty() ? Paths::temp() / "cloud-downloads" : settings.downloads);
        if (!file) return task->complete(file.error());
        FILE* sink = std::fopen(file->c_str(), "wb");
        if (!sink) return task->complete(cloudError(CloudErrorCode::LocalFile, "cannot write the download"));
        std::map<std::string, std::string> headers;
        if (!settings.credentials.isAnonymous()) {
            SigV4Signer signer(settings.credentials, settings.region);
            headers = signer.sign("GET", target.host, target.path, kEmptyPayloadSha256, std::time(nullptr));
        }
        // Error bodies must not pass for the object: only a success keeps what was written.
        Reply reply =
            perform({"GET", target.url, headers, nullptr, 0, sink, nullptr, settings.timeoutSeconds});
        // fclose's result is kept because buffered writes can first fail when they are flushed at
        // close.
        bool flushed = std::fclose(sink) == 0;
        std::error_code ignored;
        if (!succeeded(reply)) {
            std::filesystem::remove(*file, ignored);
            return task->complete(errorOf(reply, false));
        }
        // A transfer that succeeded but whose file could not be flushed is still removed and
        // reported as LocalFile.
        if (!flushed) {
            std::filesystem::remove(*file, ignored);
            return task->complete(cloudError(CloudErrorCode::LocalFile, "cannot write the download"));
        }
        task->complete(*file);
    });
    return task;
}

} // namespace kit
