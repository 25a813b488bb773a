// velmora-matchd as a child process on a loopback port over one database, which its starter (a test or
// a bench) can kill outright and start again on the same port and database. The child is killed when
// the thread that started it ends, so a crashed starter leaves no server behind.
#pragma once

#include "kit/foundation/Expected.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>
#include <sys/types.h>

namespace velmora::matchd {

class MatchdProcess {
public:
    // `arguments` go to the server after the port, the database, the sweep interval and the replay
    // folder (beside the log, never in the working directory).
    MatchdProcess(std::filesystem::path program, std::string database, std::filesystem::path log,
                  std::vector<std::string> arguments = {});
    ~MatchdProcess();
    MatchdProcess(const MatchdProcess&) = delete;
    MatchdProcess& operator=(const MatchdProcess&) = delete;

    // Starts the server and waits until it answers its health check.
    kit::Expected<void> start();
    // SIGKILL: no chance to finish a write or close the database.
    void kill();
    kit::Expected<void> restart();
    // SIGTERM, as an operator stops it.
    void stop();

    int port() const { return port_; }
    // The running child's process id (its memory is read by benches); -1 when none runs.
    pid_t pid() const { return pid_; }

private:
    kit::Expected<void> waitUntilHealthy();
    void reap(int signal);

    std::filesystem::path program_;
    std::string database_;
    std::filesystem::path log_;
    std::vector<std::string> arguments_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::mutex mutex_;
};

// A loopback port nobody listens on now.
int freeLoopbackPort();

} // namespace velmora::matchd
