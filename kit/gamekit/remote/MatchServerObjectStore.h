// Files that players of a match server share, kept by the server itself: objects "replays/<name>.json"
// of any bucket become /v1/replays/<name>. Uploads carry the signed-in player's token; anyone who
// knows a name reads it.
#pragma once

#include "kit/cloud/ObjectStore.h"

#include <functional>
#include <optional>

namespace kit {

struct MatchServerAccess {
    // "http(s)://host:port"
    std::string address;
    // Empty when nobody is signed in: uploads are then refused before anything is sent.
    std::string token;
};

class MatchServerObjectStore : public ObjectStore {
public:
    // `access` is asked on the main thread at the start of each transfer.
    explicit MatchServerObjectStore(std::function<MatchServerAccess()> access,
                                    std::filesystem::path downloads = {}, double timeoutSeconds = 30);

    std::shared_ptr<UploadTask> upload(std::shared_ptr<UploadRequest> request) override;
    std::shared_ptr<DownloadTask> download(const std::string& bucket, const std::string& key) override;

    // "/v1/replays/<name>" for a key "replays/<name>.json"; none for any other key.
    static std::optional<std::string> pathForKey(const std::string& key);

private:
    std::function<MatchServerAccess()> access_;
    std::filesystem::path downloads_;
    double timeoutSeconds_;
};

} // namespace kit
