/*
 * Checks the bundled Localizable.strings files against English. Every other .lproj folder must
 * have each English key with real text and the same placeholders in argument order, no keys
 * English lacks, and all three plural forms for any stem that has one. The language list must also
 * name each bundled language in its own name and find a bundle for each.
 */
#include "core/services/LanguagesHandler.h"
#include "core/services/Services.h"
#include "kit/formats/StringsTable.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileIO.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

using namespace velmora;

namespace {

// A missing file gives an empty table without any failure; a file that does not parse records a
// failure and also gives an empty table.
kit::StringsTable::Table tableAt(const std::filesystem::path& folder) {
    auto bytes = kit::readFile(folder / "Localizable.strings");
    if (!bytes) return {};
    auto table = kit::StringsTable::parse(bytes.value());
    EXPECT_TRUE(table.ok()) << folder.filename().string() << " does not parse";
    return table.ok() ? table.value() : kit::StringsTable::Table{};
}

// The placeholders a text fills, in the order of their arguments (positions honoured).
std::vector<std::string> placeholders(const std::string& text) {
    // Optionally "N$" for an explicit position, then the kind: @, i, d, u, s or their l and ll
    // variants. "%2$@ won %1$d" gives (2,"@"),(1,"d"), which sorts to ["d","@"]; "%@ won %d"
    // numbers them 1 and 2, giving ["@","d"].
    static const std::regex placeholder("%(?:(\\d+)\\$)?([@idus]|ld|lu|lld|llu)");
    std::vector<std::pair<int, std::string>> found;
    int next = 1;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator();
         ++it) {
        const int position = (*it)[1].matched ? std::stoi((*it)[1].str()) : next++;
        found.push_back({position, (*it)[2].str()});
    }
    // Sorting puts the kinds in argument order, so a translation that reorders arguments with
    // explicit positions still compares equal to English.
    std::sort(found.begin(), found.end());
    std::vector<std::string> kinds;
    for (const auto& entry : found)
        kinds.push_back(entry.second);
    return kinds;
}

std::vector<std::filesystem::path> languageFolders() {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : kit::Bundle::sharedInstance().contentsOfFolder())
        if (entry.extension() == ".lproj" && entry.stem() != "en") folders.push_back(entry);
    return folders;
}

TEST(SettingsStringTables, EveryLanguageHasEveryEnglishKeyWithItsPlaceholders) {
    const auto english = tableAt(kit::Bundle::sharedInstance().root() / "en.lproj");
    ASSERT_FALSE(english.empty());
    const auto folders = languageFolders();
    // At least four other languages must be bundled.
    ASSERT_GE(folders.size(), 4u) << "fr, de, es and ja";
    for (const auto& folder : folders) {
        const std::string lang = folder.stem().string();
        const auto table = tableAt(folder);
        for (const auto& [key, text] : english) {
            auto found = table.find(key);
            if (found == table.end()) {
                ADD_FAILURE() << lang << ".lproj lacks the key \"" << key << "\" of en.lproj";
                continue;
            }
            // A text that is empty or equal to its own key counts as untranslated.
            EXPECT_FALSE(found->second.empty() || found->second == key)
                << lang << ".lproj has no text for \"" << key << "\"";
            EXPECT_EQ(placeholders(found->second), placeholders(text))
                << lang << ".lproj: \"" << key << "\" takes other arguments than in English";
        }
        // The reverse check: a key that English does not have is flagged.
        for (const auto& entry : table)
            EXPECT_TRUE(english.count(entry.first))
                << lang << ".lproj has \"" << entry.first << "\", which English lacks";
    }
}

TEST(SettingsStringTables, PluralTextsComeWithAllThreeForms) {
    // The greedy (.*) takes everything before the last underscore, so "a_b_one" has the stem
    // "a_b"; any one form found makes all three forms required.
    const std::regex plural("(.*)_(zero|one|many)");
    for (const auto& folder : languageFolders()) {
        const auto table = tableAt(folder);
        std::set<std::string> stems;
        for (const auto& entry : table) {
            std::smatch match;
            if (std::regex_match(entry.first, match, plural)) stems.insert(match[1].str());
        }
        for (const auto& stem : stems)
            for (const char* form : {"_zero", "_one", "_many"})
                EXPECT_TRUE(table.count(stem + form))
                    << folder.stem().string() << ".lproj lacks \"" << stem << form << "\"";
    }
}

TEST(SettingsStringTables, TheLanguageListOffersEveryBundledLanguageByItsOwnName) {
    // Gives the services their own home and resets them, so the handler loads its list fresh; the
    // second reset leaves nothing behind for later tests.
    setenv("VELMORA_HOME", "/tmp/velmora-settings-strings", 1);
    Services::reset();
    std::map<std::string, std::string> listed;
    for (const auto& language : Services::languagesHandler()->languages()) {
        listed[language->lang()] = language->name();
        EXPECT_TRUE(Services::languagesHandler()->bundleForLang(language->lang())) << language->lang();
    }
    const std::map<std::string, std::string> expected{
        {"en", "English"}, {"fr", "Français"}, {"de", "Deutsch"}, {"es", "Español"}, {"ja", "日本語"}};
    EXPECT_EQ(listed, expected);
    Services::reset();
}

} // namespace
