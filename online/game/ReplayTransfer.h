#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

/// Where an online game's replay document goes when it no longer fits in the match data: the replay
/// store plugs in here. Completions are called once, on the main thread.
class ReplayTransfer {
public:
    /// A running upload; dropping it does not cancel it, `cancel` does.
    class Request {
    public:
        virtual ~Request() = default;
        virtual void cancel() = 0;
    };
    using UploadCompletion = std::function<void(std::optional<kit::Error>)>;
    using DownloadCompletion = std::function<void(std::optional<kit::Dictionary>, std::optional<kit::Error>)>;

    virtual ~ReplayTransfer() = default;
    /// Uploads the document under the identifier, cancelling `previous` first.
    virtual std::shared_ptr<Request> uploadDictionary(const kit::Dictionary& document,
                                                      const std::string& identifier,
                                                      const std::shared_ptr<Request>& previous,
                                                      UploadCompletion completion) = 0;
    virtual void downloadDictionary(const std::string& identifier, DownloadCompletion completion) = 0;
};

} // namespace velmora
