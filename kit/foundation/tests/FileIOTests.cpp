#include "TempFolder.h"
#include "kit/foundation/FileIO.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

size_t entriesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(FileIO, WritesCreateFoldersAndReplaceWholeFilesLeavingNoTemporaries) {
    TempFolder temp;
    fs::path file = temp / "a/b/saved.plist";
    ASSERT_TRUE(writeFileAtomically(file, "first version, longer than the second").ok());
    ASSERT_TRUE(writeFileAtomically(file, "second").ok());
    EXPECT_EQ(readTextFile(file).valueOr(""), "second");
    EXPECT_EQ(entriesIn(file.parent_path()), 1u);

    Data bytes = {0, 1, 2, 0, 255};
    ASSERT_TRUE(writeFileAtomically(file, bytes).ok());
    EXPECT_EQ(readFile(file).valueOr({}), bytes);
    ASSERT_TRUE(writeFileAtomically(file, "").ok());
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
    EXPECT_EQ(entriesIn(temp.path()), 1u);

    EXPECT_FALSE(writeFileAtomically(temp.path() / "", "x").ok());
}

TEST(FileIO, ReadErrors) {
    TempFolder temp;
    EXPECT_FALSE(readFile(temp / "missing").ok());
    EXPECT_FALSE(readFile(temp.path()).ok());
    ASSERT_TRUE(writeFileAtomically(temp / "big", std::string(100, 'x')).ok());
    EXPECT_FALSE(readFile(temp / "big", 99).ok());
    EXPECT_TRUE(readFile(temp / "big", 100).ok());
}

} // namespace
} // namespace kit
