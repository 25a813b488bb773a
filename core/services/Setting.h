#pragma once

#include <optional>
#include <string>

namespace velmora {

// Rows of the settings screen.
enum SettingType : unsigned {
    SettingTypeSound = 0,
    SettingTypeReplayTutorial = 1,
    SettingTypeAbout = 2,
    SettingTypeThemes = 3,
    SettingTypeLanguage = 4,
    SettingTypeTranslatorCredits = 5,
};

// The kind of cell that shows a row; the settings screen maps each to its cell class.
enum class SettingCellClass { ToggleSettingCell, ButtonSettingCell, ThemeButtonSettingCell, TextSettingCell };

// What the settings screen shows in a row of each type. A type outside 0 to 5 is a plain button
// without icon, title or value.
class Setting {
public:
    static SettingCellClass cellClassForType(SettingType type);
    // The name of the row's icon image (tinted by the screen), or none.
    static std::optional<std::string> iconForType(SettingType type);
    static std::optional<std::string> titleForType(SettingType type);
    // The sound switch for the sound row, false for every other row.
    static bool valueForType(SettingType type);
    // False for the sound row when the machine has no audio device: its switch cannot be used.
    static bool isAvailableForType(SettingType type);
};

} // namespace velmora
