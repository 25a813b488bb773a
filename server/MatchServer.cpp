/*
 * Builds the whole server from its options and holds it together. open creates the stores, replay
 * shelf, match desk, accounts, photos and capped HTTP server into one Parts object, then installs
 * every route. bind listens and starts the sweep timer, serve blocks, and stop wakes the long
 * polls, halts the sweep and ends serving. The stores are opened with a callback that signals the
 * event hub for each player whose events a committed transaction added, and that signal is what
 * wakes their long polls. Parts members are destroyed in reverse order of declaration, after the
 * destructor has called stop.
 */
#include "server/MatchServer.h"

#include "core/rating/ELOEngine.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DeploymentSettings.h"
#include "kit/foundation/Log.h"
#include "kit/gamekit/MatchServiceError.h"
#include "server/accounts/Accounts.h"
#include "server/accounts/HashingThreads.h"
#include "server/http/CappedHttpServer.h"
#include "server/matches/GameReferee.h"
#include "server/matches/MatchDesk.h"
#include "server/matches/ReplayShelf.h"
#include "server/matches/SweepTimer.h"
#include "server/routes/AccountRoutes.h"
#include "server/routes/EventRoutes.h"
#include "server/routes/MatchRoutes.h"
#include "server/routes/PhotoRoutes.h"
#include "server/routes/ReplayRoutes.h"
#include "server/routes/SocialRoutes.h"
#include "server/store/EventHub.h"
#include "server/store/StoreFactory.h"
#include "server/store/postgres/PostgresMatchStoreFactory.h"

#include <httplib.h>

