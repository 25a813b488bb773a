#include "app/home/GameScreens.h"

namespace velmora::GameScreens {

std::shared_ptr<kit::ViewController> screenForGame(const std::shared_ptr<Game>&) {
    return nullptr;
}

std::shared_ptr<kit::ViewController> screenForNewGame(GameMode, bool, std::uint64_t, double) {
    return nullptr;
}

void showGameOverAlert(const std::shared_ptr<Game>&, const std::shared_ptr<GamesMenuViewController>&) {}

std::shared_ptr<kit::ViewController> settingsScreen() {
    return nullptr;
}

} // namespace velmora::GameScreens
