#pragma once

#include "kit/formats/Archivable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kit {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace kit

namespace velmora {

// One player's rating change in one finished online game, archived with the game and shown on the
// game-over screen.
class ELOScore : public kit::Archivable {
public:
    static constexpr std::string_view kArchiveClassName = "ELOScore";

    ELOScore() = default;
    ELOScore(std::string playerID, std::int64_t oldValue, std::int64_t currentValue)
        : playerID_(std::move(playerID))
        , oldValue_(oldValue)
        , currentValue_(currentValue) {}

    const std::string& playerID() const { return playerID_; }
    std::int64_t oldValue() const { return oldValue_; }
    std::int64_t currentValue() const { return currentValue_; }
    void setCurrentValue(std::int64_t value) { currentValue_ = value; }

    // The new rating as an unsigned number.
    std::string stringValue() const;
    // The change as read on the game-over screen: "1000 + 16", "1000 - 16".
    std::string operation() const;

    // Keyed archive: "player_id", "old_value", "current_value".
    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override;
    static std::shared_ptr<ELOScore> initWithCoder(kit::KeyedUnarchiver& coder);

private:
    std::string playerID_;
    std::int64_t oldValue_ = 0;
    std::int64_t currentValue_ = 0;
};

} // namespace velmora
