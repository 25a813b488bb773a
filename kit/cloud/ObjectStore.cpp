/*
 * Checks bucket names and object keys against the rules declared with ObjectStore, by their
 * characters and structure alone, with no file or network access.
 */
#include "kit/cloud/ObjectStore.h"

#include <cctype>

namespace kit {

namespace {
bool isLowerAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
// The unsigned char cast keeps std::isalnum defined for bytes above 127.
bool isKeyCharacter(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    return std::string_view("!-_.*'()").find(c) != std::string_view::npos;
}
} // namespace

bool ObjectStore::isValidBucket(std::string_view bucket) {
    if (bucket.size() < 3 || bucket.size() > 63) return false;
    if (!isLowerAlnum(bucket.front()) || !isLowerAlnum(bucket.back())) return false;
    for (char c : bucket) {
        if (!isLowerAlnum(c) && c != '.' && c != '-') return false;
    }
    // For example, "my.bucket-1" passes, "-ab" fails the end checks, and "a..b" fails only here.
    return bucket.find("..") == std::string_view::npos;
}

bool ObjectStore::isValidKey(std::string_view key) {
    if (key.empty() || key.size() > 1024) return false;
    size_t start = 0;
    // Each pass takes one "/"-separated segment and moves start past the slash. So "a/" yields a
    // final empty segment and fails, as do "/a" and "a//b".
    while (start <= key.size()) {
        size_t end = key.find('/', start);
        if (end == std::string_view::npos) end = key.size();
        std::string_view segment = key.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        for (char c : segment) {
            if (!isKeyCharacter(c)) return false;
        }
        start = end + 1;
    }
    return true;
}

} // namespace kit