namespace velmora::matchd {

namespace {

// Long polls one player may hold at once, passed into the event routes' WaitLimits.
constexpr std::size_t kWaitsPerPlayer = 2;
// A connection waits this long for its next request before it is closed.
constexpr std::chrono::seconds kIdleConnectionTime{5};
// A client that sends nothing for this long while its request is read is dropped.
constexpr int kReadTimeoutSeconds = 5;
// The game uploads a 256-pixel square: four times that a side is plenty, and a decoding costs at
// most 4 MiB of pixels (twice that while an Exif turn is applied), known from the header before.
constexpr kit::PictureLimits kPhotoPictureLimits{1024, 1024 * 1024};

// A body whose length is not said up front (chunked) could be any length: refused before it is read,
// and the connection closed so its bytes are never taken for a request.
httplib::Server::HandlerResponse refuseUnsizedBodies(const httplib::Request& request,
                                                     httplib::Response& response) {
    // Only the presence of the header is tested, so any Transfer-Encoding value is answered with
    // 411 Length Required.
    if (!request.has_header("Transfer-Encoding")) return httplib::Server::HandlerResponse::Unhandled;
    response.status = 411;
    response.set_header("Connection", "close");
    HttpAnswers::fillEmptyError(response);
    return httplib::Server::HandlerResponse::Handled;
}

matchservice::MatchRulesOptions rulesOptions(const ServerOptions& options, std::function<double()> now,
                                             std::shared_ptr<const matchservice::MatchReferee> referee,
                                             ReplayShelf& replays) {
    matchservice::MatchRulesOptions rules;
    rules.matchDataMaximumSize = options.matchDataLimit;
    rules.maximumOpenMatches = options.maximumOpenMatches;
    rules.maximumPendingInvitations = options.maximumPendingInvitations;
    rules.maximumReceivedInvitations = options.maximumReceivedInvitations;
    rules.minimumTurnTimeout = options.minimumTurnTimeout;
    // The leaderboard identifier comes from deployment settings, and the rules' own default is
    // kept when the setting is absent.
    rules.eloLeaderboardID =
        kit::DeploymentSettings::sharedInstance().string("eloLeaderboardId", rules.eloLeaderboardID);
    rules.defaultRating = ELOEngine::defaultRating();
    rules.rating = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon;
    rules.now = std::move(now);
    rules.referee = std::move(referee);
    // The lambda holds a reference to the shelf, so the shelf must outlive the desk that calls it.
    // Parts declares it earlier, so it is destroyed later.
    rules.firstDataWritten = [&replays](const std::string& writer, const kit::TurnBasedMatch& written) {
        // A failure is only logged; the match data write that triggered it is not undone.
        if (auto taken = replays.takeNaming(writer, written.matchID, written.matchData); !taken)
            kit::logWarning("The replay a match's first data names was not kept: " + taken.error().message);
    };
    return rules;
}

std::filesystem::path replayFolder(const ServerOptions& options) {
    if (!options.replayFolder.empty()) return options.replayFolder;
    // With PostgreSQL there is no database file to sit beside, so the replays go to a fixed
    // relative folder.
    if (::matchd::isPostgresDatabaseUrl(options.database)) return "velmora-matchd-replays";
    const std::filesystem::path database(options.database);
    // For example, database "data/games.sqlite" gives "data/games-replays".
    return database.parent_path() / (database.stem().string() + "-replays");
}

std::filesystem::path replayPage(const ServerOptions& options) {
    if (!options.replayPage.empty()) return options.replayPage;
    auto bundled = kit::Bundle::sharedInstance().root() / "replay-page";
    std::error_code ec;
    // The error_code overload turns a filesystem error into false rather than an exception. A
    // missing page yields an empty path.
    return std::filesystem::is_directory(bundled, ec) ? bundled : std::filesystem::path();
}

} // namespace

struct MatchServer::Parts {
    MatchServerSetup setup;
    ServerStores stores;
    EventHub hub;
    // Before the desk: the match rules tell it of the replays first data names.
    std::unique_ptr<ReplayShelf> replays;
    std::unique_ptr<MatchDesk> desk;
    std::unique_ptr<Accounts> accounts;
    std::unique_ptr<matchservice::PlayerPhotos> photos;
    std::unique_ptr<CappedHttpServer> http;
    // The handlers call into these, so they live as long as the server.
    std::unique_ptr<RouteTable> routes;
    std::unique_ptr<AccountRoutes> accountRoutes;
    std::unique_ptr<MatchRoutes> matchRoutes;
    std::unique_ptr<SocialRoutes> socialRoutes;
    std::unique_ptr<EventRoutes> eventRoutes;
    std::unique_ptr<ReplayRoutes> replayRoutes;
    std::unique_ptr<PhotoRoutes> photoRoutes;
    std::unique_ptr<SweepTimer> sweeper;
};

kit::Expected<std::unique_ptr<MatchServer>> MatchServer::open(MatchServerSetup setup) {
    if (!setup.now) setup.now = [] { return kit::Clock::wallTime(); };
    // Turns are checked against the game's rules from its start board.
    auto referee = GameReferee::withBundledStartBoard();
    if (!referee) return referee.error();
    auto parts = std::make_unique<Parts>();
    // A committed transaction wakes the long polls of the players whose events it added.
    auto stores = StoreFactory::open(setup.options.database, setup.options.poolSizes,
                                     [hub = &parts->hub](const std::string& player) { hub->signal(player); });
    if (!stores) return stores.error();
    parts->setup = std::move(setup);
    parts->stores = std::move(*stores);
    // This reference into parts->setup stays valid, because the Parts object itself never moves.
    const auto& options = parts->setup.options;
    parts->replays = std::make_unique<ReplayShelf>(
        replayFolder(options), ReplayQuota{options.replaysPerAccount, options.replayBytesPerAccount});
    // The match store is moved into the desk, so parts->stores.matches is empty from here on.
    parts->desk = std::make_unique<MatchDesk>(std::move(parts->stores.matches),
                                              rulesOptions(options, parts->setup.now, *referee, *parts->replays));
    // The 3600 seconds match the hour that --sign-ups-per-address is described with.
    AccountLimits limits{parts->setup.signInLimits, options.signUpsPerAddress, 3600.0,
                         HashingThreads::forMachine(options.hashingThreads)};
    parts->accounts = std::make_unique<Accounts>(*parts->stores.accounts, *parts->desk, options.tokenLifetime,
                                                 parts->setup.now, limits);
    // This runs before any route exists, so no request can arrive first; a failure aborts open.
    if (auto keyed = parts->accounts->keyOlderNames(); !keyed) return keyed.error();
    RequestGateLimits gateLimits;
    gateLimits.idle = kIdleConnectionTime;
    // Seconds become whole milliseconds, truncated: 2.5 gives 2500.
    gateLimits.request = std::chrono::milliseconds(static_cast<std::int64_t>(options.requestTimeout * 1000));
    gateLimits.maximumBodyBytes = options.maximumBodyBytes;
    parts->http =
        std::make_unique<CappedHttpServer>(options.connectionsPerAddress, parts->setup.workerThreads, gateLimits,
                                           parts->setup.answerBytesAtOnce);
    matchservice::PhotoLimits photoLimits;
    photoLimits.maximumFileBytes = options.photoLimit;
    photoLimits.picture = kPhotoPictureLimits;
    parts->photos = std::make_unique<matchservice::PlayerPhotos>(*parts->stores.photos, photoLimits);
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<MatchServer> server(new MatchServer(std::move(parts)));
    // Routes are installed here, so a server returned by open is complete but not yet listening.
    server->installRoutes();
    return server;
}

MatchServer::MatchServer(std::unique_ptr<Parts> parts)
    : parts_(std::move(parts)) {}

MatchServer::~MatchServer() {
    stop();
}

void MatchServer::installRoutes() {
    auto& http = *parts_->http;
    // The body limit is set on httplib as well as in the gate limits given to the constructor.
    http.set_payload_max_length(parts_->setup.options.maximumBodyBytes);
    http.set_pre_routing_handler(refuseUnsizedBodies);
    http.set_tcp_nodelay(true);
    http.set_read_timeout(kReadTimeoutSeconds, 0);
    http.set_error_handler(httplib::Server::Handler(
        [](const httplib::Request&, httplib::Response& response) { HttpAnswers::fillEmptyError(response); }));
    // Any exception from a handler becomes a generic Unknown error. Nothing of the exception
    // reaches the client.
    http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        HttpAnswers::sendError(response, kit::matchServiceError(kit::MatchServiceErrorCode::Unknown,
                                                                "The request failed inside the server"));
    });

    auto& parts = *parts_;
    parts.routes = std::make_unique<RouteTable>(http, *parts.accounts);
    auto& routes = *parts.routes;
    routes.openGet("/v1/health", [](const httplib::Request&) -> kit::Expected<Reply> {
        return HttpAnswers::json({{"ok", true}});
    });
    parts.accountRoutes = std::make_unique<AccountRoutes>(*parts.accounts, *parts.desk, *parts.photos);
    parts.matchRoutes = std::make_unique<MatchRoutes>(*parts.desk, *parts.photos, parts.setup.matchListPage);
    parts.socialRoutes = std::make_unique<SocialRoutes>(*parts.desk, *parts.photos);
    parts.eventRoutes = std::make_unique<EventRoutes>(
        *parts.desk, parts.hub, WaitLimits{kWaitsPerPlayer, parts.setup.options.waitsPerAddress, parts.setup.workerThreads * 3 / 4});
    parts.accountRoutes->install(routes);
    parts.matchRoutes->install(routes);
    parts.socialRoutes->install(routes);
    parts.eventRoutes->install(routes);
    parts.replayRoutes =
        std::make_unique<ReplayRoutes>(*parts.desk, *parts.replays, http.answerBudget(),
                                       replayPage(parts.setup.options));
    parts.replayRoutes->install(routes);
    parts.photoRoutes = std::make_unique<PhotoRoutes>(*parts.photos);
    parts.photoRoutes->install(routes);
}

