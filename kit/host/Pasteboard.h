#pragma once

#include <optional>
#include <string>

namespace kit {

/// The desktop's clipboard for text. While a window system runs (the SDL host) the text goes to the
/// system clipboard; without one (headless host, tests) it stays inside the program. Main thread only.
class Pasteboard {
public:
    static Pasteboard& general();

    void setString(const std::string& text);
    /// The clipboard's text; none when it holds no text.
    std::optional<std::string> string() const;

private:
    std::optional<std::string> local_;
};

} // namespace kit
