/*
 * Stores objects as files under <root>/<bucket>/<key>. upload() and download() check names first,
 * then hand the file work to TransferQueue and complete the task from there. An upload reads the
 * whole body and either writes it atomically or, for create-only requests, stages it and links it
 * into place, so an existing object is never replaced. A download copies the object into a fresh
 * file of the downloads folder.
 */
#include "kit/cloud/LocalFolderStore.h"

#include "kit/cloud/CloudError.h"
#include "kit/cloud/TransferQueue.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Paths.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kit {

namespace {

// Places the file at `target` only when nothing is there: link() refuses an existing name in one step.
Expected<void> createExclusively(const std::filesystem::path& target, const Data& bytes) {
    auto staging = target;
    // The staging name sits next to the target, so link() stays within one file system.
    staging += ".upload";
    if (auto written = writeFileAtomically(staging, std::span<const uint8_t>(bytes.data(), bytes.size()));
        !written) {
        return cloudError(CloudErrorCode::LocalFile, written.error().message);
    }
    int linked = ::link(staging.c_str(), target.c_str());
    // errno is saved before remove(), which may overwrite it.
    int linkError = errno;
    std::error_code ignored;
    // The staging name is removed on every outcome; after a successful link the data lives on
    // under the target name.
    std::filesystem::remove(staging, ignored);
    if (linked == 0) return {};
    if (linkError == EEXIST) return cloudError(CloudErrorCode::AlreadyExists, "the object already exists");
    return cloudError(CloudErrorCode::LocalFile, std::strerror(linkError));
}

Expected<std::monostate> store(const UploadRequest& request, const std::filesystem::path& target) {
    // The body is read into memory whole, so the file's size sets the memory used.
    auto bytes = readFile(request.body());
    if (!bytes)
        return cloudError(CloudErrorCode::LocalFile,
                          "cannot read the upload's file: " + bytes.error().message);
    if (request.policy() == WritePolicy::CreateOnly) {
        std::error_code ec;
        // Errors are ignored here; a parent that still does not exist makes a later step fail as
        // LocalFile.
        std::filesystem::create_directories(target.parent_path(), ec);
        if (auto created = createExclusively(target, *bytes); !created) return created.error();
        return std::monostate{};
    }
    auto written = writeFileAtomically(target, std::span<const uint8_t>(bytes->data(), bytes->size()));
    if (!written) return cloudError(CloudErrorCode::LocalFile, written.error().message);
    return std::monostate{};
}

Expected<std::filesystem::path> fetch(const std::filesystem::path& source,
                                      const std::filesystem::path& downloads) {
    std::error_code ec;
    // Anything other than a regular file, a directory included, reads as a missing object.
    if (!std::filesystem::is_regular_file(source, ec))
        return cloudError(CloudErrorCode::NotFound, "no such object");
    auto file = TransferQueue::makeDownloadFile(downloads);
    if (!file) return file.error();
    std::filesystem::copy_file(source, *file, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return cloudError(CloudErrorCode::LocalFile, ec.message());
    return *file;
}

} // namespace

LocalFolderStore::LocalFolderStore(std::filesystem::path root, std::filesystem::path downloads)
    : root_(std::move(root))
    , downloads_(std::move(downloads)) {}

std::shared_ptr<UploadTask> LocalFolderStore::upload(std::shared_ptr<UploadRequest> request) {
    auto task = UploadTask::make();
    // Names are checked before they become a path, so a key with ".." segments cannot reach
    // outside root_.
    if (!request || !isValidBucket(request->bucket()) || !isValidKey(request->key())) {
        task->complete(cloudError(CloudErrorCode::InvalidName, "not a bucket and key"));
        return task;
    }
    auto target = root_ / request->bucket() / request->key();
    TransferQueue::run([task, request, target] {
        // Cancellation is checked on both sides of store(). A request cancelled while its file was
        // being written still answers Cancelled, even though the object may now exist.
        if (request->isCancelled()) return task->complete(cloudError(CloudErrorCode::Cancelled, "cancelled"));
        auto result = store(*request, target);
        if (request->isCancelled()) return task->complete(cloudError(CloudErrorCode::Cancelled, "cancelled"));
        task->complete(std::move(result));
    });
    return task;
}

std::shared_ptr<DownloadTask> LocalFolderStore::download(const std::string& bucket, const std::string& key) {
    auto task = DownloadTask::make();
    if (!isValidBucket(bucket) || !isValidKey(key)) {
        task->complete(cloudError(CloudErrorCode::InvalidName, "not a bucket and key"));
        return task;
    }
    auto source = root_ / bucket / key;
    // An empty downloads_ means a cloud-downloads folder under the temp path, chosen at each call.
    auto downloads = downloads_.empty() ? Paths::temp() / "cloud-downloads" : downloads_;
    TransferQueue::run([task, source, downloads] { task->complete(fetch(source, downloads)); });
    return task;
}

} // namespace kit
