/*
 * Tests how text is localized. The language handler picks a language from a stored choice or the
 * system list, and Localization looks a key up in that language, then in English, then falls back
 * to the key itself. The fixture installs the languages test bundle and clears LC_ALL, LC_MESSAGES
 * and LANG, so the system list comes from LANGUAGE alone. The SystemLanguages tests check how
 * locale names become codes and which environment variable wins.
 */
#include <gtest/gtest.h>

#include "core/services/LanguagesHandler.h"
#include "core/services/Localization.h"
#include "core/services/SystemLanguages.h"
#include "kit/foundation/NotificationCenter.h"
#include "ServicesTestSupport.h"

using namespace velmora;
using velmora::servicestest::ScopedEnvironment;

namespace {

class LocalizationTest : public ::testing::Test {
protected:
    LocalizationTest() : fixture_(servicestest::languagesFixture()) {}

    // The system languages come from LANGUAGE alone here.
    void useSystemLanguages(const char* list) { language_.emplace("LANGUAGE", list); }
    std::string text(const std::string& key) { return Localization::sharedInstance().localizedString(key); }
    // Count form, which looks up the plural key for that count.
    std::string text(const std::string& key, uint64_t count) {
        return Localization::sharedInstance().localizedString(key, count);
    }
    LanguagesHandler& handler() { return *Services::languagesHandler(); }

    servicestest::ServicesFixture fixture_;
    // A null value unsets the variable for the test and restores it afterwards.
    ScopedEnvironment lcAll_{"LC_ALL", nullptr};
    ScopedEnvironment lcMessages_{"LC_MESSAGES", nullptr};
    ScopedEnvironment lang_{"LANG", nullptr};
    // Optional so each call can replace it: emplace first destroys the previous one, restoring the
    // old value, then sets the new list.
    std::optional<ScopedEnvironment> language_;
};

} // namespace

// With French chosen, a key falls back to English when French lacks it, has it empty or just
// repeats the key. A key found nowhere comes back as itself.
TEST_F(LocalizationTest, LooksUpTheChosenLanguageThenEnglishThenTheKey) {
    useSystemLanguages("fr");
    struct Case {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"hello", "Bonjour"},
        {"only_english", "Only in English"},
        {"empty_in_french", "Not empty in English"},               // empty counts as missing
        {"key_in_french", "English for a key that French repeats"}, // so does the key itself
        {"nowhere", "nowhere"},
        {"raw_percent", "100%d %n %s"}, // plain texts are not formats
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.key), c.expected) << c.key;
}

// Each case sets the system language and clears any stored choice, so the handler follows
// LANGUAGE. For example, French "games" with count 2 gives "2 parties". pluralKey maps 0 to _zero,
// 1 to _one and 2 to _many.
TEST_F(LocalizationTest, PluralKeysByCount) {
    struct Case {
        const char* lang;
        const char* key;
        uint64_t count;
        const char* expected;
    };
    const Case cases[] = {
        {"fr", "games", 0, "Aucune partie"},
        {"fr", "games", 1, "Une partie"},
        {"fr", "games", 2, "2 parties"},
        {"fr", "games", 1000000, "1000000 parties"},
        {"fr", "stones", 3, "3"},                  // no plural entry in French: the count alone
        {"fr", "plain_only", 4, "forme simple 4"}, // the plural entry reads its own key: plain key
        {"en", "games", 0, "No games"},
        {"en", "stones", 7, "7 stones"},
        {"en", "raw_percent", 5, "5"}, // no "raw_percent_many": the count, never the printf text
    };
    for (const Case& c : cases) {
        useSystemLanguages(c.lang);
        handler().setLang(std::nullopt);
        EXPECT_EQ(text(c.key, c.count), c.expected) << c.lang << " " << c.key << " " << c.count;
    }
    EXPECT_EQ(Localization::pluralKey("k", 0), "k_zero");
    EXPECT_EQ(Localization::pluralKey("k", 1), "k_one");
    EXPECT_EQ(Localization::pluralKey("k", 2), "k_many");
}

// Choosing German stores it under "Language", posts one notification with no sender or info, and
// puts it before English. Clearing the choice removes the stored key and posts again.
TEST_F(LocalizationTest, LanguageSwitchChangesTextsAndPostsItsNotification) {
    useSystemLanguages("en");
    EXPECT_EQ(text("hello"), "Hello");
    int posts = 0;
    auto observation = kit::NotificationCenter::sharedInstance().addObserver(
        "LanguageChangedNotification", nullptr, [&](const kit::Notification& notification) {
            ++posts;
            EXPECT_EQ(notification.sender, nullptr);
            EXPECT_TRUE(notification.userInfo.empty());
        });

    handler().setLang("de");
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(text("hello"), "Hallo");
    EXPECT_EQ(kit::UserDefaults::sharedInstance().object("Language"), kit::Value("de"));
    EXPECT_EQ(handler().preferredLanguages(), (std::vector<std::string>{"de", "en"}));

    handler().setLang(std::nullopt);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(text("hello"), "Hello");
    EXPECT_TRUE(kit::UserDefaults::sharedInstance().object("Language").isNull());
}

