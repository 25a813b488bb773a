/*
 * Finds the descriptor a request came on by scanning this process's open descriptors for the
 * socket whose two ends match the request, then polls it without waiting to see whether its peer
 * has closed it or it has failed. A PeerConnection does the scan once, in its constructor; the
 * static hasHungUp builds one and asks it once.
 */
#include "server/http/PeerConnection.h"

#include <arpa/inet.h>
#include <charconv>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>

namespace velmora::matchd {

namespace {

struct Endpoint {
    std::string address;
    int port = -1;
};

// Only IPv4 and IPv6 give an address; any other family gives port -1, which no request's port
// equals.
Endpoint endpointOf(const sockaddr_storage& storage) {
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(storage);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        return {text, ntohs(v4.sin_port)};
    }
    if (storage.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(storage);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        return {text, ntohs(v6.sin6_port)};
    }
    return {};
}

bool isRequestSocket(int fd, const httplib::Request& request) {
    sockaddr_storage local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
        return false;
    const auto ours = endpointOf(local), theirs = endpointOf(peer);
    // The local side is matched by port alone, the peer by address and port.
    return ours.port == request.local_port && theirs.port == request.remote_port &&
           theirs.address == request.remote_addr;
}

int socketOf(const httplib::Request& request) {
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return -1;
    int found = -1;
    while (const dirent* entry = readdir(folder)) {
        int fd = -1;
        const std::string_view name = entry->d_name;
        // Skips entries that are not numbers, such as "." and "..", and the descriptor of the
        // directory stream itself.
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc() || fd == dirfd(folder))
            continue;
        if (!isRequestSocket(fd, request)) continue;
        found = fd;
        break;
    }
    closedir(folder);
    return found;
}

} // namespace

bool PeerConnection::hasHungUp(const httplib::Request& request) {
    return PeerConnection(request).hasHungUp();
}

PeerConnection::PeerConnection(const httplib::Request& request)
    : socket_(socketOf(request)) {}

bool PeerConnection::hasHungUp() const {
    if (socket_ < 0) return false;
    pollfd watched{socket_, POLLIN | POLLRDHUP, 0};
    // A zero timeout returns at once; data waiting to be read alone does not count as a hang-up,
    // only the hang-up or error flags do.
    return poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

} // namespace velmora::matchd
