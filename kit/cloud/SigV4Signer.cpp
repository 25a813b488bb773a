#include "kit/cloud/SigV4Signer.h"

#include "kit/foundation/HexEncoding.h"
#include "kit/foundation/PercentEncoding.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

namespace kit {

namespace {

using Digest = std::array<unsigned char, 32>;

Digest hmac(std::string_view key, std::string_view message) {
    Digest out{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), out.data(), &length);
    return out;
}

std::string_view asText(const Digest& digest) {
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

std::string utcStamp(std::time_t when, const char* format) {
    std::tm tm{};
    gmtime_r(&when, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &tm);
    return buffer;
}

} // namespace

SigV4Signer::SigV4Signer(StorageCredentials credentials, std::string region, std::string service)
    : credentials_(std::move(credentials))
    , region_(std::move(region))
    , service_(std::move(service)) {}

std::string SigV4Signer::sha256Hex(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return hexEncoded(digest, sizeof digest);
}

std::string SigV4Signer::sha256HexOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    char buffer[64 * 1024];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        EVP_DigestUpdate(context, buffer, static_cast<size_t>(in.gcount()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    return in.bad() ? std::string() : hexEncoded(digest, length);
}

std::string SigV4Signer::uriEncode(std::string_view text, bool keepSlash) {
    return percentEncoded(text, keepSlash ? "/" : "");
}

std::map<std::string, std::string>
SigV4Signer::sign(std::string_view method, std::string_view host, std::string_view canonicalPath,
                  std::string_view payloadSha256, std::time_t when,
                  const std::map<std::string, std::string>& headers) const {
    std::string amzDate = utcStamp(when, "%Y%m%dT%H%M%SZ");
    std::string day = amzDate.substr(0, 8);

    std::map<std::string, std::string> signedHeaders = headers;
    signedHeaders["host"] = std::string(host);
    signedHeaders["x-amz-content-sha256"] = std::string(payloadSha256);
    signedHeaders["x-amz-date"] = amzDate;

    std::string canonicalHeaders, headerNames;
    for (const auto& [name, value] : signedHeaders) {
        canonicalHeaders += name + ":" + value + "\n";
        headerNames += (headerNames.empty() ? "" : ";") + name;
    }
    std::string canonicalRequest = std::string(method) + "\n" + std::string(canonicalPath) + "\n\n" +
                                   canonicalHeaders + "\n" + headerNames + "\n" + std::string(payloadSha256);

    std::string scope = day + "/" + region_ + "/" + service_ + "/aws4_request";
    std::string stringToSign =
        "AWS4-HMAC-SHA256\n" + amzDate + "\n" + scope + "\n" + sha256Hex(canonicalRequest);

    Digest key = hmac("AWS4" + credentials_.secretAccessKey, day);
    key = hmac(asText(key), region_);
    key = hmac(asText(key), service_);
    key = hmac(asText(key), "aws4_request");
    Digest signature = hmac(asText(key), stringToSign);

    std::map<std::string, std::string> out;
    out["x-amz-date"] = amzDate;
    out["x-amz-content-sha256"] = std::string(payloadSha256);
    out["Authorization"] = "AWS4-HMAC-SHA256 Credential=" + credentials_.accessKeyId + "/" + scope +
                           ", SignedHeaders=" + headerNames +
                           ", Signature=" + hexEncoded(signature.data(), signature.size());
    return out;
}

} // namespace kit
