/*
 * Plays the tutorial script on the game screen. The step manager holds the cursor.
 * showCurrentStepFromBackButton reads the current step and sub-step and may collapse and re-form
 * the board first; showStepSubStepReloadPlayerCardsAnimated then loads the counters, hands the
 * sub-step to the ruler, sets the bubble, marks the just-played squares, makes the expected square
 * bounce and schedules the scripted play. The ruler calls tilePlayed after each applied play and
 * expectedPlayMissed after a wrong tap. tilePlayed and bubble taps go through showNextStep, and
 * Back steps the cursor back first. generation_ and finished_ gate every delayed call, and finish
 * tells the delegate only once.
 */
#include "tutorial/screens/TutorialGameViewController.h"

#include "core/services/Localization.h"
#include "core/board/BoardValues.h"
#include "core/game/ExtraPlayQueue.h"
#include "core/game/Gameboard.h"
#include "core/game/Player.h"
#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileView.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "game_screen/cards/PlaysLeftView.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/views/BackButton.h"
#include "kit/views/Label.h"
#include "tutorial/screens/TutorialBoardMotion.h"
#include "tutorial/script/TutorialPositions.h"
#include "ui/images/Icons.h"
#include "ui/style/StyleSheet.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Side of the square frames given to the Back and Skip buttons in the top corners.
constexpr double cornerButtonSide = 52;
constexpr double backFadeDuration = 0.25;
constexpr double opacityDuration = 0.4;
// Wait before the first sub-step appears when the tutorial is not opened from settings.
constexpr double firstRunDisplayDelay = 0.8;
// Gap between a hint point and the edge of a plays-left row; tileOffset is the same gap for a
// square.
constexpr double playsLeftOffset = 14;
constexpr double tileOffset = 4;

// std::round rounds halves away from zero, so 12.5 becomes 13.
double whole(double value) {
    return std::round(value);
}

std::string describe(TilePosition position) {
    return "(" + std::to_string(position.x) + ", " + std::to_string(position.y) + ")";
}

bool isOnBoard(TilePosition position, const Gameboard& gameboard) {
    return TutorialPositions::isOnBoard(position, gameboard.tileNumberBySide());
}

} // namespace

// The game is built from the step under the new screen's step manager, so the screen must exist
// first. If the ruler is not a TutorialGameRuler, the cast yields null and no delegate is set. The
// ruler keeps the screen only weakly.
std::shared_ptr<TutorialGameViewController>
TutorialGameViewController::initFromSettings(bool fromSettings, const kit::Bundle& bundle) {
    auto screen = std::make_shared<TutorialGameViewController>(fromSettings, bundle);
    auto game = TutorialGame::initWithStep(screen->stepManager_.currentStep().get());
    screen->setBaseGame(game);
    if (auto ruler = screen->tutorialRuler()) ruler->setTutoDelegate(screen);
    return screen;
}

TutorialGameViewController::TutorialGameViewController(bool fromSettings, const kit::Bundle& bundle)
    : fromSettings_(fromSettings)
    , stepManager_(fromSettings, bundle) {}

// Drops every perform still registered under this screen.
TutorialGameViewController::~TutorialGameViewController() {
    kit::cancelAllPerforms(this);
}

std::shared_ptr<TutorialGameViewController> TutorialGameViewController::self() {
    return std::static_pointer_cast<TutorialGameViewController>(shared_from_this());
}

std::shared_ptr<TutorialGameRuler> TutorialGameViewController::tutorialRuler() const {
    return std::dynamic_pointer_cast<TutorialGameRuler>(ruler());
}

