#pragma once

#include "app/splash/SplashViewControllerDelegate.h"
#include "kit/host/ApplicationDelegate.h"
#include "tutorial/screens/TutorialViewControllerDelegate.h"
#include "tutorial/welcome/TutorialWelcomeDelegate.h"

#include <memory>
#include <optional>

namespace kit {
class ViewController;
class Window;
} // namespace kit

namespace velmora {

class Game;
class GamesMenuViewController;
class SplashViewController;
class TutorialGameViewController;
class TutorialWelcomeViewController;

/// The program's start: the outside services in their fixed order, the black window with the splash
/// screen in a plain container, then the 0.4 s hand-driven root transition to the home screen in its
/// navigation stack; on the first run the welcome screen and the tutorial come between. The splash shows
/// once: it is let go as soon as it is gone. Also opens a game the online service asks for, and renews the
/// analytics session and the online matches on each return to the foreground. Main thread only.
class AppDelegate : public kit::ApplicationDelegate,
                    public SplashViewControllerDelegate,
                    public TutorialWelcomeDelegate,
                    public TutorialViewControllerDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    static constexpr double kRootTransitionDuration = 0.4;
    static constexpr const char* kTutorialAlreadyShownKey = "TutorialAlreadyShown";

    ~AppDelegate() override;

    bool didFinishLaunching(kit::Application& application) override;
    void willEnterForeground(kit::Application& application) override;
    void splashDidFinish() override;
    // TutorialWelcomeDelegate
    void showTutorial() override;
    /// Home, and the tutorial counts as shown.
    void showMenu() override;
    // TutorialViewControllerDelegate: home, and the tutorial counts as shown.
    void tutorialDidFinish() override;
    /// While "TutorialAlreadyShown" is not set.
    bool shouldShowTutorial() const;

    /// Moves the window from the screen shown to the next one; the home screen arrives in a new
    /// navigation stack that becomes the window's root at the end.
    void transitionFromTo(const std::shared_ptr<kit::ViewController>& from,
                          std::shared_ptr<kit::ViewController> to);
    /// Shows the home screen with the game's screen on top at once. Asked during a root transition,
    /// it waits for the transition's end, so the transition cannot put its own screen back over it.
    void showGameShouldUpdate(const std::shared_ptr<Game>& game, bool shouldUpdate);

    bool shouldTransitionAfterSplash() const { return shouldTransitionAfterSplash_; }
    bool isRootTransitionRunning() const { return rootTransitionRunning_; }
    const std::shared_ptr<kit::Window>& window() const { return window_; }
    const std::shared_ptr<kit::ViewController>& containerController() const { return containerController_; }
    const std::shared_ptr<SplashViewController>& splashViewController();
    const std::shared_ptr<GamesMenuViewController>& gamesMenuViewController();
    const std::shared_ptr<TutorialWelcomeViewController>& welcomeViewController();
    const std::shared_ptr<TutorialGameViewController>& tutorialViewController();

private:
    struct GameRequest {
        std::shared_ptr<Game> game;
        bool shouldUpdate = false;
    };

    double startTransitionFromTo(kit::ViewController& from, kit::ViewController& to);
    void transitionTerminated(const std::shared_ptr<kit::ViewController>& from,
                              const std::shared_ptr<kit::ViewController>& to);
    void showGameNow(const GameRequest& request);
    void releaseSplash();

    bool shouldTransitionAfterSplash_ = false;
    bool rootTransitionRunning_ = false;
    std::optional<GameRequest> pendingGame_;
    std::shared_ptr<kit::Window> window_;
    std::shared_ptr<SplashViewController> splashViewController_;
    std::shared_ptr<GamesMenuViewController> gamesMenuViewController_;
    std::shared_ptr<TutorialWelcomeViewController> welcomeViewController_;
    std::shared_ptr<TutorialGameViewController> tutorialViewController_;
    std::shared_ptr<kit::ViewController> containerController_;
};

} // namespace velmora
