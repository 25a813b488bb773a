/*
 * Builds one lesson step. Its board is loaded by name from the bundle through MapReader. The
 * dictionary supplies the animation flag, the three counts of each player and the sub-steps, each
 * parsed into a shared TutorialSubStep in script order.
 */
#include "tutorial/script/TutorialStep.h"

#include "core/board/MapReader.h"
#include "kit/foundation/Log.h"

#include <string>

namespace velmora {

TutorialStep::TutorialStep(const kit::Value& dictionary, std::uint64_t index, bool /*fromSettings*/,
                           const kit::Bundle& bundle) {
    // Index 2 reads the board "tutorial_2".
    const std::string name = "tutorial_" + std::to_string(index);
    gameboardState_ = MapReader(bundle).gameboardStateFromTutorialWithName(name);
    if (!gameboardState_) {
        kit::logError("Tutorial board \"" + name + "\" is missing");
        // An empty container replaces a missing board, so gameboardState() never hands callers a
        // null pointer.
        gameboardState_ = std::make_shared<GameboardStateContainer>();
    }
    gameboardAnimation_ = dictionary["gameboard_animation"].asBool();
    const auto& player1 = dictionary["player1"];
    player1MaxCount_ = player1["max_count"].asUInt();
    player1NextCount_ = player1["next_count"].asUInt();
    player1CurrentCount_ = player1["current_count"].asUInt();
    const auto& player2 = dictionary["player2"];
    player2MaxCount_ = player2["max_count"].asUInt();
    player2NextCount_ = player2["next_count"].asUInt();
    player2CurrentCount_ = player2["current_count"].asUInt();
    const auto& subSteps = dictionary["sub_steps"];
    if (subSteps.isArray())
        for (const auto& subStep : subSteps.asArray())
            subSteps_.push_back(std::make_shared<TutorialSubStep>(subStep));
}

} // namespace velmora