void TutorialGameViewController::viewDidLoad() {
    BaseGameViewController::viewDidLoad();
    // The base class's back button goes away; here Back means lastSubStepButton_.
    if (backButton()) backButton()->removeFromSuperview();
    setBackButton(nullptr);

    auto board = std::make_shared<GameboardView>();
    setGameboardView(board);
    if (game() && game()->gameboard()) board->setupWithGameboard(*game()->gameboard());
    // The board is added before the popover and the buttons, so they sit above it.
    view()->addSubview(board);

    popoverView_ = TutorialPopoverView::make();
    popoverView_->setDelegate(std::static_pointer_cast<TutorialPopoverViewDelegate>(self()));
    view()->addSubview(popoverView_);

    std::weak_ptr<TutorialGameViewController> weak = self();
    skipButton_ = std::make_shared<kit::BackButton>(); // the tutorial's way out
    // The action captures the screen weakly, so the button does not keep its own screen alive.
    skipButton_->addAction(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto screen = weak.lock()) screen->skipTapped();
    });
    view()->addSubview(skipButton_);
    lastSubStepButton_ = std::make_shared<kit::Button>();
    // Back starts hidden; showCurrentStepFromBackButton fades it in anywhere but the very first
    // sub-step.
    lastSubStepButton_->setAlpha(0);
    lastSubStepButton_->addAction(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto screen = weak.lock()) screen->lastSubStepTapped();
    });
    view()->addSubview(lastSubStepButton_);

    // Square taps go to the ruler, whose checks admit only the expected play.
    if (auto ruler = tutorialRuler())
        tileGestureController()->setDelegate(std::static_pointer_cast<TileViewDelegate>(ruler));
}

void TutorialGameViewController::viewWillAppear(bool animated) {
    BaseGameViewController::viewWillAppear(animated);
    // Only on a first run is the board prepared for its animated appearance; from settings it is
    // shown as it stands.
    if (!fromSettings_ && gameboardView()) gameboardView()->prepareToAnimate();
    bringOverlaysToFront();
}

void TutorialGameViewController::viewDidAppear(bool animated) {
    BaseGameViewController::viewDidAppear(animated);
    if (fromSettings_) {
        showCurrentStepFromBackButton(false, false);
        return;
    }
    // A new generation ties the first display to this appearance; disappearing before the delay
    // ends cancels it.
    ++generation_;
    afterDelayForThisSubStep("firstDisplay", firstRunDisplayDelay,
                             [this] { showCurrentStepFromBackButton(false, false); });
}

void TutorialGameViewController::viewDidDisappear(bool animated) {
    BaseGameViewController::viewDidDisappear(animated);
    // Nothing scheduled for this screen plays while it is gone; showing it again shows its sub-step anew.
    ++generation_;
    kit::cancelAllPerforms(this);
}

void TutorialGameViewController::bringOverlaysToFront() {
    if (!isViewLoaded()) return;
    // Each overlay is raised in turn, so Skip ends on top, then Back, then the bubble.
    for (const kit::View* overlay :
         {static_cast<kit::View*>(popoverView_.get()), static_cast<kit::View*>(lastSubStepButton_.get()),
          static_cast<kit::View*>(skipButton_.get())})
        if (overlay) view()->bringSubviewToFront(overlay);
}

void TutorialGameViewController::refreshColors() {
    BaseGameViewController::refreshColors();
    // Both buttons are created together in viewDidLoad; before that there is nothing to tint.
    if (!lastSubStepButton_) return;
    const auto tint = StyleSheet::sharedInstance()->textColor();
    lastSubStepButton_->setImage(Icons::iconNamedTint("back-tuto-icon", tint));
    skipButton_->setImage(Icons::iconNamedTint("skip-tuto-icon", tint));
}

void TutorialGameViewController::viewDidLayoutSubviews() {
    BaseGameViewController::viewDidLayoutSubviews();
    if (!lastSubStepButton_) return;
    const double width = view()->bounds().size.width;
    lastSubStepButton_->setFrame({0, 0, cornerButtonSide, cornerButtonSide});
    // With a width of 375, Skip's frame starts at x 323 and Back's at 0, both 52 by 52.
    skipButton_->setFrame({width - cornerButtonSide, 0, cornerButtonSide, cornerButtonSide});
}

