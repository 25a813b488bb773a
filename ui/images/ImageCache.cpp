/*
 * Caches images at two levels: the memory cache, and PNG files in a folder named after the build,
 * whose file names are the full key plus a scale suffix. A lookup builds the full key from key,
 * tint and device, then tries memory, then the file at the screen's scale, then the create block.
 * A made image is kept in memory and written by a serial background queue. The folder path and the
 * set of stored names are built lazily and held in one mutex-guarded state, and forgetRunState
 * clears both so the next call rebuilds them.
 */
#include "ui/images/ImageCache.h"

#include "core/services/Services.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "ui/style/Hexa.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"

#include <cmath>
#include <cstdio>
#include <mutex>

namespace velmora::ImageCache {
namespace {

constexpr const char* kFolderPrefix = "Cached images";
constexpr const char* kSavingQueue = "Image Cache Saving";

// The disk level's state: shared between the main thread and the saving queue, so always locked.
struct DiskState {
    std::mutex mutex;
    std::optional<std::filesystem::path> folder;
    std::optional<std::set<std::string>> keys;
};

DiskState& disk() {
    static DiskState state;
    return state;
}

std::string folderName() {
    return std::string(kFolderPrefix) + " " + kit::Bundle::buildVersion();
}

void removeOldFolders(const std::filesystem::path& caches, const std::string& current) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(caches, error)) {
        std::string name = entry.path().filename().string();
        // rfind at position 0 tests for the prefix only, so folders of other names in caches are
        // never touched, and the current build's folder is skipped.
        if (name.rfind(kFolderPrefix, 0) != 0 || name == current) continue;
        kit::logInfo("Removing old image cache directory: " + entry.path().string());
        std::error_code removal;
        std::filesystem::remove_all(entry.path(), removal);
        if (removal)
            kit::logError("Could not remove old image cache directory at path " + entry.path().string() +
                          ": " + removal.message());
    }
}

// Callers must hold the state's mutex. The first call fixes the path, creates the folder (a
// failure is only logged and the path is still kept) and queues the cleanup of other builds'
// folders. Later calls return the stored path, so the cleanup runs once per run, or again after
// forgetRunState.
std::filesystem::path folderLocked(DiskState& state) {
    if (state.folder) return *state.folder;
    std::filesystem::path caches = kit::Paths::caches();
    std::string name = folderName();
    state.folder = caches / name;
    std::error_code error;
    std::filesystem::create_directories(*state.folder, error);
    if (error) kit::logError(error.message());
    // The task gets copies of the path and the name and never touches the locked state, so it
    // needs no lock.
    kit::DispatchQueue::global().async([caches, name] { removeOldFolders(caches, name); });
    return *state.folder;
}

// The set is emplaced before the folder is listed, so a listing error leaves an empty set that is
// not listed again until forgetRunState; saves add their names as they finish.
std::set<std::string>& keysLocked(DiskState& state) {
    if (state.keys) return *state.keys;
    state.keys.emplace();
    std::filesystem::path folder = folderLocked(state);
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) {
        kit::logError("Error listing directory " + folder.string() + ": " + error.message());
        return *state.keys;
    }
    for (const auto& entry : it)
        if (entry.path().extension() == ".png") state.keys->insert(entry.path().stem().string());
    return *state.keys;
}

// The stored file of a full key with the scale it was written at; the screen's scale first.
std::optional<std::pair<std::filesystem::path, double>> storedFile(const std::string& fullKey) {
    double screenScale = ScreenTraits::scale();
    // The screen's scale comes first, then 3, 2 and 1 without repeating it: on a 2x screen the
    // order is 2, 3, 1.
    std::vector<double> scales{screenScale};
    for (double s : {3.0, 2.0, 1.0})
        if (s != screenScale) scales.push_back(s);
    DiskState& state = disk();
    std::lock_guard lock(state.mutex);
    const auto& keys = keysLocked(state);
    for (double scale : scales) {
        std::string scaled = addScaleToKey(scale, fullKey);
        // The scale is returned with the path so the file can be decoded at the scale it was
        // written at.
        if (keys.count(scaled)) return std::make_pair(folderLocked(state) / (scaled + ".png"), scale);
    }
    return std::nullopt;
}

} // namespace

std::string addScaleToKey(double scale, const std::string& key) {
    // Scale 1 or below adds nothing. Above it, %.0f rounds the scale to a whole number: 2 gives
    // "@2x", and 2.6 gives "@3x".
    if (scale <= 1) return key;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "@%.0fx", scale);
    return key + suffix;
}

