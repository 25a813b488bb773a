/*
 * Tests resource lookup in a Bundle built over a temporary folder: finding files by name, type and
 * subfolder, refusing names that lead outside the root, and listing folders in sorted order. A
 * second test checks the shared bundle against the resources folder named by the environment.
 */
#include "TempFolder.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileIO.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>

namespace kit {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // b.map is created before a.map, so the a-then-b order expected in ListsFoldersSorted
        // comes from sorting, not from creation order; the bundle object already exists by then.
        for (const char* file : {"maps/b.map", "maps/a.map", "maps/notes.txt", "maps/sub/c.map", "top.json"})
            ASSERT_TRUE(writeFileAtomically(root / file, "x").ok());
        // A file beside the bundle root, which the escape tests try to reach.
        ASSERT_TRUE(writeFileAtomically(temp / "outside.json", "secret").ok());
    }
    // Declared before root and bundle, which are initialised from it in declaration order.
    TempFolder temp;
    fs::path root = temp / "bundle";
    Bundle bundle{root};
};

TEST_F(BundleTest, FindsResourcesByNameTypeAndFolder) {
    EXPECT_EQ(bundle.pathForResource("top", "json"), root / "top.json");
    // An empty type takes the name as the whole file name, and a type may be given with or without
    // its dot. Without a folder, only the root is searched.
    EXPECT_EQ(bundle.pathForResource("top.json", ""), root / "top.json");
    EXPECT_EQ(bundle.pathForResource("a", ".map", "maps"), root / "maps/a.map");
    EXPECT_EQ(bundle.pathForResource("a", "map"), std::nullopt);
    EXPECT_EQ(bundle.pathForResource("sub", "", "maps"), std::nullopt) << "folders are not resources";
}

TEST_F(BundleTest, NamesCannotLeaveTheBundle) {
    EXPECT_EQ(bundle.pathForResource("../outside", "json"), std::nullopt);
    EXPECT_EQ(bundle.pathForResource("outside", "json", ".."), std::nullopt);
    EXPECT_EQ(bundle.pathForResource("x/../../outside", "json"), std::nullopt);
    EXPECT_EQ(bundle.pathForResource((temp / "outside").string(), "json"), std::nullopt);
    EXPECT_TRUE(bundle.contentsOfFolder("../").empty());
}

TEST_F(BundleTest, ListsFoldersSorted) {
    EXPECT_EQ(bundle.pathsForResources("map", "maps"), (std::vector<fs::path>{root / "maps/a.map", root / "maps/b.map"}));
    // An empty type lists every file in maps (three), while contentsOfFolder also counts the sub
    // folder (four).
    EXPECT_EQ(bundle.pathsForResources("", "maps").size(), 3u);
    EXPECT_EQ(bundle.contentsOfFolder("maps").size(), 4u);
    EXPECT_TRUE(bundle.contentsOfFolder("missing").empty());
}

TEST(MainBundle, IsTheBuiltBundleAndKnowsItsVersions) {
    // VELMORA_RESOURCES must be set in the test environment.
    EXPECT_EQ(Bundle::sharedInstance().root(), fs::path(std::getenv("VELMORA_RESOURCES")));
    EXPECT_TRUE(Bundle::sharedInstance().pathForResource("deployment", "json"));
    EXPECT_TRUE(std::regex_match(Bundle::shortVersion(), std::regex(R"(\d+\.\d+(\.\d+)?)"))) << Bundle::shortVersion();
    EXPECT_FALSE(Bundle::buildVersion().empty());
}

} // namespace
} // namespace kit
