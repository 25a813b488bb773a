// Two players of Velmora Online on one machine play a whole match against each other: two launches
// of the program side by side, each a process with a profile of its own (VELMORA_HOME), both on one
// match service: a shared file, or a velmora-matchd on loopback over SQLite or PostgreSQL. This
// process is the inviting player; it starts the service and the invited player as a second process
// running the same test.
#include "app/tests/endtoend/EndToEndTest.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "game_screen/gameover/GameOverPlayerCard.h"
#include "game_screen/screens/OnlineGameViewController.h"
#include "online/center/MatchServiceFactory.h"
#include "online/dialogs/InviteAlertView.h"
#include "online/game/OnlineGame.h"
#include "online/service/LeaderboardRowView.h"
#include "online/service/LeaderboardViewController.h"
#include "online/service/NameKeyboardView.h"
#include "online/service/SignInViewController.h"
#include "online/service/VLMatchmakerViewController.h"
#include "ui/banner/NotificationView.h"
#include "ui/popups/ErrorAlertView.h"
#include "online/center/OnlineCenter.h"
#include "kit/views/Label.h"
#include "core/game/Gameboard.h"
#include "core/services/Localization.h"
#include "server/store/postgres/testing/PostgresTestServer.h"
#include "server/testing/MatchdProcess.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace velmora::test {
namespace {

// Set only in the invited player's process: the folder both processes leave their notes in.
constexpr const char* kOpponentMarker = "VELMORA_ONLINE_OPPONENT";
constexpr const char* kSignedInNote = "opponent-signed-in";
constexpr const char* kResultNote = "opponent-result";
// Generous: the two processes share a busy machine. The invited side gives up first, so its
// failure is reported before the inviting side stops it.
constexpr auto kJourneyDeadline = std::chrono::seconds(90);
constexpr auto kInvitedJourneyDeadline = std::chrono::seconds(75);
// Bytes: the game without its replay document fits, the document of a few turns does not.
constexpr std::size_t kSmallMatchDataLimit = 6000;

/// Where both players' match service lives.
enum class OnlineBackend { ServiceFile, MatchdOnSqlite, MatchdOnPostgres };

bool asksForAccount(OnlineBackend backend) {
    return backend != OnlineBackend::ServiceFile;
}

/// Tells the journeys' pictures apart; the file's keep their first names.
std::string pictureTag(OnlineBackend backend) {
    switch (backend) {
    case OnlineBackend::ServiceFile:
        return "";
    case OnlineBackend::MatchdOnSqlite:
        return "matchd-sqlite-";
    case OnlineBackend::MatchdOnPostgres:
        return "matchd-postgresql-";
    }
    return "";
}

/// What a player's game-over screen shows, one line: the local player's result, then each card's
/// rating before and after (player 1, then player 2).
struct ShownResult {
    bool localPlayerWon = false;
    std::int64_t old1 = 0, new1 = 0, old2 = 0, new2 = 0;

    std::string text() const {
        std::ostringstream out;
        out << localPlayerWon << ' ' << old1 << ' ' << new1 << ' ' << old2 << ' ' << new2;
        return out.str();
    }
    static std::optional<ShownResult> parse(const std::string& text) {
        ShownResult r;
        std::istringstream in(text);
        if (!(in >> r.localPlayerWon >> r.old1 >> r.new1 >> r.old2 >> r.new2)) return std::nullopt;
        return r;
    }
};

} // namespace

/// One player's launch of the program, driven like a person would while the other player's process
/// runs at the same time.
class OnlineMatchSide {
public:
    /// A launch `again` keeps the profile's sign-in from the launch before.
    OnlineMatchSide(EndToEnd& test, OnlineBackend backend, bool again = false)
        : test_(test)
        , backend_(backend)
        , start_(std::chrono::steady_clock::now()) {
        if (again) return;
        // A profile of its own, never signed in before.
        std::filesystem::remove(kit::Paths::data() / MatchServiceFactory::kProfileFileName);
        std::filesystem::remove(kit::Paths::data() / MatchServiceFactory::kAccountFileName);
    }

