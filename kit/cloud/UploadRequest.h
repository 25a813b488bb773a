// One upload of a local file to a bucket and key, cancellable from the main thread.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

namespace kit {

/// Whether an upload may replace an object that is already there.
enum class WritePolicy { Replace, CreateOnly };

class UploadRequest {
public:
    UploadRequest(std::string bucket, std::string key, std::filesystem::path body,
                  WritePolicy policy = WritePolicy::Replace)
        : bucket_(std::move(bucket))
        , key_(std::move(key))
        , body_(std::move(body))
        , policy_(policy) {}

    const std::string& bucket() const { return bucket_; }
    const std::string& key() const { return key_; }
    const std::filesystem::path& body() const { return body_; }
    WritePolicy policy() const { return policy_; }

    /// From then on the upload's task answers Cancelled, whatever the transfer did meanwhile; a
    /// transfer still waiting or running is stopped. Any thread.
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }
    /// For transfers that poll it while they run.
    const std::atomic<bool>& cancelFlag() const { return cancelled_; }

private:
    std::string bucket_;
    std::string key_;
    std::filesystem::path body_;
    WritePolicy policy_;
    std::atomic<bool> cancelled_{false};
};

} // namespace kit
