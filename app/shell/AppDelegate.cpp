/*
 * Sets up the services, then shows the splash inside a container controller, and moves from one
 * root screen to the next by hand. transitionFromTo adds the next screen beneath the current one
 * and sends the will-transition notices. After kRootTransitionDuration it calls
 * transitionTerminated, which removes the old screen and, for the home stack, makes that stack the
 * window's root. rootTransitionRunning_ and pendingGame_ hold back an online game request until
 * the running transition ends. Each screen controller is made on first use and kept in a member.
 */
#include "app/shell/AppDelegate.h"

#include "app/home/GameMatchID.h"
#include "app/home/GamesMenuViewController.h"
#include "app/shell/ProgramWiring.h"
#include "app/splash/SplashViewController.h"
#include "core/services/Analytics.h"
#include "core/services/Services.h"
#include "core/store/GameStore.h"
#include "kit/foundation/DeploymentSettings.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/host/Application.h"
#include "kit/telemetry/CrashReporter.h"
#include "kit/views/Screen.h"
#include "kit/views/Window.h"
#include "online/center/OnlineCenter.h"
#include "tutorial/screens/TutorialGameViewController.h"
#include "tutorial/welcome/TutorialWelcomeViewController.h"
#include "ui/navigation/VLNavigationViewController.h"

#include <utility>

namespace velmora {

namespace {
constexpr const char* kTransitionKey = "transitionTerminated";
constexpr const char* kCrashReporterKeySetting = "crashReporterApiKey";
} // namespace

AppDelegate::~AppDelegate() {
    // Drops the delayed transitionTerminated scheduled with this object as owner, so it cannot
    // fire after destruction.
    kit::cancelAllPerforms(this);
}

bool AppDelegate::didFinishLaunching(kit::Application& application) {
    // Runs first, so the computer player and replay hooks exist before any later step makes or
    // reads a game.
    ProgramWiring::install();
    auto& crashReporter = kit::CrashReporter::sharedInstance();
    // Starts the reporter only once, with its key read from the deployment settings.
    if (!crashReporter.isStarted())
        crashReporter.start(kit::DeploymentSettings::sharedInstance().string(kCrashReporterKeySetting));
    Services::analytics()->setup();
    Services::analytics()->updateSessionID();
    auto onlineCenter = OnlineCenter::sharedInstance();
    onlineCenter->setup();
    // The handler is stored by the online center, so it holds the delegate weakly and does nothing
    // once the delegate is gone.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    onlineCenter->setShowGameHandler([weak](const std::string& matchID) {
        auto self = weak.lock();
        if (!self) return;
        // Opens the first stored online game whose match ID matches, without updating it. Null
        // entries are skipped, and an unknown ID opens nothing.
        for (const auto& game : Services::gameStore()->onlineGames())
            if (game && matchIDOfGame(*game) == matchID) return self->showGameShouldUpdate(game, false);
    });
    application.setStatusBarHidden(true);

    window_ = std::make_shared<kit::Window>(kit::Screen::sharedInstance().bounds());
    window_->setBackgroundColor(kit::Color::black());
    containerController_ = std::make_shared<kit::ViewController>();
    const auto& splash = splashViewController();
    containerController_->addChildViewController(splash);
    containerController_->view()->addSubview(splash->view());
    window_->setRootViewController(containerController_);
    window_->makeKeyAndVisible();
    // Set last; a game request clears it, so the splash's end then leads nowhere.
    shouldTransitionAfterSplash_ = true;
    return true;
}

void AppDelegate::willEnterForeground(kit::Application&) {
    Services::analytics()->updateSessionID();
    // Reloads the online matches with no completion.
    OnlineCenter::sharedInstance()->loadExistingGames(nullptr);
}

const std::shared_ptr<SplashViewController>& AppDelegate::splashViewController() {
    if (!splashViewController_) splashViewController_ = std::make_shared<SplashViewController>();
    return splashViewController_;
}

const std::shared_ptr<GamesMenuViewController>& AppDelegate::gamesMenuViewController() {
    if (!gamesMenuViewController_) gamesMenuViewController_ = GamesMenuViewController::make();
    return gamesMenuViewController_;
}

const std::shared_ptr<TutorialWelcomeViewController>& AppDelegate::welcomeViewController() {
    if (!welcomeViewController_) {
        welcomeViewController_ = std::make_shared<TutorialWelcomeViewController>();
        // shared_from_this requires that this delegate is owned by a shared_ptr.
        welcomeViewController_->setDelegate(
            std::static_pointer_cast<TutorialWelcomeDelegate>(shared_from_this()));
    }
    return welcomeViewController_;
}

const std::shared_ptr<TutorialGameViewController>& AppDelegate::tutorialViewController() {
    if (!tutorialViewController_) {
        tutorialViewController_ = TutorialGameViewController::initFromSettings(false);
        tutorialViewController_->setDelegate(
            std::static_pointer_cast<TutorialViewControllerDelegate>(shared_from_this()));
    }
    return tutorialViewController_;
}

bool AppDelegate::shouldShowTutorial() const {
    return !kit::UserDefaults::sharedInstance().boolForKey(kTutorialAlreadyShownKey);
}

