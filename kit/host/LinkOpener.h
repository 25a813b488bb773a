#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

/// Opens links outside the program (web pages, mail, other programs' link schemes).
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual bool canOpen(const std::string& url) const = 0;
    virtual bool open(const std::string& url) = 0;

    /// The lower-case scheme of a well-formed link: a scheme, a colon, then something, with no
    /// spaces or control characters anywhere. None for anything else.
    static std::optional<std::string> schemeOf(std::string_view url);
};

/// The desktop's way: `xdg-open` for the link, `xdg-mime` to ask whether its scheme has a handler.
/// Only http, https and mailto links are opened, each passed as one argument, never through a shell.
class SystemLinkOpener : public LinkOpener {
public:
    bool canOpen(const std::string& url) const override;
    bool open(const std::string& url) override;
};

} // namespace kit
