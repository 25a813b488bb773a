#pragma once

#include "app/dialogs/AIAlertView.h"
#include "app/dialogs/AILevelSlider.h"
#include "app/dialogs/NewGameAlertView.h"
#include "app/home/GamesMenuDataSource.h"
#include "app/home/LocalGameCell.h"
#include "app/home/VLGameStateButton.h"
#include "app/tests/AppTestSupport.h"
#include "core/board/TilePosition.h"
#include "core/game/Player.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileView.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "game_screen/gameover/GameOverViewController.h"
#include "game_screen/screens/GameViewController.h"
#include "kit/views/Button.h"
#include "kit/views/NavigationController.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/lists/VLCollectionView.h"
#include "ui/navigation/VLNavigationViewController.h"
#include "ui/players/PlayerImage.h"

#include <cmath>
#include <gtest/gtest.h>

namespace velmora::test {

/// The whole program driven by taps and drags, from launch to the end of a player's journey.
class EndToEnd : public AppTest {
    // One player's side of a journey between two launches of the program.
    friend class OnlineMatchSide;

protected:
    std::shared_ptr<kit::NavigationController> stack() {
        return std::dynamic_pointer_cast<kit::NavigationController>(window()->rootViewController());
    }
    template <class Popup> std::shared_ptr<Popup> popupOnScreen() {
        window()->updateIfNeeded();
        for (const auto& view : window()->subviews())
            if (auto popup = std::dynamic_pointer_cast<Popup>(view)) return popup;
        return nullptr;
    }
    void tapSquare(const GameViewController& screen, TilePosition square) {
        auto tile = screen.gameboardView()->tileViewAtPosition(square);
        const kit::Rect b = tile->bounds();
        // Clear of the square's marks, above its centre.
        host->tap(tile->convertPointTo({b.midX(), b.midY() - TileView::defaultSize() / 3}, nullptr));
    }
};

} // namespace velmora::test
