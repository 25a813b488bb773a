#pragma once

#include "core/board/BoardValues.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileView.h"
#include "kit/host/HeadlessHost.h"
#include "tutorial/screens/TutorialGameViewController.h"

namespace velmora::test {

/// Taps and drags a player makes on the tutorial screen, from the screen's own views.
class TutorialHand {
public:
    explicit TutorialHand(kit::HeadlessHost& host)
        : host_(host) {}

    kit::Point centreOf(const kit::View& view) const {
        const kit::Rect b = view.bounds();
        return view.convertPointTo({b.size.width / 2, b.size.height / 2}, nullptr);
    }
    kit::Point centreOfSquare(const TutorialGameViewController& screen, TilePosition position) const {
        return centreOf(*screen.gameboardView()->tileViewAtPosition(position));
    }
    void tap(const kit::View& view) { host_.tap(centreOf(view)); }
    /// A tap on the bubble: the bottom middle of the screen, clear of Back and Skip.
    void tapBubble(const TutorialGameViewController& screen) {
        const kit::Rect b = screen.popoverView()->bounds();
        host_.tap(screen.popoverView()->convertPointTo({b.size.width / 2, b.size.height - 8}, nullptr));
    }
    /// Makes the expected play: a tap for a tile, a drag towards the rampart's side for a rampart.
    void makePlay(const TutorialGameViewController& screen, const Play& play) {
        const kit::Point from = centreOfSquare(screen, play.position);
        if (play.kind != PlayKindSpecial) {
            host_.tap(from + kit::Point{0, -TileView::defaultSize() / 3});
            return;
        }
        const double reach = TileView::defaultSize();
        kit::Point offset{0, 0};
        if (play.subState == TileSubStateRampartUp) offset = {0, -reach};
        if (play.subState == TileSubStateRampartDown) offset = {0, reach};
        if (play.subState == TileSubStateRampartLeft) offset = {-reach, 0};
        if (play.subState == TileSubStateRampartRight) offset = {reach, 0};
        host_.drag(from, from + offset);
    }
    /// Moves the lesson on by one beat the way a player does: the expected play, a tap on the bubble,
    /// or waiting for the script's own play.
    void playBeat(TutorialGameViewController& screen) {
        auto subStep = screen.stepManager().currentSubStep();
        if (!subStep) return;
        if (subStep->play())
            makePlay(screen, *subStep->play());
        else if (subStep->animatePlay())
            host_.advance(subStep->delay() + 0.05);
        else
            tapBubble(screen);
        host_.advance(1.2);
    }

private:
    kit::HeadlessHost& host_;
};

} // namespace velmora::test
