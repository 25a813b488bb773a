// A fresh folder under the test's temp folder, removed afterwards.
#pragma once

#include "kit/foundation/Paths.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace kit::testing {

class TempFolder {
public:
    // The process id and a per-process counter keep folders apart across parallel test processes
    // and within one process; any leftover with the same name is removed first.
    TempFolder() {
        static std::atomic<int> counter{0};
        path_ = Paths::temp() / ("test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        // Uses the error_code overload so cleanup cannot throw from the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace kit::testing
