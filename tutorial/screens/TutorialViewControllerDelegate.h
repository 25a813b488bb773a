#pragma once

namespace velmora {

/// Hears that the tutorial was finished or skipped.
class TutorialViewControllerDelegate {
public:
    virtual ~TutorialViewControllerDelegate() = default;
    virtual void tutorialDidFinish() = 0;
};

} // namespace velmora
