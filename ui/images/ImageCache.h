#pragma once

#include "kit/graphics/Image.h"
#include "ui/images/ImageMemoryCache.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace velmora::ImageCache {

/// Makes an image on a cache miss; may return none.
using CreateBlock = std::function<kit::ImagePtr()>;

/// The image of a key and tint text ("#RRGGBB") at the screen's scale: from memory, else from its
/// file, else made by `create`, kept in memory and written to disk in the background. An image kept
/// at another scale counts as a miss. None for an empty key, without a
/// callback on a miss, or when the made image is empty.
kit::ImagePtr cachedImageWithKeyTintColorCreateBlock(const std::string& key,
                                                     const std::optional<std::string>& tint,
                                                     const CreateBlock& create);
kit::ImagePtr cachedImageWithKeyCreateBlock(const std::string& key, const CreateBlock& create);
/// Tinted with the text of the theme's player 1 colour.
kit::ImagePtr cachedTintImageWithKeyCreateBlock(const std::string& key, const CreateBlock& create);

/// The key, then "_" and the tint text when there is one, then "~ipad" on the tablet or "~iphone".
std::string fullKeyForKey(const std::string& key, const std::optional<std::string>& tint);
/// The disk level only: the stored file of a full key, read at the scale it was written at.
kit::ImagePtr cachedImageWithKey(const std::string& fullKey);
/// The stored file of a full key: the one at the screen's scale, else one at another scale.
std::optional<std::filesystem::path> pathForImageWithKey(const std::string& fullKey);
/// The names (scaled keys) of the stored files.
std::set<std::string> cachedKeys();
/// "Cached images <build version>" in the caches folder; the first call creates it and removes the
/// folders of other builds in the background.
std::filesystem::path cachePath();
/// Queues the PNG write of an image under its full key at the image's own scale.
void saveImageWithKey(const kit::ImagePtr& image, const std::string& fullKey);
/// The key followed by "@2x" or "@3x" above scale 1; the key itself at scale 1.
std::string addScaleToKey(double scale, const std::string& key);
/// The memory level.
ImageMemoryCache& sharedCache();

/// For tests: forgets the memory level, the folder and its listing, as a new run would (pending
/// writes still finish).
void forgetRunState();

} // namespace velmora::ImageCache
