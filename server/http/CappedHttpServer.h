// The HTTP server with a cap on the connections each client address holds at once: a connection past
// it is answered 503 at once and closed, before a worker waits on what it sends. The library has no
// hook at accept, so the cap sits where each accepted connection is served: this class serves it
// (keep-alive, read and write time-outs) through the library's own request processing.
#pragma once

#include "server/limits/ConnectionCap.h"

#include <httplib.h>

namespace velmora::matchd {

class CappedHttpServer : public httplib::Server {
public:
    explicit CappedHttpServer(std::size_t connectionsPerAddress);

    // A listening queue long enough for many players connecting at once (the library's own is five).
    void lengthenListenQueue();

private:
    bool process_and_close_socket(socket_t sock) override;
    static void refuse(socket_t sock);

    ConnectionCap cap_;
};

} // namespace velmora::matchd
