#include "kit/cloud/tests/TestProcess.h"
#include "kit/formats/Json.h"
#include "kit/foundation/FileIO.h"
#include "online/tests/ReplayTestSupport.h"

#include <gtest/gtest.h>
#include <map>

namespace velmora::test {
namespace {

// The replay page in headless Chromium, served from loopback with the document of a real game: it
// shows each stored board in turn (owners, ramparts, marks and unfortifiable squares, each drawn from
// its own list), the players' names and outcomes, takes the theme of its link, hides its header inside
// the program, and opens the same document from a file. Chromium and the driver come from scripts/setup.
TEST(ReplayPage, ShowsTheStoredBoardAfterEachStepInTheThemeOfItsLink) {
    kit::RunLoop::sharedInstance().useVirtualClock();
    auto game = playedGame();
    kit::Dictionary exported = game->exportDictionary();
    // A finished game's names and outcomes, an unfortifiable square, a rampart and an owned square
    // without its mark, so that every part of a square and of the header has something to show.
    (*exported["player1"].mutableDictionary())["username"] = "Ada";
    (*exported["player2"].mutableDictionary())["username"] = "Brook";
    exported["game_outcome"] = kit::Dictionary{{"player1", "won"}, {"player2", "lost"}};
    (*(*exported["gameboard"].mutableDictionary())["tile_types"].mutableArray())[2] = 1;
    auto& lastState = exported["gameboard_states"].mutableArray()->back();
    (*(*lastState.mutableDictionary())["substates"].mutableArray())[15] = 2; // on player 1's tile at (0, 3)
    (*(*lastState.mutableDictionary())["just_played"].mutableArray())[15] = 0; // an owned square, unmarked
    const kit::Value document(exported);
    const auto folder = kit::Paths::temp() / "replay-page";
    std::filesystem::remove_all(folder);
    const auto documentFile = folder / "document.json";
    ASSERT_TRUE(kit::writeFileAtomically(documentFile, kit::Json::write(document)).ok());
    std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
    const std::string screenshot = std::string(VELMORA_SNAPSHOT_DIR) + "/replay-page.png";
    std::filesystem::remove(screenshot);

    kit::testing::TestProcess driver({"node", std::string(VELMORA_NODE_TOOLS_DIR) + "/replay-page-driver.js",
                                      VELMORA_REPLAY_PAGE_DIR, documentFile.string(),
                                      game->exportIdentifier(), screenshot});
    ASSERT_TRUE(driver.started()) << "node is missing: run scripts/setup";
    std::map<std::string, std::vector<std::string>> lines;
    while (auto line = driver.readLine()) {
        auto space = line->find(' ');
        lines[line->substr(0, space)].push_back(space == std::string::npos ? "" : line->substr(space + 1));
    }
    ASSERT_EQ(driver.wait(), 0) << (lines.count("ERROR") ? lines["ERROR"].front() : "the driver failed");
    ASSERT_EQ(lines.count("DONE"), 1u);
    EXPECT_EQ(lines.count("PAGEERROR"), 0u) << lines["PAGEERROR"].front();

    const auto& states = document["gameboard_states"];
    ASSERT_EQ(lines["FRAME"].size(), states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines["FRAME"][i], std::to_string(i) + " " + kit::Json::write(states.at(i)["states"]));
    }
    // Each square's rampart, mark and look come from their own lists, not from its owner.
    const auto& types = document["gameboard"]["tile_types"];
    ASSERT_EQ(lines["LOOK"].size(), states.size());
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        const kit::Value looks = *kit::Json::parse(lines["LOOK"][i].substr(lines["LOOK"][i].find(' ') + 1));
        EXPECT_EQ(kit::Json::write(looks["ramparts"]), kit::Json::write(states.at(i)["substates"]));
        EXPECT_EQ(kit::Json::write(looks["marks"]), kit::Json::write(states.at(i)["just_played"]));
        EXPECT_EQ(kit::Json::write(looks["types"]), kit::Json::write(types));
    }
    EXPECT_EQ(lines["PLAYERS"], std::vector<std::string>{"Ada|Won|Brook|Lost"});
    EXPECT_EQ(lines["THEME"], std::vector<std::string>{"rgb(244, 246, 250)"})
        << "blue-red-light's background";
    EXPECT_EQ(lines["HEADER"], std::vector<std::string>{"none"})
        << "inside the program the page shows no header";
    EXPECT_EQ(lines["FILE"], std::vector<std::string>{kit::Json::write(states.at(0)["states"])});
    EXPECT_TRUE(std::filesystem::exists(screenshot));
}

// Links cut short, mistyped or made up: each gets the page's own words, never a silent stop.
TEST(ReplayPage, AMalformedLinkSaysSo) {
    const std::vector<std::string> links{
        "%",            // a bare escape
        "%E0%A4%A",     // an escape cut short
        "%zz",          // not hexadecimal
        "%C0%AF",       // an overlong, invalid UTF-8 sequence
        "%ED%A0%80",    // a lone surrogate
        "12345",        // too short for an identifier
        "123456789012345678", // too long
        "../replays/x", // a path
        "%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E",
    };
    std::vector<std::string> arguments{"node", std::string(VELMORA_NODE_TOOLS_DIR) + "/replay-page-links-driver.js",
                                       VELMORA_REPLAY_PAGE_DIR};
    arguments.insert(arguments.end(), links.begin(), links.end());
    kit::testing::TestProcess driver(arguments);
    ASSERT_TRUE(driver.started()) << "node is missing: run scripts/setup";
    std::map<std::string, std::vector<std::string>> lines;
    while (auto line = driver.readLine()) {
        auto space = line->find(' ');
        lines[line->substr(0, space)].push_back(space == std::string::npos ? "" : line->substr(space + 1));
    }
    ASSERT_EQ(driver.wait(), 0) << (lines.count("ERROR") ? lines["ERROR"].front() : "the driver failed");
    ASSERT_EQ(lines.count("DONE"), 1u);
    EXPECT_EQ(lines.count("PAGEERROR"), 0u) << lines["PAGEERROR"].front();
    ASSERT_EQ(lines["LINK"].size(), links.size());
    for (std::size_t i = 0; i < links.size(); ++i)
        EXPECT_EQ(lines["LINK"][i], std::to_string(i) + " This replay does not exist.") << "#" << links[i];
}

} // namespace
} // namespace velmora::test
