// velmora_killloop [--kills N]: a child process plays games in a temporary profile and saves after
// every play; it is SIGKILLed at random instants N times (default 300). Every save is logged before
// ("begin") and after ("done") its write, so each file must hold its last completed save or the one
// in flight. Prints "killloop: kills=N saves=S lost=L unreadable=U leftovers=T".
#include "ai/player/AIPlayer.h"
#include "core/board/Play.h"
#include "core/board/TilePosition.h"
#include "core/game/GameRuler.h"
#include "core/store/Game.h"
#include "core/store/GameStore.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Fnv1a.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace velmora;

namespace {

// FNV-1a: enough to tell two saves of one game apart.
std::string digest(const kit::Data& bytes) {
    return std::to_string(kit::Fnv1a().add(bytes.data(), bytes.size()).value());
}

void appendLine(int fd, const std::string& line) {
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) < 0) std::_Exit(3);
}

// Plays random legal plays of local games for ever, saving after each and logging every save.
[[noreturn]] void playAndSave(const fs::path& games, const fs::path& log, unsigned seed, int maxSaves) {
    kit::Log::setCaptureHook([](kit::LogLevel, const std::string&) {});
    kit::RunLoop::sharedInstance().useVirtualClock();
    const int logFd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    GameStore store(games);
    (void)store.localGames();
    std::mt19937 random(seed);
    int saves = 0;
    for (;;) {
        auto game = Game::make(GameModeLocal);
        if (auto ruler = std::dynamic_pointer_cast<GameRuler>(game->ruler())) ruler->setAutoSaveGame(false);
        for (int attempt = 0; attempt < 400; ++attempt) {
            const Play play{makeTilePosition(random() % 5, random() % 5), PlayKindRegular, TileSubStateNone};
            if (!game->ruler()->applyPlay(play)) continue;
            kit::RunLoop::sharedInstance().runUntilIdle();
            if (game->identifier().empty()) game->setIdentifier(store.identifierForGame(*game));
            const std::string file = GameStore::fileNameForGame(*game);
            appendLine(logFd, "begin " + file + " " + digest(kit::archivedData(*game)));
            if (!store.saveOrUpdateGameEndOfTurn(game, false)) std::_Exit(4);
            appendLine(logFd, "done " + file + " " + digest(kit::archivedData(*game)));
            if (++saves == maxSaves) std::_Exit(0);
            attempt = 0;
        }
    }
}

struct Expectation {
    std::string done;
    std::string inFlight;
};

} // namespace

int main(int argc, char** argv) {
    int kills = 300;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--kills" && i + 1 < argc) {
            kills = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: velmora_killloop [--kills N]\n");
            return 2;
        }
    }
    std::string pattern = (fs::temp_directory_path() / "velmora-killloop-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("killloop: mkdtemp");
        return 1;
    }
    const fs::path profile = pattern;
    const fs::path games = profile / "Games";
    const fs::path log = profile / "saves.log";
    kit::Log::setCaptureHook([](kit::LogLevel, const std::string&) {});
    AIPlayer::install();

    std::mt19937 random(std::random_device{}());
    for (int kill = 0; kill <= kills; ++kill) {
        const bool last = kill == kills;
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("killloop: fork");
            return 1;
        }
        // The last run is not killed: it makes one save, which clears what the kills left.
        if (child == 0) playAndSave(games, log, random(), last ? 1 : -1);
        if (!last) {
            ::usleep(2000 + random() % 60000);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    }

    std::map<std::string, Expectation> expected;
    size_t saves = 0;
    std::ifstream lines(log);
    for (std::string kind, file, hash; lines >> kind >> file >> hash;) {
        if (kind == "begin") {
            expected[file].inFlight = hash;
        } else {
            expected[file] = {hash, {}};
            ++saves;
        }
    }
    size_t lost = 0, unreadable = 0, leftovers = 0;
    for (const auto& [file, expectation] : expected) {
        auto bytes = kit::readFile(games / file);
        if (!bytes) {
            lost += !expectation.done.empty();
            continue;
        }
        const std::string hash = digest(*bytes);
        if (!GameStore::readGameAtPath(games / file, GameModeLocal))
            ++unreadable;
        else if (hash != expectation.done && hash != expectation.inFlight)
            ++lost;
    }
    for (const auto& entry : fs::directory_iterator(games))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) ++leftovers;
    std::printf("killloop: kills=%d saves=%zu lost=%zu unreadable=%zu leftovers=%zu\n", kills, saves, lost,
                unreadable, leftovers);
    std::error_code ignored;
    fs::remove_all(profile, ignored);
    return 0;
}
