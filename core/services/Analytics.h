#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/telemetry/GameAnalyticsClient.h"
#include "kit/telemetry/UsageAnalyticsClient.h"

namespace velmora {

// Reports the program's usage to the game-analytics client (design events) and the usage-analytics
// client (screen views, events, timings) at once. Main thread; every report is sent at once.
class Analytics {
public:
    // Deployment settings that hold the identifiers; the two keys are secrets and never logged.
    static constexpr const char* trackingIdSetting = "analyticsTrackingId";
    static constexpr const char* gameKeySetting = "gameAnalyticsGameKey";
    static constexpr const char* secretKeySetting = "gameAnalyticsSecretKey";

    // Over the shared clients.
    Analytics();
    // Over the given clients (tests); they must outlive this object.
    Analytics(kit::GameAnalyticsClient& gameClient, kit::UsageAnalyticsClient& usageClient);

    // Once at launch: starts both clients with the deployment settings.
    void setup();
    // At launch and at each return to the foreground: a new session on both services.
    void updateSessionID();

    void newGameRematch(uint64_t gameMode, bool rematch);
    // `winner` is 1 when the winning player's turn is 0, else 2; level and strategy only against the AI.
    void endGameWinnerAiLevelOpeningStrategy(uint64_t gameMode, int64_t winner,
                                             const std::optional<std::string>& aiLevel,
                                             const std::optional<std::string>& openingStrategy);
    void gameDuration(double seconds);
    void totalTurns(uint64_t turns);
    void setTheme(const std::string& exportName);
    void shareWithActivityType(const std::string& activityType);

    // "gamecenter", "local", "ai", or "unknown" for any other mode.
    static std::string gameTypeForGameMode(uint64_t gameMode);

    std::shared_ptr<kit::UsageTracker> tracker() const { return tracker_; }

    // Runs a report; a report that fails is logged with `message` and dropped.
    void performBlockOrLogMessage(const std::function<void()>& work, const std::string& message);
    void performBlockOrLogMethod(const std::function<void()>& work, const char* method);

private:
    kit::GameAnalyticsClient& gameClient_;
    kit::UsageAnalyticsClient& usageClient_;
    std::shared_ptr<kit::UsageTracker> tracker_;
};

} // namespace velmora