// A forced language with no folder keeps its code but gets no setting or credits. Text then
// follows the first system language that has a folder: "fr" in "ja:fr".
TEST_F(LocalizationTest, ForcedLanguageWithoutAFolderFollowsTheSystem) {
    useSystemLanguages("ja:fr");
    handler().setLang("pt");
    EXPECT_EQ(handler().lang(), "pt");
    EXPECT_EQ(handler().languageSetting(), nullptr);
    EXPECT_EQ(handler().translatorCredits(), std::nullopt);
    EXPECT_EQ(text("hello"), "Bonjour"); // "pt" and "ja" have no folder

    useSystemLanguages("ja:ko");
    handler().setLang(std::nullopt);
    EXPECT_EQ(text("hello"), "Hello") << "no preferred folder at all shows English";

    // A stored code can never lead outside the bundle.
    for (const char* code : {"../fr", "/tmp/x", "fr/../de", ""}) {
        // Codes holding path parts or nothing at all yield no bundle; only a plain code such as
        // "fr" finds one.
        EXPECT_EQ(handler().bundleForLang(code), nullptr) << code;
    }
    EXPECT_NE(handler().bundleForLang("fr"), nullptr);
}

// The bundle lists three languages with English first and without credits. With German as the
// system language, the third entry becomes the setting and supplies the handler's credits.
TEST_F(LocalizationTest, LanguageListWithCredits) {
    useSystemLanguages("de");
    const auto& languages = handler().languages();
    ASSERT_EQ(languages.size(), 3u);
    EXPECT_EQ(languages[0]->lang(), "en");
    EXPECT_EQ(languages[0]->translatorCredits(), std::nullopt);
    EXPECT_EQ(languages[1]->name(), "Français");
    EXPECT_EQ(languages[1]->translatorCredits(), "Français : 100% traduit par Camille");
    EXPECT_EQ(handler().languageSetting(), languages[2]);
    EXPECT_EQ(handler().translatorCredits(), "Übersetzung (Deutsch): Jonas");
}

TEST_F(LocalizationTest, MissingLanguageListGivesNoLanguages) {
    // Pointing the main bundle at the English folder leaves no language list to read, so the list
    // is empty and there are no credits.
    kit::Bundle::sharedInstance() = kit::Bundle(servicestest::languagesFixture() / "en.lproj");
    EXPECT_TRUE(handler().languages().empty());
    EXPECT_EQ(handler().translatorCredits(), std::nullopt);
}

// The territory, encoding and modifier are dropped. Chinese is split by region: CN and bare zh
// give zh-Hans, TW and HK give zh-Hant. C, POSIX, empty and non-letter names give an empty code.
TEST(SystemLanguages, LocaleNamesBecomeLanguageCodes) {
    const std::pair<const char*, const char*> cases[] = {
        {"fr_FR.UTF-8", "fr"}, {"en_US", "en"},     {"ja_JP.eucJP", "ja"}, {"de_DE@euro", "de"},
        {"zh_CN.UTF-8", "zh-Hans"}, {"zh_TW", "zh-Hant"}, {"zh_HK.UTF-8", "zh-Hant"}, {"zh", "zh-Hans"},
        {"pt_BR", "pt"},   {"C", ""},           {"POSIX", ""},         {"C.UTF-8", ""},
        {"", ""},          {"12_34", ""},
    };
    for (auto [locale, code] : cases) EXPECT_EQ(SystemLanguages::codeForLocale(locale), code) << locale;
}

// LANGUAGE is read as a colon-separated list, and LANG's code is added unless already present:
// "fr:de" with en_US gives fr, de, en. Otherwise the first of LC_ALL, LC_MESSAGES and LANG
// decides. When nothing gives a code, the result is "en".
TEST(SystemLanguages, EnvironmentOrder) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"fr:de", nullptr, nullptr, "en_US.UTF-8", {"fr", "de", "en"}},
        {nullptr, "ja_JP.UTF-8", "fr_FR", "de_DE", {"ja"}},
        {nullptr, nullptr, "fr_FR", "de_DE", {"fr"}},
        {nullptr, nullptr, nullptr, "zh_TW.UTF-8", {"zh-Hant"}},
        {"fr", nullptr, nullptr, "fr_FR", {"fr"}},
        {nullptr, nullptr, nullptr, "C", {"en"}},
        {nullptr, nullptr, nullptr, nullptr, {"en"}},
    };
    for (const Case& c : cases) {
        // All four are set in each case so no value leaks into the next one; each is restored at
        // the end of the iteration.
        ScopedEnvironment language("LANGUAGE", c.language);
        ScopedEnvironment lcAll("LC_ALL", c.lcAll);
        ScopedEnvironment lcMessages("LC_MESSAGES", c.lcMessages);
        ScopedEnvironment lang("LANG", c.lang);
        EXPECT_EQ(SystemLanguages::preferred(), c.expected);
    }
}
