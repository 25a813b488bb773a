/*
 * Runs velmora-matchd as a child process for tests. `start` forks and execs it on a loopback port
 * picked at construction, appending its output to the log file. It then polls `/v1/health` until
 * the server answers 200, the child exits, or a minute passes. `pid_`, guarded by `mutex_`, holds
 * the child's ID while it is positive. `start` does nothing while a child is running. `stop` and
 * `kill` signal the child, wait for it to exit, then clear `pid_`, so `restart` launches a new
 * process on the same port.
 */
#include "server/testing/MatchdProcess.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmora::matchd {

namespace {

kit::Error processError(const std::string& message) {
    return kit::Error{"MatchdProcess", 1, message};
}

} // namespace

// Binding to port 0 (the zeroed `sin_port`) lets the kernel choose a free port, which
// `getsockname` reads back. If the socket, bind or lookup fails, the result is 0.
int freeLoopbackPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

MatchdProcess::MatchdProcess(std::filesystem::path program, std::string database, std::filesystem::path log,
                             std::vector<std::string> arguments)
    : program_(std::move(program))
    , database_(std::move(database))
    , log_(std::move(log))
    , arguments_(std::move(arguments))
    , port_(freeLoopbackPort()) {}

MatchdProcess::~MatchdProcess() {
    stop();
}

kit::Expected<void> MatchdProcess::start() {
    {
        std::lock_guard lock(mutex_);
        // A running child counts as started, without another health check.
        if (pid_ > 0) return {};
        // Everything the child needs is made before fork: other threads may hold the allocator's lock.
        std::vector<std::string> arguments{
            program_.string(),  "--port", std::to_string(port_), "--database", database_,
            "--sweep-interval", "3600", "--replays", (log_.parent_path() / "replays").string()};
        arguments.insert(arguments.end(), arguments_.begin(), arguments_.end());
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const std::string logPath = log_.string();
        // Taken before `fork` so the child can tell whether its parent has changed.
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child < 0) return processError("Cannot start velmora-matchd");
        if (child == 0) {
            // The server goes with the bench, even when the bench is killed itself.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // If the bench died between `fork` and `prctl`, the death signal will never come.
            // `getppid` then differs from `parent`, and the child exits with 127.
            if (::getppid() != parent) ::_exit(127);
            // Appends, creating the file with mode 0644. If it cannot be opened, the server's
            // output stays wherever it was inherited.
            const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (log >= 0) {
                ::dup2(log, STDOUT_FILENO);
                ::dup2(log, STDERR_FILENO);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        pid_ = child;
    }
    // Called after the lock is released, because `waitUntilHealthy` locks the same non-recursive
    // mutex itself.
    return waitUntilHealthy();
}

kit::Expected<void> MatchdProcess::waitUntilHealthy() {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(std::chrono::milliseconds(200));
    client.set_read_timeout(std::chrono::seconds(2));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto answer = client.Get("/v1/health"); answer && answer->status == 200) return {};
        {
            std::lock_guard lock(mutex_);
            int status = 0;
            // `WNOHANG` checks for an exited child without blocking. Clearing `pid_` stops `stop`
            // from signalling a process that has already been reaped.
            if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return processError("velmora-matchd ended at start; see " + log_.string());
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return processError("velmora-matchd did not answer within a minute; see " + log_.string());
}

// Sends `signal`, then blocks until the child exits, so even `stop`'s `SIGTERM` returns only once
// the server is gone.
void MatchdProcess::reap(int signal) {
    std::lock_guard lock(mutex_);
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

void MatchdProcess::kill() {
    reap(SIGKILL);
}

kit::Expected<void> MatchdProcess::restart() {
    return start();
}

void MatchdProcess::stop() {
    reap(SIGTERM);
}

} // namespace velmora::matchd
