// Many clients ask velmora-matchd for a large answer and then read none of it: prints the server's
// resident memory before, at its peak while they hold their connections, and once they have left.
// Usage: velmora_bench_slow_readers [--readers N] [--answer-bytes N] [--hold SECONDS]
#include "server/testing/MatchdProcess.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Loopback addresses the readers come from (the server caps connections per address).
constexpr int kAddresses = 16;
constexpr char kReplay[] = "20240102030412345";

// Reads VmRSS in KiB from /proc: atol skips the spaces after "VmRSS:" and stops at " kB". Returns
// -1 when no such line is read, as when the process is gone.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// A replay document of about `bytes`, as many small values as a long list has.
std::string largeDocument(std::size_t bytes) {
    std::string document = R"({"gameboard_states":[)";
    // Each pass adds one fixed-size entry, so the result passes `bytes` by less than one entry
    // plus the closing text; the default 4 MiB takes tens of thousands of entries.
    while (document.size() < bytes)
        document += R"({"turn":12345,"tiles":"0123456789abcdef0123456789abcdef"},)";
    // The last comma becomes the list's closing bracket.
    document.back() = ']';
    return document + R"(,"timestamp":"bench"})";
}

// Connects from loopback address `from`, asks for the replay with a small receive window, reads nothing.
int slowReader(int port, int from) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before connect so the small window applies from the handshake; the server's writes then
    // stall after a few KiB.
    const int window = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + static_cast<std::uint32_t>(from));
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return -1;
    }
    const std::string request = std::string("GET /v1/replays/") + kReplay + " HTTP/1.1\r\nHost: x\r\n\r\n";
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    int readers = 512;
    std::size_t answerBytes = 4u << 20;
    int holdSeconds = 30;
    // Options come in name/value pairs: unknown names are skipped, and a non-numeric value reads
    // as 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--readers") readers = std::atoi(argv[i + 1]);
        else if (name == "--answer-bytes") answerBytes = std::strtoull(argv[i + 1], nullptr, 10);
        else if (name == "--hold") holdSeconds = std::atoi(argv[i + 1]);
    }
    const auto folder = std::filesystem::temp_directory_path() / ("velmora-slow-readers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto document = largeDocument(answerBytes);
    velmora::matchd::MatchdProcess server(
        VELMORA_MATCHD_PROGRAM, (folder / "matches.sqlite").string(), folder / "server.log",
        {"--max-body-bytes", std::to_string(document.size() + 1024), "--replay-bytes-per-account",
         std::to_string(document.size() * 2), "--replays", (folder / "replays").string()});
    if (auto started = server.start(); !started) {
        std::fprintf(stderr, "velmora_bench_slow_readers: %s\n", started.error().message.c_str());
        return 1;
    }
    httplib::Client client("127.0.0.1", server.port());
    auto account = client.Post("/v1/accounts", R"({"name":"reader","password":"password1"})", "application/json");
    const auto tokenAt = account ? account->body.find("\"token\":\"") : std::string::npos;
    if (tokenAt == std::string::npos) {
        std::fprintf(stderr, "velmora_bench_slow_readers: no account\n");
        return 1;
    }
    // Takes the text between the 9-character "\"token\":\"" prefix and the next quote, without a
    // JSON parser.
    const auto token = account->body.substr(tokenAt + 9, account->body.find('"', tokenAt + 9) - tokenAt - 9);
    auto stored = client.Put(std::string("/v1/replays/") + kReplay, {{"Authorization", "Bearer " + token}},
                             document, "application/json");
    if (!stored || stored->status != 204) {
        std::fprintf(stderr, "velmora_bench_slow_readers: the replay was not stored\n");
        return 1;
    }
    // Measured after the replay is stored, so the baseline already holds whatever storing it left
    // behind.
    const long before = residentKiB(server.pid());
    std::vector<int> connections;
    // With 512 readers over 16 addresses, each address holds 32 connections; readers whose connect
    // fails are left out of the printed count.
    for (int i = 0; i < readers; ++i)
        if (const int fd = slowReader(server.port(), i % kAddresses); fd >= 0) connections.push_back(fd);
    long peak = before;
    bool healthy = true;
    const auto until = Clock::now() + std::chrono::seconds(holdSeconds);
    // Samples every 100 ms for the whole hold, so a spike shorter than that can be missed.
    while (Clock::now() < until) {
        peak = std::max(peak, residentKiB(server.pid()));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A fresh connection asks for health while all readers still hold theirs, to see whether the
    // server still answers.
    httplib::Client probe("127.0.0.1", server.port());
    probe.set_read_timeout(std::chrono::seconds(10));
    auto health = probe.Get("/v1/health");
    healthy = health && health->status == 200;
    for (int fd : connections)
        ::close(fd);
    // Workers still building or writing finish within the answer time.
    std::this_thread::sleep_for(std::chrono::seconds(25));
    const long after = residentKiB(server.pid());
    std::printf("readers %zu, answer %zu bytes: server resident %.0f MiB before, %.0f MiB at peak, %.0f MiB "
                "after they left; health %s\n",
                connections.size(), document.size(), before / 1024.0, peak / 1024.0, after / 1024.0,
                healthy ? "answered" : "NOT answered");
    server.stop();
    std::filesystem::remove_all(folder);
    return healthy ? 0 : 1;
}
