// Object storage: files uploaded to and downloaded from a bucket and key.
#pragma once

#include "kit/cloud/CloudTask.h"
#include "kit/cloud/UploadRequest.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kit {

using DownloadTask = CloudTask<std::filesystem::path>;

class ObjectStore {
public:
    virtual ~ObjectStore() = default;

    /// Starts sending the request's file. The task answers on the main thread: success, or an error
    /// of the cloud domain (Cancelled once the request is cancelled, AlreadyExists for a create-only
    /// upload over an existing object).
    virtual std::shared_ptr<UploadTask> upload(std::shared_ptr<UploadRequest> request) = 0;
    /// Starts fetching an object into a new file of the store's temporary folder; the task answers
    /// its path (the caller may delete it), or NotFound for a missing object.
    virtual std::shared_ptr<DownloadTask> download(const std::string& bucket, const std::string& key) = 0;

    /// Buckets: 3 to 63 lower-case letters, digits, dots and dashes. Keys: up to 1024 characters of
    /// letters, digits and "!-_.*'()/" in segments separated by single "/", none of them "." or "..".
    /// Names that pass can become a path below a folder and a URL path without escaping anything.
    static bool isValidBucket(std::string_view bucket);
    static bool isValidKey(std::string_view key);
};

} // namespace kit
