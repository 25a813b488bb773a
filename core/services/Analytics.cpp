/*
 * Forwards each game report to two analytics clients: a design event on the game client, and an
 * event, screen view or timing on the usage tracker. Every report runs through
 * performBlockOrLogMethod, so a std::exception thrown by either client is logged under the
 * method's name and the rest of that report is skipped instead of reaching the caller. setup has
 * to run first, because it starts both clients and stores the tracker. Until a tracker is stored,
 * tracker_ is null and each report sends only its game-client half. gameTypeForGameMode gives the
 * new-game and end-game reports the same type strings.
 */
#include "core/services/Analytics.h"

#include <exception>

#include "kit/foundation/DeploymentSettings.h"
#include "kit/foundation/Log.h"

namespace velmora {

namespace {
constexpr const char* designCategory = "design_event";
}

Analytics::Analytics() : Analytics(kit::GameAnalyticsClient::sharedInstance(), kit::UsageAnalyticsClient::sharedInstance()) {}

Analytics::Analytics(kit::GameAnalyticsClient& gameClient, kit::UsageAnalyticsClient& usageClient)
    : gameClient_(gameClient), usageClient_(usageClient) {}

// Only std::exception and its subclasses are caught; anything else thrown by a client propagates
// to the caller.
void Analytics::performBlockOrLogMessage(const std::function<void()>& work, const std::string& message) {
    try {
        work();
    } catch (const std::exception& error) {
        kit::logError("[Analytics] " + message + " failed: " + error.what());
    }
}

// The method name becomes the log message, so a failing setup logs "[Analytics] setup failed: "
// followed by the exception's text.
void Analytics::performBlockOrLogMethod(const std::function<void()>& work, const char* method) {
    performBlockOrLogMessage(work, method);
}

void Analytics::setup() {
    performBlockOrLogMethod(
        [this] {
            const auto& settings = kit::DeploymentSettings::sharedInstance();
            gameClient_.setVerboseLogging(true);
            gameClient_.initialize(settings.string(gameKeySetting), settings.string(secretKeySetting));

            usageClient_.setTrackUncaughtExceptions(false);
            usageClient_.setLogLevel(0);
            usageClient_.trackerWithTrackingId(settings.string(trackingIdSetting));
            // The tracker is kept for every later report. If defaultTracker returns none, or an
            // earlier step threw, tracker_ stays null and the usage half of each report is
            // skipped.
            tracker_ = usageClient_.defaultTracker();
        },
        "setup");
}

void Analytics::updateSessionID() {
    performBlockOrLogMethod(
        [this] {
            gameClient_.renewSession();
            // The usage side gets a screen view with no name, and only once a tracker exists.
            if (tracker_) tracker_->sendScreenView(std::nullopt, true);
        },
        "updateSessionID");
}

void Analytics::newGameRematch(uint64_t gameMode, bool rematch) {
    performBlockOrLogMethod(
        [&] {
            std::string type = gameTypeForGameMode(gameMode);
            // Example: gameMode 2 with rematch true sends the design event "new_game:ai" with
            // value 1.0, and a tracker event in "design_event" with action "new_game", label "ai"
            // and value 1.
            gameClient_.addDesignEvent("new_game:" + type, rematch ? 1.0 : 0.0);
            if (tracker_) tracker_->sendEvent(designCategory, "new_game", type, rematch ? 1 : 0);
        },
        "newGameRematch");
}

void Analytics::endGameWinnerAiLevelOpeningStrategy(uint64_t gameMode, int64_t winner,
                                                    const std::optional<std::string>& aiLevel,
                                                    const std::optional<std::string>& openingStrategy) {
    performBlockOrLogMethod(
        [&] {
            std::string type = gameTypeForGameMode(gameMode);
            // Example: mode 2, aiLevel "hard", no strategy and winner 2 give "end_game:ai:hard"
            // with value 2.0 and the label "ai:hard". An option that is present but empty still
            // adds a colon.
            if (aiLevel) type += ":" + *aiLevel;
            if (openingStrategy) type += ":" + *openingStrategy;
            gameClient_.addDesignEvent("end_game:" + type, static_cast<double>(winner));
            if (tracker_) tracker_->sendEvent(designCategory, "end_game", type, winner);
        },
        "endGameWinnerAiLevelOpeningStrategy");
}

void Analytics::gameDuration(double seconds) {
    performBlockOrLogMethod(
        [&] {
            gameClient_.addDesignEvent("game_duration", seconds);
            if (tracker_) tracker_->sendTiming("game_duration", seconds, std::nullopt, std::nullopt);
        },
        "gameDuration");
}

void Analytics::totalTurns(uint64_t turns) {
    performBlockOrLogMethod(
        [&] {
            gameClient_.addDesignEvent("total_turns", static_cast<double>(turns));
            // The count is converted to the signed value the tracker event takes, while the game
            // client gets it as a double.
            if (tracker_)
                tracker_->sendEvent(designCategory, "total_turns", std::nullopt, static_cast<int64_t>(turns));
        },
        "totalTurns");
}

void Analytics::setTheme(const std::string& exportName) {
    performBlockOrLogMethod(
        [&] {
            // Theme and share reports carry no number: the name goes into the game event id and
            // into the tracker label.
            gameClient_.addDesignEvent("theme:" + exportName);
            if (tracker_) tracker_->sendEvent(designCategory, "set_theme", exportName, std::nullopt);
        },
        "setTheme");
}

void Analytics::shareWithActivityType(const std::string& activityType) {
    performBlockOrLogMethod(
        [&] {
            gameClient_.addDesignEvent("share:" + activityType);
            if (tracker_) tracker_->sendEvent(designCategory, "share", activityType, std::nullopt);
        },
        "shareWithActivityType");
}

// Any mode above 2 maps to "unknown", which then appears in event ids such as "new_game:unknown".
std::string Analytics::gameTypeForGameMode(uint64_t gameMode) {
    switch (gameMode) {
    case 0: return "gamecenter";
    case 1: return "local";
    case 2: return "ai";
    default: return "unknown";
    }
}

} // namespace velmora
