/*
 * Tests file reading and atomic writing: whole-file replacement that leaves no temporaries, failed
 * writes that keep the old contents, read errors and size limits, refusal of FIFOs and devices,
 * the sweep of stale temporaries, and writers in two processes sharing one folder. Each test works
 * inside its own TempFolder.
 */
#include "TempFolder.h"
#include "kit/foundation/FileIO.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kit {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Counts the direct entries of a folder; a leftover temporary shows up as an extra entry.
size_t entriesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(FileIO, WritesCreateFoldersAndReplaceWholeFilesLeavingNoTemporaries) {
    TempFolder temp;
    fs::path file = temp / "a/b/saved.plist";
    // The shorter second write must leave no tail of the first one, and the folders a and b are
    // created along the way.
    ASSERT_TRUE(writeFileAtomically(file, "first version, longer than the second").ok());
    ASSERT_TRUE(writeFileAtomically(file, "second").ok());
    EXPECT_EQ(readTextFile(file).valueOr(""), "second");
    // Only saved.plist remains, so no temporary was left behind.
    EXPECT_EQ(entriesIn(file.parent_path()), 1u);

    // The bytes include 0 and 255, so binary data must round-trip unchanged.
    Data bytes = {0, 1, 2, 0, 255};
    ASSERT_TRUE(writeFileAtomically(file, bytes).ok());
    EXPECT_EQ(readFile(file).valueOr({}), bytes);
    ASSERT_TRUE(writeFileAtomically(file, "").ok());
    // The fallback {1} keeps a failed read from passing as an empty file.
    EXPECT_EQ(readFile(file).valueOr({1}), Data{});
}

TEST(FileIO, AFailedWriteKeepsTheOldContentsAndCleansUp) {
    TempFolder temp;
    fs::path target = temp / "occupied";
    fs::create_directories(target / "inside"); // a non-empty folder cannot be replaced by a file
    auto result = writeFileAtomically(target, "data");
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error().message.empty());
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    // Only occupied remains in the temp folder, so the failed write left no temporary.
    EXPECT_EQ(entriesIn(temp.path()), 1u);

    // A path ending in a separator names a folder, not a file, and is refused.
    EXPECT_FALSE(writeFileAtomically(temp.path() / "", "x").ok());
}

TEST(FileIO, ReadErrors) {
    TempFolder temp;
    EXPECT_FALSE(readFile(temp / "missing").ok());
    EXPECT_FALSE(readFile(temp.path()).ok());
    ASSERT_TRUE(writeFileAtomically(temp / "big", std::string(100, 'x')).ok());
    // The size limit is inclusive: a 100-byte file fails with a limit of 99 and is read with a
    // limit of 100.
    EXPECT_FALSE(readFile(temp / "big", 99).ok());
    EXPECT_TRUE(readFile(temp / "big", 100).ok());
}

TEST(FileIO, FifosAndDevicesAreRefusedWithoutWaiting) {
    TempFolder temp;
    const fs::path fifo = temp / "pipe.local_game";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, temp / "link.local_game");
    // Before a reader refused them, opening waited for a writer for ever; this one frees it late.
    std::atomic<bool> done = false;
    // Waits about three seconds, then opens the FIFO for writing twice without blocking. This lets
    // an open that is waiting for a writer return, so a read that blocks is released instead of
    // hanging the suite.
    std::thread rescue([&] {
        for (int i = 0; i < 300 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int i = 0; i < 2 && !done; ++i)
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    });
    // The FIFO is refused both directly and through a symbolic link, and so is /dev/zero, which
    // never reaches end of file.
    for (const fs::path& path : {fifo, temp / "link.local_game", fs::path("/dev/zero")})
        EXPECT_FALSE(readFile(path).ok()) << path;
    const bool rescued = !done.exchange(true);
    rescue.join();
    EXPECT_TRUE(rescued);
}

TEST(FileIO, OldTemporariesLeftByAKilledWriterGoAtTheFirstWriteAndYoungOnesStay) {
    TempFolder temp;
    // Names of the form .target.tmp- followed by six letters or digits, aged one hour, count as
    // leftovers whichever target they belong to.
    const char* leftovers[] = {".game.local_game.tmp-a1B2c3", ".settings.plist.tmp-ZZZZZZ"};
    // Each kept name misses that form in one way: no .tmp- suffix, no leading dot, a
    // three-character suffix, or being the target itself.
    const char* kept[] = {".hidden", "notes.tmp-abcdef", ".short.tmp-abc", "game.local_game",
                          ".other.plist.tmp-Q1w2E3"};
    for (const char* name : leftovers) {
        std::ofstream(temp / name) << "partial";
        fs::last_write_time(temp / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    // The last one is another writer's, still being written: young, whatever its name.
    for (const char* name : kept)
        std::ofstream(temp / name) << "mine";
    ASSERT_TRUE(writeFileAtomically(temp / "game.local_game", "saved").ok());
    for (const char* name : leftovers)
        EXPECT_FALSE(fs::exists(temp / name)) << name;
    for (const char* name : kept)
        EXPECT_TRUE(fs::exists(temp / name)) << name;
}

// Two processes, each with four threads, write their own files into one folder at once: no write
// loses its temporary to another writer's sweep.
TEST(FileIO, WritersInTwoProcessesShareOneFolder) {
    TempFolder temp;
    // Each thread cycles through four files of its own (i % 4), so each side ends with 4 × 4 = 16
    // files and the folder holds 32.
    constexpr int kThreads = 4, kWrites = 40;
    auto writeAll = [&](const std::string& side) {
        std::atomic<int> failed{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kWrites; ++i)
                    if (!writeFileAtomically(temp / (side + std::to_string(t) + "-" + std::to_string(i % 4)),
                                             side + std::to_string(i)))
                        ++failed;
            });
        for (auto& thread : threads)
            thread.join();
        return failed.load();
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports its failure count as its exit status, capped at 100 to fit; _exit skips
    // the test framework's exit handlers in the forked copy.
    if (child == 0) ::_exit(std::min(writeAll("child"), 100));
    const int parentFailures = writeAll("parent");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(parentFailures, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "writes that failed in the other process";
    EXPECT_EQ(entriesIn(temp.path()), 2u * kThreads * 4) << "a temporary was left, or a file lost";
}

} // namespace
} // namespace kit