    void launchToHome() { test_.launchToHome(); }
    bool inTime() const {
        const auto deadline = std::getenv(kOpponentMarker) ? kInvitedJourneyDeadline : kJourneyDeadline;
        return std::chrono::steady_clock::now() - start_ < deadline;
    }
    /// A moment of this program's time, and a moment of real time for the other process.
    void wait() {
        test_.advance(0.25);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    template <class Condition> bool waitFor(Condition condition) {
        while (!condition()) {
            if (!inTime()) return false;
            wait();
        }
        return true;
    }
    void advance(double seconds) { test_.advance(seconds); }
    void tapSquare(TilePosition square) {
        if (auto screen = onTop<OnlineGameViewController>()) test_.tapSquare(*screen, square);
    }
    void tap(const kit::View& view) { test_.tap(view); }
    std::shared_ptr<GamesMenuViewController> home() { return test_.home(); }
    std::shared_ptr<kit::NavigationController> stack() { return test_.stack(); }
    template <class Screen> std::shared_ptr<Screen> onTop() {
        return std::dynamic_pointer_cast<Screen>(stack()->topViewController());
    }
    template <class Popup> std::shared_ptr<Popup> popupOnScreen() { return test_.popupOnScreen<Popup>(); }

    void picture(const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        test_.host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) /
                             ("online-" + pictureTag(backend_) + name + ".png"));
    }

    void typeName(const NameKeyboardView& keyboard, const std::string& name) {
        for (const char letter : name)
            tap(*keyboard.keyButton(
                std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))))));
    }

    /// New game, online, our sign-in screen (the name, or a new account on a server): answers the
    /// matchmaker it brings up.
    std::shared_ptr<VLMatchmakerViewController> signInFromNewGameDialog(const std::string& name) {
        tap(*home()->button());
        advance(0.5);
        auto dialog = popupOnScreen<NewGameAlertView>();
        EXPECT_TRUE(dialog);
        if (!dialog) return nullptr;
        tap(*dialog->gameCenterButton());
        advance(1.0);
        auto signIn = std::dynamic_pointer_cast<SignInViewController>(stack()->presentedViewController());
        EXPECT_TRUE(signIn);
        if (!signIn) return nullptr;
        EXPECT_EQ(signIn->asksForAccount(), asksForAccount(backend_));
        if (signIn->asksForAccount())
            createAccount(*signIn, name);
        else {
            typeName(*signIn->nameKeyboard(), name);
            tap(*signIn->signInButton());
        }
        std::shared_ptr<VLMatchmakerViewController> matchmaker;
        EXPECT_TRUE(waitFor([&] {
            matchmaker =
                std::dynamic_pointer_cast<VLMatchmakerViewController>(stack()->presentedViewController());
            return matchmaker != nullptr;
        })) << name
            << " never got past the sign-in screen";
        advance(0.5);
        return matchmaker;
    }

    /// The account form: the name, then the password (shown as dots), then "create account".
    void createAccount(SignInViewController& signIn, const std::string& name) {
        typeName(*signIn.nameKeyboard(), name);
        tap(*signIn.passwordButton());
        const std::string password = name + "secret";
        typeName(*signIn.nameKeyboard(), password);
        advance(0.3);
        EXPECT_NE(signIn.passwordButton()->title().find(NameKeyboardView::dots(password.size())),
                  std::string::npos);
        picture(name + "-sign-in-account");
        tap(*signIn.createAccountButton());
    }

    /// Plays each of the player's turns by taps on the board, waiting for the other player's in
    /// between, until the game-over screen comes up. A picture of the board on the second turn.
    std::shared_ptr<GameOverViewController> playToTheEnd(const std::string& side) {
        int turns = 0;
        bool wasMyTurn = false;
        while (inTime()) {
            if (auto over = onTop<GameOverViewController>()) {
                advance(2.0);
                return over;
            }
            auto screen = onTop<OnlineGameViewController>();
            auto game = screen ? std::dynamic_pointer_cast<OnlineGame>(screen->game()) : nullptr;
            const bool myTurn = game && game->isYourTurn() && !screen->isGameboardFrozen() &&
                                !std::dynamic_pointer_cast<GameRuler>(game->ruler())->isGameFinished();
            if (myTurn && !wasMyTurn && ++turns == 2) picture(side + "-game-mid-match");
            // Each turn starts from a read of the opponent's: the counts must be the board's.
            if (myTurn && !wasMyTurn) {
                EXPECT_EQ(countsShown(*game), countsOnBoard(*game)) << side << ", turn " << turns;
            }
            wasMyTurn = myTurn;
            if (myTurn)
                if (auto square = squareTowardsTheOpponentsKing(*game)) test_.tapSquare(*screen, *square);
            wait();
        }
        picture(side + "-stuck");
        auto screen = onTop<OnlineGameViewController>();
        auto game = screen ? std::dynamic_pointer_cast<OnlineGame>(screen->game()) : nullptr;
        ADD_FAILURE() << side << " never reached the game-over screen after " << turns
                      << " turns; on the game: " << (game != nullptr)
                      << ", its turn: " << (game && game->isYourTurn())
                      << ", board frozen: " << (screen && screen->isGameboardFrozen())
                      << ", square: " << (game && squareTowardsTheOpponentsKing(*game).has_value());
        return nullptr;
    }

    /// The game screen of the match and its game, once it is on top.
    std::pair<std::shared_ptr<OnlineGameViewController>, std::shared_ptr<OnlineGame>> onlineGame() {
        auto screen = onTop<OnlineGameViewController>();
        return {screen, screen ? std::dynamic_pointer_cast<OnlineGame>(screen->game()) : nullptr};
    }
    /// Waits for the player's turn on an open board, then taps squares towards the opponent's king
    /// until one is played.
    bool playOneSquare() {
        std::optional<std::uint64_t> before;
        int sinceTap = 0;
        const bool done = waitFor([&] {
            auto [screen, game] = onlineGame();
            if (!game) return false;
            const auto ruler = std::dynamic_pointer_cast<GameRuler>(game->ruler());
            if (before && ruler->totalPlayCount() > *before) return true;
            if (!game->isYourTurn() || screen->isGameboardFrozen() || game->isWaitingToSend()) return false;
            if (!before) before = ruler->totalPlayCount();
            // A tap that did not play is tried again, once the first has had time to show.
            if (sinceTap-- > 0) return false;
            if (auto square = squareTowardsTheOpponentsKing(*game)) test_.tapSquare(*screen, *square);
            sinceTap = 8;
            return false;
        });
        if (!done) {
            auto [screen, game] = onlineGame();
            ADD_FAILURE() << "no play: on the game " << (game != nullptr) << ", its turn "
                          << (game && game->isYourTurn()) << ", frozen " << (screen && screen->isGameboardFrozen())
                          << ", waiting to send " << (game && game->isWaitingToSend());
            picture("outage-stuck");
        }
        advance(0.5);
        return done;
    }
    /// The banner's text once it shows one.
    std::string bannerText() {
        auto [screen, game] = onlineGame();
        auto banner = screen ? screen->notificationView() : nullptr;
        return banner && banner->isVisible() ? banner->message() : std::string();
    }

    static ShownResult shownResult(const GameOverViewController& over) {
        ShownResult r;
        auto online = std::dynamic_pointer_cast<OnlineGame>(over.game());
        r.localPlayerWon = online && online->hasLocalPlayerWon();
        const auto scoreOf = [](const std::shared_ptr<BasePlayerCard>& card) {
            auto rated = std::dynamic_pointer_cast<GameOverPlayerCard>(card);
            return rated ? rated->score() : std::nullopt;
        };
        const auto first = scoreOf(over.player1Card());
        const auto second = scoreOf(over.player2Card());
        EXPECT_TRUE(first && second) << "both cards show a rating change";
        if (first) r.old1 = first->oldValue(), r.new1 = first->currentValue();
        if (second) r.old2 = second->oldValue(), r.new2 = second->currentValue();
        return r;
    }

    /// Both players' tiles, ramparts and taken kings as their counts say, and as the board shows them.
    static std::string countsShown(const OnlineGame& game) {
        std::string text;
        for (const auto& player : {game.player1(), game.player2()})
            text += std::to_string(player->tiles()) + "/" + std::to_string(player->ramparts()) + "/" +
                    std::to_string(player->capturedKings()) + " ";
        return text;
    }
    static std::string countsOnBoard(const OnlineGame& game) {
        const auto* board = game.gameboard()->gameboardStateContainer()->gameboardState();
        std::string text;
        for (unsigned side = 0; side < 2; ++side) {
            int tiles = 0, ramparts = 0;
            bool opponentKing = false;
            for (int i = 0; i < board->tileNumberBySide * board->tileNumberBySide; ++i) {
                if (board->states[i] == ownTileForPlayerTurn(side)) ++(isRampart(board->subStates[i]) ? ramparts : tiles);
                opponentKing = opponentKing || board->states[i] == opponentKingForPlayerTurn(side);
            }
            text += std::to_string(tiles) + "/" + std::to_string(ramparts) + "/" + (opponentKing ? "0" : "1") + " ";
        }
        return text;
    }

