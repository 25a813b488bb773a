/*
 * Answers, for each settings row type, which cell shows it, its icon name, its localized title,
 * its switch value and whether it can be used. Each answer is a static lookup on the type. The
 * sound row alone depends on live state: the audio output's device check and the stored sound
 * setting.
 */
#include "core/services/Setting.h"

#include "core/services/LanguagesHandler.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/services/Settings.h"
#include "kit/audio/AudioOutput.h"

namespace velmora {

SettingCellClass Setting::cellClassForType(SettingType type) {
    switch (type) {
    case SettingTypeSound: return SettingCellClass::ToggleSettingCell;
    case SettingTypeThemes: return SettingCellClass::ThemeButtonSettingCell;
    case SettingTypeTranslatorCredits: return SettingCellClass::TextSettingCell;
    default: return SettingCellClass::ButtonSettingCell;
    }
}

std::optional<std::string> Setting::iconForType(SettingType type) {
    switch (type) {
    case SettingTypeReplayTutorial: return "replay-large-icon";
    case SettingTypeAbout: return "about-icon";
    case SettingTypeLanguage: return "switch-language-icon";
    default: return std::nullopt;
    }
}

std::optional<std::string> Setting::titleForType(SettingType type) {
    auto localized = [](const char* key) { return Localization::sharedInstance().localizedString(key); };
    switch (type) {
    // The sound title follows availability, so with no audio device the row shows the unavailable
    // text instead of the plain switch label.
    case SettingTypeSound: return localized(isAvailableForType(type) ? "sound" : "sound_unavailable");
    case SettingTypeReplayTutorial: return localized("replay_tutorial");
    case SettingTypeAbout: return localized("about");
    case SettingTypeThemes: return localized("themes");
    case SettingTypeLanguage: return localized("language");
    case SettingTypeTranslatorCredits:
        // Without credits the row still gets a title, the empty string, so only unknown types get
        // none.
        return Services::languagesHandler()->translatorCredits().value_or(std::string());
    default: return std::nullopt;
    }
}

bool Setting::valueForType(SettingType type) {
    // Without a device the sound is off whatever the player chose; the choice is kept for later.
    return type == SettingTypeSound && isAvailableForType(type) && Services::settings()->isSoundEnabled();
}

bool Setting::isAvailableForType(SettingType type) {
    return type != SettingTypeSound || !kit::AudioOutput::sharedInstance().isDeviceMissing();
}

} // namespace velmora
