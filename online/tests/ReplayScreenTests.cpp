/*
 * Drives the replay screen through the fixture's upload gate, virtual time and taps, checking what
 * it shows at each stage: a spinner while an upload is held, then the player and share buttons
 * once the stored replay is read back, or an error and a retry button when the upload fails. Two
 * helpers turn a board into comparable rows of tile states, one from the player's tile views and
 * one from the exported document, so stepping can be checked board by board. Layout tests rebuild
 * the navigation stack for each device, orientation and language before opening the screen. The
 * remaining tests cover link building, share banners, a missing host, a corrupt stored object and
 * a screen closed while its upload is held.
 */
#include "core/game/Player.h"
#include "core/game/Tile.h"
#include "core/services/LanguagesHandler.h"
#include "core/services/Services.h"
#include "core/replay/GameExport.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileView.h"
#include "kit/formats/Json.h"
#include "kit/foundation/FileIO.h"
#include "kit/text/TextLayout.h"
#include "kit/views/ActivityIndicatorView.h"
#include "kit/views/Label.h"
#include "online/replay/ReplayPlayerView.h"
#include "online/tests/ReplayScreenTestSupport.h"
#include "ui/banner/NotificationView.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/style/ThemeHandler.h"
#include "ui/text/NameVariants.h"

