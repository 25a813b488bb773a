#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "kit/telemetry/UsageTracker.h"

namespace kit {

// The usage-analytics client: makes trackers and keeps the default one. Hits stay on this machine as
// JSON lines in the data folder ("analytics/usage.jsonl"). Main thread only.
class UsageAnalyticsClient {
public:
    static UsageAnalyticsClient& sharedInstance();
    virtual ~UsageAnalyticsClient() = default;

    virtual void setTrackUncaughtExceptions(bool track) { trackUncaughtExceptions_ = track; }
    bool tracksUncaughtExceptions() const { return trackUncaughtExceptions_; }
    // 0 is silent; higher levels log more about the hits.
    virtual void setLogLevel(int level) { logLevel_ = level; }
    int logLevel() const { return logLevel_; }

    // A tracker for the identifier; the first one made becomes the default tracker.
    virtual std::shared_ptr<UsageTracker> trackerWithTrackingId(const std::string& trackingId);
    std::shared_ptr<UsageTracker> defaultTracker() const { return defaultTracker_; }

protected:
    virtual std::shared_ptr<UsageTracker> makeTracker(const std::string& trackingId);
    std::shared_ptr<UsageTracker> defaultTracker_;

private:
    bool trackUncaughtExceptions_ = true;
    int logLevel_ = 0;
};

} // namespace kit
