/*
 * Checks the localisation tables shipped in the bundle. The English Localizable.strings must hold
 * every required key with a non-empty text that differs from the key. Every language the handler
 * lists must have a bundle and a table with as many entries as English. Each English key must be
 * present there with a non-empty text taking the same kinds of directives. tableFor loads and
 * parses one table; directives reduces a text to the sorted kinds of placeholder it fills.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/services/LanguagesHandler.h"
#include "core/services/Services.h"
#include "kit/formats/StringsTable.h"
#include "kit/foundation/FileIO.h"
#include "ServicesTestSupport.h"

using namespace velmora;

namespace {

// A missing file gives an empty table, which the size comparison then fails; a parse error fails
// the test here and also gives an empty table.
kit::StringsTable::Table tableFor(const std::string& lang) {
    auto bytes = kit::readFile(kit::Bundle::sharedInstance().root() / (lang + ".lproj") / "Localizable.strings");
    if (!bytes) return {};
    auto table = kit::StringsTable::parse(bytes.value());
    EXPECT_TRUE(table.ok()) << lang << ": " << table.error().message;
    return table.ok() ? table.value() : kit::StringsTable::Table{};
}

// The directives a text fills, in order, so a translation takes the same arguments.
std::vector<std::string> directives(const std::string& text) {
    // Matches %@ or %i, optionally with a positional n$ prefix.
    static const std::regex directive("%(\\d+\\$)?[@i]");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), directive); it != std::sregex_iterator(); ++it)
        found.push_back(it->str().substr(it->str().size() - 1));
    // Sorting lets a translation reorder positional arguments: "%1$@ %2$i" and "%2$i %1$@" both
    // give {"@", "i"}, while a changed count or kind still differs.
    std::sort(found.begin(), found.end());
    return found;
}

// Every key the screens, rules and dialogs look up so far.
const char* const requiredKeys[] = {
    "player_1", "player_2", "short_player_1", "short_player_2", "ai", "easy", "medium", "hard", "matching",
    "not_your_turn", "already_a_tile_here", "your_king_is_here", "your_opponents_king_is_here", "no_plays_left",
    "cannot_place_tile", "cannot_fortify", "cannot_fortify_opponent_tile", "cannot_fortify_your_king",
    "cannot_fortify_your_opponent_king", "error", "error_occured", "new_game", "invitations", "your_turn",
    "waiting_for_opponent", "game_over", "player_turn", "won_against", "lost_against", "player_won", "invited_by",
    "declined_by", "playing_with_user", "looking_for_opponent", "vs", "game_center", "local", "starting_player",
    "difficulty", "play", "you_won", "you_lost", "turn", "playing_with", "play_again", "send_friend_request",
    "watch_replay", "back_to_menu", "remove", "forfeit", "new_game_invite", "invite_declined", "accept", "decline",
    "share_replay", "upload_error_text", "retry_upload_replay", "sharing_text", "settings", "sound",
    "replay_tutorial", "about", "themes", "language", "version", "rate", "unlocked_theme",
    "designed_and_developed_by", "follow_us", "like_us", "email_us", "sounds_designed_and_produced_by",
    "visit_his_website", "thanks_title", "thanks", "tap_to_continue", "tutorial_welcome_message",
    "tutorial_welcome_button", "tutorial_skip_button", "1-green-orange-light", "4-blue-green-dark",
};

} // namespace

TEST(ShippedTexts, EveryListedLanguageIsCompleteAndTakesTheEnglishArguments) {
    servicestest::ServicesFixture fixture;
    const auto english = tableFor("en");
    for (const char* key : requiredKeys) {
        auto found = english.find(key);
        ASSERT_NE(found, english.end()) << key;
        EXPECT_FALSE(found->second.empty()) << key;
        // A text equal to its key is rejected, since a missing key reads as itself.
        EXPECT_NE(found->second, key) << key;
    }

    const auto& languages = Services::languagesHandler()->languages();
    // At least English and one other language, and English must come first.
    ASSERT_GE(languages.size(), 2u);
    EXPECT_EQ(languages.front()->lang(), "en");
    for (const auto& language : languages) {
        SCOPED_TRACE(language->lang());
        EXPECT_FALSE(language->name().empty());
        // An ASSERT here returns from the whole test body, so a language without a bundle stops
        // the checks of all later languages.
        ASSERT_NE(Services::languagesHandler()->bundleForLang(language->lang()), nullptr);
        const auto table = tableFor(language->lang());
        EXPECT_EQ(table.size(), english.size());
        for (const auto& [key, text] : english) {
            auto found = table.find(key);
            ASSERT_NE(found, table.end()) << key;
            EXPECT_FALSE(found->second.empty()) << key;
            EXPECT_EQ(directives(found->second), directives(text)) << key;
        }
    }
}