namespace velmora::test {
namespace {

// The tile states the player view shows, row by row.
std::vector<std::uint8_t> shownStates(const ReplayPlayerView& player) {
    // Walks y in the outer loop and x in the inner one, so index y*side+x matches the order of the
    // document's flat "states" array.
    std::vector<std::uint8_t> states;
    const unsigned side = player.replay().side();
    for (unsigned y = 0; y < side; ++y) {
        for (unsigned x = 0; x < side; ++x) {
            auto view = player.boardView()->tileViewAtPosition(makeTilePosition(int(x), int(y)));
            // A position with no tile view, or a view with no tile, still yields one entry, so
            // both vectors keep one value per position.
            auto tile = view ? view->tile() : nullptr;
            // 255 is pushed for such a position, so the row keeps its full length of side*side and
            // the comparison still runs.
            states.push_back(tile ? tile->state() : 255);
        }
    }
    return states;
}

// Reads the index-th board of the exported document as a flat list of tile states, in the same
// row-by-row order as shownStates.
std::vector<std::uint8_t> documentStates(const kit::Dictionary& document, size_t index) {
    std::vector<std::uint8_t> states;
    const kit::Value whole(document);
    for (const auto& v : whole["gameboard_states"].at(index)["states"].asArray()) {
        // Each JSON number is narrowed to uint8 so the two vectors compare element by element with
        // EXPECT_EQ.
        states.push_back(static_cast<std::uint8_t>(v.asInt()));
    }
    return states;
}

// Holding uploads freezes the screen in its uploading state, so the spinner and the disabled share
// row can be checked before the gate is released.
TEST_F(ReplayScreenTest, NewReplayIsUploadedThenDownloadedAndPlayedWithSharingOffered) {
    auto game = playedGame();
    gate->holdUploads = true;
    open(game);

    EXPECT_TRUE(screen->activityView()->isAnimating()) << "uploading shows the spinner";
    EXPECT_FALSE(screen->isReplayUploaded());
    EXPECT_FALSE(screen->copyLinkButton()->isEnabled());
    EXPECT_TRUE(screen->playerView()->isHidden());
    snapshotAs("uploading");

    // Releasing the gate lets the held upload answer; the short advance runs the upload's answer
    // and the download that follows it on the virtual clock.
    gate->release();
    advance(0.1);
    EXPECT_TRUE(screen->isReplayUploaded());
    EXPECT_TRUE(screen->isReplayLoaded());
    EXPECT_FALSE(screen->activityView()->isAnimating());
    // Exactly one download proves the screen plays the copy read back from the store and not the
    // document it sent.
    EXPECT_EQ(gate->downloads, 1) << "the replay shown is the one read back from the store";
    EXPECT_TRUE(game->isUploaded());
    // A fresh GameStore over the same folder reads back what was written to disk, not the
    // in-memory game.
    auto saved = std::make_shared<GameStore>(local.folder / "games")->localGames();
    ASSERT_EQ(saved.size(), 1u) << "a local game is saved again with its uploaded mark";
    EXPECT_TRUE(saved.front()->isUploaded());
    for (const auto& button :
         {screen->copyLinkButton(), screen->openInBrowserButton(), screen->mailButton()}) {
        EXPECT_FALSE(button->isHidden());
        EXPECT_TRUE(button->isEnabled());
    }
    EXPECT_FALSE(screen->playerView()->isHidden());
    EXPECT_TRUE(screen->playerView()->isPlaying());
    snapshotAs("uploaded");
}

// Each share title keeps its words whole, on every device in every language: a title that cannot is
// given more room, never broken inside a word.
TEST_F(ReplayScreenTest, ShareTitlesAreNeverBrokenInsideAWord) {
    // Each device and language pair gets its own freshly built screen, so one run's layout cannot
    // carry into the next.
    for (const auto& [device, profile] : everyDevice()) {
        for (const char* language : kEveryLanguage) {
            const std::string where = std::string(device) + "-" + language;
            // The language is set before the stack is rebuilt, so the button titles are laid out
            // in that language.
            Services::languagesHandler()->setLang(std::string(language));
            // The screen and the stack are dropped before the device changes, so nothing laid out
            // for the previous profile is reused.
            screen.reset();
            stack.reset();
            useDevice(profile);
            stack = VLNavigationViewController::initWithRootViewController(home);
            window->setRootViewController(stack);
            advance(0.1);
            open(playedGame());
            const kit::Rect player = screen->playerView()->frame();
            for (const auto& button : {screen->copyLinkButton(), screen->openInBrowserButton(), screen->mailButton()}) {
                ASSERT_FALSE(button->isHidden()) << where;
                const auto& label = button->titleLabel();
                ASSERT_TRUE(label->attributedText()) << where;
                kit::TextLayoutOptions options;
                // The title is laid out again at the label's own width, to count the lines it
                // actually needs.
                options.width = label->bounds().size.width;
                const kit::TextLayout layout(*label->attributedText(), options);
                const std::string title = button->title();
                // A title with n spaces has n+1 words; allowing at most that many lines means
                // every break falls between words. For example, a title with one space may take
                // two lines, never three.
                const auto words = 1 + std::count(title.begin(), title.end(), ' ');
                EXPECT_LE(layout.lineCount(), words) << where << ": " << title;
                // Each share button must start at or below the player's bottom edge.
                EXPECT_LE(player.maxY(), button->frame().minY()) << where << ": the board over " << title;
            }
            // Only one device and language pair is kept as a snapshot.
            if (std::string(device) == "small-phone" && std::string(language) == "de") snapshotAs("share-" + where);
        }
    }
    // Clearing the forced language keeps later tests from running in the last language of the
    // loop.
    Services::languagesHandler()->setLang(std::nullopt);
}

TEST_F(ReplayScreenTest, PlayPauseAndStepsShowEachStoredBoard) {
    // An already uploaded game skips the upload step entirely, as the zero upload count below
    // checks.
    auto game = alreadyUploadedGame();
    open(game);
    EXPECT_EQ(gate->uploads, 0) << "an uploaded game loads at once";
    auto player = screen->playerView();
    ASSERT_TRUE(screen->isReplayLoaded());
    const auto& document = game->exportDictionary();
    // The number of boards stored in the exported document is the number of frames the player must
    // offer.
    const size_t count = kit::Value(document)["gameboard_states"].size();
    ASSERT_EQ(player->replay().count(), count);

    // The replay starts playing once it loads, so the first tap pauses it; showFrame(0) then
    // rewinds to the first board.
    tapView(player->playButton());
    EXPECT_FALSE(player->isPlaying());
    player->showFrame(0);
    // Each pass compares the shown board with the document's i-th board, then steps forward once;
    // the last tap leaves the index at count-1.
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shownStates(*player), documentStates(document, i));
        tapView(player->forwardButton());
    }
    EXPECT_EQ(player->currentIndex(), count - 1);
    // At the last board the forward button is disabled, while the back button still steps to
    // count-2.
    EXPECT_FALSE(player->forwardButton()->isEnabled());
    tapView(player->backButton());
    EXPECT_EQ(player->currentIndex(), count - 2);
    snapshotAs("step");

    tapView(player->playButton());
    EXPECT_TRUE(player->isPlaying());
    // From count-2, three step intervals are more than enough to reach the last board, so the
    // check shows that playing stops there instead of wrapping around.
    advance(ReplayPlayerView::kStepInterval * 3);
    EXPECT_EQ(player->currentIndex(), count - 1) << "playing stops at the last board";
    EXPECT_FALSE(player->isPlaying());
}

