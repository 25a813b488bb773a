#pragma once

#include "ai/search/AILevel.h"
#include "core/board/GameboardStateContainer.h"
#include "kit/formats/Archivable.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

#include <memory>
#include <string>
#include <vector>

// A strategy drawn for one game: a target board from player 1's side, whose player and level it serves.
namespace velmora {

class AIStrategy : public kit::Archivable {
public:
    AIStrategy() = default;

    AILevel level() const { return level_; }
    void setLevel(AILevel level) { level_ = level; }

    // The strategy file's name without extension.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    unsigned playerTurn() const { return playerTurn_; }
    void setPlayerTurn(unsigned playerTurn) { playerTurn_ = playerTurn; }

    // The target board; none when the file could not be read.
    const std::shared_ptr<GameboardStateContainer>& state() const { return state_; }
    void setState(std::shared_ptr<GameboardStateContainer> state) { state_ = std::move(state); }

    // Keyed archive: "level", "name", "playerTurn" and "state".
    void encodeWithCoder(kit::KeyedArchiver& coder) const override;

protected:
    // Reads the four keys; a player turn other than 0 or 1 fails the archive.
    void decodeFields(kit::KeyedUnarchiver& coder);

private:
    AILevel level_ = AILevel::Easy;
    std::string name_;
    unsigned playerTurn_ = 0;
    std::shared_ptr<GameboardStateContainer> state_;
};

} // namespace velmora
