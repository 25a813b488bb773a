#pragma once

namespace velmora {

/// Told by the splash screen when its time is up; the application delegate answers it.
class SplashViewControllerDelegate {
public:
    virtual ~SplashViewControllerDelegate() = default;
    virtual void splashDidFinish() = 0;
};

} // namespace velmora