// On every device, either way up, the board, its step controls and the share row all fit the screen
// without covering one another: a landscape phone is shorter than the board.
TEST_F(ReplayScreenTest, TheBoardAndEveryControlFitTheScreenOnEveryDevice) {
    auto game = alreadyUploadedGame();
    // Converting to nullptr gives each view's rectangle in window coordinates, so views in
    // different parents can be compared with one another and with the window bounds.
    const auto inWindow = [](const kit::View& view) { return view.convertRectTo(view.bounds(), nullptr); };
    for (const auto& profile : kit::DeviceProfile::all()) {
        for (const auto orientation : {kit::Orientation::Portrait, kit::Orientation::LandscapeLeft}) {
            // Landscape runs get a suffix, so each trace and snapshot names both the device and
            // the orientation.
            const std::string name = profile.name + (kit::isLandscape(orientation) ? "-landscape" : "");
            SCOPED_TRACE(name);
            screen.reset();
            stack.reset();
            useDevice(profile, orientation);
            // A new home screen is built for each device and orientation before the stack that
            // roots it.
            home = std::make_shared<ProtocolScreen>("H", log);
            stack = VLNavigationViewController::initWithRootViewController(home);
            window->setRootViewController(stack);
            advance(0.1);
            open(game);
            ASSERT_TRUE(screen->isReplayLoaded());
            auto player = screen->playerView();
            const kit::Rect board = inWindow(*player->boardView());
            const kit::Rect whole = window->bounds();
            // Whole containment fails when even part of the board is cut off by a short landscape
            // screen.
            EXPECT_TRUE(whole.contains(board)) << "the board leaves the screen";
            for (const auto& button : {player->backButton(), player->playButton(), player->forwardButton(),
                                       screen->copyLinkButton(), screen->openInBrowserButton(),
                                       screen->mailButton()}) {
                const kit::Rect frame = inWindow(*button);
                EXPECT_TRUE(whole.contains(frame)) << button->title() << " leaves the screen";
                EXPECT_FALSE(frame.intersects(board)) << button->title() << " lies on the board";
            }
            // Only the back button is checked against the copy button, as one member of each row.
            EXPECT_FALSE(inWindow(*player->backButton()).intersects(inWindow(*screen->copyLinkButton())))
                << "the step controls run into the share row";
            if (kit::isLandscape(orientation)) snapshotAs("fits-" + name);
        }
    }
}

TEST_F(ReplayScreenTest, FailedUploadShowsTheErrorAndRetrySucceeds) {
    auto game = playedGame();
    // Every upload fails with this error until it is reset, so the first open lands in the failed
    // state.
    gate->failUploads = kit::Error{"kit.cloud", 7, "no answer"};
    open(game);
    EXPECT_TRUE(screen->error().has_value());
    EXPECT_FALSE(screen->errorLabel()->isHidden());
    EXPECT_FALSE(screen->retryButton()->isHidden());
    EXPECT_TRUE(screen->retryButton()->isEnabled());
    EXPECT_TRUE(screen->playerView()->isHidden());
    EXPECT_TRUE(screen->copyLinkButton()->isHidden());
    EXPECT_FALSE(game->isUploaded());
    snapshotAs("failed");

    // With the failure cleared, the retry tap's upload succeeds and the screen leaves its error
    // state.
    gate->failUploads.reset();
    tapView(screen->retryButton());
    advance(0.1);
    EXPECT_FALSE(screen->error().has_value());
    EXPECT_TRUE(screen->retryButton()->isHidden());
    EXPECT_TRUE(screen->isReplayLoaded());
    EXPECT_TRUE(game->isUploaded());
}

TEST_F(ReplayScreenTest, InvertedReplayIsUploadedTurnedUnderItsOwnIdentifierAndTheGameKeepsItsDocument) {
    auto game = playedGame();
    const kit::Dictionary before = game->exportDictionary();
    // The true argument opens the inverted replay, which is stored under the identifier from
    // NameVariants::invertID, as checked next.
    open(game, true);
    const std::string inverted = NameVariants::invertID(game->exportIdentifier());
    EXPECT_EQ(screen->replayIdentifier(), inverted);
    auto stored = kit::readTextFile(local.objectPath(inverted));
    ASSERT_TRUE(stored.ok());
    auto document = kit::Json::parse(*stored);
    ASSERT_TRUE(document.ok());
    // The last board turned: player 1's king corner (0,4) shows at (4,0) as the other colour.
    auto last = (*document)["gameboard_states"].size() - 1;
    EXPECT_EQ((*document)["gameboard_states"].at(last)["states"].at(4), kit::Value(2));
    EXPECT_EQ((*document)["gameboard_states"].at(last)["states"].at(20), kit::Value(1));
    EXPECT_EQ(kit::Value(game->exportDictionary()), kit::Value(before))
        << "the game's own document is untouched";
    // Nothing is stored under the game's own identifier: only the inverted one is written.
    EXPECT_FALSE(std::filesystem::exists(local.objectPath(game->exportIdentifier())));
}

