#pragma once

#include "kit/views/View.h"
#include "online/replay/ReplayFrames.h"

#include <memory>

namespace kit {
class Label;
}

namespace velmora {

class Gameboard;
class GameboardView;
class VLIconButton;

/// Plays a replay on the game's own board view: the boards one after another, with play, pause
/// and a step back and forward. The document is drawn as stored: a replay seen from the second
/// player's side is already turned and recoloured by its document. Main thread only.
class ReplayPlayerView : public kit::View {
public:
    /// Seconds each board shows while playing.
    static constexpr double kStepInterval = 0.8;

    ReplayPlayerView();
    ~ReplayPlayerView() override;

    /// Shows the first board, paused.
    void setReplay(ReplayFrames replay);
    const ReplayFrames& replay() const { return replay_; }

    std::size_t currentIndex() const { return index_; }
    bool isPlaying() const { return playing_; }

    /// From the start again when the last board shows.
    void play();
    void pause();
    void togglePlaying();
    void stepForward();
    void stepBackward();
    void showFrame(std::size_t index);

    void refreshTexts();
    void refreshColors();
    void layoutSubviews() override;

    const std::shared_ptr<GameboardView>& boardView() const { return boardView_; }
    const std::shared_ptr<VLIconButton>& playButton() const { return playButton_; }
    const std::shared_ptr<VLIconButton>& backButton() const { return backButton_; }
    const std::shared_ptr<VLIconButton>& forwardButton() const { return forwardButton_; }

private:
    void scheduleNextStep();
    void refreshControls();

    ReplayFrames replay_;
    std::size_t index_ = 0;
    bool playing_ = false;
    std::shared_ptr<Gameboard> gameboard_;
    std::shared_ptr<GameboardView> boardView_;
    std::shared_ptr<VLIconButton> backButton_;
    std::shared_ptr<VLIconButton> playButton_;
    std::shared_ptr<VLIconButton> forwardButton_;
    std::shared_ptr<kit::Label> positionLabel_;
};

} // namespace velmora
