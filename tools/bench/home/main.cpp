// The program as a player starts it, in the window host on SDL's dummy video driver (or any other
// SDL_VIDEODRIVER given): the splash, then the home screen with N saved games, then the settings and a
// local game waiting for its first play.
//
// A child process first makes N saved games against the computer of realistic length: a few games
// are played to their end by the computer on both sides (seeded), then saved again and again under
// other creation dates until there are N files. This process then runs the program's own start-up
// (the tutorial counts as seen) and measures, all in wall time:
//   first_frame_ms  from the start of the window until the first picture (the splash) is handed to it;
//   first_rows_ms   from the end of the splash (when the home screen is made) until the list holds a
//                   screenful of rows;
//   list_ms         from the end of the splash until the list holds all N games (list_cpu_ms: the
//                   processor time of this process meanwhile, worker threads included);
//   peak_mib        this process's peak resident memory (compare with --games 0);
//   wakes_per_second, cpu_percent  of each idle screen (home, settings, game): passes of the window
//                   loop and this process's processor time (all threads, per cent of one core) over
//                   --idle seconds, starting once the screen has settled.
//
// Usage: velmora_bench_home --games N [--seed S] [--idle SECONDS] [--profile DIR]
// --profile keeps the profile (and its saved games) in DIR for the next run, which makes none.
// Last line: home: games=N list_ms=X peak_mib=Y idle_wakes_per_second=Z first_frame_ms=W, with Z the
// home screen's wakes.

#include "ai/player/AIPlayer.h"
#include "app/home/GamesMenuDataSource.h"
#include "app/home/GamesMenuViewController.h"
#include "app/shell/AppDelegate.h"
#include "core/game/GameRuler.h"
#include "core/game/Gameboard.h"
#include "core/game/GameEventHandlerQueue.h"
#include "core/services/Services.h"
#include "core/store/Game.h"
#include "core/store/GameStore.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Random.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/host/Application.h"
#include "kit/host/SdlHost.h"
#include "kit/views/NavigationController.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace velmora;
namespace fs = std::filesystem;

namespace {

struct Options {
    int games = 100;
    unsigned seed = 1;
    double idleSeconds = 3;
    std::string profile;
};

// Distinct games played by the computer; the other files are copies saved under other dates.
constexpr int kPlayedGames = 12;
constexpr std::uint64_t kMaxTurns = 80;
// Rows of a phone screen.
constexpr std::size_t kScreenfulRows = 5;

// This process's processor time: the list's cost without the time other programs take the core away.
double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::shared_ptr<Game> playedGame(int index) {
    const bool computerFirst = index % 2 == 1;
    auto game = Game::make(GameModeAI, computerFirst, 0, 0.4);
    game->setPlayer1(AIPlayer::make(0, AILevel::Easy));
    game->setup();
    auto& ruler = static_cast<GameRuler&>(*game->ruler());
    ruler.setAutoSaveGame(false);
    game->setActive(true);
    while (!ruler.isGameFinished() && ruler.turnCount() <= kMaxTurns) kit::RunLoop::sharedInstance().advance(1);
    kit::RunLoop::sharedInstance().advance(2);
    game->setActive(false);
    kit::RunLoop::sharedInstance().runUntilIdle(60);
    Services::gameEventHandlerQueue()->reset();
    ruler.setAutoSaveGame(true); // as a game the player keeps
    return game;
}

// In the child: N files in the profile's games folder, written by the store as the game writes them.
int makeSavedGames(const Options& options) {
    kit::Log::setMinimumLevel(kit::LogLevel::Warning);
    kit::RunLoop::sharedInstance().useVirtualClock();
    kit::Random::sharedInstance().seed(options.seed);
    AIPlayer::install();
    if (auto board = Gameboard::loadStartBoard(); !board) {
        std::fprintf(stderr, "bench_home: %s\n", board.error().message.c_str());
        return 1;
    }
    std::vector<std::shared_ptr<Game>> played;
    for (int i = 0; i < std::min(options.games, kPlayedGames); ++i)
        played.push_back(playedGame(i));
    auto store = Services::gameStore();
    for (int i = 0; i < options.games; ++i) {
        const auto& game = played[static_cast<std::size_t>(i % kPlayedGames)];
        game->setIdentifier("");
        game->setCreatedAt(kit::Date{1.6e9 + i * 3600.0});
        game->setOpenedAt(kit::Date{1.6e9 + i * 3600.0 + 60});
        if (!store->saveOrUpdateGameEndOfTurn(game, true)) return 1;
    }
    return 0;
}

std::size_t rowsOf(const GamesMenuViewController& home) {
    std::size_t rows = 0;
    for (const auto& section : home.dataSource()->sections())
        rows += section.games().size();
    return rows;
}

// What one idle screen cost while nothing moved on it.
struct IdleFigures {
    std::string screen;
    double wakesPerSecond = 0;
    double cpuPercent = 0;
};

// Time for a screen's arrival and its own entrance animations before it counts as idle.
constexpr double kSettleSeconds = 1.5;

// The program's own delegate, watched: the splash, its root transition to the home screen, then the
// settings and a new local game opened as the home screen's buttons open them.
class BenchDelegate : public AppDelegate {
public:
    BenchDelegate(const Options& options, kit::SdlHost& host, double startMs)
        : options_(options), host_(host), startMs_(startMs) {}

    bool didFinishLaunching(kit::Application& application) override {
        if (!AppDelegate::didFinishLaunching(application)) return false;
        observation_ = kit::RunLoop::sharedInstance().addFrameObserver([this](double) { return pass(); });
        // A list that never completes ends the run all the same.
        kit::dispatchAfter(120 + 3 * (kSettleSeconds + options_.idleSeconds), [] { kit::SdlHost::requestQuit(); });
        return true;
    }

