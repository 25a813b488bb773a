#pragma once

#include "core/game/ExtraPlaysQueueDelegate.h"
#include "kit/formats/Archivable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

/// The extra plays a player earns during its own turn, for its next one.
class ExtraPlayQueue : public kit::Archivable {
public:
    static constexpr std::string_view kArchiveClassName = "ExtraPlayQueue";

    std::int64_t temporaryCount() const { return temporaryCount_; }
    /// Sets the count without telling the delegate.
    void setTemporaryCount(std::int64_t count) { temporaryCount_ = count; }

    /// Adds the offset, capped, and tells the delegate; the delay only times the display.
    void offsetTemporaryCount(std::int64_t offset, std::uint64_t cap, double delay);
    /// Back to 0 without telling the delegate.
    void reset() { temporaryCount_ = 0; }

    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override;
    /// Sets the count without telling anybody.
    static std::shared_ptr<ExtraPlayQueue> initWithCoder(kit::KeyedUnarchiver& coder);

    std::shared_ptr<ExtraPlaysQueueDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ExtraPlaysQueueDelegate> delegate) { delegate_ = std::move(delegate); }

private:
    std::int64_t temporaryCount_ = 0;
    std::weak_ptr<ExtraPlaysQueueDelegate> delegate_;
};

} // namespace velmora
