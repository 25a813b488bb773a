// Typed text taken apart into characters (code points of UTF-8), so an entry never keeps half of one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::TypedText {

// The characters of `utf8`, each as its UTF-8 bytes; malformed bytes are left out.
std::vector<std::string> characters(const std::string& utf8);
std::size_t characterCount(const std::string& utf8);
// Controls (C0, DEL, C1) are not printable; every other character is.
bool isPrintable(const std::string& character);
// Removes the whole last character; nothing when empty.
void removeLastCharacter(std::string& text);

} // namespace velmora::TypedText
