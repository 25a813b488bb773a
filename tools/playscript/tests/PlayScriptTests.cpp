/*
 * Tests the play-script runner both through runText and through the built tool. runScript runs a
 * script, parses every emitted line as JSON and expects the run to succeed. The cases check turn
 * hand-over and plays left, a second player beginning and a wall ending the game, malformed
 * scripts refused before any line, and the tool's exit status with a single error line. They also
 * check that the replay document records the board after each applied play. runTool and the last
 * test run the executable through the shell, using files in fixed folders under the temporary
 * directory.
 */
#include "tools/playscript/PlayScript.h"

#include "kit/formats/Json.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velmora::playscript {
namespace {

// An unparsable line fails the test but is still recorded as a null value, so line indices stay
// aligned with play indices.
std::vector<kit::Value> runScript(const std::string& text) {
    std::vector<kit::Value> lines;
    auto result = runText(text, [&](const std::string& line) {
        auto parsed = kit::Json::parse(line);
        EXPECT_TRUE(parsed.ok()) << line;
        lines.push_back(parsed.valueOr(kit::Value()));
    });
    EXPECT_TRUE(result.ok()) << result.error().message;
    return lines;
}

// On the start board, player 1 plays once, player 2 takes its turn, and a third play far from
// player 2's pieces is refused.
TEST(PlayScript, PrintsEachPlayAndItsTurnEnd) {
    const auto lines = runScript(R"({"plays": [{"x": 1, "y": 4, "kind": "R"}, {"x": 0, "y": 3, "kind": "R"},
                                              {"x": 4, "y": 4, "kind": "R"}]})");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["index"].asInt(), 0);
    EXPECT_TRUE(lines[0]["applied"].asBool());
    EXPECT_EQ(lines[0]["code"].asInt(), 0);
    EXPECT_EQ(lines[0]["playerTurn"].asInt(), 0);
    EXPECT_EQ(lines[0]["playsLeft"], kit::Value(kit::Array{1, 0})); // the waiting player gets its plays at its turn
    EXPECT_EQ(lines[0]["states"].size(), 25u);
    // Squares are indexed as y*5+x, so (1,4) is 4*5+1 = 21.
    EXPECT_EQ(lines[0]["states"].at(21).asInt(), 3); // (1,4)
    EXPECT_EQ(lines[0]["subStates"].size(), 25u);
    EXPECT_TRUE(lines[0]["winner"].isNull());

    EXPECT_EQ(lines[1]["playerTurn"].asInt(), 1); // read after the turn end
    EXPECT_EQ(lines[1]["playsLeft"], kit::Value(kit::Array{0, 2}));

    EXPECT_FALSE(lines[2]["applied"].asBool()); // far from player 2's pieces
    EXPECT_EQ(lines[2]["code"].asInt(), 5);
    EXPECT_EQ(lines[2]["playsLeft"], kit::Value(kit::Array{0, 2}));
}

TEST(PlayScript, SecondPlayerBeginsAndAWallEndsTheGame) {
    // Player 1 holds (3,0) with a rampart facing right and (4,1); a rampart up on (4,1) closes the
    // smallest wall around player 2's king.
    const auto lines = runScript(R"({
        "board": {"tiles":    [4, 0, 0, 3, 2,  0, 0, 0, 0, 3,  0, 0, 0, 0, 0,  0, 0, 0, 0, 0,  1, 0, 0, 0, 0],
                  "ramparts": [0, 0, 0, 2, 0,  0, 0, 0, 0, 0,  0, 0, 0, 0, 0,  0, 0, 0, 0, 0,  0, 0, 0, 0, 0]},
        "firstPlayerTurn": 1,
        "plays": [{"x": 1, "y": 0, "kind": "R"}, {"x": 0, "y": 1, "kind": "R"},
                  {"x": 4, "y": 1, "kind": "S", "side": "u"}, {"x": 0, "y": 3, "kind": "R"}]})");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["playerTurn"].asInt(), 1);
    // With firstPlayerTurn 1, the first line already shows player 2's turn.
    EXPECT_EQ(lines[0]["playsLeft"], kit::Value(kit::Array{0, 1})); // player 1 waits with no plays
    EXPECT_EQ(lines[1]["playerTurn"].asInt(), 0);
    EXPECT_EQ(lines[1]["playsLeft"], kit::Value(kit::Array{2, 0}));
    EXPECT_FALSE(lines[1]["finished"].asBool());

    EXPECT_TRUE(lines[2]["applied"].asBool());
    // Index 9 is square (4,1), since 1*5+4 = 9.
    EXPECT_EQ(lines[2]["subStates"].at(9).asInt(), 10);
    EXPECT_TRUE(lines[2]["finished"].asBool());
    // asInt(-1) makes a null winner read as -1, so a missing winner fails this check.
    EXPECT_EQ(lines[2]["winner"].asInt(-1), 0);
    EXPECT_EQ(lines[2]["playerTurn"].asInt(), 0);

    EXPECT_FALSE(lines[3]["applied"].asBool()); // the game is over
    EXPECT_EQ(lines[3]["code"].asInt(), 6);
}

