// Plays computer-against-computer games headless on the virtual clock and prints one line per game
// and a summary. Searches get their level's think limit in real time, as in a real game.
#include "ai/player/AIPlayer.h"
#include "ai/search/AIEngine.h"
#include "core/game/GameEventHandlerQueue.h"
#include "core/game/GameNotifications.h"
#include "core/game/GameRuler.h"
#include "core/game/Gameboard.h"
#include "core/services/Services.h"
#include "core/store/Game.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Random.h"
#include "kit/foundation/RunLoop.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

using namespace velmora;

namespace {

// Defaults: side a plays hard against side b on easy for 10 games, seed 1, with a cap of 200 ruler
// turns.
struct Options {
    AILevel a = AILevel::Hard;
    AILevel b = AILevel::Easy;
    int games = 10;
    std::uint64_t seed = 1;
    std::uint64_t maxTurns = 200;
};

// Compares against AIPlayer::levelKey, so the names accepted are whatever those keys are; an
// unknown name gives nullopt and parse exits.
std::optional<AILevel> levelNamed(const std::string& name) {
    for (AILevel level : {AILevel::Easy, AILevel::Medium, AILevel::Hard})
        if (AIPlayer::levelKey(level) == name) return level;
    return std::nullopt;
}

// Names are printed only in the summary; "?" covers values outside the three enumerators.
const char* nameOf(AILevel level) {
    switch (level) {
    case AILevel::Easy: return "easy";
    case AILevel::Medium: return "medium";
    case AILevel::Hard: return "hard";
    }
    return "?";
}

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: arena [--a LEVEL] [--b LEVEL] [--games N] [--seed N] [--max-turns N]\n"
                         "  LEVEL is easy, medium or hard; turns are the ruler's turn pairs\n");
    std::exit(2);
}

// Each flag takes the next argument as its value. A trailing flag, an unknown flag, a number that
// std::stoi or std::stoull rejects, or fewer than one game all exit through usage with status 2.
// For example, "--games x" throws, the exception is caught and usage runs, while "--games 0"
// parses and then fails the check below.
Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Checked before ++i so that argv[++i] stays within argv.
        if (i + 1 >= argc) usage();
        const std::string value = argv[++i];
        try {
            if (flag == "--a" || flag == "--b") {
                auto level = levelNamed(value);
                if (!level) usage();
                (flag == "--a" ? options.a : options.b) = *level;
            } else if (flag == "--games") {
                options.games = std::stoi(value);
            } else if (flag == "--seed") {
                options.seed = std::stoull(value);
            } else if (flag == "--max-turns") {
                options.maxTurns = std::stoull(value);
            } else {
                usage();
            }
        } catch (const std::exception&) {
            usage();
        }
    }
    if (options.games < 1) usage();
    return options;
}

// Wall-clock seconds spent deciding, per side.
struct DecisionTimes {
    // add takes this lock so calls from different threads cannot interleave the sums. Index 0 is
    // side a and 1 is side b.
    std::mutex mutex;
    double seconds[2] = {0, 0};
    long count[2] = {0, 0};
    void add(unsigned side, double s) {
        std::lock_guard lock(mutex);
        seconds[side] += s;
        ++count[side];
    }
};

// The engine's search, stopped after the level's think limit of real time: the virtual clock does not
// move while a search runs, so its own limit would never cut it.
AIPlayer::Search timedSearch(unsigned side, double limit, DecisionTimes& times) {
    // Returns the node the engine hands to the callback, or an empty Node when none came. The time
    // recorded covers only the chooseOpeningTurn call.
    return [side, limit, &times](AIEngine& engine, const AIPlayer::SearchRequest& request) -> std::optional<Node> {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        // Waits up to limit seconds for finished. If it is still false when the wait ends, the
        // engine is told to stop looking.
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!done.wait_for(lock, std::chrono::duration<double>(limit), [&] { return finished; }))
                engine.setStopLookingForNode(true);
        });
        const auto start = std::chrono::steady_clock::now();
        std::optional<Node> found;
        engine.chooseOpeningTurn(
            request.playerTurn, request.level, request.openingStrategy.get(), request.gameboardState,
            request.count, request.opponentCount, &request.lastOpponentNode,
            [&found](const Node& node, const std::shared_ptr<AIEngine>&) { found = node; });
        times.add(side, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        done.notify_one();
        // Joined before returning, because the watchdog refers to locals of this call and to the
        // engine.
        watchdog.join();
        return found ? found : std::optional<Node>(Node{});
    };
}