void TutorialGameViewController::refreshLayout() {
    BaseGameViewController::refreshLayout();
    if (!popoverView_ || !gameboardView()) return;
    // The bubble is as wide as the board minus one tile margin on each side.
    popoverView_->setPopupWidth(gameboardView()->bounds().size.width - 2 * TileView::margin());
    popoverView_->setFrame(view()->bounds());
}

void TutorialGameViewController::willRotateToInterfaceOrientationDuration(kit::Orientation to,
                                                                          double duration) {
    BaseGameViewController::willRotateToInterfaceOrientationDuration(to, duration);
    bringOverlaysToFront();
}

void TutorialGameViewController::didRotateFromInterfaceOrientation(kit::Orientation from) {
    BaseGameViewController::didRotateFromInterfaceOrientation(from);
    bringOverlaysToFront();
}

std::optional<TransitionInfo>
TutorialGameViewController::willTransitionForward(bool incoming, double duration,
                                                  const std::optional<TransitionInfo>& info) {
    auto answer = BaseGameViewController::willTransitionForward(incoming, duration, info);
    if (incoming) {
        const auto background = StyleSheet::sharedInstance()->backgroundColor();
        // Only an incoming screen fades its background in, over the first half of the transition.
        if (background) kit::View::animate(duration / 2, [&] { view()->setBackgroundColor(*background); });
    }
    bringOverlaysToFront();
    return answer;
}

void TutorialGameViewController::didTransitionForward(bool incoming) {
    // An outgoing screen does nothing; an arriving one sets its background, fades in both card
    // titles, signals the turn and plays the start sound.
    if (!incoming) return;
    if (const auto background = StyleSheet::sharedInstance()->backgroundColor())
        view()->setBackgroundColor(*background);
    kit::View::animate({0.25, 0, kit::ViewAnimationCurve::EaseInOut, true}, [this] {
        for (const auto& card : {player1Card(), player2Card()})
            if (card && card->titleLabel()) card->titleLabel()->setAlpha(1);
    });
    playerTurnChanged();
    Services::soundManager()->playStart();
}

void TutorialGameViewController::afterDelayForThisSubStep(const std::string& key, double seconds,
                                                          std::function<void()> fn) {
    // The generation is captured when the call is scheduled. If Back is tapped meanwhile,
    // generation_ goes from 5 to 6, the pending call sees 5 and does nothing.
    const std::uint64_t generation = generation_;
    std::weak_ptr<TutorialGameViewController> weak = self();
    // A pending call with the same key is cancelled first, so at most one call per key waits.
    kit::cancelPerforms(this, key);
    kit::performAfter(this, key, seconds, [weak, generation, fn = std::move(fn)] {
        auto screen = weak.lock();
        if (screen && !screen->finished_ && screen->generation_ == generation) fn();
    });
}