TEST(PlayScript, MalformedScriptsAreRefusedBeforeAnyPlay) {
    // Each entry breaks exactly one rule: not JSON, not an object, no plays, plays not an array,
    // missing y, y off the board, negative x, unknown kind, unknown side, a special play without a
    // side, a first turn of 2, a board that is not an object, and a board that yields no squares.
    const char* scripts[] = {
        "not json",
        "[]",
        R"({})",
        R"({"plays": {}})",
        R"({"plays": [{"x": 1, "kind": "R"}]})",
        R"({"plays": [{"x": 1, "y": 9, "kind": "R"}]})",
        R"({"plays": [{"x": -1, "y": 4, "kind": "R"}]})",
        R"({"plays": [{"x": 1, "y": 4, "kind": "Q"}]})",
        R"({"plays": [{"x": 1, "y": 4, "kind": "S", "side": "x"}]})",
        R"({"plays": [{"x": 1, "y": 4, "kind": "S"}]})",
        R"({"firstPlayerTurn": 2, "plays": []})",
        R"({"board": [], "plays": []})",
        R"({"board": {"tiles": "none"}, "plays": []})",
    };
    for (const char* script : scripts) {
        int emitted = 0;
        auto result = runText(script, [&](const std::string&) { ++emitted; });
        EXPECT_FALSE(result.ok()) << script;
        EXPECT_EQ(emitted, 0) << script;
        // Messages must hold no newline, so the tool's error stays on one line.
        EXPECT_EQ(result.error().message.find('\n'), std::string::npos) << script;
    }
}

// The tool itself: exit status 2 and one line on standard error for a bad file or a missing start board.
int runTool(const std::string& scriptText, const std::string& environment, std::string& standardError) {
    const auto folder = std::filesystem::temp_directory_path() / "velmora-playscript-test";
    std::filesystem::create_directories(folder);
    const auto script = folder / "script.json";
    const auto errors = folder / "stderr.txt";
    std::ofstream(script) << scriptText;
    // PLAYSCRIPT_EXECUTABLE is a string literal joined at compile time. The environment text
    // prefixes the command, standard output is discarded, and standard error goes to the file.
    const std::string command = environment + " '" PLAYSCRIPT_EXECUTABLE "' '" + script.string() + "' >/dev/null 2>'" +
                                errors.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream in(errors);
    standardError.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An abnormal end, such as one by a signal, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PlayScriptTool, ExitsWithTwoAndOneLineOnBadInput) {
    std::string errors;
    EXPECT_EQ(runTool(R"({"plays": [{"x": 1}]})", "", errors), 2);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;

    const auto emptyBundle = std::filesystem::temp_directory_path() / "velmora-playscript-empty-bundle";
    std::filesystem::create_directories(emptyBundle);
    // An empty resource folder makes the start board fail to load, and the error names the map
    // file it needed.
    EXPECT_EQ(runTool(R"({"plays": []})", "VELMORA_RESOURCES='" + emptyBundle.string() + "'", errors), 2);
    EXPECT_NE(errors.find("maps/map.json"), std::string::npos) << errors;

    // A valid script on the normal resources exits with 0.
    EXPECT_EQ(runTool(R"({"plays": [{"x": 1, "y": 4, "kind": "R"}]})", "", errors), 0) << errors;
}

TEST(PlayScript, TheReplayDocumentHoldsTheBoardAfterEveryAppliedPlay) {
    kit::Dictionary replay;
    std::vector<kit::Value> lines;
    auto result = runText(
        R"({"plays": [{"x": 1, "y": 4, "kind": "R"}, {"x": 4, "y": 4, "kind": "R"},
                                        {"x": 1, "y": 3, "kind": "R"}, {"x": 3, "y": 0, "kind": "R"},
                                        {"x": 3, "y": 0, "kind": "S", "side": "l"}]})",
        [&](const std::string& line) { lines.push_back(kit::Json::parse(line).valueOr(kit::Value())); },
        &replay);
    ASSERT_TRUE(result.ok()) << result.error().message;
    // Wrapping the dictionary in a Value allows indexing by key and by position.
    const kit::Value document(replay);
    const kit::Value& states = document["gameboard_states"];
    std::size_t applied = 0;
    for (const kit::Value& line : lines) {
        if (!line["applied"].asBool()) continue;
        ++applied;
        // Entry 0 is the state before any play, so the board after the n-th applied play is entry
        // n.
        EXPECT_EQ(states.at(applied)["states"], line["states"]) << "play " << line["index"].asInt();
    }
    EXPECT_EQ(applied, 4u); // (4,4) is refused
    EXPECT_EQ(states.size(), applied + 1);
    // A special play is written as "S" followed by its side letter, here "l".
    EXPECT_EQ(states.at(3)["player2"]["play"],
              kit::Value(kit::Dictionary{{"x", 3u}, {"y", 0u}, {"kind", "Sl"}}));
    // Index 3 is square (3,0), where the left-rampart play was made.
    EXPECT_EQ(states.at(4)["substates"].at(3), kit::Value(4u));
}

TEST(PlayScriptTool, WritesTheReplayDocumentWhenAsked) {
    const auto folder = std::filesystem::temp_directory_path() / "velmora-playscript-replay-test";
    std::filesystem::create_directories(folder);
    const auto script = folder / "script.json";
    const auto replay = folder / "replay.json";
    // The old file is removed first, so one from an earlier run cannot satisfy the checks.
    std::filesystem::remove(replay);
    std::ofstream(script) << R"({"plays": [{"x": 1, "y": 4, "kind": "R"}, {"x": 2, "y": 4, "kind": "R"}]})";
    const std::string command = "'" PLAYSCRIPT_EXECUTABLE "' --replay '" + replay.string() + "' '" +
                                script.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(replay);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto document = kit::Json::parse(text);
    ASSERT_TRUE(document.ok()) << text;
    // Two applied plays plus the initial state give three entries.
    EXPECT_EQ((*document)["gameboard_states"].size(), 3u);
    EXPECT_EQ((*document)["gameboard"]["tile_count_by_side"], kit::Value(5));
    EXPECT_EQ((*document)["player1"]["type"], kit::Value("local"));

    // "--replay" with no file and no script is a usage error, so the exit status is 2.
    const std::string usage = "'" PLAYSCRIPT_EXECUTABLE "' --replay >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(usage.c_str())), 2);
}


} // namespace
} // namespace velmora::playscript
