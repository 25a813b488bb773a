/*
 * Checks uppercased, lowercased and capitalizedWords against one table of inputs in several
 * scripts.
 */
#include "kit/foundation/TextCase.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// The cases show that ß uppercases to SS, which changes the length, and that Greek lowercasing
// gives the final sigma at the end of a word. Capitalizing lowercases the rest of each word, and
// an apostrophe does not start a new word. Kana, digits and whitespace, tabs included, pass
// through, and empty or malformed input comes back unchanged.
TEST(TextCase, MapsLettersOfEveryScriptAndLeavesOthersAlone) {
    const struct {
        const char* text;
        const char* upper;
        const char* lower;
        const char* capitalized;
    } cases[] = {
        {"main menu", "MAIN MENU", "main menu", "Main Menu"},
        {"élodie à l'été", "ÉLODIE À L'ÉTÉ", "élodie à l'été", "Élodie À L'été"},
        {"straße", "STRASSE", "straße", "Straße"},
        {"ΠΑΊΚΤΗΣ 1", "ΠΑΊΚΤΗΣ 1", "παίκτης 1", "Παίκτης 1"},
        {"игрок ии", "ИГРОК ИИ", "игрок ии", "Игрок Ии"},
        {"プレイヤー 1", "プレイヤー 1", "プレイヤー 1", "プレイヤー 1"},
        {"  two\tspaces ", "  TWO\tSPACES ", "  two\tspaces ", "  Two\tSpaces "},
        {"", "", "", ""},
        {"\xff bad", "\xff bad", "\xff bad", "\xff bad"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uppercased(c.text), c.upper) << c.text;
        EXPECT_EQ(lowercased(c.text), c.lower) << c.text;
        EXPECT_EQ(capitalizedWords(c.text), c.capitalized) << c.text;
    }
}

} // namespace
} // namespace kit
