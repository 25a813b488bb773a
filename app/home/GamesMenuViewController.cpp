/*
 * Runs the home screen: it builds the chrome and the games list on load, keeps the list in step
 * with the game store and the online centre through notifications, places the new-game button,
 * opens games and answers the new-game and game-over dialogs. Each change of games goes through
 * refreshGames, which loads the data source and reloads the list, then refreshLayout, which moves
 * and resizes the button when the list empties or fills. A tapped game goes through
 * pushNewGameFromCellReloadGameAnimated, where an online game is first updated from its match and
 * only then opened, alerted or dropped. Forward transitions fade the chrome and hand the current
 * cell's player image positions to the next screen, and didTransitionForward restores them.
 * Instances come from make, since the data source, the coordinator and self() all need the
 * controller owned by a shared pointer.
 */
#include "app/home/GamesMenuViewController.h"

#include "app/dialogs/NewGameAlertView.h"
#include "app/home/GameScreens.h"
#include "app/home/GamesMenuDataSource.h"
#include "app/home/HomeOnlineCoordinator.h"
#include "app/home/LocalGameCell.h"
#include "app/home/OnlineGameCell.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/store/Game.h"
#include "core/store/GameStore.h"
#include "core/store/StoredGamesLoader.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/views/Button.h"
#include "kit/views/ImageView.h"
#include "kit/views/NavigationController.h"
#include "online/center/OnlineCenter.h"
#include "online/game/OnlineGame.h"
#include "online/game/OnlineGameExport.h"
#include "online/replay/ReplayViewController.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/images/Icons.h"
#include "ui/lists/VLCollectionHeaderView.h"
#include "ui/lists/VLCollectionView.h"
#include "ui/navigation/VLNavigationViewController.h"
#include "ui/popups/ErrorAlertView.h"
#include "ui/popups/ErrorText.h"
#include "ui/screens/VLScrollViewContainer.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

