/*
 * A games-list cell whose whole content is one game-state button, made by the factory handed to
 * the base cell. The cell keeps the game it shows and passes drawing and loading to the button. It
 * exposes the two avatars so they can be hidden, shown, measured or located in another view. Reuse
 * resets the button and shows the avatars again.
 */
#include "app/home/LocalGameCell.h"

#include "app/home/VLGameStateButton.h"
#include "kit/layers/Layer.h"
#include "ui/players/PlayerImage.h"

namespace velmora {

namespace {

// Converts the avatar's layer position from its superview's layer into the given view's layer. An
// avatar with no superview returns its own position unconverted.
kit::Point centreInView(const PlayerImage& avatar, const kit::View& view) {
    auto parent = avatar.superview();
    if (!parent) return avatar.layer()->position();
    return parent->layer()->convertPointToLayer(avatar.layer()->position(), view.layer().get());
}

} // namespace

// The factory the base cell calls with a frame to build its button; subclasses pass their own
// through the protected constructor.
VLCollectionViewCell::ButtonClass LocalGameCell::buttonClass() {
    return [](const kit::Rect& frame) { return std::make_shared<VLGameStateButton>(frame); };
}

double LocalGameCell::heightForWidth(double width) {
    return VLGameStateButton::heightForWidth(width);
}

LocalGameCell::LocalGameCell(const kit::Rect& frame)
    : VLCollectionViewCell(frame, buttonClass()) {}

LocalGameCell::LocalGameCell(const kit::Rect& frame, const ButtonClass& buttonClass)
    : VLCollectionViewCell(frame, buttonClass) {}

std::shared_ptr<VLGameStateButton> LocalGameCell::gameButton() const {
    // The static cast holds only if every factory given to a constructor builds a
    // VLGameStateButton or a subclass of it.
    return std::static_pointer_cast<VLGameStateButton>(button());
}

void LocalGameCell::setGame(std::shared_ptr<Game> game) {
    game_ = std::move(game);
    // A null game is kept, but the button goes on drawing whatever it drew before.
    if (game_) gameButton()->updateWithGame(*game_);
}

bool LocalGameCell::isLoading() const {
    return gameButton()->isLoading();
}

void LocalGameCell::setLoading(bool loading) {
    gameButton()->setLoading(loading);
}

void LocalGameCell::hidePlayerImages() {
    gameButton()->playerImage1()->setAlpha(0);
    gameButton()->playerImage2()->setAlpha(0);
}

void LocalGameCell::showPlayerImages() {
    gameButton()->playerImage1()->setAlpha(1);
    gameButton()->playerImage2()->setAlpha(1);
}

double LocalGameCell::playerImageSize() const {
    // The height of the first avatar's bounds; layout gives both avatars the same side.
    return gameButton()->playerImage1()->bounds().height();
}

kit::Point LocalGameCell::playerImage1PositionInView(const kit::View& view) const {
    return centreInView(*gameButton()->playerImage1(), view);
}

kit::Point LocalGameCell::playerImage2PositionInView(const kit::View& view) const {
    return centreInView(*gameButton()->playerImage2(), view);
}

void LocalGameCell::layoutSubviews() {
    VLCollectionViewCell::layoutSubviews();
    // After the base layout, the button is set to fill the whole cell.
    button()->setFrame(bounds());
}

void LocalGameCell::prepareForReuse() {
    VLCollectionViewCell::prepareForReuse();
    gameButton()->prepareForReuse();
    // Without this, avatars hidden by hidePlayerImages would stay invisible for the next game
    // drawn in this reused cell.
    showPlayerImages();
}

} // namespace velmora
