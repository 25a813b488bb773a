/*
 * Tests for the image tint, the two-level image cache and its memory level. Each fixture test
 * starts clean, with the caches folder emptied and run state forgotten. It counts calls of the
 * create callback to tell a made image from one served from memory or disk, and calls restart to
 * play a new run of the same build. Disk writes run on background queues, so each check of files
 * or listed keys first waits with waitUntilAllIdle.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>

#include "UiTestSupport.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/graphics/Context.h"
#include "kit/views/Screen.h"
#include "ui/images/ImageCache.h"
#include "ui/images/ImageTint.h"
#include "ui/images/Icons.h"
#include "ui/style/Hexa.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeHandler.h"

using namespace velmora;
using velmora::test::colorNear;

namespace {

namespace fs = std::filesystem;

// A square filled with one colour, 4 by 4 points at scale 2 unless told otherwise, used as the
// made image.
kit::ImagePtr square(kit::Color color, double scale = 2, kit::Size size = {4, 4}) {
    return kit::Image::render(size, scale, [&](kit::Context& c) {
        c.setFillColor(color);
        c.fillRect({{0, 0}, size});
    });
}

// Every test starts as a new build's first run on a phone at scale 2, with no cache on disk.
class ImageCacheTest : public test::FreshThemeTest {
protected:
    void SetUp() override {
        // The profile is set before anything is keyed; restart finishes pending writes before the
        // folder is emptied, so no late write refills it.
        test::FreshThemeTest::SetUp();
        kit::Screen::sharedInstance().setProfile(kit::DeviceProfile::phone());
        restart();
        std::error_code ignored;
        // With the error code, a missing caches folder just gives no entries instead of throwing.
        for (const auto& entry : fs::directory_iterator(kit::Paths::caches(), ignored)) fs::remove_all(entry.path());
    }
    void TearDown() override {
        // The hooks set in tests capture their local vectors, so they must not outlive the test.
        kit::Log::setCaptureHook(nullptr);
        // Tests switch profiles; the next test must not begin on a tablet or at another scale.
        kit::Screen::sharedInstance().setProfile(kit::DeviceProfile::phone());
        test::FreshThemeTest::TearDown();
    }

    // What a new run of the same build sees: pending writes done, memory and listing forgotten.
    static void restart() {
        // Pending writes land first, so the next run finds their files.
        kit::DispatchQueue::waitUntilAllIdle();
        ImageCache::forgetRunState();
    }

    ImageCache::CreateBlock counting(kit::ImagePtr image) {
        // Returns the same image each time, so pointer equality shows which call served a cached
        // one, and made_ shows how often the block ran.
        return [this, image] {
            ++made_;
            return image;
        };
    }

    int made_ = 0;
};

} // namespace

TEST(ImageTint, RecoloursLightPartsKeepsDarkAndTransparentParts) {
    // Left half white, right half black at half opacity, bottom row transparent.
    auto source = kit::Image::render({4, 4}, 2, [](kit::Context& c) {
        c.setFillColor(kit::Color::white());
        c.fillRect({0, 0, 2, 3});
        c.setFillColor(kit::Color::black().withAlpha(0.5));
        c.fillRect({2, 0, 2, 3});
    });
    kit::Color tint = *Hexa::colorWithHexaString("#23864B");
    auto tinted = ImageTint::tintWithColor(source, tint);
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->size(), source->size());
    EXPECT_TRUE(colorNear(tinted->colorAt({1, 1}), tint)) << "white takes the colour";
    // The tinted colour's channels are halved and its alpha is 0.5, as for the half-transparent
    // black area.
    EXPECT_TRUE(colorNear(tinted->colorAt({3, 1}), kit::Color::rgba(0.5 * tint.red, 0.5 * tint.green, 0.5 * tint.blue, 0.5)))
        << "half-black over white darkens the colour by half and keeps the alpha";
    // y 3.5 lies in the bottom row, which the source never filled.
    EXPECT_TRUE(colorNear(tinted->colorAt({1, 3.5}), kit::Color::clear())) << "transparent stays transparent";
    EXPECT_EQ(ImageTint::tintWithColor(source, std::nullopt), source) << "no colour gives the image itself";
    // A null image with a colour gives null.
    EXPECT_FALSE(ImageTint::tintWithColor(nullptr, tint));
}

TEST_F(ImageCacheTest, KeysCarryTintIdiomAndScale) {
    // The tint follows an underscore and the idiom follows a tilde; the scale is not part of the
    // full key.
    EXPECT_EQ(ImageCache::fullKeyForKey("play-icon", std::string("#34A853")), "play-icon_#34A853~iphone");
    // An empty tint and no tint give the same key.
    EXPECT_EQ(ImageCache::fullKeyForKey("play-icon", std::string("")), "play-icon~iphone");
    EXPECT_EQ(ImageCache::fullKeyForKey("play-icon", std::nullopt), "play-icon~iphone");
    kit::Screen::sharedInstance().setProfile(kit::DeviceProfile::tablet());
    EXPECT_EQ(ImageCache::fullKeyForKey("play-icon", std::nullopt), "play-icon~ipad");
    kit::Screen::sharedInstance().setProfile(kit::DeviceProfile::phone());
    // Scale 1 adds no suffix, so scale-1 files carry the bare key.
    EXPECT_EQ(ImageCache::addScaleToKey(1, "k"), "k");
    EXPECT_EQ(ImageCache::addScaleToKey(2, "k"), "k@2x");
    EXPECT_EQ(ImageCache::addScaleToKey(3, "k"), "k@3x");
    // The folder is named after the build version, so each build reads only its own files.
    EXPECT_EQ(ImageCache::cachePath().filename().string(), "Cached images " + kit::Bundle::buildVersion());
}

TEST_F(ImageCacheTest, MadeOnceThenFromMemoryThenFromDiskAfterARestart) {
    auto red = square(kit::Color::rgba(1, 0, 0));
    auto first = ImageCache::cachedImageWithKeyTintColorCreateBlock("tile", std::string("#FF0000"), counting(red));
    // The first call runs the block and hands back its very image.
    EXPECT_EQ(first, red);
    EXPECT_EQ(ImageCache::cachedImageWithKeyTintColorCreateBlock("tile", std::string("#FF0000"), counting(red)), red);
    EXPECT_EQ(made_, 1);

    kit::DispatchQueue::waitUntilAllIdle();
    // The listed key carries the @2x suffix of the screen's scale.
    EXPECT_TRUE(ImageCache::cachedKeys().count("tile_#FF0000~iphone@2x")) << "found on disk later in the same run";
    EXPECT_TRUE(fs::exists(ImageCache::cachePath() / "tile_#FF0000~iphone@2x.png"));

    restart();
    auto fromDisk = ImageCache::cachedImageWithKeyTintColorCreateBlock("tile", std::string("#FF0000"), counting(red));
    ASSERT_TRUE(fromDisk);
    EXPECT_EQ(made_, 1) << "not made again after a restart";
    // After a restart the image is decoded from its file, so it is a new object with the same
    // size, scale and colour.
    EXPECT_NE(fromDisk, red);
    EXPECT_EQ(fromDisk->size(), red->size());
    EXPECT_EQ(fromDisk->scale(), 2);
    EXPECT_TRUE(colorNear(fromDisk->colorAt({2, 2}), kit::Color::rgba(1, 0, 0)));
    EXPECT_EQ(ImageCache::cachedImageWithKeyTintColorCreateBlock("tile", std::string("#FF0000"), counting(red)),
              fromDisk)
        << "a file is decoded once a run, then served from memory";
}

TEST_F(ImageCacheTest, AtScaleOneTheFileIsNamedByTheKeyAlone) {
    // A phone profile at scale 1.
    kit::Screen::sharedInstance().setProfile(kit::DeviceProfile{"one", kit::Idiom::Phone, {320, 568}, 1});
    ImageCache::cachedImageWithKeyCreateBlock("play-icon", counting(square(kit::Color::white(), 1)));
    kit::DispatchQueue::waitUntilAllIdle();
    EXPECT_TRUE(fs::exists(ImageCache::cachePath() / "play-icon~iphone.png"));
}

TEST_F(ImageCacheTest, FilesAreKeyedAndReadAtTheImagesOwnScale) {
    // An image made at scale 3 on a scale-2 screen is stored as @3x and read back at its size.
    auto sharp = square(kit::Color::rgba(0, 0, 1), 3, {10, 6});
    ImageCache::cachedImageWithKeyCreateBlock("avatar", counting(sharp));
    restart();
    // The lookup key has no scale; the file found is the @3x one, so the image comes back at scale
    // 3 and 10 by 6 points.
    auto back = ImageCache::cachedImageWithKey("avatar~iphone");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->scale(), 3);
    EXPECT_EQ(back->size(), (kit::Size{10, 6}));
    EXPECT_TRUE(ImageCache::pathForImageWithKey("avatar~iphone").has_value());
    EXPECT_FALSE(ImageCache::pathForImageWithKey("nothing~iphone").has_value());
}

TEST_F(ImageCacheTest, AMissAtTheScreensScaleMakesTheImageAgain) {
    auto atScreenScale = [this] { return counting(square(kit::Color::white(), ScreenTraits::scale()))(); };
    ASSERT_EQ(ImageCache::cachedImageWithKeyCreateBlock("play-icon", atScreenScale)->scale(), 2);

    kit::Screen::sharedInstance().setProfile(kit::DeviceProfile{"sharp", kit::Idiom::Phone, {375, 667}, 3});
    // The memory entry at scale 2 does not count for the scale-3 screen, so the block runs again
    // and its @3x file is written.
    auto sharp = ImageCache::cachedImageWithKeyCreateBlock("play-icon", atScreenScale);
    EXPECT_EQ(made_, 2) << "the scale-2 image in memory is not served at scale 3";
    EXPECT_EQ(sharp->scale(), 3);

    kit::DispatchQueue::waitUntilAllIdle();
    restart();
    kit::Screen::sharedInstance().setProfile(kit::DeviceProfile::phone());
    EXPECT_EQ(ImageCache::cachedImageWithKeyCreateBlock("play-icon", atScreenScale)->scale(), 2);
    EXPECT_EQ(made_, 2) << "the file at the screen's scale serves";
    // Empties memory and then deletes the @2x file, leaving only the @3x one on disk.
    ImageCache::sharedCache().removeAllObjects();
    kit::DispatchQueue::waitUntilAllIdle();
    std::filesystem::remove(ImageCache::cachePath() / "play-icon~iphone@2x.png");
    restart();
    EXPECT_EQ(ImageCache::cachedImageWithKeyCreateBlock("play-icon", atScreenScale)->scale(), 2);
    EXPECT_EQ(made_, 3) << "the @3x file alone is a miss at scale 2";
}

TEST_F(ImageCacheTest, EmptyResultsLeaveNoTrace) {
    EXPECT_FALSE(ImageCache::cachedImageWithKeyCreateBlock("", counting(square(kit::Color::white()))));
    EXPECT_EQ(made_, 0) << "an empty key never calls the callback";
    // A zero-width image, a null result and a missing callback each give null and are neither held
    // nor written.
    EXPECT_FALSE(ImageCache::cachedImageWithKeyCreateBlock("flat", counting(kit::Image::create({0, 4}, 2))));
    EXPECT_FALSE(ImageCache::cachedImageWithKeyCreateBlock("none", counting(nullptr)));
    EXPECT_FALSE(ImageCache::cachedImageWithKeyCreateBlock("no-callback", nullptr));
    kit::DispatchQueue::waitUntilAllIdle();
    EXPECT_EQ(ImageCache::sharedCache().count(), 0u);
    EXPECT_TRUE(ImageCache::cachedKeys().empty());
    EXPECT_TRUE(fs::is_empty(ImageCache::cachePath()));
}

TEST_F(ImageCacheTest, AThemeChangeMakesNewImagesAndKeepsTheOldFiles) {
    auto icon = Icons::tintedPlayIcon();
    ASSERT_TRUE(icon);
    // The key of the first theme's icon, taken before the switch changes the accent.
    std::string lightKey = "play-icon_" + Hexa::hexaString(*StyleSheet::sharedInstance()->player1Color()) + "~iphone@2x";
    ThemeHandler::sharedInstance()->setTheme(std::string(ThemeHandler::kHiddenTheme));
    auto darkIcon = Icons::tintedPlayIcon();
    ASSERT_TRUE(darkIcon);
    // The hidden theme's accent differs, so the tint and the key differ and the icon is made anew.
    EXPECT_NE(darkIcon, icon);
    kit::DispatchQueue::waitUntilAllIdle();
    auto keys = ImageCache::cachedKeys();
    EXPECT_TRUE(keys.count(lightKey));
    EXPECT_TRUE(keys.count("play-icon_" + Hexa::hexaString(*StyleSheet::sharedInstance()->player1Color()) + "~iphone@2x"));
}

TEST_F(ImageCacheTest, OlderBuildsFoldersAreRemovedInTheBackground) {
    fs::path caches = kit::Paths::caches();
    // A folder of an older build, with a nested folder and a file, next to a folder of another
    // name that must survive.
    fs::create_directories(caches / "Cached images 0" / "inner");
    std::ofstream(caches / "Cached images 0" / "old.png") << "x";
    fs::create_directories(caches / "Other things");
    std::vector<std::string> lines;
    std::mutex linesMutex;
    kit::Log::setCaptureHook([&](kit::LogLevel, const std::string& message) {
        std::lock_guard lock(linesMutex);
        lines.push_back(message);
    });
    // Asking for the current folder sets off the removal of older build folders on a background
    // queue, which waitUntilAllIdle lets finish.
    fs::path current = ImageCache::cachePath();
    kit::DispatchQueue::waitUntilAllIdle();
    EXPECT_TRUE(fs::is_directory(current));
    EXPECT_FALSE(fs::exists(caches / "Cached images 0"));
    EXPECT_TRUE(fs::exists(caches / "Other things"));
    // The hook may run on queue threads, so the list is read under the same lock.
    std::lock_guard lock(linesMutex);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Removing old image cache directory: " + (caches / "Cached images 0").string()),
              lines.end());
}

TEST_F(ImageCacheTest, AFailedWriteIsLoggedAndTheMemoryLevelStillWorks) {
    fs::path folder = ImageCache::cachePath();
    fs::remove_all(folder);
    // A plain file where the folder belongs makes the disk write fail.
    std::ofstream(folder) << "not a folder";
    std::vector<std::string> lines;
    std::mutex linesMutex;
    kit::Log::setCaptureHook([&](kit::LogLevel, const std::string& message) {
        std::lock_guard lock(linesMutex);
        lines.push_back(message);
    });
    auto image = ImageCache::cachedImageWithKeyCreateBlock("broken", counting(square(kit::Color::white())));
    EXPECT_TRUE(image);
    kit::DispatchQueue::waitUntilAllIdle();
    // The second call's block would return null, so an image here comes from memory despite the
    // failed write.
    EXPECT_EQ(ImageCache::cachedImageWithKeyCreateBlock("broken", counting(nullptr)), image);
    EXPECT_EQ(made_, 1);
    std::lock_guard lock(linesMutex);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Could not save image file to disk: broken~iphone@2x.png"),
              lines.end());
    // Removes the plain file so later tests can create the folder.
    fs::remove(folder);
}

TEST(ImageMemoryCache, DropsTheLeastRecentlyUsedBeyondItsBudget) {
    // The budget 3 × 16 × 4 allows 4 bytes for each of the 16 pixels of three scale-1 images.
    ImageMemoryCache cache(3 * 16 * 4); // three 4 × 4 pixel images
    for (const char* key : {"a", "b", "c"}) cache.setObjectForKey(square(kit::Color::white(), 1), key);
    EXPECT_TRUE(cache.objectForKey("a")); // a is now the most recent
    // Adding d goes over the budget; b, now the least recently used, is dropped.
    cache.setObjectForKey(square(kit::Color::white(), 1), "d");
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_FALSE(cache.objectForKey("b"));
    EXPECT_TRUE(cache.objectForKey("a"));
    EXPECT_TRUE(cache.objectForKey("d"));
}