    // The end of the splash makes the home screen: the list's figures count from here.
    void splashDidFinish() override {
        homeMadeMs_ = nowMs();
        homeMadeCpuMs_ = cpuMs();
        AppDelegate::splashDidFinish();
        home_ = gamesMenuViewController();
        noteRows();
    }

    void print() const {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("home: games=%d first_rows_ms=%.1f rows=%zu list_cpu_ms=%.1f\n", options_.games, firstRowsMs_,
                    rows_, listCpuMs_);
        for (const auto& idle : idle_)
            std::printf("idle: screen=%s wakes_per_second=%.2f cpu_percent=%.3f\n", idle.screen.c_str(),
                        idle.wakesPerSecond, idle.cpuPercent);
        const double homeWakes = idle_.empty() ? -1 : idle_.front().wakesPerSecond;
        std::printf("home: games=%d list_ms=%.1f peak_mib=%.1f idle_wakes_per_second=%.2f first_frame_ms=%.1f\n",
                    options_.games, listMs_, usage.ru_maxrss / 1024.0, homeWakes, firstFrameMs_);
    }

private:
    void noteRows() {
        if (!home_) return;
        rows_ = rowsOf(*home_);
        const std::size_t screenful = std::min<std::size_t>(kScreenfulRows, std::size_t(options_.games));
        if (firstRowsMs_ < 0 && rows_ >= screenful) firstRowsMs_ = nowMs() - homeMadeMs_;
    }

    bool pass() {
        ++passes_;
        if (firstFrameMs_ < 0 && host_.framesPresented() > 0) firstFrameMs_ = nowMs() - startMs_;
        noteRows();
        if (home_ && listMs_ < 0 && rows_ >= std::size_t(options_.games) && !isRootTransitionRunning()) {
            listMs_ = nowMs() - homeMadeMs_;
            listCpuMs_ = cpuMs() - homeMadeCpuMs_;
            measureIdle("home", [this] { openSettings(); });
        }
        return false;
    }

    // Counts the loop's passes and this process's processor time over the idle seconds once the
    // screen has settled, then goes on.
    void measureIdle(std::string screen, std::function<void()> next) {
        kit::dispatchAfter(kSettleSeconds, [this, screen = std::move(screen), next = std::move(next)] {
            const long passes = passes_;
            const double cpu = cpuMs();
            const double wall = nowMs();
            kit::dispatchAfter(options_.idleSeconds, [this, screen, next, passes, cpu, wall] {
                const double seconds = (nowMs() - wall) / 1000;
                // The passes that start and end the count are the bench's own.
                const double wakes = static_cast<double>(std::max(0L, passes_ - passes - 2)) / seconds;
                idle_.push_back({screen, wakes, (cpuMs() - cpu) / 10 / seconds});
                next();
            });
        });
    }

    void openSettings() {
        home_->settingsButtonTapped();
        measureIdle("settings", [this] { closeSettingsAndOpenGame(); });
    }

    void closeSettingsAndOpenGame() {
        auto stack = home_->navigationController();
        if (!stack) return kit::SdlHost::requestQuit();
        stack->dismissViewControllerAnimated(true, [this] {
            home_->newGameTappedModeAiFirstAiLevelAiDelay(nullptr, GameModeLocal, false, 0, 0.4);
            measureIdle("game", [] { kit::SdlHost::requestQuit(); });
        });
    }

    Options options_;
    kit::SdlHost& host_;
    double startMs_;
    double homeMadeMs_ = 0;
    double firstFrameMs_ = -1;
    double firstRowsMs_ = -1;
    double listMs_ = -1;
    double homeMadeCpuMs_ = 0;
    double listCpuMs_ = 0;
    std::size_t rows_ = 0;
    long passes_ = 0;
    std::vector<IdleFigures> idle_;
    std::shared_ptr<GamesMenuViewController> home_;
    kit::Observation observation_;
};

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--games") == 0 && i + 1 < argc)
            options.games = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            options.seed = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--idle") == 0 && i + 1 < argc)
            options.idleSeconds = std::max(0.5, std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--profile") == 0 && i + 1 < argc)
            options.profile = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s --games N [--seed S] [--idle SECONDS] [--profile DIR]\n", argv[0]);
            std::exit(2);
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VELMORA_RESOURCES", VELMORA_BENCH_BUNDLE_DIR, 0);
    char temporary[] = "/tmp/velmora-bench-home-XXXXXX";
    const bool kept = !options.profile.empty();
    if (!kept && !mkdtemp(temporary)) return 1;
    const fs::path folder = kept ? fs::path(options.profile) : fs::path(temporary);
    setenv("VELMORA_HOME", folder.c_str(), 1);
    const fs::path made = folder / "bench-games-made";

    // The saved games are made in a child, so that none of that work is in this process's figures.
    if (!fs::exists(made)) {
        const pid_t child = fork();
        if (child < 0) return 1;
        if (child == 0) {
            const int status = makeSavedGames(options);
            std::fflush(nullptr);
            _exit(status);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "bench_home: could not make the saved games\n");
            if (!kept) fs::remove_all(folder);
            return 1;
        }
        if (kept) std::ofstream(made) << options.games << "\n";
    }

    kit::Log::setMinimumLevel(kit::LogLevel::Warning);
    // A player's second run: the splash leads straight to the home screen.
    kit::UserDefaults::sharedInstance().setBool(AppDelegate::kTutorialAlreadyShownKey, true);
    kit::HostOptions hostOptions;
    kit::SdlHost host(hostOptions);
    auto delegate = std::make_shared<BenchDelegate>(options, host, nowMs());
    const int result = host.run(delegate);
    delegate->print();
    Services::reset();
    if (!kept) fs::remove_all(folder);
    return result;
}
