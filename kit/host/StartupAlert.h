#pragma once

#include <string>

namespace kit {

/// Tells a person who started the program from the desktop why it could not start: a small window
/// of its own, shown before any game window, that waits for its button. Nothing without a display
/// (or with the dummy video driver of tests); the caller also writes the message to standard error.
class StartupAlert {
public:
    static void show(const std::string& title, const std::string& message);
};

} // namespace kit
