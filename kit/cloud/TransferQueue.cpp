#include "kit/cloud/TransferQueue.h"

#include "kit/cloud/CloudError.h"
#include "kit/foundation/DispatchQueue.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kit::TransferQueue {

void run(std::function<void()> work) {
    DispatchQueue::serial("Cloud Transfers").async(std::move(work));
}

Expected<std::filesystem::path> makeDownloadFile(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string pattern = (folder / "download-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return cloudError(CloudErrorCode::LocalFile,
                          std::string("no download file: ") + std::strerror(errno));
    ::close(fd);
    return std::filesystem::path(pattern);
}

} // namespace kit::TransferQueue