void AppDelegate::splashDidFinish() {
    // A game shown during the splash has already replaced the root, so no transition follows.
    if (!shouldTransitionAfterSplash_) return;
    if (shouldShowTutorial())
        transitionFromTo(splashViewController(), welcomeViewController());
    else
        transitionFromTo(splashViewController(), gamesMenuViewController());
}

void AppDelegate::showTutorial() {
    transitionFromTo(welcomeViewController(), tutorialViewController());
}

void AppDelegate::showMenu() {
    transitionFromTo(welcomeViewController(), gamesMenuViewController());
    // The flag is stored only after the transition has started.
    kit::UserDefaults::sharedInstance().setBool(kTutorialAlreadyShownKey, true);
}

void AppDelegate::tutorialDidFinish() {
    transitionFromTo(tutorialViewController(), gamesMenuViewController());
    kit::UserDefaults::sharedInstance().setBool(kTutorialAlreadyShownKey, true);
}

void AppDelegate::transitionFromTo(const std::shared_ptr<kit::ViewController>& from,
                                   std::shared_ptr<kit::ViewController> to) {
    // With either side missing, nothing starts and the running flag stays as it was.
    if (!from || !to) return;
    // The home screen travels inside a new navigation stack; the stack, not the menu itself, is
    // what gets added and later becomes the root.
    if (std::dynamic_pointer_cast<GamesMenuViewController>(to))
        to = VLNavigationViewController::initWithRootViewController(to);
    // Set before anything else, so a game request arriving from here on is deferred.
    rootTransitionRunning_ = true;
    const double duration = startTransitionFromTo(*from, *to);
    containerController_->addChildViewController(to);
    const auto& container = containerController_->view();
    to->view()->setFrame(container->bounds());
    // Inserted below, so the current screen stays on top while it animates away.
    container->insertSubviewBelow(to->view(), from->view().get());
    from->beginAppearanceTransition(false, true);
    to->beginAppearanceTransition(true, true);
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The lambda holds both controllers until it runs; the key lets the destructor cancel it.
    kit::performAfter(this, kTransitionKey, duration, [weak, from, to] {
        if (auto self = weak.lock()) self->transitionTerminated(from, to);
    });
}

double AppDelegate::startTransitionFromTo(kit::ViewController& from, kit::ViewController& to) {
    // The leaving screen's notice returns info that is handed on to the arriving screen's notice.
    const auto info = VLViewControllerTransitionProtocol::sendWillTransitionForward(
        &from, false, kRootTransitionDuration, std::nullopt);
    VLViewControllerTransitionProtocol::sendWillTransitionForward(&to, true, kRootTransitionDuration, info);
    return kRootTransitionDuration;
}

void AppDelegate::transitionTerminated(const std::shared_ptr<kit::ViewController>& from,
                                       const std::shared_ptr<kit::ViewController>& to) {
    // The old screen leaves the view tree and its parent before the appearance transitions end.
    from->view()->removeFromSuperview();
    from->removeFromParentViewController();
    from->endAppearanceTransition();
    to->endAppearanceTransition();
    // The stack is detached from the container and becomes the window's root, which replaces the
    // container.
    if (auto stack = std::dynamic_pointer_cast<VLNavigationViewController>(to)) {
        stack->removeFromParentViewController();
        window_->setRootViewController(stack);
        // Touching view() makes the top screen load its view.
        if (const auto& top = stack->topViewController()) top->view();
    }
    VLViewControllerTransitionProtocol::sendDidTransitionForward(from.get(), false);
    VLViewControllerTransitionProtocol::sendDidTransitionForward(to.get(), true);
    // The splash is let go only when it was the screen that left.
    if (from == splashViewController_) releaseSplash();
    rootTransitionRunning_ = false;
    // The pending request is cleared before it is shown, so it runs once.
    if (auto request = std::exchange(pendingGame_, std::nullopt)) showGameNow(*request);
}

void AppDelegate::showGameShouldUpdate(const std::shared_ptr<Game>& game, bool shouldUpdate) {
    shouldTransitionAfterSplash_ = false;
    // Only the latest request is kept; a second one during the same transition replaces the first.
    if (rootTransitionRunning_) {
        pendingGame_ = GameRequest{game, shouldUpdate};
        return;
    }
    showGameNow({game, shouldUpdate});
}

void AppDelegate::showGameNow(const GameRequest& request) {
    const auto& home = gamesMenuViewController();
    // Each call builds a fresh stack with the home screen as root and makes it the window's root,
    // discarding whatever root was there.
    auto stack = VLNavigationViewController::initWithRootViewController(home);
    window_->setRootViewController(stack);
    releaseSplash();
    // Pushes the game without a source cell and without animation, reloading it when shouldUpdate
    // is true.
    home->pushNewGameFromCellReloadGameAnimated(request.game, nullptr, request.shouldUpdate, false);
}

// Nothing of a splash that is gone stays behind (its finishing call goes with it).
void AppDelegate::releaseSplash() {
    // The member is cleared even when the splash has no parent, so a later splashViewController()
    // call makes a new one.
    const auto splash = std::exchange(splashViewController_, nullptr);
    if (!splash || !splash->parentViewController()) return;
    splash->view()->removeFromSuperview();
    splash->removeFromParentViewController();
}

} // namespace velmora
