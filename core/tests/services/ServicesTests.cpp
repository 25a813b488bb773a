/*
 * Tests of the service hub and the settings built on it. Each accessor must hand back one shared
 * instance. The generic slot store makes an object on first request, lets a maker call the hub
 * itself, and can be overridden or cleared with replace. The sound setting starts on and is
 * written to the user-defaults file. Each setting row type maps to a cell class, icon, title and
 * value. Each test opens a servicestest::ServicesFixture before it touches the hub.
 */
#include <gtest/gtest.h>

#include "core/services/Analytics.h"
#include "core/services/LanguagesHandler.h"
#include "core/services/Services.h"
#include "core/services/Setting.h"
#include "core/services/Settings.h"
#include "core/services/SoundManager.h"
#include "ServicesTestSupport.h"

using namespace velmora;

namespace {

// Counts constructions, so a test can tell a fresh make from a stored instance; made is a static,
// so the test that reads it resets it first.
struct Counted {
    static inline int made = 0;
    Counted() { ++made; }
};

// Its member initializer calls Services::settings(), so building it through Services::shared
// exercises a maker that re-enters the hub.
struct NeedsSettings {
    std::shared_ptr<Settings> settings = Services::settings();
};

} // namespace

// Comparing shared_ptrs compares the pointed-to objects, so equality here means the very same
// instance, not two equal ones.
TEST(Services, HandsOutEachObjectOnce) {
    servicestest::ServicesFixture fixture;
    EXPECT_EQ(Services::settings(), Services::settings());
    EXPECT_EQ(Services::analytics(), Services::analytics());
    EXPECT_EQ(Services::soundManager(), Services::soundManager());
    EXPECT_EQ(Services::languagesHandler(), Services::languagesHandler());
    EXPECT_NE(Services::settings(), nullptr);
}

TEST(Services, SlotStoreMakesOnFirstRequestAndCanBeReplaced) {
    servicestest::ServicesFixture fixture;
    Counted::made = 0;
    auto make = [] { return std::make_shared<Counted>(); };
    auto first = Services::shared<Counted>(make);
    // The second request with the same maker must return the stored object without calling make
    // again, so made stays at 1.
    EXPECT_EQ(Services::shared<Counted>(make), first);
    EXPECT_EQ(Counted::made, 1);

    // A maker may ask the hub for other objects.
    auto needs = Services::shared<NeedsSettings>([] { return std::make_shared<NeedsSettings>(); });
    EXPECT_EQ(needs->settings, Services::settings());

    auto stand = std::make_shared<Counted>();
    // The type is deduced as Counted, so this overrides Counted's slot; shared then returns stand
    // and never calls make.
    Services::replace(stand);
    EXPECT_EQ(Services::shared<Counted>(make), stand);
    // Replacing with null empties the slot, so the next shared call runs make again.
    Services::replace<Counted>(nullptr);
    EXPECT_NE(Services::shared<Counted>(make), stand);
    // Three constructions: the first make, stand built directly, and the fresh make after the slot
    // was cleared; NeedsSettings never touches Counted.
    EXPECT_EQ(Counted::made, 3);
}

TEST(Settings, SoundIsOnUntilSwitchedOffAndSurvivesARestart) {
    servicestest::ServicesFixture fixture;
    Settings settings;
    EXPECT_TRUE(settings.isSoundEnabled());
    settings.setSoundEnabled(false);
    EXPECT_FALSE(settings.isSoundEnabled());

    // A second UserDefaults over the same file reads what was stored, as a restarted app would.
    kit::UserDefaults restarted(kit::UserDefaults::sharedInstance().file());
    EXPECT_EQ(restarted.object("Sound"), kit::Value(false));
    settings.setSoundEnabled(true);
    EXPECT_TRUE(settings.isSoundEnabled());
}

TEST(Setting, RowsByType) {
    servicestest::ServicesFixture fixture(servicestest::languagesFixture());
    servicestest::ScopedEnvironment language("LANGUAGE", "en");
    // With no language chosen and LANGUAGE set to en, the rows below expect the English texts.
    Services::languagesHandler()->setLang(std::nullopt);
    struct Row {
        unsigned type;
        SettingCellClass cell;
        std::optional<std::string> icon;
        std::optional<std::string> title;
        bool value;
    };
    // Rows are indexed by the raw SettingType value; only sound reads true, because sound starts
    // enabled.
    const Row rows[] = {
        {0, SettingCellClass::ToggleSettingCell, std::nullopt, "sound", true},
        {1, SettingCellClass::ButtonSettingCell, "replay-large-icon", "replay_tutorial", false},
        {2, SettingCellClass::ButtonSettingCell, "about-icon", "about", false},
        {3, SettingCellClass::ThemeButtonSettingCell, std::nullopt, "themes", false},
        {4, SettingCellClass::ButtonSettingCell, "switch-language-icon", "language", false},
        {5, SettingCellClass::TextSettingCell, std::nullopt, "", false}, // English has no credits
        {6, SettingCellClass::ButtonSettingCell, std::nullopt, std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        auto type = static_cast<SettingType>(row.type);
        EXPECT_EQ(Setting::cellClassForType(type), row.cell);
        EXPECT_EQ(Setting::iconForType(type), row.icon);
        EXPECT_EQ(Setting::titleForType(type), row.title); // keys missing in the fixture read as themselves
        EXPECT_EQ(Setting::valueForType(type), row.value);
    }

    // valueForType reads the live setting, so switching sound off flips the sound row's value.
    Services::settings()->setSoundEnabled(false);
    EXPECT_FALSE(Setting::valueForType(SettingTypeSound));
    // After choosing French, the credits row reads the French table's text instead of the empty
    // English one.
    Services::languagesHandler()->setLang("fr");
    EXPECT_EQ(Setting::titleForType(SettingTypeTranslatorCredits), "Français : 100% traduit par Camille");
}
