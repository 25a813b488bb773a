#pragma once

#include <optional>
#include <string>

#include "kit/telemetry/JsonLinesFile.h"

namespace kit {

// The game-analytics event client: sessions and design events. Events stay on this machine as JSON
// lines in the data folder ("analytics/game-events.jsonl"). The game key and the secret key are kept
// in memory only: never logged, never written. Main thread only.
class GameAnalyticsClient {
public:
    static GameAnalyticsClient& sharedInstance();
    GameAnalyticsClient();
    virtual ~GameAnalyticsClient() = default;

    virtual void setVerboseLogging(bool verbose) { verbose_ = verbose; }
    bool verboseLogging() const { return verbose_; }

    // Starts the client; events before this are dropped. Keys of the wrong shape (32 and 40
    // hexadecimal digits) are reported without their contents, and events still stay local.
    virtual void initialize(const std::string& gameKey, const std::string& secretKey);
    bool isInitialized() const { return initialized_; }

    // Starts a new session: the following events carry a new session identifier.
    virtual void renewSession();
    const std::string& sessionId() const { return sessionId_; }

    virtual void addDesignEvent(const std::string& eventId, const std::optional<double>& value = std::nullopt);

    // Where events go (tests).
    void setFile(JsonLinesFile file) { file_ = std::move(file); }

private:
    bool verbose_ = false;
    bool initialized_ = false;
    std::string gameKey_;
    std::string secretKey_;
    std::string sessionId_;
    JsonLinesFile file_;
};

} // namespace kit
