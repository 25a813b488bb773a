// Object storage in a local folder: <root>/<bucket>/<key>, written atomically.
#pragma once

#include "kit/cloud/ObjectStore.h"

namespace kit {

class LocalFolderStore : public ObjectStore {
public:
    /// `root` is made on the first upload; downloads land in `downloads` (the temp folder by default).
    explicit LocalFolderStore(std::filesystem::path root, std::filesystem::path downloads = {});

    std::shared_ptr<UploadTask> upload(std::shared_ptr<UploadRequest> request) override;
    std::shared_ptr<DownloadTask> download(const std::string& bucket, const std::string& key) override;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    std::filesystem::path downloads_;
};

} // namespace kit
