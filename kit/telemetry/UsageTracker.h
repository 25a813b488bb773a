#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/telemetry/JsonLinesFile.h"

namespace kit {

// A usage-analytics tracker for one tracking identifier: screen views, events and timings.
// The default writes each hit as a JSON line; tests override the send operations to record them.
class UsageTracker {
public:
    UsageTracker(std::string trackingId, std::shared_ptr<JsonLinesFile> file);
    virtual ~UsageTracker() = default;

    const std::string& trackingId() const { return trackingId_; }

    // A screen view; `startsSession` marks the hit that opens a new session.
    virtual void sendScreenView(const std::optional<std::string>& screenName, bool startsSession);
    virtual void sendEvent(const std::string& category, const std::string& action,
                           const std::optional<std::string>& label, const std::optional<int64_t>& value);
    virtual void sendTiming(const std::string& category, double intervalSeconds,
                            const std::optional<std::string>& name, const std::optional<std::string>& label);

private:
    void write(nlohmann::json hit);

    std::string trackingId_;
    std::shared_ptr<JsonLinesFile> file_;
};

} // namespace kit
