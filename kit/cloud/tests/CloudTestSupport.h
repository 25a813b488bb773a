// Waiting for a storage task in tests: the virtual clock runs the transfer and then its continuation.
#pragma once

#include "kit/cloud/ObjectStore.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/RunLoop.h"

#include <gtest/gtest.h>
#include <optional>

namespace kit::testing {

template <class T> Expected<T> awaitTask(const std::shared_ptr<CloudTask<T>>& task) {
    std::optional<Expected<T>> result;
    bool onMain = false;
    task->continueOnMain([&](const Expected<T>& answer) {
        result.emplace(answer);
        onMain = isMainThread();
    });
    RunLoop::sharedInstance().runUntilIdle();
    EXPECT_TRUE(result.has_value()) << "the task never answered";
    EXPECT_TRUE(onMain) << "the continuation ran off the main thread";
    if (!result) return Error{"test", -1, "no answer"};
    return *result;
}

inline std::filesystem::path writeBody(const std::filesystem::path& folder, const std::string& name,
                                       const std::string& text) {
    auto path = folder / name;
    EXPECT_TRUE(writeFileAtomically(path, text).ok());
    return path;
}

} // namespace kit::testing
