// Password hashes (Argon2id, self-describing strings) and the random secrets of sign-in tokens.
#pragma once

#include <string>

namespace velmora::matchd {

class PasswordHasher {
public:
    // Argon2id with libsodium's interactive limits; empty when memory runs out.
    static std::string hash(const std::string& password);
    static bool verify(const std::string& storedHash, const std::string& password);
    // 256 random bits as 64 hex digits.
    static std::string newToken();
    // The form a token is stored in: its SHA-256 as hex, so a leaked table signs nobody in.
    static std::string tokenDigest(const std::string& token);
    // 128 random bits as hex, for player identifiers.
    static std::string newIdentifier();
};

} // namespace velmora::matchd
