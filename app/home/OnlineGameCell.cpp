/*
 * A games-list cell whose button is an online game-state button, passed in through the base cell's
 * protected factory constructor.
 */
#include "app/home/OnlineGameCell.h"

#include "app/home/OnlineGameStateButton.h"

namespace velmora {

VLCollectionViewCell::ButtonClass OnlineGameCell::buttonClass() {
    return [](const kit::Rect& frame) { return std::make_shared<OnlineGameStateButton>(frame); };
}

OnlineGameCell::OnlineGameCell(const kit::Rect& frame)
    : LocalGameCell(frame, buttonClass()) {}

} // namespace velmora
