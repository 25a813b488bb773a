// A replay whose document did not arrive with the match data: the screen never waits for ever; it
// shows the store's copy, or stores the one it holds.
#include "kit/views/ActivityIndicatorView.h"
#include "online/replay/ReplayPlayerView.h"
#include "online/tests/ReplayScreenTestSupport.h"
#include "ui/buttons/VLIconButton.h"

namespace velmora::test {
namespace {

void storeReplay(ReplayStore& store, const Game& game) {
    bool stored = false;
    auto copy = game.exportDictionary();
    store.uploadDocument(copy, game.exportIdentifier(), nullptr, [&](const auto& error) { stored = !error; });
    for (int i = 0; i < 50 && !stored; ++i)
        kit::RunLoop::sharedInstance().advance(0.1);
    ASSERT_TRUE(stored);
}

TEST_F(ReplayScreenTest, AReplayMissingOnEitherSideEndsInTheReplayOrAnError) {
    struct Case {
        const char* name;
        bool holdsDocument;
        bool markedStored;
        bool inStore;
        bool plays;
    };
    const Case cases[] = {
        // The document was lost on the way: the store's copy is shown, nothing empty is uploaded.
        {"lost document, stored copy", false, false, true, true},
        {"lost document, nothing stored", false, false, false, false},
        // Marked as stored, but it never reached the store: the held document is stored once.
        {"marked stored, missing", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = playedGame();
        game->setExportIdentifier(std::to_string(20240101000000000 + (&c - cases)));
        if (c.inStore) storeReplay(*local.store, *game);
        if (!c.holdsDocument) game->exportDictionary().clear();
        game->setUploaded(c.markedStored);
        const int uploadsBefore = gate->uploads;

        open(game);
        advance(2);
        EXPECT_FALSE(screen->isLoading());
        EXPECT_FALSE(screen->activityView()->isAnimating());
        EXPECT_EQ(screen->isReplayLoaded(), c.plays);
        EXPECT_EQ(screen->error().has_value(), !c.plays);
        EXPECT_EQ(screen->retryButton()->isHidden(), c.plays);
        EXPECT_EQ(gate->uploads - uploadsBefore, c.holdsDocument && !c.inStore ? 1 : 0);
        EXPECT_EQ(screen->copyLinkButton()->isEnabled(), c.plays);
        stack->popViewControllerAnimated(false);
        screen.reset();
        advance(1);
    }
}

TEST_F(ReplayScreenTest, RetryAfterALostDocumentFindsTheReplayOnceItIsStored) {
    auto game = playedGame();
    game->exportDictionary().clear();
    open(game);
    advance(2);
    ASSERT_TRUE(screen->error());

    auto copy = playedGame();
    copy->setExportIdentifier(game->exportIdentifier());
    storeReplay(*local.store, *copy);
    screen->retryTapped();
    advance(2);
    EXPECT_TRUE(screen->isReplayLoaded());
    EXPECT_FALSE(screen->error());
    EXPECT_FALSE(screen->playerView()->isHidden());
}

} // namespace
} // namespace velmora::test