void TutorialGameViewController::showCurrentStepFromBackButton(bool animated, bool fromBackButton) {
    if (finished_) return;
    // Each display starts a new generation, so calls scheduled for the sub-step shown before are
    // dropped.
    ++generation_;
    glow_.stopGlowing();
    // Back is shown everywhere except at step 0, sub-step 0.
    const bool atStart = stepManager_.currentStepIndex() == 0 && stepManager_.currentSubStepIndex() == 0;
    if (lastSubStepButton_)
        kit::View::animate(backFadeDuration,
                           [this, atStart] { lastSubStepButton_->setAlpha(atStart ? 0 : 1); });
    auto step = stepManager_.currentStep();
    auto subStep = stepManager_.currentSubStep();
    // A cursor without a step or sub-step ends the tutorial rather than showing nothing.
    if (!step || !subStep) {
        kit::logWarning("Tutorial: the script has no sub-step here; the tutorial ends");
        finish();
        return;
    }
    const bool first = stepManager_.currentSubStepIndex() == 0;
    // The board collapses only on the first sub-step of a step that asks for it. Reaching that
    // sub-step with Back shows it without the collapse.
    if (step->gameboardAnimation() && first && !fromBackButton && gameboardView()) {
        // Captured after the increment above, so the completion acts only if no newer display,
        // Skip or finish happened while the board was collapsed.
        const std::uint64_t generation = generation_;
        std::weak_ptr<TutorialGameViewController> weak = self();
        TutorialBoardMotion::animateFromMiddle(*gameboardView(), [weak, generation, step, subStep, animated] {
            auto screen = weak.lock();
            if (!screen || screen->finished_ || screen->generation_ != generation) return;
            // The board was set up anew for this lesson: the bubble says so.
            const bool newSetUp = screen->stepManager_.currentStepIndex() > 0;
            screen->showStepSubStepReloadPlayerCardsAnimated(*step, subStep, true, animated, newSetUp);
        });
        return;
    }
    // Counters are reloaded only on a step's first sub-step; later sub-steps keep the counts the
    // plays left behind.
    showStepSubStepReloadPlayerCardsAnimated(*step, subStep, first, animated);
}

void TutorialGameViewController::loadCounters(const TutorialStep& step) {
    auto current = game();
    if (!current) return;
    const auto load = [](const std::shared_ptr<BasePlayerCard>& card, const std::shared_ptr<Player>& player,
                         std::uint64_t maxCount, std::uint64_t nextCount, std::uint64_t currentCount) {
        if (card && card->playsLeftView()) card->playsLeftView()->setMaxCount(maxCount);
        if (!player) return;
        // A next turn of fewer than two plays must not leave a negative reserve behind.
        player->extraPlaysQueue()->setTemporaryCount(
            std::max<std::int64_t>(0, static_cast<std::int64_t>(nextCount) - 2));
        // The player's current plays left come straight from the step, for each of the two sides.
        player->setPlaysLeft(currentCount);
    };
    load(player1Card(), current->player1(), step.player1MaxCount(), step.player1NextCount(),
         step.player1CurrentCount());
    load(player2Card(), current->player2(), step.player2MaxCount(), step.player2NextCount(),
         step.player2CurrentCount());
}

void TutorialGameViewController::showStepSubStepReloadPlayerCardsAnimated(
    const TutorialStep& step, const std::shared_ptr<TutorialSubStep>& subStep, bool reload, bool animated,
    bool newSetUp) {
    const auto fade = [animated](const std::shared_ptr<BasePlayerCard>& card, std::optional<double> opacity) {
        // A sub-step without an opacity leaves that row as it is.
        if (!card || !card->playsLeftView() || !opacity) return;
        auto row = card->playsLeftView();
        if (animated)
            kit::View::animate(opacityDuration, [row, opacity] { row->setAlpha(*opacity); });
        else
            row->setAlpha(*opacity);
    };
    fade(player1Card(), subStep->player1PlaysLeftOpacity());
    fade(player2Card(), subStep->player2PlaysLeftOpacity());
    // Counters are loaded before the game takes the step and before the ruler takes the sub-step,
    // which its expected-play checks read.
    if (reload) loadCounters(step);
    if (auto current = game()) current->updateWithTutorialStep(step);
    if (auto ruler = tutorialRuler()) ruler->setSubStep(subStep);

    if (popoverView_) {
        if (subStep->hint()) {
            // While a play is expected, the bubble ignores touches, so only the play moves the
            // lesson on.
            popoverView_->setUserInteractionEnabled(!subStep->play());
            popoverView_->setHintAnimatedDelay(subStep->hint(), animated, subStep->delay());
            if (newSetUp) popoverView_->showNote(Localization::sharedInstance().localizedString("tuto_new_board"));
        } else {
            // Without a hint, the bubble hides after the sub-step's delay.
            popoverView_->hide(subStep->delay());
        }
    }
    showJustPlayed(*subStep);
    if (subStep->play() && gameboardView())
        glow_.glowPosition(*gameboardView(), subStep->play()->position);

    // Scheduled on every sub-step; applyAnimatedPlay returns at once when there is no scripted
    // play. A newer sub-step replaces the pending call through the shared key.
    afterDelayForThisSubStep("animatedPlay", subStep->delay(),
                             [this, subStep] { applyAnimatedPlay(*subStep); });
}

