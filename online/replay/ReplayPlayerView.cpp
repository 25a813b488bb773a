/*
 * Shows a stored replay on an ordinary game board view that takes no input, with back, play/pause
 * and forward buttons and an "n / count" label under it. setReplay builds a Gameboard from the
 * replay's tile types and a fresh board view. showFrame then copies one frame's per-tile states
 * onto that board's tiles; every path that moves the position goes through it, and it also
 * refreshes the controls. Playing is a chain of delayed one-shot steps under a single key, so
 * pause and the destructor can cancel the pending one.
 */
#include "online/replay/ReplayPlayerView.h"

#include "core/board/GameboardStateContainer.h"
#include "core/game/Gameboard.h"
#include "core/game/Tile.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileView.h"
#include "kit/foundation/RunLoop.h"
#include "kit/views/Label.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

#include <cmath>

namespace velmora {

namespace {

constexpr double kControlGap = 8;
constexpr double kControlMargin = 16;
constexpr double kBoardToControls = 16;
// Key for the pending step, so cancelling it leaves other delayed calls on this view alone.
constexpr const char* kStepKey = "replayStep";

std::string localizedReplayText(const std::string& key) {
    return Localization::sharedInstance().localizedString(key);
}

std::shared_ptr<VLIconButton> controlButton() {
    auto button = std::make_shared<VLIconButton>();
    button->setSize(VLIconButtonSizeSmall);
    return button;
}

} // namespace

ReplayPlayerView::ReplayPlayerView() {
    backButton_ = controlButton();
    playButton_ = controlButton();
    forwardButton_ = controlButton();
    // A manual step stops playback first, so the timer does not move the board again right after
    // the tap.
    backButton_->addAction(kit::ControlEventTouchUpInside, [this](kit::Control&) {
        pause();
        stepBackward();
    });
    playButton_->addAction(kit::ControlEventTouchUpInside, [this](kit::Control&) { togglePlaying(); });
    forwardButton_->addAction(kit::ControlEventTouchUpInside, [this](kit::Control&) {
        pause();
        stepForward();
    });
    positionLabel_ = std::make_shared<kit::Label>();
    positionLabel_->setTextAlignment(kit::TextAlignment::Center);
    if (auto font = Fonts::textFontWithSize(14)) positionLabel_->setFont(*font);
    for (const auto& view :
         {std::static_pointer_cast<kit::View>(backButton_), std::static_pointer_cast<kit::View>(playButton_),
          std::static_pointer_cast<kit::View>(forwardButton_),
          std::static_pointer_cast<kit::View>(positionLabel_)}) {
        addSubview(view);
    }
    // Texts and colors are filled in once here; later changes arrive through the same public
    // refresh methods.
    refreshTexts();
    refreshColors();
}

ReplayPlayerView::~ReplayPlayerView() {
    // Pending steps capture this; cancelling them keeps one from firing after the view is gone.
    kit::cancelAllPerforms(this);
}

void ReplayPlayerView::setReplay(ReplayFrames replay) {
    // Pausing first stops a step scheduled for the old replay from advancing the new one.
    pause();
    replay_ = std::move(replay);
    auto container = std::make_shared<GameboardStateContainer>();
    GameboardState state{};
    state.tileNumberBySide = static_cast<std::uint8_t>(replay_.side());
    *container = GameboardStateContainer(state);
    // Tile types are read row-major: position (x, y) takes entry y * side + x, so on a side of 4
    // the tile at (2, 1) takes entry 6.
    for (unsigned y = 0; y < replay_.side(); ++y) {
        for (unsigned x = 0; x < replay_.side(); ++x) {
            container->setTypeAtPosition(replay_.tileTypes()[y * replay_.side() + x],
                                         makeTilePosition(static_cast<int>(x), static_cast<int>(y)));
        }
    }
    gameboard_ = Gameboard::makeWithGameboard(container);
    // A fresh board view is made for each replay, since it is set up from the new Gameboard; the
    // old one is taken off first so only one board shows.
    if (boardView_) boardView_->removeFromSuperview();
    boardView_ = std::make_shared<GameboardView>();
    boardView_->setupWithGameboard(*gameboard_);
    boardView_->disableInteraction();
    addSubview(boardView_);
    showFrame(0);
    setNeedsLayout();
}

void ReplayPlayerView::showFrame(std::size_t index) {
    // Without a board or frames nothing changes, index_ included.
    if (!gameboard_ || replay_.count() == 0) return;
    // An index past the end shows the last frame: with 5 frames, index 9 becomes 4.
    index_ = std::min(index, replay_.count() - 1);
    const auto& frame = replay_.frames()[index_];
    const unsigned side = replay_.side();
    // Entry i is the tile at x = i % side, y = i / side, the same row-major order setReplay uses.
    for (unsigned i = 0; i < side * side; ++i) {
        auto tile = gameboard_->tileAtPosition(
            makeTilePosition(static_cast<int>(i % side), static_cast<int>(i / side)));
        if (!tile) continue;
        tile->setState(frame.states[i]);
        tile->setSubState(frame.subStates[i]);
        tile->setJustPlayed(frame.justPlayed[i]);
    }
    refreshControls();
}

void ReplayPlayerView::play() {
    if (replay_.count() == 0) return;
    // At the last frame, play restarts from the first frame instead of stopping at once.
    if (index_ + 1 >= replay_.count()) showFrame(0);
    playing_ = true;
    refreshTexts();
    scheduleNextStep();
}

void ReplayPlayerView::pause() {
    playing_ = false;
    kit::cancelPerforms(this, kStepKey);
    refreshTexts();
}

void ReplayPlayerView::togglePlaying() {
    isPlaying() ? pause() : play();
}

void ReplayPlayerView::stepForward() {
    if (index_ + 1 < replay_.count()) showFrame(index_ + 1);
}

void ReplayPlayerView::stepBackward() {
    if (index_ > 0) showFrame(index_ - 1);
}

void ReplayPlayerView::scheduleNextStep() {
    // Cancelling first keeps only one step pending, even when play is called while already
    // playing.
    kit::cancelPerforms(this, kStepKey);
    kit::performAfter(this, kStepKey, kStepInterval, [this] {
        if (!playing_) return;
        stepForward();
        // Reaching the last frame ends playback through pause, so the button reads play again;
        // otherwise the next step is queued.
        if (index_ + 1 >= replay_.count()) return pause();
        scheduleNextStep();
    });
}

void ReplayPlayerView::refreshControls() {
    const std::size_t count = replay_.count();
    positionLabel_->setText(count == 0 ? std::string()
                                       : std::to_string(index_ + 1) + " / " + std::to_string(count));
    // Back is enabled above the first frame and forward below the last; play needs at least two
    // frames to move between.
    backButton_->setEnabled(index_ > 0);
    forwardButton_->setEnabled(index_ + 1 < count);
    playButton_->setEnabled(count > 1);
}

void ReplayPlayerView::refreshTexts() {
    backButton_->setTitle(localizedReplayText("replay_step_back"));
    // The middle button's title follows playing_, which is why play and pause both call this.
    playButton_->setTitle(localizedReplayText(playing_ ? "replay_pause" : "replay_play"));
    forwardButton_->setTitle(localizedReplayText("replay_step_forward"));
}

void ReplayPlayerView::refreshColors() {
    auto sheet = StyleSheet::sharedInstance();
    positionLabel_->setTextColor(sheet->secondaryTextColor().value_or(kit::Color::black()));
    for (const auto& button : {backButton_, playButton_, forwardButton_})
        button->refreshColors();
    if (boardView_) boardView_->refreshColors();
}

void ReplayPlayerView::layoutSubviews() {
    kit::View::layoutSubviews();
    const kit::Rect area = bounds();
    const double buttonHeight = VLIconButton::defaultHeight(VLIconButtonSizeSmall);
    const double labelHeight = 20;
    double boardBottom = 0;
    if (boardView_) {
        const kit::Size board = boardView_->bounds().size;
        // Room is the height left for the board once the button row, the label and both gaps are
        // taken off.
        const double room = area.size.height - buttonHeight - labelHeight - kBoardToControls - kControlGap;
        // The board keeps its game-screen size where it fits; a landscape phone is shorter than that, so
        // the board shrinks there and its controls stay on screen below it.
        const double scale = room > 0 && board.height > room ? room / board.height : 1;
        boardView_->setTransform(kit::AffineTransform::scaling(scale, scale));
        // Example: room 240 and a board 320 high give scale 0.75, shown 240, centre 120 and
        // boardBottom 240, so the buttons start at 256.
        const double shown = std::round(board.height * scale);
        const double centreY = std::round(shown / 2);
        // The board is centred horizontally at the top of the view; its bottom edge sets where the
        // controls go.
        boardView_->setCenter({std::round(area.size.width / 2), centreY});
        boardBottom = centreY + std::round(shown / 2);
    }
    const double y = boardBottom + kBoardToControls;
    const double left = kControlMargin;
    const double row = area.size.width - 2 * kControlMargin;
    // The row is split into three equal widths, with the rounding remainder going to forward: a
    // 288-point row gives 90, 90 and 92 with 8-point gaps.
    const double width = std::floor((row - 2 * kControlGap) / 3);
    backButton_->setFrame({left, y, width, buttonHeight});
    playButton_->setFrame({left + width + kControlGap, y, width, buttonHeight});
    forwardButton_->setFrame(
        {left + 2 * (width + kControlGap), y, row - 2 * (width + kControlGap), buttonHeight});
    // The label sits one gap under the buttons, across the view's full width.
    positionLabel_->setFrame({0, y + buttonHeight + kControlGap, area.size.width, labelHeight});
}

} // namespace velmora
