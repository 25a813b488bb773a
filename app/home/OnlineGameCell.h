#pragma once

#include "app/home/LocalGameCell.h"

namespace velmora {

/// A cell of the games list holding an online game, drawn by the online game button.
class OnlineGameCell : public LocalGameCell {
public:
    static constexpr const char* kReuseIdentifier = "OnlineGameCell";

    static ButtonClass buttonClass();

    explicit OnlineGameCell(const kit::Rect& frame = {});
};

} // namespace velmora
