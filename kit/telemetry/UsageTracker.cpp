/*
 * Builds one JSON object per hit, a screen view, an event or a timing, with optional fields only
 * when set. It passes that object to write, which adds the tracking ID and wall time and appends
 * it as one line.
 */
#include "kit/telemetry/UsageTracker.h"

#include "kit/foundation/Clock.h"

namespace kit {

namespace {
// An absent optional leaves its key out of the hit rather than writing null.
template <class T>
void putIfPresent(nlohmann::json& hit, const char* key, const std::optional<T>& value) {
    if (value) hit[key] = *value;
}
} // namespace

UsageTracker::UsageTracker(std::string trackingId, std::shared_ptr<JsonLinesFile> file)
    : trackingId_(std::move(trackingId)), file_(std::move(file)) {}

void UsageTracker::sendScreenView(const std::optional<std::string>& screenName, bool startsSession) {
    nlohmann::json hit{{"type", "screenview"}};
    putIfPresent(hit, "screen", screenName);
    // The key appears only on hits that open a session.
    if (startsSession) hit["session_control"] = "start";
    write(std::move(hit));
}

void UsageTracker::sendEvent(const std::string& category, const std::string& action,
                             const std::optional<std::string>& label, const std::optional<int64_t>& value) {
    nlohmann::json hit{{"type", "event"}, {"category", category}, {"action", action}};
    putIfPresent(hit, "label", label);
    putIfPresent(hit, "value", value);
    write(std::move(hit));
}

void UsageTracker::sendTiming(const std::string& category, double intervalSeconds,
                              const std::optional<std::string>& name, const std::optional<std::string>& label) {
    nlohmann::json hit{{"type", "timing"}, {"category", category}, {"interval", intervalSeconds}};
    putIfPresent(hit, "name", name);
    putIfPresent(hit, "label", label);
    write(std::move(hit));
}

void UsageTracker::write(nlohmann::json hit) {
    // A tracker without a file drops every hit silently. A failed append is not reported either.
    if (!file_) return;
    hit["tracking_id"] = trackingId_;
    hit["time"] = Clock::wallTime();
    file_->append(hit);
}

} // namespace kit
