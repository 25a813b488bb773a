// Makers of fresh match stores for the tests that run alike on every store: each prepares an empty
// database for one test and opens as many stores on it as the test asks for.
#pragma once

#include "kit/foundation/Paths.h"
#include "matchservice/SqliteMatchStore.h"
#include "server/store/postgres/PostgresMatchStoreFactory.h"
#include "server/store/postgres/testing/PostgresTestServer.h"

#include <atomic>
#include <filesystem>
#include <unistd.h>

namespace matchd::testing {

// One server for the whole test program, stopped when the program ends.
inline kit::Expected<std::unique_ptr<PostgresTestServer>>& sharedPostgresServer() {
    static auto server = PostgresTestServer::start();
    return server;
}

inline std::string uniqueName(const char* prefix) {
    static std::atomic<int> counter{0};
    return std::string(prefix) + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// As many waiting matches as one account made in an attack, before the per-account cap.
constexpr int kCrowdOfWaitingMatches = 3619;

// A match `owner` opened at `created`, waiting for an opponent.
inline velmora::matchservice::StoredMatch waitingMatch(const std::string& id, const std::string& owner,
                                                       double created) {
    using namespace kit;
    velmora::matchservice::StoredMatch stored;
    stored.match.matchID = id;
    stored.match.version = 1;
    stored.match.creationDate = created;
    stored.match.status = MatchStatus::Matching;
    stored.match.matchDataMaximumSize = 4096;
    stored.match.currentParticipantIndex = 0;
    stored.match.participants = {{owner, ParticipantStatus::Active, MatchOutcome::None, created},
                                 {std::nullopt, ParticipantStatus::Matching, MatchOutcome::None, std::nullopt}};
    return stored;
}

struct SqliteStores {
    kit::Expected<void> prepare() {
        path_ = kit::Paths::temp() / "pgstore-tests" / (uniqueName("store_") + ".sqlite");
        std::filesystem::remove(path_);
        return {};
    }
    kit::Expected<std::unique_ptr<velmora::matchservice::MatchStore>> open() {
        auto store = velmora::matchservice::SqliteMatchStore::open(path_);
        if (!store) return store.error();
        return std::unique_ptr<velmora::matchservice::MatchStore>(std::move(*store));
    }

private:
    std::filesystem::path path_;
};

struct PostgresStores {
    kit::Expected<void> prepare() {
        auto& server = sharedPostgresServer();
        if (!server) return server.error();
        auto url = (*server)->createDatabase(uniqueName("store_"));
        if (!url) return url.error();
        url_ = *url;
        return {};
    }
    kit::Expected<std::unique_ptr<velmora::matchservice::MatchStore>> open() {
        return makePostgresMatchStore(url_);
    }

private:
    std::string url_;
};

} // namespace matchd::testing
