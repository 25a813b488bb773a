/*
 * Tests that a lock file can be held by one process at a time, probing from a forked child, and
 * that the lock survives a move and is released when its holder is destroyed.
 */
#include "TempFolder.h"
#include "kit/foundation/ProfileLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kit {
namespace {

using testing::TempFolder;

// Whether another process could take the lock right now.
bool anotherProcessCanLock(const std::filesystem::path& file) {
    const pid_t child = ::fork();
    // The child reports through its exit code; _exit skips the atexit work and stream buffers
    // inherited from the parent.
    if (child == 0) ::_exit(ProfileLock::acquire(file).ok() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ProfileLock, OneHolderAtATimeAndFreedWithItsHolder) {
    TempFolder temp;
    const auto file = temp / "velmora.lock";
    {
        auto lock = ProfileLock::acquire(file);
        ASSERT_TRUE(lock.ok()) << lock.error().message;
        EXPECT_FALSE(anotherProcessCanLock(file));
        // Moving the lock must keep it held; leaving the scope destroys both objects and frees it.
        auto moved = std::move(*lock);
        EXPECT_FALSE(anotherProcessCanLock(file));
    }
    EXPECT_TRUE(anotherProcessCanLock(file));
}

} // namespace
} // namespace kit