private:
    /// Each side walks its own two edges to the other's king (the creator up its left edge and along
    /// the top, the other down its right edge and along the bottom), so the walks never cross and
    /// no tile is taken back and forth: the creator, a play ahead, takes the king. Off the route
    /// (a tile lost), the allowed square nearest to the opponent's king.
    static std::optional<TilePosition> squareTowardsTheOpponentsKing(const OnlineGame& game) {
        const auto ruler = std::dynamic_pointer_cast<GameRuler>(game.ruler());
        const bool creator = ruler->playerTurn() == 0;
        for (int step = 1; step <= 8; ++step) {
            const int along = step <= 4 ? 0 : step - 4;
            const int up = std::min(step, 4);
            const TilePosition square =
                creator ? makeTilePosition(along, 4 - up) : makeTilePosition(4 - along, up);
            if (ruler->canRegularPlayAtPosition(square) == 0) return square;
        }
        const int kingX = creator ? 4 : 0;
        const int kingY = creator ? 0 : 4;
        std::optional<TilePosition> best;
        int bestDistance = 100;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                const TilePosition square = makeTilePosition(x, y);
                if (ruler->canRegularPlayAtPosition(square) != 0) continue;
                const int distance = std::abs(x - kingX) + std::abs(y - kingY);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = square;
                }
            }
        return best;
    }

    EndToEnd& test_;
    OnlineBackend backend_;
    std::chrono::steady_clock::time_point start_;
};

