/*
 * Keeps one process-wide client that makes usage trackers, all writing to the same local file
 * path. The first tracker made becomes the default, and later ones never replace it.
 */
#include "kit/telemetry/UsageAnalyticsClient.h"

#include "kit/foundation/Paths.h"

namespace kit {

UsageAnalyticsClient& UsageAnalyticsClient::sharedInstance() {
    static UsageAnalyticsClient client;
    return client;
}

std::shared_ptr<UsageTracker> UsageAnalyticsClient::trackerWithTrackingId(const std::string& trackingId) {
    auto tracker = makeTracker(trackingId);
    if (!defaultTracker_) defaultTracker_ = tracker;
    return tracker;
}

// Each tracker gets its own JsonLinesFile object for the same path, so every tracker appends to
// one file. Subclasses can override this to hand out other trackers.
std::shared_ptr<UsageTracker> UsageAnalyticsClient::makeTracker(const std::string& trackingId) {
    auto file = std::make_shared<JsonLinesFile>(Paths::data() / "analytics" / "usage.jsonl");
    return std::make_shared<UsageTracker>(trackingId, std::move(file));
}

} // namespace kit
