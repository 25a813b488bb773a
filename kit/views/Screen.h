#pragma once

#include "kit/graphics/Rect.h"
#include "kit/views/DeviceProfile.h"

namespace kit {

/// The one screen the program shows on: the device profile in use and its current orientation.
/// The host sets it up before the window is made; views read idiom, size and scale from it.
class Screen {
public:
    static Screen& sharedInstance();

    const DeviceProfile& profile() const { return profile_; }
    Idiom idiom() const { return profile_.idiom; }
    double scale() const { return profile_.scale; }
    Orientation orientation() const { return orientation_; }
    /// The screen in points, in the current orientation, at the origin.
    Rect bounds() const;

    void setProfile(DeviceProfile profile) { profile_ = std::move(profile); }
    /// Only changes the record; `Window::rotateTo` turns the interface and tells its observers.
    void setOrientation(Orientation orientation) { orientation_ = orientation; }

private:
    Screen() = default;

    DeviceProfile profile_ = DeviceProfile::phone();
    Orientation orientation_ = Orientation::Portrait;
};

} // namespace kit