enum class Outcome { AWins, BWins, Unfinished };

} // namespace

// Logging, the virtual clock, the random seed and AIPlayer::install are all set up once, before
// any game.
int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    kit::Log::setMinimumLevel(kit::LogLevel::Warning);
    kit::RunLoop::sharedInstance().useVirtualClock();
    kit::Random::sharedInstance().seed(options.seed);
    AIPlayer::install();
    // Without the start board no side has a legal play and no game would ever end.
    if (auto board = Gameboard::loadStartBoard(); !board) {
        std::fprintf(stderr, "arena: %s (set VELMORA_RESOURCES to the built bundle)\n", board.error().message.c_str());
        return 1;
    }

    int wins[2] = {0, 0};
    int unfinished = 0;
    double turnsTotal = 0;
    DecisionTimes times;
    for (int index = 0; index < options.games; ++index) {
        // Even indices let a start: with three games, a starts games 1 and 3 and b starts game 2.
        const bool aStarts = index % 2 == 0;
        // Side a is player 1, side b player 2 (the game's computer seat); who starts alternates.
        auto game = Game::make(GameModeAI, !aStarts, static_cast<std::uint64_t>(options.b), 0.4);
        auto a = AIPlayer::make(0, options.a);
        game->setPlayer1(a);
        game->setup();
        // The ruler reports whether the game is finished and the turn counts; autosave is turned
        // off for these games.
        auto& ruler = static_cast<GameRuler&>(*game->ruler());
        ruler.setAutoSaveGame(false);
        auto& b = static_cast<AIPlayer&>(*game->player2());
        // Each side's search is cut at that side's own maxThinkDelay.
        a->setSearch(timedSearch(0, a->maxThinkDelay(), times));
        b.setSearch(timedSearch(1, b.maxThinkDelay(), times));

        // Set to the sender of the end-of-game notification and compared below with a and b.
        const void* winner = nullptr;
        auto observation = kit::NotificationCenter::sharedInstance().addObserver(
            GameNotifications::endOfGame, nullptr, [&winner](const kit::Notification& n) { winner = n.sender; });
        game->setActive(true);
        while (!ruler.isGameFinished() && ruler.turnCount() <= options.maxTurns) kit::RunLoop::sharedInstance().advance(1);
        kit::RunLoop::sharedInstance().advance(2); // the winner is announced after the last play
        game->setActive(false);
        // Drains the work left after deactivation, then clears the event queue so nothing carries
        // into the next game.
        kit::RunLoop::sharedInstance().runUntilIdle(60);
        Services::gameEventHandlerQueue()->reset();

        // Unfinished when the cap is hit, or when the game finished but the recorded sender is
        // neither side.
        Outcome outcome = Outcome::Unfinished;
        if (ruler.isGameFinished() && winner == a.get()) outcome = Outcome::AWins;
        if (ruler.isGameFinished() && winner == &b) outcome = Outcome::BWins;
        if (outcome == Outcome::AWins) ++wins[0];
        if (outcome == Outcome::BWins) ++wins[1];
        if (outcome == Outcome::Unfinished) ++unfinished;
        // Unfinished games count toward the mean turns too.
        turnsTotal += static_cast<double>(ruler.turnCount());
        std::printf("game=%d first=%s winner=%s turns=%llu plays=%llu\n", index + 1, aStarts ? "a" : "b",
                    outcome == Outcome::AWins ? "a" : outcome == Outcome::BWins ? "b" : "none",
                    static_cast<unsigned long long>(ruler.turnCount()),
                    static_cast<unsigned long long>(ruler.totalPlayCount()));
        std::fflush(stdout);
    }

    // Returns 0 when a side made no decisions, so the division never runs on zero.
    const auto mean = [](double total, double count) { return count > 0 ? total / count : 0.0; };
    std::printf("wins: a(%s)=%d b(%s)=%d\n", nameOf(options.a), wins[0], nameOf(options.b), wins[1]);
    std::printf("mean turns: %.1f\n", mean(turnsTotal, options.games));
    // Searches on this board often take well under a millisecond: milliseconds, to the microsecond.
    std::printf("mean decision time: a=%.3fms b=%.3fms\n", 1000 * mean(times.seconds[0], double(times.count[0])),
                1000 * mean(times.seconds[1], double(times.count[1])));
    std::printf("summary: a=%s a_wins=%d b=%s b_wins=%d unfinished=%d games=%d\n", nameOf(options.a), wins[0],
                nameOf(options.b), wins[1], unfinished, options.games);
    return 0;
}
