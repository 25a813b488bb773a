/*
 * Places the two players' cards around one central view and colours them. Cards are made in
 * viewDidLoad through the virtual makePlayerCard, and every layout pass places the central view
 * first and then derives the card frames from its frame, so that order must hold. One flag,
 * invertPlayerCardsPositions, exchanges both the cards' places and their colours. The central view
 * is only weakly held: while it is gone or the view is not loaded, layout does nothing.
 */
#include "game_screen/screens/VLPlayersViewController.h"

#include "core/game/BaseGame.h"
#include "core/services/Services.h"
#include "game_screen/cards/DefaultPlayerCard.h"
#include "game_screen/screens/ScreenRounding.h"
#include "kit/views/Button.h"
#include "kit/views/Screen.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"

#include <algorithm>

namespace velmora {

namespace {

// A phone whose longer side is at least this many points counts as tall; tablets never do.
constexpr double kTallPhoneSide = 568;

// Every orientation other than the two landscape ones counts as portrait.
bool playersScreenIsLandscape() {
    const auto orientation = kit::Screen::sharedInstance().orientation();
    return orientation == kit::Orientation::LandscapeLeft || orientation == kit::Orientation::LandscapeRight;
}

// The longer side is used so the answer is the same in both orientations: 320×568 is tall (568 ≥
// 568), 320×480 is not.
bool isTallPhone() {
    if (ScreenTraits::isTablet()) return false;
    const kit::Size size = ScreenTraits::size();
    return std::max(size.width, size.height) >= kTallPhoneSide;
}

} // namespace

// The game must be set before this runs, or the cards get no players. The back button is raised
// because the cards, added later, would otherwise cover it.
void VLPlayersViewController::viewDidLoad() {
    VLViewController::viewDidLoad();
    player1Card_ = makePlayerCard();
    player2Card_ = makePlayerCard();
    if (game_) {
        player1Card_->setPlayer(game_->player1());
        player2Card_->setPlayer(game_->player2());
    }
    view()->addSubview(player1Card_);
    view()->addSubview(player2Card_);
    if (backButton()) view()->bringSubviewToFront(backButton().get());
}

std::shared_ptr<BasePlayerCard> VLPlayersViewController::makePlayerCard() const {
    return std::make_shared<DefaultPlayerCard>();
}

void VLPlayersViewController::viewDidLayoutSubviews() {
    VLViewController::viewDidLayoutSubviews();
    refreshLayout();
}

// The raising order leaves the back button on top of both cards.
void VLPlayersViewController::willRotateToInterfaceOrientationDuration(kit::Orientation to, double duration) {
    VLViewController::willRotateToInterfaceOrientationDuration(to, duration);
    if (!isViewLoaded()) return;
    if (player1Card_) view()->bringSubviewToFront(player1Card_.get());
    if (player2Card_) view()->bringSubviewToFront(player2Card_.get());
    if (backButton()) view()->bringSubviewToFront(backButton().get());
}

// The colours follow the places: when they are exchanged, player 1's card takes player 2's colour,
// matching setPlayerCardsFrame1Frame2.
void VLPlayersViewController::refreshColors() {
    VLViewController::refreshColors();
    auto style = StyleSheet::sharedInstance();
    const bool invert = invertPlayerCardsPositions();
    if (player1Card_) player1Card_->setColor(invert ? style->player2Color() : style->player1Color());
    if (player2Card_) player2Card_->setColor(invert ? style->player1Color() : style->player2Color());
}

void VLPlayersViewController::refreshLayout() {
    refreshCenterView();
    refreshPlayers();
}

void VLPlayersViewController::refreshCenterView() {
    auto center = centerView();
    if (!center || !isViewLoaded()) return;
    const kit::Size own = center->bounds().size;
    const kit::Size whole = view()->bounds().size;
    // x is the side margin. In portrait the bottom margin equals it: on 320×568 with a 300×300
    // centre, x is 10 and the origin is (10, 258). On a short phone in landscape the view sits at
    // the right: on 480×320, (320−300)/2 gives 10 and the origin is (170, 10).
    const double x = roundPoints((whole.width - own.width) / 2);
    kit::Point origin;
    if (!playersScreenIsLandscape())
        origin = {x, whole.height - own.height - x};
    else if (isTallPhone())
        origin = {x, roundPoints((whole.height - own.height) / 2)};
    else
        origin = {whole.width - own.width - roundPoints((whole.height - own.width) / 2),
                  roundPoints((whole.height - own.height) / 2)};
    center->setFrame({origin, own});
}

void VLPlayersViewController::refreshPlayers() {
    auto center = centerView();
    if (!center || !isViewLoaded()) return;
    const kit::Size own = center->bounds().size;
    const kit::Size whole = view()->bounds().size;
    const double fx = center->frame().origin.x;
    double fy = center->frame().origin.y;
    if (!playersScreenIsLandscape()) {
        // Portrait: two cards side by side above the centre, 10 in from its left and 8 apart. With
        // a 300-wide centre, cw is 136, and the cards start at fx+10 and fx+146. They reach down
        // to 20 above the centre, so fy 258 with a titled top of 52 gives ch 186.
        const double cw = roundPoints((own.width - 28) / 2);
        const double top = title() ? kTitledCardsTop : kUntitledCardsTop;
        const double ch = fy - 20 - top;
        setPlayerCardsFrame1Frame2({fx + 10, top, cw, ch}, {fx + cw + 18, top, cw, ch});
    } else if (ScreenTraits::isTablet()) {
        const double cw = fx - 20;
        if (own.height < own.width) fy -= roundPoints((own.width - own.height) / 2);
        const double ch = roundPoints((std::max(own.width, own.height) - 48) / 2);
        setPlayerCardsFrame1Frame2({10, fy + 20, cw, ch}, {10, fy + ch + 28, cw, ch});
    } else if (isTallPhone()) {
        const double cw = fx - 20;
        const double ch = whole.height - 40;
        setPlayerCardsFrame1Frame2({10, 20, cw, ch}, {fx + own.width + 10, 20, cw, ch});
    } else {
        const double cw = fx - 20;
        const double ch = roundPoints((whole.height - 48) / 2);
        setPlayerCardsFrame1Frame2({10, 20, cw, ch}, {10, ch + 28, cw, ch});
    }
}

void VLPlayersViewController::setPlayerCardsFrame1Frame2(const kit::Rect& frame1, const kit::Rect& frame2) {
    const bool invert = invertPlayerCardsPositions();
    if (player1Card_) player1Card_->setFrame(invert ? frame2 : frame1);
    if (player2Card_) player2Card_->setFrame(invert ? frame1 : frame2);
}

} // namespace velmora