std::string fullKeyForKey(const std::string& key, const std::optional<std::string>& tint) {
    std::string full = key;
    // An empty tint adds no "_" part, so it shares the untinted key: "star" with "#FF0000" gives
    // "star_#FF0000~iphone" on a phone.
    if (tint && !tint->empty()) full += "_" + *tint;
    full += ScreenTraits::isTablet() ? "~ipad" : "~iphone";
    return full;
}

ImageMemoryCache& sharedCache() {
    static ImageMemoryCache cache;
    return cache;
}

std::filesystem::path cachePath() {
    DiskState& state = disk();
    std::lock_guard lock(state.mutex);
    return folderLocked(state);
}

std::set<std::string> cachedKeys() {
    DiskState& state = disk();
    std::lock_guard lock(state.mutex);
    return keysLocked(state);
}

std::optional<std::filesystem::path> pathForImageWithKey(const std::string& fullKey) {
    auto file = storedFile(fullKey);
    if (!file) return std::nullopt;
    return file->first;
}

kit::ImagePtr cachedImageWithKey(const std::string& fullKey) {
    auto file = storedFile(fullKey);
    if (!file) return nullptr;
    return kit::Image::readPNG(file->first, file->second);
}

void saveImageWithKey(const kit::ImagePtr& image, const std::string& fullKey) {
    if (!image) return;
    // Encoding and writing run on one serial queue, in the order saves were queued and off the
    // caller's thread. The image and key are captured by value, so they outlive the call.
    kit::DispatchQueue::serial(kSavingQueue).async([image, fullKey] {
        std::vector<uint8_t> data = image->pngData();
        // The file is named at the image's own scale, which may differ from the screen's.
        std::string scaledKey = addScaleToKey(image->scale(), fullKey);
        std::string fileName = scaledKey + ".png";
        if (data.empty()) {
            kit::logError("Cannot save image " + fileName + " with no data");
            return;
        }
        // cachePath takes the mutex itself, so it must be called before the lock below. Calling it
        // while holding that non-recursive mutex would deadlock.
        std::filesystem::path file = cachePath() / fileName;
        if (!kit::writeFileAtomically(file, data).ok()) {
            kit::logError("Could not save image file to disk: " + fileName);
            return;
        }
        DiskState& state = disk();
        std::lock_guard lock(state.mutex);
        // The name is added only after the file is written, so a lookup never finds a name whose
        // file is not yet complete.
        keysLocked(state).insert(scaledKey);
    });
}

kit::ImagePtr cachedImageWithKeyTintColorCreateBlock(const std::string& key,
                                                     const std::optional<std::string>& tint,
                                                     const CreateBlock& create) {
    if (key.empty()) return nullptr;
    std::string fullKey = fullKeyForKey(key, tint);
    // Only an image at the screen's scale is served: one kept from another scale would look soft
    // (or too large) after a scale change, so it is made again.
    const double screenScale = ScreenTraits::scale();
    // A hit at another scale is ignored and stays in memory until the newly made image replaces it
    // under the same key.
    if (auto image = sharedCache().objectForKey(fullKey); image && image->scale() == screenScale)
        return image;
    // Kept in memory once read: a list redrawing its rows would otherwise decode the file each time.
    if (auto file = storedFile(fullKey); file && file->second == screenScale)
        if (auto image = kit::Image::readPNG(file->first, file->second)) {
            sharedCache().setObjectForKey(image, fullKey);
            return image;
        }
    // Without a block, a miss returns none and nothing is stored.
    if (!create) return nullptr;
    kit::ImagePtr image = create();
    // An image with no pixels is neither kept nor saved, so it is made again on the next call.
    if (!image || image->pixelWidth() == 0 || image->pixelHeight() == 0) return nullptr;
    sharedCache().setObjectForKey(image, fullKey);
    // The image goes into memory first, so it is served at once while its file is still being
    // written.
    saveImageWithKey(image, fullKey);
    return image;
}

kit::ImagePtr cachedImageWithKeyCreateBlock(const std::string& key, const CreateBlock& create) {
    return cachedImageWithKeyTintColorCreateBlock(key, std::nullopt, create);
}

kit::ImagePtr cachedTintImageWithKeyCreateBlock(const std::string& key, const CreateBlock& create) {
    // With no player 1 colour the tint is empty, and the key matches the untinted one.
    auto accent = StyleSheet::sharedInstance()->player1Color();
    std::optional<std::string> tint;
    if (accent) tint = Hexa::hexaString(*accent);
    return cachedImageWithKeyTintColorCreateBlock(key, tint, create);
}

void forgetRunState() {
    sharedCache().removeAllObjects();
    DiskState& state = disk();
    std::lock_guard lock(state.mutex);
    // Resetting the folder makes the next call recreate it and queue the cleanup again; resetting
    // the keys forces a fresh listing.
    state.folder.reset();
    state.keys.reset();
}

} // namespace velmora::ImageCache
