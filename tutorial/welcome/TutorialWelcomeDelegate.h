#pragma once

namespace velmora {

/// The welcome screen's two ways on, answered by the application delegate.
class TutorialWelcomeDelegate {
public:
    virtual ~TutorialWelcomeDelegate() = default;
    /// The tutorial button was tapped.
    virtual void showTutorial() = 0;
    /// The skip button was tapped.
    virtual void showMenu() = 0;
};

} // namespace velmora
