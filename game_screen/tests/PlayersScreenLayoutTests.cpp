#include "core/services/Services.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "game_screen/screens/VLPlayersViewController.h"
#include "kit/views/Screen.h"
#include "ui/style/StyleSheet.h"
#include "ui/tests/StackScreenTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace kit {
// Frames print as numbers when a case fails.
inline void PrintTo(const Rect& rect, std::ostream* out) {
    *out << "{" << rect.x() << ", " << rect.y() << ", " << rect.width() << ", " << rect.height() << "}";
}
} // namespace kit

namespace velmora::test {
namespace {

// A players screen around a plain central view of a fixed size, as the game screens hold the board.
class BoardSizedPlayersScreen : public VLPlayersViewController {
public:
    BoardSizedPlayersScreen(kit::Size boardSize, bool exchanged)
        : boardSize_(boardSize)
        , exchanged_(exchanged) {}
    void viewDidLoad() override {
        VLPlayersViewController::viewDidLoad();
        board = std::make_shared<kit::View>();
        board->setFrame({{0, 0}, boardSize_});
        view()->addSubview(board);
        setCenterView(board);
    }
    bool invertPlayerCardsPositions() const override { return exchanged_; }
    std::shared_ptr<kit::View> board;

private:
    kit::Size boardSize_;
    bool exchanged_;
};

class PlayersScreenLayout : public StackScreenTest {};

TEST_F(PlayersScreenLayout, CardsAndBoardOnEveryDeviceAndOrientation) {
    const kit::DeviceProfile shortPhone{"short-phone", kit::Idiom::Phone, {320, 480}, 2};
    struct Case {
        const char* what;
        kit::DeviceProfile device;
        kit::Orientation orientation;
        kit::Size board;
        std::optional<std::string> title;
        kit::Point boardOrigin;
        kit::Rect card1, card2;
    };
    const auto portrait = kit::Orientation::Portrait;
    const auto landscape = kit::Orientation::LandscapeLeft;
    const Case cases[] = {
        // Portrait: the cards side by side over a board that rests on the bottom.
        {"small phone portrait", kit::DeviceProfile::smallPhone(), portrait, {280, 280}, std::nullopt,
         {20, 268}, {30, 20, 126, 228}, {164, 20, 126, 228}},
        {"small phone portrait, titled", kit::DeviceProfile::smallPhone(), portrait, {280, 280}, "Title",
         {20, 268}, {30, 52, 126, 196}, {164, 52, 126, 196}},
        {"phone portrait, a half rounded up", kit::DeviceProfile::phone(), portrait, {300, 300}, std::nullopt,
         {38, 329}, {48, 20, 136, 289}, {192, 20, 136, 289}},
        {"tablet portrait", kit::DeviceProfile::tablet(), portrait, {560, 560}, std::nullopt,
         {104, 360}, {114, 20, 266, 320}, {388, 20, 266, 320}},
        // Tablet landscape: the board against the right edge, the cards stacked on its left.
        {"tablet landscape", kit::DeviceProfile::tablet(), landscape, {560, 560}, std::nullopt,
         {360, 104}, {10, 124, 340, 256}, {10, 388, 340, 256}},
        {"tablet landscape, a board lower than wide", kit::DeviceProfile::tablet(), landscape, {560, 500},
         std::nullopt, {360, 134}, {10, 124, 340, 256}, {10, 388, 340, 256}},
        // A tall phone in landscape: the board centred, one card on each side.
        {"small phone landscape", kit::DeviceProfile::smallPhone(), landscape, {280, 280}, std::nullopt,
         {144, 20}, {10, 20, 124, 280}, {434, 20, 124, 280}},
        {"phone landscape", kit::DeviceProfile::phone(), landscape, {300, 300}, std::nullopt,
         {184, 38}, {10, 20, 164, 335}, {494, 20, 164, 335}},
        // A short phone in landscape: the board on the right, the cards stacked on its left.
        {"short phone landscape", shortPhone, landscape, {280, 280}, std::nullopt,
         {180, 20}, {10, 20, 160, 136}, {10, 164, 160, 136}},
    };
    for (const auto& c : cases) {
        for (const bool exchanged : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (exchanged ? ", cards exchanged" : ""));
            stack.reset();
            home.reset();
            useDevice(c.device);
            window->rotateTo(c.orientation, 0);
            showHome();
            auto screen = std::make_shared<BoardSizedPlayersScreen>(c.board, exchanged);
            if (c.title) screen->setTitle(*c.title);
            stack->pushViewController(screen, false);
            advance(0.5);
            window->layoutIfNeeded();
            ASSERT_EQ(screen->view()->bounds().size, c.device.screenSize(c.orientation));

            EXPECT_EQ(screen->board->frame(), (kit::Rect{c.boardOrigin, c.board}));
            EXPECT_EQ(screen->player1Card()->frame(), exchanged ? c.card2 : c.card1);
            EXPECT_EQ(screen->player2Card()->frame(), exchanged ? c.card1 : c.card2);
            // The exchanged cards wear each other's colours, as the turned board's tiles do.
            auto style = StyleSheet::sharedInstance();
            EXPECT_EQ(screen->player1Card()->color(), exchanged ? style->player2Color() : style->player1Color());
            EXPECT_EQ(screen->player2Card()->color(), exchanged ? style->player1Color() : style->player2Color());
        }
    }
}

} // namespace
} // namespace velmora::test
