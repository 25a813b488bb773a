/*
 * Holds the chosen theme's name, its colour dictionary and the darkness judgement, each filled on
 * demand and dropped when the theme changes. The name comes from the user default and the
 * dictionary from a property list in the bundle's themes folder. The colours come back through the
 * shared StyleSheet, which reads this handler's dictionary, so the two reach each other through
 * the Services hub. setTheme is the one path that changes all three and tells listeners.
 */
#include "ui/style/ThemeHandler.h"

#include "core/services/Services.h"
#include "kit/formats/PropertyList.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/views/Switch.h"
#include "ui/style/Hexa.h"
#include "ui/style/StyleSheet.h"

namespace velmora {

std::shared_ptr<ThemeHandler> ThemeHandler::sharedInstance() {
    bool made = false;
    auto handler = Services::shared<ThemeHandler>([&] {
        made = true;
        return std::make_shared<ThemeHandler>();
    });
    // Selecting the stored theme asks the hub for the style sheet, which asks for this handler:
    // so it happens once the handler is in its slot.
    if (made) {
        kit::Value stored = kit::UserDefaults::sharedInstance().object(ThemeHandler::kThemeDefaultsKey);
        // A stored value that is not a string makes the theme none, which removes the user
        // default; a string is written back as it is.
        handler->setTheme(stored.isString() ? std::optional<std::string>(stored.asString()) : std::nullopt);
    }
    return handler;
}

namespace {

constexpr const char* kThemesFolder = "themes";

} // namespace

std::optional<std::string> ThemeHandler::theme() {
    if (!theme_) {
        // When nothing is held, the user default is read on each call; on a first run
        // propertiesForTheme writes the default theme's name there, so a later call returns it.
        kit::Value stored = kit::UserDefaults::sharedInstance().object(kThemeDefaultsKey);
        if (stored.isString()) theme_ = stored.asString();
    }
    return theme_;
}

void ThemeHandler::setTheme(const std::optional<std::string>& name) {
    theme_ = name;
    if (name)
        kit::UserDefaults::sharedInstance().setString(kThemeDefaultsKey, *name);
    else
        kit::UserDefaults::sharedInstance().removeObject(kThemeDefaultsKey);
    // Dropping the dictionary also resets the style sheet, and the darkness is judged anew, so no
    // colour of the old theme survives.
    setProperties(std::nullopt);
    currentThemeDark_.reset();
    // Reading the accent loads the new theme's dictionary before anyone hears of the change.
    if (auto accent = StyleSheet::sharedInstance()->player1Color()) kit::Switch::setDefaultOnTintColor(*accent);
    kit::NotificationCenter::sharedInstance().post(kThemeChangedNotification);
}

std::vector<std::string> ThemeHandler::themes() const {
    std::vector<std::string> names;
    bool unlocked = kit::UserDefaults::sharedInstance().boolForKey(kUnlockSecretThemeKey);
    for (const auto& entry : kit::Bundle::sharedInstance().contentsOfFolder(kThemesFolder)) {
        std::string name = entry.stem().string();
        // Nameless entries and entries whose name starts with a dot are not themes.
        if (name.empty() || name.front() == '.') continue;
        if (!unlocked && name == kHiddenTheme) continue;
        names.push_back(name);
    }
    return names;
}

std::optional<kit::Dictionary> ThemeHandler::properties() {
    if (!properties_) setProperties(propertiesForTheme(theme()));
    return properties_;
}

std::optional<kit::Dictionary>
ThemeHandler::propertiesForTheme(const std::optional<std::string>& name) const {
    std::optional<std::filesystem::path> file;
    // An empty name is treated like no name: the default theme is read and its name stored.
    if (name && !name->empty()) file = kit::Bundle::sharedInstance().pathForResource(*name, "plist", kThemesFolder);
    if (!file) {
        file = kit::Bundle::sharedInstance().pathForResource(kDefaultTheme, "plist", kThemesFolder);
        // A first run settles on the default (read at the next start; the held name stays). A chosen
        // theme whose file is missing is only read around: the player's choice is kept for a build
        // that has it again.
        const bool chosen = name && !name->empty();
        if (!chosen) kit::UserDefaults::sharedInstance().setString(kThemeDefaultsKey, kDefaultTheme);
    }
    if (!file) return std::nullopt;
    auto read = kit::PropertyList::readFile(*file);
    // A read failure, or a top-level value other than a dictionary, gives none.
    if (!read.ok() || !read.value().isDictionary()) return std::nullopt;
    return read.value().asDictionary();
}

void ThemeHandler::setProperties(std::optional<kit::Dictionary> properties) {
    properties_ = std::move(properties);
    // The sheet holds colours parsed from the old dictionary, so they must be dropped with it.
    StyleSheet::sharedInstance()->reset();
}

std::optional<kit::Color> ThemeHandler::playerColor(unsigned turn) {
    auto sheet = StyleSheet::sharedInstance();
    if (turn == 0) return sheet->player1Color();
    if (turn == 1) return sheet->player2Color();
    return std::nullopt;
}

std::optional<kit::Color> ThemeHandler::lightOrDefaultColor() {
    auto sheet = StyleSheet::sharedInstance();
    return isDark() ? sheet->lightTextColor() : sheet->player1Color();
}

std::optional<kit::Color> ThemeHandler::player1OrDefaultColor() {
    isDark();
    return StyleSheet::sharedInstance()->player1Color();
}

std::optional<kit::Color> ThemeHandler::lightOrHexaColor(const std::string& hex) {
    return isDark() ? StyleSheet::sharedInstance()->lightTextColor() : Hexa::colorWithHexaString(hex);
}

std::optional<kit::Color> ThemeHandler::player1OrHexaColor(const std::string& hex) {
    return isDark() ? StyleSheet::sharedInstance()->player1Color() : Hexa::colorWithHexaString(hex);
}

bool ThemeHandler::currentThemeDark() {
    if (!currentThemeDark_) {
        auto background = StyleSheet::sharedInstance()->backgroundColor();
        // No background colour counts as light; a brightness of 0.5 is dark, while 0.6 is not.
        currentThemeDark_ = background && background->brightness() < 0.6;
    }
    return *currentThemeDark_;
}

std::string ThemeHandler::themeExportString() {
    std::string name = theme().value_or("");
    size_t dash = name.find('-');
    // Cuts at the first dash only; no theme gives the empty text, and a name without a dash is
    // returned whole.
    return dash == std::string::npos ? name : name.substr(dash + 1);
}

} // namespace velmora