void TutorialGameViewController::showJustPlayed(const TutorialSubStep& subStep) {
    auto current = game();
    auto ruler = tutorialRuler();
    if (!current || !ruler || !current->gameboard()) return;
    auto mover = ruler->currentPlayer();
    auto other = ruler->otherPlayer();
    // Both players' last plays are cleared first, so nothing from an earlier sub-step stays
    // marked.
    for (const auto& player : {mover, other})
        if (player) player->lastNode()->reset();
    auto& gameboard = *current->gameboard();
    if (!subStep.justPlayedPositions()) {
        if (gameboardView()) gameboardView()->resetJustPlayed();
        return;
    }
    for (const auto position : *subStep.justPlayedPositions()) {
        if (!isOnBoard(position, gameboard)) {
            kit::logWarning("Tutorial: just-played square " + describe(position) + " is off the board");
            continue;
        }
        // Each listed square goes to the player whose state matches the tile's, so an empty listed
        // square marks nobody.
        const auto state = gameboard.tileStateAtPosition(position);
        for (const auto& player : {mover, other})
            if (player && state == player->state())
                player->lastNode()->addPlay(Play{position, PlayKindRegular, 0});
    }
    const auto marked = [&](TilePosition position) {
        for (const auto& player : {mover, other}) {
            if (!player) continue;
            const Node node = player->lastNode()->node();
            // Only regular plays count when deciding which squares look just played.
            for (unsigned i = 0; i < node.playCount(); ++i)
                if (node.plays[i].kind == PlayKindRegular && node.plays[i].position == position) return true;
        }
        return false;
    };
    const unsigned side = gameboard.tileNumberBySide();
    // Every square on the board is set, marking those recorded above and unmarking all the others.
    for (unsigned x = 0; x < side; ++x)
        for (unsigned y = 0; y < side; ++y) {
            const auto position = makeTilePosition(static_cast<int>(x), static_cast<int>(y));
            if (auto tile = gameboard.tileAtPosition(position)) tile->setJustPlayed(marked(position));
        }
}

void TutorialGameViewController::applyAnimatedPlay(const TutorialSubStep& subStep) {
    if (!subStep.animatePlay()) return;
    auto current = game();
    auto ruler = tutorialRuler();
    if (!current || !ruler || !current->gameboard()) return;
    // An off-board scripted play is skipped and the lesson moves on as if it had been made.
    if (!isOnBoard(subStep.animatePlay()->position, *current->gameboard())) {
        kit::logWarning("Tutorial: scripted play " + describe(subStep.animatePlay()->position) +
                        " is off the board; skipped");
        showNextStep();
        return;
    }
    Services::soundManager()->playTile(1);
    // The ruler applies the play through the rules and then calls tilePlayed, which advances the
    // lesson.
    ruler->applyPlay(*subStep.animatePlay());
}

void TutorialGameViewController::tilePlayed() {
    if (finished_) return;
    if (auto ruler = tutorialRuler())
        if (auto player = ruler->currentPlayer())
            player->setPlaysLeft(player->playsLeft() > 0 ? player->playsLeft() - 1 : 0);
    showNextStep();
}

void TutorialGameViewController::expectedPlayMissed() {
    // After the end, or without a bubble, a missed tap shows nothing.
    if (finished_ || !popoverView_) return;
    popoverView_->showNote(Localization::sharedInstance().localizedString("tuto_wrong_square"));
}

