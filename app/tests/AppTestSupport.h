#pragma once

#include "ai/player/AIPlayer.h"
#include "app/home/GamesMenuViewController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ProgramWiring.h"
#include "core/game/GameRuler.h"
#include "core/services/Services.h"
#include "core/store/Game.h"
#include "core/store/GameStore.h"
#include "core/tests/SoundRecorder.h"
#include "kit/foundation/Paths.h"
#include "kit/host/HeadlessHost.h"
#include "kit/views/Window.h"
#include "ui/tests/UiTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace velmora::test {

/// The whole program on a headless device with the virtual clock: a fresh profile, an empty game
/// store of its own and recorded sounds. Pictures go to "app-<name>.png".
class AppTest : public FreshThemeTest {
protected:
    void SetUp() override {
        FreshThemeTest::SetUp();
        const auto folder = kit::Paths::data() / "Games";
        std::filesystem::remove_all(folder);
        store = std::make_shared<GameStore>(folder);
        Services::replace<GameStore>(store);
        Services::replace<SoundManager>(sounds);
        ProgramWiring::install();
        // A later run unless a test asks for the first one.
        kit::UserDefaults::sharedInstance().setBool(AppDelegate::kTutorialAlreadyShownKey, true);
        useDevice(kit::DeviceProfile::phone());
    }
    void TearDown() override {
        delegate.reset();
        host.reset();
        Services::replace<SoundManager>(nullptr);
        FreshThemeTest::TearDown();
    }

    void useDevice(const kit::DeviceProfile& profile,
                   kit::Orientation orientation = kit::Orientation::Portrait) {
        delegate.reset();
        host.reset();
        kit::HostOptions options;
        options.profile = profile;
        options.orientation = orientation;
        host = std::make_unique<kit::HeadlessHost>(options);
    }

    void launch() {
        delegate = std::make_shared<AppDelegate>();
        ASSERT_TRUE(host->launch(delegate));
    }
    /// Launch, the splash's 3 s and the 0.4 s transition.
    void launchToHome() {
        launch();
        advance(3.0 + 0.4 + 0.1);
    }
    void advance(double seconds) { host->advance(seconds); }
    std::shared_ptr<GamesMenuViewController> home() { return delegate->gamesMenuViewController(); }
    std::shared_ptr<kit::Window> window() { return delegate->window(); }

    /// The centre of a view in window points.
    static kit::Point centreOf(const kit::View& view) {
        const kit::Rect bounds = view.bounds();
        return view.convertPointTo({bounds.midX(), bounds.midY()}, nullptr);
    }
    /// Taps the view's centre once the window has laid itself out, as before a frame on screen.
    void tap(const kit::View& view) {
        window()->updateIfNeeded();
        host->tap(centreOf(view));
    }

    void snapshot(const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("app-" + name + ".png"));
    }

    /// A stored game of the mode: finished or not, with the turn at a player, opened at a date.
    std::shared_ptr<Game> addGame(GameMode mode, bool finished, std::uint64_t playerTurn, double openedAt,
                                  std::uint64_t aiLevel = 1) {
        auto game = Game::make(mode, false, aiLevel);
        auto ruler = std::dynamic_pointer_cast<GameRuler>(game->ruler());
        ruler->setPlayerTurn(playerTurn);
        ruler->setGameFinished(finished);
        game->setOpenedAt(kit::Date{openedAt});
        EXPECT_TRUE(store->saveOrUpdateGameEndOfTurn(game, true));
        return game;
    }

    std::shared_ptr<SoundRecorder> sounds = std::make_shared<SoundRecorder>();
    std::shared_ptr<GameStore> store;
    std::unique_ptr<kit::HeadlessHost> host;
    std::shared_ptr<AppDelegate> delegate;
};

} // namespace velmora::test