namespace velmora {

namespace {
/// Posted by an online game that changed from its match.
constexpr const char* kOnlineGameDidUpdateGameNotification = "OnlineGameDidUpdateGameNotification";
/// Reads an online game's match back; any other game is up to date as it is.
void updateFromMatch(const std::shared_ptr<Game>& game, GamesMenuViewController::MatchUpdateCompletion done) {
    // A game that is not an OnlineGame completes at once, unchanged and with no error.
    auto online = std::dynamic_pointer_cast<OnlineGame>(game);
    if (!online) return done(game, std::nullopt);
    online->updateWithCompletion(
        [game, done](std::shared_ptr<OnlineGame> updated, std::optional<kit::Error> error) {
            // If the update returns no game, the game passed in goes on, so the caller still has
            // something to open; any error is forwarded either way.
            done(updated ? std::static_pointer_cast<Game>(updated) : game, std::move(error));
        });
}
} // namespace

// The data source link and the coordinator need a shared pointer to this screen, so they are wired
// here rather than in the constructor. A screen built with the constructor alone has no
// coordinator, and every online flow then returns early.
std::shared_ptr<GamesMenuViewController> GamesMenuViewController::make() {
    auto home = std::make_shared<GamesMenuViewController>();
    home->dataSource_->setController(home);
    home->onlineCoordinator_ = std::make_shared<HomeOnlineCoordinator>(home);
    return home;
}

// The match update defaults to updateFromMatch; setMatchUpdate can replace it.
GamesMenuViewController::GamesMenuViewController()
    : dataSource_(std::make_shared<GamesMenuDataSource>())
    , matchUpdate_(updateFromMatch) {}

GamesMenuViewController::~GamesMenuViewController() {
    // Drops any delayed work registered for this object, so none of it runs after destruction.
    kit::cancelAllPerforms(this);
}

std::shared_ptr<GamesMenuViewController> GamesMenuViewController::self() {
    // Valid only once the screen is owned by a shared pointer, as make ensures.
    return std::static_pointer_cast<GamesMenuViewController>(shared_from_this());
}

std::shared_ptr<kit::NavigationController> GamesMenuViewController::navigation() {
    // Null while the screen is not in a navigation stack; callers then do nothing.
    auto* stack = navigationController();
    if (!stack) return nullptr;
    return std::static_pointer_cast<kit::NavigationController>(stack->shared_from_this());
}

void GamesMenuViewController::viewDidLoad() {
    VLViewController::viewDidLoad();
    // Order matters: the buttons and the list must exist before refreshGames reloads the list, and
    // container_ must exist before observeChanges calls loadingGamesChanged.
    buildButtons();
    buildList();
    button_ = std::make_shared<VLIconButton>();
    button_->setExclusiveTouch(true);
    button_->setTitle(Localization::sharedInstance().localizedString("new_game"));
    button_->setSize(VLIconButtonSizeMedium);
    button_->addAction(kit::ControlEventTouchUpInside, [this](kit::Control&) { newGameTapped(); });
    view()->addSubview(button_);
    // The loader is kept for this screen's lifetime; refreshGames shows whatever stored games it
    // has read so far.
    storedGamesLoader_ = StoredGamesLoader::start(Services::gameStore());
    refreshGames();
    observeChanges();
}

void GamesMenuViewController::buildButtons() {
    settingsButton_ = std::make_shared<kit::Button>();
    settingsButton_->setExclusiveTouch(true);
    settingsButton_->addAction(kit::ControlEventTouchUpInside,
                               [this](kit::Control&) { settingsButtonTapped(); });
    view()->addSubview(settingsButton_);
    logoImageView_ = std::make_shared<kit::ImageView>();
    logoImageView_->setContentMode(kit::ContentMode::Center);
    view()->addSubview(logoImageView_);
    gamecenterButton_ = std::make_shared<kit::Button>();
    gamecenterButton_->setExclusiveTouch(true);
    gamecenterButton_->setImage(Icons::bundleImageNamed("leaderboard-icon"));
    // The leaderboard button stays hidden until sign-in; onlineStatusChanged reveals it later.
    gamecenterButton_->setHidden(!OnlineCenter::sharedInstance()->isAuthenticated());
    gamecenterButton_->addAction(kit::ControlEventTouchUpInside,
                                 [this](kit::Control&) { gamecenterButtonTapped(); });
    view()->addSubview(gamecenterButton_);
}

void GamesMenuViewController::buildList() {
    container_ = std::make_shared<VLScrollViewContainer>();
    if (!ScreenTraits::isTablet()) {
        const kit::Size screen = ScreenTraits::size();
        // The shorter screen side keeps the column width the same in both orientations, e.g. a 375
        // × 667 screen gives 375 − 16 = 359.
        container_->setScrollViewMaxWidth(std::min(screen.width, screen.height) - kPhoneColumnSideMargins);
    }
    collectionView_ = VLCollectionView::make(
        dataSource_,
        {VLCollectionView::cellClass<LocalGameCell>(LocalGameCell::kReuseIdentifier),
         VLCollectionView::cellClass<OnlineGameCell>(OnlineGameCell::kReuseIdentifier)},
        VLCollectionView::headerClass<VLCollectionHeaderView>("VLCollectionHeaderView"));
    collectionView_->setAlwaysBounceVertical(true);
    container_->setScrollView(collectionView_);
    view()->addSubview(container_);
}

void GamesMenuViewController::observeChanges() {
    auto& center = kit::NotificationCenter::sharedInstance();
    // Observers hold only a weak pointer, so they never keep the screen alive, and they do nothing
    // once it is gone.
    std::weak_ptr<GamesMenuViewController> weak = self();
    const auto refresh = [weak](const kit::Notification&) {
        if (auto home = weak.lock()) home->refreshGames();
    };
    // A null sender matches posts from any object; the two status observers below match only the
    // shared online centre.
    observations_.push_back(center.addObserver(GameStore::kValueChanged, nullptr, refresh));
    observations_.push_back(center.addObserver(kOnlineGameDidUpdateGameNotification, nullptr, refresh));
    observations_.push_back(
        center.addObserver(OnlineCenter::kWillPresentAuthenticationViewControllerNotification, nullptr,
                           [weak](const kit::Notification&) {
                               // The new-game dialog is closed when the sign-in screen is about to
                               // appear, so the sign-in is not covered by it.
                               if (auto home = weak.lock()) home->forgetAlertView();
                           }));
    auto online = OnlineCenter::sharedInstance();
    observations_.push_back(center.addObserver(OnlineCenter::kStatusDidChangeNotification, online.get(),
                                               [weak](const kit::Notification&) {
                                                   if (auto home = weak.lock()) home->onlineStatusChanged();
                                               }));
    observations_.push_back(center.addObserver(
        OnlineCenter::kLoadingDidChangeNotification, online.get(), [weak](const kit::Notification&) {
            if (auto home = weak.lock())
                home->loadingGamesChanged(OnlineCenter::sharedInstance()->isLoadingGames());
        }));
    // Loading may already be under way before the observer existed, so the current state is
    // applied once here.
    loadingGamesChanged(online->isLoadingGames());
}

void GamesMenuViewController::onlineStatusChanged() {
    // A sign-out changes nothing on this screen.
    if (!OnlineCenter::sharedInstance()->isAuthenticated()) return;
    // The leaderboard button shows from the first sign-in on and is not hidden again.
    if (gamecenterButton_) gamecenterButton_->setHidden(false);
    if (onlineCoordinator_) onlineCoordinator_->authenticationChanged();
}

void GamesMenuViewController::loadingGamesChanged(bool loading) {
    if (!container_) return;
    // The spinner shows only while loading with an empty list; once games exist, they show
    // instead.
    container_->setLoading(loading && !dataSource_->hasGames());
    refreshLayout(true);
}

bool GamesMenuViewController::shouldCenterButton() const {
    // The button is centred only when there are no games and none are loading.
    return !dataSource_->hasGames() && !OnlineCenter::sharedInstance()->isLoadingGames();
}

void GamesMenuViewController::refreshGames() {
    // The centring is compared before and after the reload, so the button moves, animated, only
    // when it flips. For example, the first game to arrive turns true into false, and the large
    // centred button shrinks and drops to the bottom.
    const bool centred = shouldCenterButton();
    auto store = Services::gameStore();
    // The data source receives online games first, then local games, then AI games.
    std::vector<std::shared_ptr<Game>> games = store->onlineGames();
    // Stored games show as the loader reads them.
    for (const auto* list : {&store->storedGamesReadSoFar(GameModeLocal), &store->storedGamesReadSoFar(GameModeAI)})
        games.insert(games.end(), list->begin(), list->end());
    dataSource_->setGames(games);
    if (!collectionView_) return;
    collectionView_->reloadData();
    // Lays the list out now, so refreshLayout reads the list's current width.
    collectionView_->layoutIfNeeded();
    if (shouldCenterButton() != centred) refreshLayout(true);
    // The next layout pass runs viewDidLayoutSubviews, which places everything again without
    // animation.
    view()->setNeedsLayout();
}

void GamesMenuViewController::viewWillAppear(bool animated) {
    VLViewController::viewWillAppear(animated);
    if (container_) container_->layoutIfNeeded();
}

void GamesMenuViewController::didRotateFromInterfaceOrientation(kit::Orientation from) {
    VLViewController::didRotateFromInterfaceOrientation(from);
    if (container_) container_->setNeedsLayout();
}

void GamesMenuViewController::viewDidLayoutSubviews() {
    VLViewController::viewDidLayoutSubviews();
    // At the bottom of the stack there is no back button, so a square of kBackButtonSide at the
    // origin stands in for its frame.
    const kit::Rect back =
        backButton() ? backButton()->frame() : kit::Rect{0, 0, kBackButtonSide, kBackButtonSide};
    settingsButton_->setFrame(back);
    gamecenterButton_->setFrame(
        {view()->bounds().width() - back.x() - back.width(), back.y(), back.width(), back.height()});
    refreshLayout(false);
}

void GamesMenuViewController::refreshLayout(bool animated) {
    // Before viewDidLoad there is nothing to place.
    if (!isViewLoaded() || !button_) return;
    const kit::Size size = view()->bounds().size;
    logoImageView_->setFrame(
        {kLogoStripSideMargin, 0, size.width - 2 * kLogoStripSideMargin, kLogoStripHeight});
    const double top = kLogoStripHeight;
    const bool centred = shouldCenterButton();
    button_->setSize(centred ? VLIconButtonSizeLarge : VLIconButtonSizeMedium);
    const double h = VLIconButton::defaultHeight(button_->size());
    const kit::Size screen = ScreenTraits::size();
    // On a phone the width is the shorter side minus 32, e.g. 375 − 32 = 343; on a tablet it is a
    // fixed 360.
    const double w = ScreenTraits::isTablet()
                         ? kTabletButtonWidth
                         : std::min(screen.width, screen.height) - kPhoneButtonSideMargins;
    const double x = std::round((size.width - w) * 0.5);
    // When centred, the button sits midway in the space below the logo strip. For example, height
    // 667 with a button height of 50 gives 52 + round(565 / 2) = 335. Otherwise it sits 16 above
    // the bottom.
    const double y =
        centred ? top + std::round((size.height - top - h) * 0.5) : size.height - h - kButtonBottomMargin;
    // The first placement is not animated, so the button does not slide in from an empty frame.
    const bool hadFrame = button_->frame().size.width > 0 && button_->frame().size.height > 0;
    kit::View::animate(animated && hadFrame ? kButtonMoveDuration : 0, [&] {
        button_->setFrame({x, y, w, h});
    });
    // The width is refreshed first, so the column width read next is current. The list then spans
    // from the logo strip to 16 above the button, and its height never drops below zero.
    container_->refreshScrollViewWidth();
    const double columnWidth = collectionView_->bounds().width();
    container_->setFrame({std::round((size.width - columnWidth) * 0.5), top, columnWidth,
                          std::max(0.0, y - kButtonBottomMargin - top)});
}

void GamesMenuViewController::navigationBarTapped() {
    if (collectionView_) collectionView_->setContentOffset({0, 0}, true);
}

void GamesMenuViewController::refreshTexts() {
    VLViewController::refreshTexts();
    // The reload redraws every cell with the data source's new texts.
    if (button_) button_->setTitle(Localization::sharedInstance().localizedString("new_game"));
    dataSource_->refreshTexts();
    if (collectionView_) collectionView_->reloadData();
}

void GamesMenuViewController::refreshColors() {
    VLViewController::refreshColors();
    // The base colours still refresh before the view loads; this screen's own views exist only
    // after it.
    if (!isViewLoaded() || !button_) return;
    logoImageView_->setImage(Icons::tintedIconNamed("velmora-logo-small"));
    settingsButton_->setImage(Icons::iconNamedTint("list-icon", StyleSheet::sharedInstance()->textColor()));
    button_->setIconImage(Icons::tintedNewGameIcon());
    button_->refreshColors();
    dataSource_->refreshColors();
    // Reset the cells first: the reload then draws every game again in the new colours.
    for (const auto& cell : collectionView_->visibleCells())
        cell->prepareForReuse();
    collectionView_->reloadData();
}

std::shared_ptr<LocalGameCell> GamesMenuViewController::currentCell() const {
    // Null when no game is current, the cell is off screen, or the cell is not a LocalGameCell.
    if (!currentIndexPath_ || !collectionView_) return nullptr;
    return std::dynamic_pointer_cast<LocalGameCell>(
        collectionView_->cellForItemAtIndexPath(*currentIndexPath_));
}

void GamesMenuViewController::pushNewGameFromCellReloadGameAnimated(
    const std::shared_ptr<Game>& game, const std::shared_ptr<LocalGameCell>& cell, bool reloadGame,
    bool animated) {
    // A null game is ignored.
    if (!game) return;
    // Local and AI games, callers that ask for no reload (a game just made or restarted) and a
    // screen with no update function all open the game at once.
    if (game->mode() != GameModeOnline || !reloadGame || !matchUpdate_) {
        showGameAnimated(game, animated);
        return;
    }
    if (cell) cell->setLoading(true);
    // Weak references: an update that ends after the screen or the cell is gone does nothing to
    // them.
    std::weak_ptr<GamesMenuViewController> weak = self();
    std::weak_ptr<LocalGameCell> weakCell = cell;
    matchUpdate_(game,
                 [weak, weakCell, animated](std::shared_ptr<Game> updated, std::optional<kit::Error> error) {
                     auto home = weak.lock();
                     if (!home) return;
                     auto tapped = weakCell.lock();
                     // The spinner stops before any outcome is chosen.
                     if (tapped) tapped->setLoading(false);
                     // If the data source shows a dialog for the updated game, that dialog takes
                     // over and nothing is pushed.
                     if (home->dataSource_->showAlertViewIfNeededIndexPath(updated, std::nullopt)) return;
                     // A later tap on another game wins: this update no longer opens anything.
                     if (!tapped || !home->dataSource_->isCurrentCell(*tapped)) return;
                     auto online = std::dynamic_pointer_cast<OnlineGame>(updated);
                     // Damaged match data gets its own alert, which opens whatever game it passes
                     // back.
                     if (error && online && OnlineGameExport::isDamagedMatchData(*error))
                         return GameScreens::showDamagedMatchAlert(online, [weak, animated](const auto& game) {
                             if (auto home = weak.lock()) home->showGameAnimated(game, animated);
                         });
                     // Out of reach, the game opens as it was last seen; its screen says why nothing comes.
                     if (error && !ErrorText::isUnreachable(*error))
                         ErrorAlertView::show(error);
                     else
                         home->showGameAnimated(updated, animated);
                 });
}

void GamesMenuViewController::showGameAnimated(const std::shared_ptr<Game>& game, bool animated) {
    // Without a stack or a screen for the game, nothing happens.
    auto stack = navigation();
    auto screen = GameScreens::screenForGame(game);
    if (!stack || !screen) return;
    // The screen's view is loaded before the push.
    screen->view();
    stack->pushViewController(screen, animated);
}

void GamesMenuViewController::showGameOverAlert(const std::shared_ptr<Game>& game) {
    GameScreens::showGameOverAlert(game, self());
}

void GamesMenuViewController::newGameTapped() {
    alertView()->show();
}

const std::shared_ptr<NewGameAlertView>& GamesMenuViewController::alertView() {
    // The dialog is made on first use with this screen as its delegate, so its dismissal reaches
    // alertViewDidDismiss.
    if (!alertView_) {
        alertView_ = NewGameAlertView::make();
        alertView_->setDelegate(std::static_pointer_cast<NewGameAlertViewDelegate>(self()));
    }
    return alertView_;
}

void GamesMenuViewController::forgetAlertView() {
    // Dismissing tells this screen once, which forgets the dialog; a second dismissal does nothing.
    if (auto dialog = alertView_) dialog->dismiss();
    // The reference is cleared even when there was no dialog, which leaves the next alertView call
    // to make a new one.
    alertView_.reset();
}

void GamesMenuViewController::alertViewDidDismiss(VLAlertView& alert) {
    // Only the current dialog is forgotten; a late dismissal of an older dialog leaves a newer one
    // in place.
    if (alertView_.get() == &alert) alertView_.reset();
}

void GamesMenuViewController::newGameTappedModeAiFirstAiLevelAiDelay(VLIconButton* sender, std::uint64_t mode,
                                                                     bool aiFirst, std::uint64_t aiLevel,
                                                                     double aiDelay) {
    // Local and AI games close the dialog first, then push the new game's screen.
    if (mode != GameModeOnline) {
        forgetAlertView();
        auto stack = navigation();
        auto screen = GameScreens::screenForNewGame(static_cast<GameMode>(mode), aiFirst, aiLevel, aiDelay);
        if (stack && screen) stack->pushViewController(screen, true);
        return;
    }
    // Online, the coordinator opens the matchmaker, signing in first if needed. The dialog closes
    // only when the matchmaker is shown; an error leaves it open under the alert.
    if (!onlineCoordinator_) return;
    std::weak_ptr<GamesMenuViewController> weak = self();
    onlineCoordinator_->openMatchmaker(sender, [weak](std::optional<kit::Error> error) {
        if (error) return ErrorAlertView::show(error);
        if (auto home = weak.lock()) home->forgetAlertView();
    });
}

void GamesMenuViewController::playAgainTappedAtIndex(GameOverAlertView& alert, std::size_t index) {
    const auto game = alert.game();
    if (!game) return;
    // The popup is held strongly, so it survives until the restart completes, whose spinner is on
    // the tapped button.
    alert.setLoadingAtIndex(true, index);
    std::weak_ptr<GamesMenuViewController> weak = self();
    auto held = std::static_pointer_cast<GameOverAlertView>(alert.shared_from_this());
    game->restartGame([weak, held, index](std::shared_ptr<Game> fresh, std::optional<kit::Error> error) {
        held->setLoadingAtIndex(false, index);
        if (error) {
            ErrorAlertView::show(error);
            return;
        }
        held->dismiss();
        // The restarted game is pushed without a reload from its match.
        if (auto home = weak.lock()) home->pushNewGameFromCellReloadGameAnimated(fresh, nullptr, false, true);
    });
}

void GamesMenuViewController::sendFriendRequestTappedAtIndex(GameOverAlertView& alert, std::size_t) {
    // Without a coordinator the popup just closes.
    if (onlineCoordinator_)
        onlineCoordinator_->sendFriendRequestForAlert(alert);
    else
        alert.dismiss();
}

void GamesMenuViewController::replayButtonTappedAtIndex(GameOverAlertView& alert, std::size_t) {
    auto stack = navigation();
    const auto game = alert.game();
    // Without a stack or a game the popup closes instead.
    if (!stack || !game) return alert.dismiss();
    // Hidden rather than dismissed: the replay screen is given the popup and can show it again.
    alert.hide();
    auto online = std::dynamic_pointer_cast<OnlineGame>(game);
    // The replay is inverted for an online player who did not create the match.
    const bool invert = online && !online->isCurrentPlayerCreator();
    auto held = std::static_pointer_cast<VLAlertView>(alert.shared_from_this());
    stack->presentViewController(std::make_shared<ReplayViewController>(held, game, invert), true);
}

void GamesMenuViewController::backToMenuButtonTappedAtIndex(GameOverAlertView& alert, std::size_t) {
    alert.dismiss();
}

void GamesMenuViewController::settingsButtonTapped() {
    auto stack = navigation();
    auto settings = GameScreens::settingsScreen();
    if (!stack || !settings) return;
    // The settings screen is kept and presented inside its own navigation controller.
    settings_ = settings;
    stack->presentViewController(VLNavigationViewController::initWithRootViewController(settings), true);
}

void GamesMenuViewController::gamecenterButtonTapped() {
    if (onlineCoordinator_) onlineCoordinator_->presentLeaderboard();
}

void GamesMenuViewController::setChromeAlpha(double alpha) {
    // The five chrome views fade together; any not yet built are skipped.
    for (const std::shared_ptr<kit::View>& chrome : std::initializer_list<std::shared_ptr<kit::View>>{
             settingsButton_, gamecenterButton_, logoImageView_, button_, collectionView_})
        if (chrome) chrome->setAlpha(alpha);
}

std::optional<TransitionInfo>
GamesMenuViewController::willTransitionForward(bool incoming, double duration,
                                               const std::optional<TransitionInfo>& info) {
    // When this screen is coming back, it only lays out again and hands nothing on.
    if (incoming) {
        refreshLayout(false);
        return std::nullopt;
    }
    // Presenting a navigation controller, such as the settings one, keeps the chrome as it is.
    if (info && info->toViewControllerClass == std::type_index(typeid(VLNavigationViewController)))
        return std::nullopt;
    // The chrome fades over 75% of the transition, e.g. 0.3 s of a 0.4 s one.
    kit::View::animate(duration * kFadeShare, [this] { setChromeAlpha(0); });
    auto cell = currentCell();
    if (!cell) return std::nullopt;
    // The cell's player images are hidden and their positions in this view handed on, so the next
    // screen can take them over.
    cell->hidePlayerImages();
    TransitionInfo handed;
    handed.playerImage1Position = cell->playerImage1PositionInView(*view());
    handed.playerImage2Position = cell->playerImage2PositionInView(*view());
    handed.playerImageSize = cell->playerImageSize();
    return handed;
}

void GamesMenuViewController::didTransitionForward(bool incoming) {
    // Once this screen has been covered, the images and the chrome are restored and the current
    // game is forgotten, so a return shows the screen as it was.
    if (incoming) return;
    if (auto cell = currentCell()) cell->showPlayerImages();
    currentIndexPath_.reset();
    setChromeAlpha(1);
}

} // namespace velmora