void TutorialGameViewController::popoverTapped() {
    if (finished_) return;
    Services::soundManager()->playMenu();
    showNextStep();
}

void TutorialGameViewController::showNextStep() {
    if (finished_) return;
    // When the step manager reports the sub-step completed, the tutorial ends; otherwise the
    // sub-step now under the cursor is shown, animated.
    if (stepManager_.currentSubStepCompleted())
        finish();
    else
        showCurrentStepFromBackButton(true, false);
}

void TutorialGameViewController::lastSubStepTapped() {
    if (finished_) return;
    Services::soundManager()->playBack();
    // The cursor moves back before the redisplay, and fromBackButton keeps the board from
    // collapsing again.
    stepManager_.decreaseSubStep();
    showCurrentStepFromBackButton(true, true);
}

void TutorialGameViewController::skipTapped() {
    finish();
}

void TutorialGameViewController::finish() {
    // finish can run only once. The new generation and the cancelled performs stop anything still
    // scheduled, and the delegate hears the end a single time.
    if (finished_) return;
    finished_ = true;
    ++generation_;
    kit::cancelAllPerforms(this);
    if (auto delegate = this->delegate()) delegate->tutorialDidFinish();
}

std::vector<kit::Point> TutorialGameViewController::positionsFromHint(const TutorialHint& hint) {
    std::vector<kit::Point> points;
    // Any target other than the squares points at a plays-left row: Player1PlaysLeft picks the
    // first card and every other such target picks the second. It yields one point, or none when
    // the card or row is missing.
    if (hint.target() != TutorialHintTargetTiles) {
        const auto& card =
            hint.target() == TutorialHintTargetPlayer1PlaysLeft ? player1Card() : player2Card();
        if (card && card->playsLeftView())
            points.push_back(positionFromFrameHintPositionOffset(absoluteFrame(*card->playsLeftView()),
                                                                 hint.position(), playsLeftOffset));
        return points;
    }
    if (!gameboardView()) return points;
    // One point per listed square; squares off the board are logged and skipped.
    for (const auto position : hint.tilePositions()) {
        auto tileView = gameboardView()->tileViewAtPosition(position);
        if (!tileView) {
            kit::logWarning("Tutorial: hint square " + describe(position) + " is off the board");
            continue;
        }
        points.push_back(
            positionFromFrameHintPositionOffset(absoluteFrame(*tileView), hint.position(), tileOffset));
    }
    return points;
}

kit::Rect TutorialGameViewController::absoluteFrame(const kit::View& of) {
    const kit::View* parent = of.superview();
    // The frame is converted from its superview's space to the screen's root view; a view with no
    // superview has its frame returned unchanged.
    return parent ? parent->convertRectTo(of.frame(), view().get()) : of.frame();
}

kit::Point TutorialGameViewController::positionFromFrameHintPositionOffset(const kit::Rect& frame,
                                                                           TutorialHintPosition position,
                                                                           double offset) {
    // For a frame at (10, 20) of 40 by 40 with offset 4, x is 30 and y is 64 below, 40 in the
    // middle and 16 above.
    const double x = whole(frame.origin.x + frame.size.width / 2);
    switch (position) {
    case TutorialHintPositionBelow:
        return {x, frame.origin.y + frame.size.height + offset};
    case TutorialHintPositionMiddle:
        return {x, whole(frame.origin.y + frame.size.height / 2)};
    case TutorialHintPositionAbove:
        break;
    }
    // Above, and any value the switch does not catch, places the point offset above the frame's
    // top edge.
    return {x, frame.origin.y - offset};
}

double TutorialGameViewController::gameboardOriginX() {
    // The board's left edge plus one tile margin, or 0 while there is no board.
    return gameboardView() ? gameboardView()->frame().origin.x + TileView::margin() : 0;
}

} // namespace velmora
