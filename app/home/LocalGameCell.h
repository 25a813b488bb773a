/*
 * Declares the games-list cell for a game, which keeps the shown game and an index path beside the
 * button that draws it.
 */
#pragma once

#include "kit/views/IndexPath.h"
#include "ui/lists/VLCollectionViewCell.h"

#include <memory>

namespace kit {
class View;
}

namespace velmora {

class Game;
class VLGameStateButton;

/// A cell of the games list: one game drawn by its game button.
class LocalGameCell : public VLCollectionViewCell {
public:
    // The reuse identifier of this cell class; the online subclass declares its own.
    static constexpr const char* kReuseIdentifier = "LocalGameCell";

    static ButtonClass buttonClass();
    static double heightForWidth(double width);

    explicit LocalGameCell(const kit::Rect& frame = {});

    const std::shared_ptr<Game>& game() const { return game_; }
    /// Keeps the game and draws it.
    void setGame(std::shared_ptr<Game> game);
    // The index path is only stored here; the cell's own code never reads it.
    kit::IndexPath indexPath() const { return indexPath_; }
    void setIndexPath(kit::IndexPath indexPath) { indexPath_ = indexPath; }
    bool isLoading() const;
    void setLoading(bool loading);

    void hidePlayerImages();
    void showPlayerImages();
    double playerImageSize() const;
    kit::Point playerImage1PositionInView(const kit::View& view) const;
    kit::Point playerImage2PositionInView(const kit::View& view) const;

    void layoutSubviews() override;
    void prepareForReuse() override;

    std::shared_ptr<VLGameStateButton> gameButton() const;

protected:
    // For subclasses that draw with another button. The factory must build a VLGameStateButton or
    // a subclass, because gameButton casts to that type.
    LocalGameCell(const kit::Rect& frame, const ButtonClass& buttonClass);

private:
    std::shared_ptr<Game> game_;
    kit::IndexPath indexPath_{};
};

} // namespace velmora