namespace {

std::filesystem::path noteIn(const std::filesystem::path& folder, const char* name) {
    return folder / name;
}

std::optional<std::string> readNote(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    if (!in || !std::getline(in, text)) return std::nullopt;
    return text;
}

void writeNote(const std::filesystem::path& file, const std::string& text) {
    const auto part = file.string() + ".part";
    std::ofstream(part) << text << '\n';
    std::filesystem::rename(part, file);
}

/// Bob's side, in the second process: signs in, waits for the invitation, accepts and plays.
void playInvitedSide(OnlineMatchSide& bob, const std::filesystem::path& notes) {
    bob.launchToHome();
    auto matchmaker = bob.signInFromNewGameDialog("bob");
    ASSERT_TRUE(matchmaker);
    // Bob only waits to be invited.
    bob.tap(*matchmaker->backButton());
    bob.advance(1.0);
    ASSERT_FALSE(bob.stack()->presentedViewController());
    writeNote(noteIn(notes, kSignedInNote), "bob");

    // The invitation turns up in the list by itself; a tap opens its popup.
    const auto home = bob.home();
    const auto& sections = home->dataSource()->sections();
    ASSERT_TRUE(bob.waitFor([&] { return !sections[GamesMenuSectionTypeInvitations].games().empty(); }))
        << "no invitation arrived";
    bob.advance(1.0);
    auto cell = std::dynamic_pointer_cast<LocalGameCell>(
        home->collectionView()->cellForItemAtIndexPath({GamesMenuSectionTypeInvitations, 0}));
    ASSERT_TRUE(cell);
    bob.tap(*cell);
    bob.advance(0.6);
    auto invitation = bob.popupOnScreen<InviteAlertView>();
    ASSERT_TRUE(invitation);
    ASSERT_TRUE(invitation->game()->opponent());
    EXPECT_EQ(invitation->game()->opponent()->title(), "Ann");
    bob.picture("invitation");
    bob.tap(*invitation->buttons()[InviteAlertView::kAcceptIndex]);
    ASSERT_TRUE(bob.waitFor([&] { return bob.onTop<OnlineGameViewController>() != nullptr; }));
    bob.advance(1.0);
    EXPECT_TRUE(bob.onTop<OnlineGameViewController>()->gameboardView()->shouldInvertBoard())
        << "the invited player sees the board from the other side";

    auto over = bob.playToTheEnd("invited");
    ASSERT_TRUE(over);
    bob.picture("invited-game-over");
    writeNote(noteIn(notes, kResultNote), OnlineMatchSide::shownResult(*over).text());
}

/// Starts this test again as Bob's process; answers its id.
pid_t startInvitedSide(const std::filesystem::path& home, const std::filesystem::path& notes) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string_view(*entry).rfind("VELMORA_HOME=", 0) != 0) environment.emplace_back(*entry);
    environment.push_back("VELMORA_HOME=" + home.string());
    environment.push_back(std::string(kOpponentMarker) + "=" + notes.string());
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::vector<char*> argv{self.data(), const_cast<char*>(filter.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

/// The match service both processes play on, named to each through the environment: a file in
/// `folder`, or a velmora-matchd started here on a free loopback port over a database of its own.
class JourneyService {
public:
    /// `matchDataLimit` (bytes, 0 for the default) goes to both players' embedded service, or to the server.
    static kit::Expected<std::unique_ptr<JourneyService>>
    start(OnlineBackend backend, const std::filesystem::path& folder, std::size_t matchDataLimit = 0) {
        std::unique_ptr<JourneyService> service(new JourneyService);
        std::vector<std::string> options;
        if (matchDataLimit) {
            setenv(kMatchDataLimitVariable, std::to_string(matchDataLimit).c_str(), 1);
            options = {"--match-data-limit", std::to_string(matchDataLimit)};
        }
        if (backend == OnlineBackend::ServiceFile) {
            service->name((folder / "match.sqlite").string());
            return service;
        }
        std::string database = (folder / "matchd.sqlite").string();
        if (backend == OnlineBackend::MatchdOnPostgres) {
            auto postgres = ::matchd::PostgresTestServer::start();
            if (!postgres) return postgres.error();
            service->postgres_ = std::move(*postgres);
            auto address = service->postgres_->createDatabase("journey");
            if (!address) return address.error();
            database = *address;
        }
        service->server_ = std::make_unique<matchd::MatchdProcess>(VELMORA_MATCHD_PROGRAM, database,
                                                                   folder / "matchd.log", options);
        if (auto started = service->server_->start(); !started) return started.error();
        service->name("http://127.0.0.1:" + std::to_string(service->server_->port()));
        return service;
    }
    /// The velmora-matchd both players use; none on the file backend.
    matchd::MatchdProcess* server() { return server_.get(); }
    ~JourneyService() {
        unsetenv(MatchServiceFactory::kEnvironmentVariable);
        unsetenv(kMatchDataLimitVariable);
    }
    static constexpr const char* kMatchDataLimitVariable = "VELMORA_MATCH_DATA_LIMIT";

private:
    JourneyService() = default;
    void name(const std::string& setting) {
        setenv(MatchServiceFactory::kEnvironmentVariable, setting.c_str(), 1);
    }

    // Stopped after the server that uses it.
    std::unique_ptr<::matchd::PostgresTestServer> postgres_;
    std::unique_ptr<matchd::MatchdProcess> server_;
};

/// Bob's process, ended and reaped when this side stops early.
class InvitedProcess {
public:
    explicit InvitedProcess(pid_t pid)
        : pid_(pid) {}
    ~InvitedProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool started() const { return pid_ > 0; }
    /// Ends the process at once, as a crash or a power cut would: nothing of it is tidied up.
    void killOutright() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    /// Once the process has ended: whether its side of the journey passed.
    std::optional<bool> passed() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_;
};

// Ann invites Bob by name through the new-game dialog and the matchmaker, Bob accepts from his games
// list in a second process, they play by taps to the end, both game-over screens show the same
// result and rating changes, and Ann's leaderboard shows the new ratings.
// With a `matchDataLimit`, the replay document outgrows the match data on the way and travels through
// the default replay store; both players still reach the end.
void playOnlineMatchBetweenTwoProfiles(EndToEnd& test, OnlineBackend backend,
                                       std::size_t matchDataLimit = 0) {
    OnlineMatchSide side(test, backend);
    if (const char* notes = std::getenv(kOpponentMarker)) return playInvitedSide(side, notes);

    const auto shared = kit::Paths::temp() / "online-match";
    const auto notes = shared / "notes";
    std::filesystem::remove_all(shared);
    std::filesystem::create_directories(notes);
    auto service = JourneyService::start(backend, shared, matchDataLimit);
    ASSERT_TRUE(service) << "the match service did not start: " << service.error().message;
    InvitedProcess bob(startInvitedSide(shared / "invited", notes));
    ASSERT_TRUE(bob.started());

    OnlineMatchSide& ann = side;
    ann.launchToHome();
    ASSERT_TRUE(ann.waitFor([&] { return std::filesystem::exists(noteIn(notes, kSignedInNote)); }))
        << "Bob never signed in";
    auto matchmaker = ann.signInFromNewGameDialog("ann");
    ASSERT_TRUE(matchmaker);
    ann.typeName(*matchmaker->nameKeyboard(), "bob");
    ann.tap(*matchmaker->inviteButton());
    ASSERT_TRUE(ann.waitFor([&] { return ann.onTop<OnlineGameViewController>() != nullptr; }));
    EXPECT_FALSE(ann.stack()->presentedViewController());
    EXPECT_FALSE(ann.onTop<OnlineGameViewController>()->gameboardView()->shouldInvertBoard());

    auto over = ann.playToTheEnd("inviting");
    ASSERT_TRUE(over);
    ann.picture("inviting-game-over");
    if (matchDataLimit) {
        const auto game = std::dynamic_pointer_cast<OnlineGame>(over->game());
        ASSERT_TRUE(game);
        EXPECT_TRUE(game->isUploaded()) << "the replay document left the match data";
        EXPECT_GT(game->exportDictionary()["gameboard_states"].asArray().size(), 6u);
    }
    const ShownResult mine = OnlineMatchSide::shownResult(*over);
    EXPECT_NE(mine.new1, mine.old1);
    EXPECT_NE(mine.new2, mine.old2);

    std::optional<bool> passed;
    ASSERT_TRUE(ann.waitFor([&] { return (passed = bob.passed()).has_value(); }));
    EXPECT_TRUE(*passed) << "Bob's side of the journey failed";
    const auto note = readNote(noteIn(notes, kResultNote));
    ASSERT_TRUE(note);
    const auto theirs = ShownResult::parse(*note);
    ASSERT_TRUE(theirs);
    EXPECT_NE(theirs->localPlayerWon, mine.localPlayerWon) << "one winner";
    EXPECT_EQ(theirs->text().substr(2), mine.text().substr(2)) << "the same ratings on both screens";

    // Back home, the leaderboard holds both new ratings.
    const auto& types = over->buttonTypes();
    const auto back = std::find(types.begin(), types.end(), GameOverButtonTypeBackToMenu);
    ASSERT_NE(back, types.end());
    ann.tap(*over->buttons()[static_cast<std::size_t>(back - types.begin())]);
    ASSERT_TRUE(ann.waitFor([&] { return ann.stack()->topViewController() == ann.home(); }));
    ann.advance(1.0);
    ann.tap(*ann.home()->gamecenterButton());
    std::shared_ptr<LeaderboardViewController> leaderboard;
    ASSERT_TRUE(ann.waitFor([&] {
        leaderboard =
            std::dynamic_pointer_cast<LeaderboardViewController>(ann.stack()->presentedViewController());
        return leaderboard && !leaderboard->isLoading() && !leaderboard->rows().empty();
    }));
    ann.advance(1.0);
    std::map<std::string, std::int64_t> ratings;
    for (const auto& row : leaderboard->rows())
        ratings[row->name()] = row->rating();
    EXPECT_EQ(ratings.size(), 2u);
    EXPECT_EQ(ratings["Ann"], mine.new1);
    EXPECT_EQ(ratings["Bob"], mine.new2);
    ann.picture("leaderboard-after-match");
}

constexpr const char* kServerDownNote = "server-down";
constexpr const char* kOpponentSawOutageNote = "opponent-saw-outage";
constexpr const char* kOpponentPlayedOnNote = "opponent-played-on";

std::string localized(const char* key) {
    return Localization::sharedInstance().localizedString(key);
}

/// The squares a player holds on the game's board.
int squaresOf(const OnlineGame& game, std::uint8_t state) {
    const auto* board = game.gameboard()->gameboardStateContainer()->gameboardState();
    int count = 0;
    for (int i = 0; i < board->tileNumberBySide * board->tileNumberBySide; ++i)
        count += board->states[i] == state;
    return count;
}

/// Bob's side of the outage: he waits on the match's screen for Ann's turn; while the server is down
/// a tap on the board says it cannot be reached; once it is back, Ann's whole turn arrives and he
/// plays on.
void waitThroughTheOutage(OnlineMatchSide& bob, const std::filesystem::path& notes) {
    bob.launchToHome();
    auto matchmaker = bob.signInFromNewGameDialog("bob");
    ASSERT_TRUE(matchmaker);
    bob.tap(*matchmaker->backButton());
    bob.advance(1.0);
    writeNote(noteIn(notes, kSignedInNote), "bob");
    const auto home = bob.home();
    const auto& sections = home->dataSource()->sections();
    ASSERT_TRUE(bob.waitFor([&] { return !sections[GamesMenuSectionTypeInvitations].games().empty(); }));
    bob.advance(1.0);
    auto cell = std::dynamic_pointer_cast<LocalGameCell>(
        home->collectionView()->cellForItemAtIndexPath({GamesMenuSectionTypeInvitations, 0}));
    ASSERT_TRUE(cell);
    bob.tap(*cell);
    bob.advance(0.6);
    auto invitation = bob.popupOnScreen<InviteAlertView>();
    ASSERT_TRUE(invitation);
    bob.tap(*invitation->buttons()[InviteAlertView::kAcceptIndex]);
    ASSERT_TRUE(bob.waitFor([&] { return bob.onTop<OnlineGameViewController>() != nullptr; }));
    // Bob's first turn.
    ASSERT_TRUE(bob.playOneSquare());
    ASSERT_TRUE(bob.playOneSquare());

    ASSERT_TRUE(bob.waitFor([&] { return std::filesystem::exists(noteIn(notes, kServerDownNote)); }));
    auto [screen, game] = bob.onlineGame();
    ASSERT_TRUE(game);
    ASSERT_TRUE(bob.waitFor([&] { return game->isServiceUnreachable(); })) << "Bob's program never noticed";
    // Not his turn, and nothing comes: a tap says why.
    bob.tapSquare(makeTilePosition(4, 2));
    bob.advance(0.3);
    EXPECT_EQ(bob.bannerText(), localized("online_error_not_available"));
    bob.picture("outage-opponent-waits");
    writeNote(noteIn(notes, kOpponentSawOutageNote), "bob");

    // The server is back: Ann's turn arrives whole, and Bob plays on.
    ASSERT_TRUE(bob.waitFor([&] { return game->isYourTurn(); })) << "Ann's turn never arrived";
    bob.advance(1.0);
    EXPECT_EQ(squaresOf(*game, TileStatePlayer1), 2 + 2) << "both of Ann's turns";
    ASSERT_TRUE(bob.playOneSquare());
    ASSERT_TRUE(bob.playOneSquare());
    ASSERT_TRUE(bob.waitFor([&] { return game->isOpponentTurn() && !game->isWaitingToSend(); }));
    writeNote(noteIn(notes, kOpponentPlayedOnNote), "bob");
}

// Ann's second turn is ended while velmora-matchd is down (killed outright): her screen says the turn
// waits and why, Bob's says the service cannot be reached, and once the server is started again the
// turn reaches Bob whole, he plays on, and nothing is lost on either side.
TEST_F(EndToEnd, OnlineTurnSurvivesAServerOutage) {
    OnlineMatchSide side(*this, OnlineBackend::MatchdOnSqlite);
    if (const char* notes = std::getenv(kOpponentMarker)) return waitThroughTheOutage(side, notes);

    const auto shared = kit::Paths::temp() / "online-outage";
    const auto notes = shared / "notes";
    std::filesystem::remove_all(shared);
    std::filesystem::create_directories(notes);
    auto service = JourneyService::start(OnlineBackend::MatchdOnSqlite, shared);
    ASSERT_TRUE(service) << "the match service did not start: " << service.error().message;
    InvitedProcess bob(startInvitedSide(shared / "invited", notes));
    ASSERT_TRUE(bob.started());

    OnlineMatchSide& ann = side;
    ann.launchToHome();
    ASSERT_TRUE(ann.waitFor([&] { return std::filesystem::exists(noteIn(notes, kSignedInNote)); }));
    auto matchmaker = ann.signInFromNewGameDialog("ann");
    ASSERT_TRUE(matchmaker);
    ann.typeName(*matchmaker->nameKeyboard(), "bob");
    ann.tap(*matchmaker->inviteButton());
    ASSERT_TRUE(ann.waitFor([&] { return ann.onTop<OnlineGameViewController>() != nullptr; }));
    ASSERT_TRUE(ann.playOneSquare());
    ASSERT_TRUE(ann.playOneSquare());

    // Ann's second turn: one play goes, then the server dies and the second play ends the turn.
    ASSERT_TRUE(ann.playOneSquare());
    auto [screen, game] = ann.onlineGame();
    ASSERT_TRUE(ann.waitFor([&] { return !game->versions().hasSendsOut(); }));
    (*service)->server()->kill();
    writeNote(noteIn(notes, kServerDownNote), "ann");
    ASSERT_TRUE(ann.playOneSquare());
    ASSERT_TRUE(ann.waitFor([&] { return game->isWaitingToSend(); }));
    ann.advance(0.3);
    EXPECT_EQ(ann.bannerText(), localized("online_error_not_available"));
    EXPECT_FALSE(screen->waitingToSendLabel()->isHidden());
    EXPECT_EQ(screen->waitingToSendLabel()->text(), localized("online_waiting_to_send"));
    ann.picture("outage-turn-waits");
    ann.advance(NotificationView::kShowDuration + 0.5);
    ann.picture("outage-turn-waits-after-the-banner");

    // Bob has seen it too; the server comes back and the turn goes within seconds.
    ASSERT_TRUE(ann.waitFor([&] { return std::filesystem::exists(noteIn(notes, kOpponentSawOutageNote)); }));
    ASSERT_TRUE((*service)->server()->restart()) << "the server did not start again";
    const auto back = std::chrono::steady_clock::now();
    ASSERT_TRUE(ann.waitFor([&] { return !game->isWaitingToSend(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - back, std::chrono::seconds(10));
    EXPECT_TRUE(screen->waitingToSendLabel()->isHidden());

    // Bob's answer arrives: Ann's turn again, with everything both played.
    ASSERT_TRUE(ann.waitFor([&] { return std::filesystem::exists(noteIn(notes, kOpponentPlayedOnNote)); }));
    ASSERT_TRUE(ann.waitFor([&] { return game->isYourTurn(); })) << "Bob's turn never arrived";
    ann.advance(1.0);
    EXPECT_EQ(squaresOf(*game, TileStatePlayer1), 2 + 2);
    EXPECT_EQ(squaresOf(*game, TileStatePlayer2), 2 + 2);
    ann.picture("outage-after");
    std::optional<bool> passed;
    ASSERT_TRUE(ann.waitFor([&] { return (passed = bob.passed()).has_value(); }));
    EXPECT_TRUE(*passed) << "Bob's side of the journey failed";
}

constexpr const char* kYourTurnNote = "opponent-has-the-turn";
constexpr const char* kTurnWaitsNote = "opponent-turn-waits";
constexpr const char* kKilledNote = "opponent-killed";
constexpr const char* kRelaunchedNote = "opponent-relaunched";
constexpr const char* kKeptGamesFolder = "opponent-games";

/// Bob's first launch: he accepts Ann's invitation and plays his turn while the server is down; the
/// turn waits, and the process is killed.
void playTheTurnThatWaits(OnlineMatchSide& bob, const std::filesystem::path& notes) {
    bob.launchToHome();
    auto matchmaker = bob.signInFromNewGameDialog("bob");
    ASSERT_TRUE(matchmaker);
    bob.tap(*matchmaker->backButton());
    bob.advance(1.0);
    writeNote(noteIn(notes, kSignedInNote), "bob");
    const auto home = bob.home();
    const auto& sections = home->dataSource()->sections();
    ASSERT_TRUE(bob.waitFor([&] { return !sections[GamesMenuSectionTypeInvitations].games().empty(); }));
    bob.advance(1.0);
    auto cell = std::dynamic_pointer_cast<LocalGameCell>(
        home->collectionView()->cellForItemAtIndexPath({GamesMenuSectionTypeInvitations, 0}));
    ASSERT_TRUE(cell);
    bob.tap(*cell);
    bob.advance(0.6);
    auto invitation = bob.popupOnScreen<InviteAlertView>();
    ASSERT_TRUE(invitation);
    bob.tap(*invitation->buttons()[InviteAlertView::kAcceptIndex]);
    ASSERT_TRUE(bob.waitFor([&] { return bob.onTop<OnlineGameViewController>() != nullptr; }));
    auto [screen, game] = bob.onlineGame();
    ASSERT_TRUE(game);
    ASSERT_TRUE(bob.waitFor([&] { return game->isYourTurn() && squaresOf(*game, TileStatePlayer1) == 2; }));
    // One play goes; the server dies; the second play ends the turn.
    ASSERT_TRUE(bob.playOneSquare());
    ASSERT_TRUE(bob.waitFor([&] { return !game->versions().hasSendsOut(); }));
    writeNote(noteIn(notes, kYourTurnNote), "bob");
    ASSERT_TRUE(bob.waitFor([&] { return std::filesystem::exists(noteIn(notes, kServerDownNote)); }));
    ASSERT_TRUE(bob.playOneSquare());
    ASSERT_TRUE(bob.waitFor([&] { return game->isWaitingToSend(); }));
    bob.picture("outage-turn-kept-before-the-kill");
    // Where the kept turn lies: each launch of a test starts with an empty games folder, so Ann's
    // process keeps it for the next launch.
    writeNote(noteIn(notes, kTurnWaitsNote), (kit::Paths::data() / "Games").string());
    // Killed here by Ann's process.
    bob.waitFor([] { return false; });
}

/// Bob's second launch, while the server is still down: the program says once that Velmora Online
/// cannot be reached, and signs in by itself once it can; his kept turn goes with no tap.
void relaunchDuringTheOutage(OnlineMatchSide& bob, const std::filesystem::path& notes) {
    std::filesystem::copy(notes / kKeptGamesFolder, kit::Paths::data() / "Games",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    bob.launchToHome();
    std::shared_ptr<ErrorAlertView> told;
    ASSERT_TRUE(bob.waitFor([&] { return (told = bob.popupOnScreen<ErrorAlertView>()) != nullptr; }))
        << "the player is never told the service cannot be reached";
    EXPECT_EQ(told->message(), localized("online_error_not_available"));
    bob.picture("outage-relaunch-told");
    writeNote(noteIn(notes, kRelaunchedNote), "bob");
    // Nothing is tapped from here on: the game signs in and sends behind the popup, which goes once
    // the service answers.
    ASSERT_TRUE(bob.waitFor([&] { return OnlineCenter::sharedInstance()->isAuthenticated(); })) << "never signed in again";
    const auto sent = [] {
        const auto games = Services::gameStore()->onlineGames();
        const auto game = games.empty() ? nullptr : std::dynamic_pointer_cast<OnlineGame>(games.front());
        return game && game->isOpponentTurn() && !game->isWaitingToSend() &&
               squaresOf(*game, TileStatePlayer2) == 2;
    };
    ASSERT_TRUE(bob.waitFor(sent)) << "the kept turn never went";
    bob.advance(1.0);
    bob.picture("outage-relaunch-turn-sent");
    int popups = 0;
    for (const auto& view : bob.stack()->view()->window()->subviews())
        popups += std::dynamic_pointer_cast<ErrorAlertView>(view) != nullptr;
    EXPECT_EQ(popups, 0) << "the popup that said it cannot be reached is gone";
}

// Bob ends his turn while velmora-matchd is down, his program is killed and started again while the
// server is still down, then the server comes back: his turn reaches Ann within 10 s, with no tap.
TEST_F(EndToEnd, AGameStartedDuringAnOutageSendsItsTurnWhenTheServiceReturns) {
    if (const char* notes = std::getenv(kOpponentMarker)) {
        const bool again = std::filesystem::exists(noteIn(notes, kKilledNote));
        OnlineMatchSide bob(*this, OnlineBackend::MatchdOnSqlite, again);
        return again ? relaunchDuringTheOutage(bob, notes) : playTheTurnThatWaits(bob, notes);
    }
    OnlineMatchSide side(*this, OnlineBackend::MatchdOnSqlite);
    const auto shared = kit::Paths::temp() / "online-outage-relaunch";
    const auto notes = shared / "notes";
    std::filesystem::remove_all(shared);
    std::filesystem::create_directories(notes);
    auto service = JourneyService::start(OnlineBackend::MatchdOnSqlite, shared);
    ASSERT_TRUE(service) << "the match service did not start: " << service.error().message;
    auto bob = std::make_unique<InvitedProcess>(startInvitedSide(shared / "invited", notes));
    ASSERT_TRUE(bob->started());

    OnlineMatchSide& ann = side;
    ann.launchToHome();
    ASSERT_TRUE(ann.waitFor([&] { return std::filesystem::exists(noteIn(notes, kSignedInNote)); }));
    auto matchmaker = ann.signInFromNewGameDialog("ann");
    ASSERT_TRUE(matchmaker);
    ann.typeName(*matchmaker->nameKeyboard(), "bob");
    ann.tap(*matchmaker->inviteButton());
    ASSERT_TRUE(ann.waitFor([&] { return ann.onTop<OnlineGameViewController>() != nullptr; }));
    ASSERT_TRUE(ann.playOneSquare());
    ASSERT_TRUE(ann.playOneSquare());
    auto [screen, game] = ann.onlineGame();
    ASSERT_TRUE(ann.waitFor([&] { return game->isOpponentTurn() && !game->versions().hasSendsOut(); }));
    ASSERT_TRUE(ann.waitFor([&] { return std::filesystem::exists(noteIn(notes, kYourTurnNote)); }));

    (*service)->server()->kill();
    writeNote(noteIn(notes, kServerDownNote), "ann");
    ASSERT_TRUE(ann.waitFor([&] { return std::filesystem::exists(noteIn(notes, kTurnWaitsNote)); }))
        << "Bob's turn never waited";
    bob->killOutright();
    const auto bobsGames = readNote(noteIn(notes, kTurnWaitsNote));
    ASSERT_TRUE(bobsGames);
    std::filesystem::copy(*bobsGames, notes / kKeptGamesFolder, std::filesystem::copy_options::recursive);
    writeNote(noteIn(notes, kKilledNote), "ann");
    bob = std::make_unique<InvitedProcess>(startInvitedSide(shared / "invited", notes));
    ASSERT_TRUE(bob->started());
    ASSERT_TRUE(ann.waitFor([&] { return std::filesystem::exists(noteIn(notes, kRelaunchedNote)); }))
        << "Bob's program did not start again";

    ASSERT_TRUE((*service)->server()->restart()) << "the server did not start again";
    const auto back = std::chrono::steady_clock::now();
    ASSERT_TRUE(ann.waitFor([&] { return game->isYourTurn(); })) << "Bob's kept turn never arrived";
    EXPECT_LT(std::chrono::steady_clock::now() - back, std::chrono::seconds(10));
    ann.advance(1.0);
    EXPECT_EQ(squaresOf(*game, TileStatePlayer2), 2) << "both plays of Bob's turn";
    ann.picture("outage-relaunch-turn-arrived");
    std::optional<bool> passed;
    ASSERT_TRUE(ann.waitFor([&] { return (passed = bob->passed()).has_value(); }));
    EXPECT_TRUE(*passed) << "Bob's second launch failed";
}

TEST_F(EndToEnd, OnlineMatchBetweenTwoProfiles) {
    playOnlineMatchBetweenTwoProfiles(*this, OnlineBackend::ServiceFile);
}

// Each player makes an account on the sign-in screen of one velmora-matchd.
TEST_F(EndToEnd, OnlineMatchBetweenTwoProfilesOnMatchdWithSqlite) {
    playOnlineMatchBetweenTwoProfiles(*this, OnlineBackend::MatchdOnSqlite);
}

TEST_F(EndToEnd, OnlineMatchBetweenTwoProfilesOnMatchdWithPostgresql) {
    playOnlineMatchBetweenTwoProfiles(*this, OnlineBackend::MatchdOnPostgres);
}

// A small match-data limit and the default replay settings: past the limit the document goes to the
// store beside the shared database, or to the server, and the opponent still receives every turn.
TEST_F(EndToEnd, LongOnlineMatchPastTheMatchDataLimit) {
    playOnlineMatchBetweenTwoProfiles(*this, OnlineBackend::ServiceFile, kSmallMatchDataLimit);
}

TEST_F(EndToEnd, LongOnlineMatchPastTheMatchDataLimitOnMatchd) {
    playOnlineMatchBetweenTwoProfiles(*this, OnlineBackend::MatchdOnSqlite, kSmallMatchDataLimit);
}

} // namespace
} // namespace velmora::test
