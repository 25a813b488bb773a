#pragma once

#include <array>
#include <memory>
#include <optional>

#include "kit/graphics/Color.h"

namespace velmora {

/// The current theme's twelve colours, each read from the theme on first use and kept until `reset`.
class StyleSheet {
public:
    /// The program's shared instance, made on first use. A shared pointer, as every `Services` slot
    /// hands out: tests empty the slots (`Services::reset`) while a caller may still hold it.
    static std::shared_ptr<StyleSheet> sharedInstance();

    using Color = std::optional<kit::Color>;

    /// Drops every colour, so the next request reads the theme again.
    void reset();

    Color player1Color();
    Color player1UnfortifiableTileColor();
    Color player2Color();
    Color player2UnfortifiableTileColor();
    Color backgroundColor();
    Color unfortifiableTileColor();
    Color standardTileColor();
    Color lightTextColor();
    Color textColor();
    Color secondaryTextColor();
    Color buttonBackgroundColor();
    Color gameCellBackgroundColor();

    void setPlayer1Color(Color c) { held_[Player1] = c; }
    void setPlayer1UnfortifiableTileColor(Color c) { held_[Player1Unfortifiable] = c; }
    void setPlayer2Color(Color c) { held_[Player2] = c; }
    void setPlayer2UnfortifiableTileColor(Color c) { held_[Player2Unfortifiable] = c; }
    void setBackgroundColor(Color c) { held_[Background] = c; }
    void setUnfortifiableTileColor(Color c) { held_[Unfortifiable] = c; }
    void setStandardTileColor(Color c) { held_[StandardTile] = c; }
    void setLightTextColor(Color c) { held_[LightText] = c; }
    void setTextColor(Color c) { held_[Text] = c; }
    void setSecondaryTextColor(Color c) { held_[SecondaryText] = c; }
    void setButtonBackgroundColor(Color c) { held_[ButtonBackground] = c; }
    void setGameCellBackgroundColor(Color c) { held_[GameCellBackground] = c; }

private:
    enum Slot {
        Player1,
        Player1Unfortifiable,
        Player2,
        Player2Unfortifiable,
        Background,
        Unfortifiable,
        StandardTile,
        LightText,
        Text,
        SecondaryText,
        ButtonBackground,
        GameCellBackground,
        SlotCount
    };
    Color colorFor(Slot slot);

    std::array<Color, SlotCount> held_{};
};

} // namespace velmora
