// Request signing of S3-compatible endpoints (signature version 4, header form).
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <string_view>

namespace kit {

struct StorageCredentials {
    std::string accessKeyId;
    std::string secretAccessKey; // never logged

    bool isAnonymous() const { return accessKeyId.empty() || secretAccessKey.empty(); }
};

class SigV4Signer {
public:
    SigV4Signer(StorageCredentials credentials, std::string region, std::string service = "s3");

    /// The headers to add to a request: "x-amz-date", "x-amz-content-sha256" and "Authorization".
    /// `canonicalPath` is the request path exactly as sent (already percent-encoded); `host` the
    /// Host header ("name" or "name:port"); `headers` further headers to sign (lower-case names).
    std::map<std::string, std::string> sign(std::string_view method, std::string_view host,
                                            std::string_view canonicalPath, std::string_view payloadSha256,
                                            std::time_t when,
                                            const std::map<std::string, std::string>& headers = {}) const;

    static std::string sha256Hex(std::string_view bytes);
    /// The SHA-256 of a whole file as lower-case hex; empty when the file cannot be read.
    static std::string sha256HexOfFile(const std::string& path);
    /// Every byte outside A-Z a-z 0-9 "-_.~" (and "/" when kept) as %XX.
    static std::string uriEncode(std::string_view text, bool keepSlash);

private:
    StorageCredentials credentials_;
    std::string region_;
    std::string service_;
};

} // namespace kit
