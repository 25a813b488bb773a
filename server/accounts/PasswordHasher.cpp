/*
 * Wraps libsodium: each entry point first makes sure the library started, then hashes or verifies
 * passwords as crypto_pwhash strings, draws random secrets as hex, or digests tokens with SHA-256
 * as hex.
 */
#include "server/accounts/PasswordHasher.h"

#include <sodium.h>
#include <stdexcept>
#include <vector>

namespace velmora::matchd {

namespace {

void requireSodium() {
    // A static local, so sodium_init runs once even across threads; a failure is kept and every
    // later call throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium cannot start");
}

std::string hexOf(const unsigned char* bytes, std::size_t size) {
    // sodium_bin2hex writes a closing NUL, so one byte more is made and then dropped: 32 bytes
    // give 64 digits.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, size);
    hex.pop_back();
    return hex;
}

std::string randomHex(std::size_t bytes) {
    requireSodium();
    std::vector<unsigned char> secret(bytes);
    randombytes_buf(secret.data(), secret.size());
    auto hex = hexOf(secret.data(), secret.size());
    // The raw bytes are wiped once their hex copy exists.
    sodium_memzero(secret.data(), secret.size());
    return hex;
}

} // namespace

std::string PasswordHasher::hash(const std::string& password) {
    requireSodium();
    char stored[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(stored, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return stored;
}

bool PasswordHasher::verify(const std::string& storedHash, const std::string& password) {
    requireSodium();
    // Empty or over-long strings are refused before libsodium, which reads a NUL-terminated string
    // shorter than crypto_pwhash_STRBYTES.
    if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

std::string PasswordHasher::newToken() {
    return randomHex(32);
}

std::string PasswordHasher::tokenDigest(const std::string& token) {
    requireSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    return hexOf(digest, sizeof digest);
}

std::string PasswordHasher::newIdentifier() {
    return randomHex(16);
}

} // namespace velmora::matchd
