#pragma once

#include "kit/graphics/Image.h"

#include <functional>

namespace velmora {

/// A player whose photo arrives later (an online player): avatars ask it for the photo and show
/// what it answers, none meaning the initials. One asker per size is kept: the newest one wins and
/// hears of every later photo of that size. Main thread only.
class PlayerPhotoSource {
public:
    using PictureCallback = std::function<void(kit::ImagePtr)>;

    virtual ~PlayerPhotoSource() = default;

    /// Keeps the callback; calls it now when the small photo is there.
    virtual void retrieveSmallPicture(PictureCallback callback) = 0;
    /// Keeps the callback, loads the normal photo unless it is there or loading, and calls the
    /// callback now with the normal photo, else the small one, else none.
    virtual void retrieveNormalPicture(PictureCallback callback) = 0;
    void retrievePictureCompletion(bool small, PictureCallback callback) {
        small ? retrieveSmallPicture(std::move(callback)) : retrieveNormalPicture(std::move(callback));
    }
};

} // namespace velmora