void MatchServer::sweep() {
    // This runs on the sweep timer's thread. Going through the desk makes it take its turn with
    // the HTTP handlers.
    auto swept = parts_->desk->run([](matchservice::MatchRules& rules) { return rules.sweepTimeouts(); });
    if (!swept) kit::logWarning("velmora-matchd: the time-out sweep failed: " + swept.error().message);
    // Token cleanup still runs when the time-out sweep fails; each failure is only logged.
    if (auto forgotten = parts_->accounts->forgetExpiredTokens(); !forgotten)
        kit::logWarning("velmora-matchd: expired tokens stay: " + forgotten.error().message);
}

kit::Expected<int> MatchServer::bind() {
    const auto& options = parts_->setup.options;
    // For port 0, bind_to_any_port answers the chosen port. For any other port a failed bind
    // yields -1, which is handled below.
    const int port =
        options.port == 0
            ? parts_->http->bind_to_any_port(options.listenAddress)
            : (parts_->http->bind_to_port(options.listenAddress, options.port) ? options.port : -1);
    if (port < 0)
        return kit::matchServiceError(kit::MatchServiceErrorCode::NotAvailable,
                                      "Cannot listen on " + options.listenAddress + " port " +
                                          std::to_string(options.port));
    parts_->http->lengthenListenQueue();
    // The sweeper starts only after a successful bind, so a server that was opened but never bound
    // runs no sweeps.
    parts_->sweeper = std::make_unique<SweepTimer>(options.sweepInterval, [this] { sweep(); });
    return port;
}

bool MatchServer::serve() {
    return parts_->http->serve();
}

void MatchServer::stop() {
    // The hub is stopped first, so long polls blocked in waitForSignal return instead of holding
    // workers until their deadline.
    parts_->hub.stop();
    // The sweeper is null when bind never succeeded.
    if (parts_->sweeper) parts_->sweeper->stop();
    parts_->http->stop();
}

} // namespace velmora::matchd
