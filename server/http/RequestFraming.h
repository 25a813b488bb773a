// Where one request ends on a connection, read strictly enough that the HTTP library, which then
// reads the same bytes, cannot see another end: one plain Content-Length at most, no transfer coding,
// every line ended by CRLF, header names that are names. Anything else is refused before a worker
// sees it, so a request can neither keep a worker waiting for bytes nor hide a second one in its body.
#pragma once

#include <cstddef>
#include <string_view>
#include <variant>

namespace velmora::matchd {

class RequestFraming {
public:
    // More bytes are needed to tell.
    struct Incomplete {};
    // The request is all there: `length` bytes (head and body) from `start`, past the empty lines
    // that may come between requests.
    struct Framed {
        std::size_t start = 0;
        std::size_t length = 0;
    };
    // To be answered with this status and the connection closed, unread.
    struct Refused {
        int status = 400;
    };
    using Outcome = std::variant<Incomplete, Framed, Refused>;

    RequestFraming(std::size_t maximumHeadBytes, std::size_t maximumBodyBytes);

    // How far `buffered` (what a connection sent since its last request) is into its next request.
    Outcome read(std::string_view buffered) const;

private:
    Outcome readHead(std::string_view head) const;

    std::size_t maximumHeadBytes_;
    std::size_t maximumBodyBytes_;
};

} // namespace velmora::matchd