TEST_F(ReplayScreenTest, SharedLinksCarryNoQueryAndTheInGamePageCarriesTheTheme) {
    auto game = playedGame();
    open(game);
    const std::string id = game->exportIdentifier();
    const std::string theme = ThemeHandler::sharedInstance()->themeExportString();
    // Only the in-game URL carries the query string, with ingame=1 and the current theme export
    // string; the replay identifier follows as a fragment.
    EXPECT_EQ(screen->urlWithParams(true),
              "https://replays.velmora.example/?ingame=1&theme=" + theme + "#" + id);
    const std::string shared = "https://replays.velmora.example/#" + id;
    EXPECT_EQ(screen->urlWithParams(false), shared);

    tapView(screen->copyLinkButton());
    EXPECT_EQ(kit::Pasteboard::general().string(), shared) << "copying copies only the link";
    tapView(screen->openInBrowserButton());
    ASSERT_EQ(links->opened.size(), 1u);
    EXPECT_EQ(links->opened.back(), shared);
    tapView(screen->mailButton());
    ASSERT_EQ(links->opened.size(), 2u);
    // The expected mailto link is built with the same composer, so the test checks what is put in
    // it rather than how it is encoded.
    kit::MailComposer expected;
    expected.setSubject(screen->sharingText());
    expected.setMessageBody(shared);
    EXPECT_EQ(links->opened.back(), expected.mailtoLink()) << "the text as subject, the link as body";
    // The sharing text used as the subject names the second player.
    EXPECT_NE(screen->sharingText().find(game->player2()->title()), std::string::npos);
}

TEST_F(ReplayScreenTest, CopyingConfirmsAndMailOrBrowserWithoutAProgramSaySo) {
    open(playedGame());
    tapView(screen->copyLinkButton());
    EXPECT_EQ(screen->shareBanner()->message(), "Link copied.");
    EXPECT_TRUE(screen->shareBanner()->isVisible());
    // With no mail program, the tap opens nothing and shows a banner pointing to the copy button.
    links->hasMailProgram = false;
    tapView(screen->mailButton());
    EXPECT_TRUE(links->opened.empty());
    EXPECT_EQ(screen->shareBanner()->message(),
              "No mail program is set up on this computer. Copy the link instead.");
    snapshotAs("no-mail-program");
    links->hasBrowser = false;
    tapView(screen->openInBrowserButton());
    EXPECT_EQ(screen->shareBanner()->message(),
              "No web browser could be opened on this computer. Copy the link instead.");
}

TEST_F(ReplayScreenTest, WithoutAReplayHostNoShareChoiceIsOffered) {
    // With the host variable removed, no share URL can be built, so all three share buttons stay
    // hidden while the replay still loads.
    unsetenv("VELMORA_REPLAY_HOST");
    open(playedGame());
    EXPECT_TRUE(screen->isReplayLoaded()) << "the replay still plays from the local store";
    EXPECT_FALSE(screen->urlWithParams(false).has_value());
    for (const auto& button :
         {screen->copyLinkButton(), screen->openInBrowserButton(), screen->mailButton()}) {
        EXPECT_TRUE(button->isHidden());
    }
    snapshotAs("no-host");
}

TEST_F(ReplayScreenTest, StoredObjectThatIsNotAReplayShowsTheErrorNotABoard) {
    auto game = playedGame();
    // Marked as uploaded, the game skips the upload and goes straight to reading the stored
    // object, which here is not valid JSON.
    game->setUploaded(true);
    ASSERT_TRUE(
        kit::writeFileAtomically(local.objectPath(game->exportIdentifier()), std::string_view("{garbage"))
            .ok());
    open(game);
    EXPECT_FALSE(screen->isReplayLoaded());
    EXPECT_TRUE(screen->error().has_value());
    EXPECT_FALSE(screen->errorLabel()->isHidden());
    EXPECT_TRUE(screen->playerView()->isHidden());
}

TEST_F(ReplayScreenTest, AScreenClosedWhileItsUploadIsOutLeavesTheGameMarkedStored) {
    auto game = playedGame();
    gate->holdUploads = true;
    open(game);
    ASSERT_TRUE(screen->isLoading());
    // Popping the screen removes the stack's reference; resetting the fixture's pointer removes
    // the last one, which the weak pointer confirms.
    stack->popViewControllerAnimated(false);
    std::weak_ptr<ReplayViewController> closed = screen;
    screen.reset();
    advance(1);
    ASSERT_TRUE(closed.expired()) << "nothing else keeps the screen";

    // The held upload answers only after its screen is gone, and the game is still marked as
    // uploaded.
    gate->release();
    advance(1);
    EXPECT_TRUE(game->isUploaded()) << "the upload's answer marks the game without its screen";
}

} // namespace
} // namespace velmora::test
