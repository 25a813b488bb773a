#pragma once

#include "kit/foundation/Value.h"
#include "kit/graphics/Color.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// The colour themes on offer, the current one (kept in the user default "theme"), its colours and
/// whether it is dark.
class ThemeHandler {
public:
    /// The program's handler, made with the stored theme applied. A shared pointer, as every `Services`
    /// slot hands out: tests empty the slots (`Services::reset`) while a caller may still hold it.
    static std::shared_ptr<ThemeHandler> sharedInstance();

    static constexpr const char* kDefaultTheme = "1-green-orange-light";
    static constexpr const char* kHiddenTheme = "4-blue-green-dark";
    static constexpr const char* kThemeDefaultsKey = "theme";
    static constexpr const char* kUnlockSecretThemeKey = "UnlockSecretThemeKey";
    static constexpr const char* kThemeChangedNotification = "ThemeChangedNotification";

    /// The current theme's name; when none is held, the user default "theme" (possibly none).
    std::optional<std::string> theme();
    /// Makes a theme current, stores it as the user default, drops the colours and posts
    /// "ThemeChangedNotification". None removes the user default.
    void setTheme(const std::optional<std::string>& name);
    /// The themes on offer, without the hidden one unless "UnlockSecretThemeKey" is set.
    std::vector<std::string> themes() const;

    /// The current theme's colour texts by key, loaded on first use.
    std::optional<kit::Dictionary> properties();
    /// One theme's colour texts; a missing theme falls back to the default theme. Without a name the
    /// default's name becomes the user default; an unknown name leaves the user default as it is.
    /// None when the file cannot be read.
    std::optional<kit::Dictionary> propertiesForTheme(const std::optional<std::string>& name) const;
    /// Stores the dictionary and resets the shared style sheet.
    void setProperties(std::optional<kit::Dictionary> properties);

    /// Player 1's colour for turn 0, player 2's for turn 1, none otherwise.
    std::optional<kit::Color> playerColor(unsigned turn);
    /// The light text colour in a dark theme, else player 1's.
    std::optional<kit::Color> lightOrDefaultColor();
    std::optional<kit::Color> player1OrDefaultColor();
    /// The light text colour in a dark theme, else the colour of the hex text.
    std::optional<kit::Color> lightOrHexaColor(const std::string& hex);
    /// Player 1's colour in a dark theme, else the colour of the hex text.
    std::optional<kit::Color> player1OrHexaColor(const std::string& hex);

    bool isDark() { return currentThemeDark(); }
    /// Dark when the background's brightness is below 0.6; judged once per theme.
    bool currentThemeDark();
    void setCurrentThemeDark(std::optional<bool> dark) { currentThemeDark_ = dark; }
    /// The theme's name without its leading number ("1-green-orange-light" → "green-orange-light").
    std::string themeExportString();

private:
    std::optional<std::string> theme_;
    std::optional<kit::Dictionary> properties_;
    std::optional<bool> currentThemeDark_;
};

} // namespace velmora
