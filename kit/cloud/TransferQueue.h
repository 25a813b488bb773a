// The worker queue that every store's transfers run on, and the download files they make.
#pragma once

#include "kit/foundation/Expected.h"

#include <filesystem>
#include <functional>

namespace kit::TransferQueue {

/// Runs `work` off the main thread, transfers one after another in the order started.
void run(std::function<void()> work);

/// A new empty file of a unique name in `folder` (made when missing), only the owner may read it.
Expected<std::filesystem::path> makeDownloadFile(const std::filesystem::path& folder);

} // namespace kit::TransferQueue
