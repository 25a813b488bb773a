/*
 * Keeps the theme's colours in a fixed array of slots. Each getter goes through colorFor, which
 * returns a held colour or else reads its key from the shared ThemeHandler's dictionary, parses it
 * and holds the result. ThemeHandler resets the sheet whenever its dictionary changes, and a
 * setter puts a colour straight into a slot until the next reset.
 */
#include "ui/style/StyleSheet.h"

#include "core/services/Services.h"
#include "ui/style/Hexa.h"
#include "ui/style/ThemeHandler.h"

namespace velmora {

std::shared_ptr<StyleSheet> StyleSheet::sharedInstance() {
    return Services::shared<StyleSheet>([] { return std::make_shared<StyleSheet>(); });
}

namespace {

// Indexed by Slot: entry n is the key of the nth enumerator, so both lists must change together.
constexpr const char* kKeys[] = {
    "player_1_color",   "player_1_unfortifiable_tile_color", "player_2_color",
    "player_2_unfortifiable_tile_color", "background_color", "unfortifiable_tile_color",
    "standard_tile_color", "light_text_color", "text_color", "secondary_text_color",
    "button_background_color", "game_cell_background_color",
};

} // namespace

void StyleSheet::reset() { held_.fill(std::nullopt); }

StyleSheet::Color StyleSheet::colorFor(Slot slot) {
    // A held colour, whether read earlier or set by a setter, wins over the theme until reset.
    if (held_[slot]) return held_[slot];
    auto properties = ThemeHandler::sharedInstance()->properties();
    // Without a dictionary nothing is held, so the theme is consulted again on the next call.
    if (!properties) return std::nullopt;
    auto text = properties->find(kKeys[slot]);
    // A missing or unreadable value is not held, so it is asked for again next time.
    if (text != properties->end() && text->second.isString())
        held_[slot] = Hexa::colorWithHexaString(text->second.asString());
    return held_[slot];
}

StyleSheet::Color StyleSheet::player1Color() { return colorFor(Player1); }
StyleSheet::Color StyleSheet::player1UnfortifiableTileColor() { return colorFor(Player1Unfortifiable); }
StyleSheet::Color StyleSheet::player2Color() { return colorFor(Player2); }
StyleSheet::Color StyleSheet::player2UnfortifiableTileColor() { return colorFor(Player2Unfortifiable); }
StyleSheet::Color StyleSheet::backgroundColor() { return colorFor(Background); }
StyleSheet::Color StyleSheet::unfortifiableTileColor() { return colorFor(Unfortifiable); }
StyleSheet::Color StyleSheet::standardTileColor() { return colorFor(StandardTile); }
StyleSheet::Color StyleSheet::lightTextColor() { return colorFor(LightText); }
StyleSheet::Color StyleSheet::textColor() { return colorFor(Text); }
StyleSheet::Color StyleSheet::secondaryTextColor() { return colorFor(SecondaryText); }
StyleSheet::Color StyleSheet::buttonBackgroundColor() { return colorFor(ButtonBackground); }
StyleSheet::Color StyleSheet::gameCellBackgroundColor() { return colorFor(GameCellBackground); }

} // namespace velmora
