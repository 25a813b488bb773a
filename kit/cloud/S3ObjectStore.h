// Object storage on an S3-compatible endpoint over HTTP(S), signed requests or anonymous access.
#pragma once

#include "kit/cloud/ObjectStore.h"
#include "kit/cloud/SigV4Signer.h"

namespace kit {

struct S3Settings {
    std::string endpoint; // "https://host[:port]"
    std::string region = "us-east-1";
    bool pathStyle = true;           // host/bucket/key, else bucket.host/key
    StorageCredentials credentials;  // empty: unsigned requests
    std::filesystem::path downloads; // where downloads land (the temp folder when empty)
    long timeoutSeconds = 30;
};

class S3ObjectStore : public ObjectStore {
public:
    explicit S3ObjectStore(S3Settings settings);

    /// Create-only uploads first ask whether the object exists (endpoints that ignore conditional
    /// writes) and then send "If-None-Match: *" (endpoints that honour it refuse a racing write).
    std::shared_ptr<UploadTask> upload(std::shared_ptr<UploadRequest> request) override;
    std::shared_ptr<DownloadTask> download(const std::string& bucket, const std::string& key) override;

    /// The object's address, as requested ("http://host:port/bucket/replays/x.json").
    std::string urlFor(const std::string& bucket, const std::string& key) const;

private:
    struct Target {
        std::string url;
        std::string host;
        std::string path;
    };
    Target targetFor(const std::string& bucket, const std::string& key) const;

    S3Settings settings_;
};

} // namespace kit
