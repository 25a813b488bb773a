#pragma once

#include "core/game/GameRuler.h"

#include <optional>
#include <string_view>

namespace velmora {

/// The ruler of an online game: the board takes plays only on the local player's turn, and a
/// finished game's length is told from wall-clock stamps that travel with the match. Main thread only.
class OnlineGameRuler : public GameRuler {
public:
    static constexpr std::string_view kArchiveClassName = "OnlineGameRuler";

    OnlineGameRuler();

    bool isLocalPlayerTurn() const;
    /// The generic refusal (5) of each kind while it is not the local player's turn.
    unsigned canRegularPlayAtPosition(TilePosition position) const override;
    unsigned canSpecialPlayAtPosition(TilePosition position) const override;

    /// The match was made by automatic matching.
    bool isAutoMatched() const { return autoMatched_.value_or(false); }
    const std::optional<bool>& autoMatched() const { return autoMatched_; }
    void setAutoMatched(std::optional<bool> autoMatched) { autoMatched_ = autoMatched; }
    void updateWithRuler(const OnlineGameRuler& other);

    void playerWon(const std::shared_ptr<Player>& winner) override;

    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override;
    static std::shared_ptr<OnlineGameRuler> initWithCoder(kit::KeyedUnarchiver& coder);

private:
    std::optional<bool> autoMatched_;
};

} // namespace velmora
