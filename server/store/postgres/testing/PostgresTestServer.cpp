/*
 * Starts a throwaway PostgreSQL server for tests on a free loopback port, using the newest server
 * installed under /usr/lib/postgresql. initdb runs once per cache folder, under a file lock, to
 * make a cluster template. Each server copies that template into its own temporary folder and
 * starts it with pg_ctl, as the postgres or nobody user when the test runs as root. A watchdog
 * shell waits on a pipe whose write end the server object holds. When the object is destroyed or
 * the test process dies, the pipe closes, and the watchdog stops the server and removes the
 * folder.
 */
#include "server/store/postgres/testing/PostgresTestServer.h"

#include "kit/foundation/Paths.h"
#include "server/store/postgres/PostgresConnection.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace matchd {

namespace fs = std::filesystem;

namespace {

kit::Error failure(const std::string& message) {
    return kit::Error{"PostgresTestServer", 1, message};
}

// The newest installed server's programs.
std::optional<fs::path> serverBinaries() {
    std::optional<fs::path> best;
    int bestVersion = -1;
    std::error_code error;
    // A missing directory sets error and the loop runs no times, so the answer is empty.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        // atoi reads a folder name's leading number, so 16 ranks above 15, and a name that is not
        // a number counts as 0.
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > bestVersion && fs::exists(entry.path() / "bin" / "initdb")) {
            bestVersion = version;
            best = entry.path() / "bin";
        }
    }
    return best;
}

// Who runs the server: ourselves, or a system user when we are root.
struct Runner {
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

std::optional<Runner> serverRunner() {
    // When not root, the server runs as the test's own user with no switch; PostgreSQL refuses to
    // run as root, hence a system user otherwise.
    if (geteuid() != 0) return Runner{};
    for (const char* name : {"postgres", "nobody"})
        if (const passwd* user = getpwnam(name)) return Runner{true, user->pw_uid, user->pw_gid};
    return std::nullopt;
}

void giveTo(const Runner& runner, const fs::path& path) {
    if (!runner.switchUser) return;
    (void)lchown(path.c_str(), runner.uid, runner.gid);
    // Only a folder has contents to walk; a file was handled by the line above.
    if (!fs::is_directory(path)) return;
    for (const auto& entry : fs::recursive_directory_iterator(path))
        (void)lchown(entry.path().c_str(), runner.uid, runner.gid);
}

// Starts a program as the runner with its output in `log` and, when given, `input` as its stdin.
pid_t spawnAs(const Runner& runner, const fs::path& program, const std::vector<std::string>& arguments,
              const fs::path& log, int input = -1) {
    const pid_t child = fork();
    // The parent gets the child's pid, or -1 when fork fails, and passes it up as it is.
    if (child != 0) return child;
    if (input >= 0) {
        dup2(input, STDIN_FILENO);
        // Out of the test's process group, so a signal that ends the test does not end the cleanup too.
        setsid();
    }
    // Opening in append mode lets several programs share one log file.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    // Supplementary groups are dropped and the group is set before the user, because after setuid
    // the process could no longer change them; exit status 126 tells this failure apart from 127,
    // a failed exec.
    if (runner.switchUser &&
        (setgroups(0, nullptr) != 0 || setgid(runner.gid) != 0 || setuid(runner.uid) != 0))
        _exit(126);
    // execv takes mutable char pointers; the strings outlive the call, since exec replaces the
    // process or _exit follows.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// Runs a program as the runner; answers its exit status.
int runAs(const Runner& runner, const fs::path& program, const std::vector<std::string>& arguments,
          const fs::path& log) {
    const pid_t child = spawnAs(runner, program, arguments, log);
    if (child < 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal counts as -1, the same as a failed fork.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A process that waits for the test program to go, however it goes (a crash too), then stops the
// server and removes its folder: the closing of its stdin pipe is the program's end.
struct Watchdog {
    pid_t pid = -1;
    int lifeline = -1;
};

std::optional<Watchdog> startWatchdog(const Runner& runner, const fs::path& binaries,
                                      const fs::path& folder) {
    int ends[2];
    // With O_CLOEXEC, the write end does not pass into programs exec'd later, such as the server,
    // so it closes only when this process closes it or goes; dup2 gives the watchdog a stdin copy
    // of the read end without the flag.
    if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    // cat reads until every write end has closed; then pg_ctl stops the server in immediate mode
    // and rm removes the whole folder.
    const auto script = "cat >/dev/null; " + (binaries / "pg_ctl").string() + " -D " +
                        (folder / "data").string() + " -m immediate -s -w stop; rm -rf " + folder.string();
    const pid_t pid = spawnAs(runner, "/bin/sh", {"-c", script}, "/dev/null", ends[0]);
    // The parent keeps only the write end; holding the read end too would not change when cat sees
    // the end.
    close(ends[0]);
    if (pid < 0) {
        close(ends[1]);
        return std::nullopt;
    }
    return Watchdog{pid, ends[1]};
}

std::string tailOf(const fs::path& log) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    auto all = text.str();
    // Only the last 2000 characters are kept, enough for an error message.
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

kit::Expected<fs::path> privateFolder() {
    std::string pattern = (fs::temp_directory_path() / "velmora-pg-XXXXXX").string();
    // mkdtemp fills in the X's in place and makes the folder accessible to its owner only.
    if (!mkdtemp(pattern.data())) return failure("Cannot make a temporary folder");
    return fs::path(pattern);
}

int freeLoopbackPort() {
    // Binding port 0 lets the kernel pick a free port, and 0 is answered when that fails; the
    // socket closes at once, so another program may take the port before the server binds it,
    // which is why start retries.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(socket);
    return port;
}

// A cluster made by initdb once per test home, under a lock so test processes starting together
// make it only once.
kit::Expected<fs::path> clusterTemplate(const Runner& runner, const fs::path& binaries) {
    // The version is the name of the folder above bin; for example, /usr/lib/postgresql/16/bin
    // gives 16.
    const auto version = binaries.parent_path().filename().string();
    const auto cache = kit::Paths::caches() / ("postgres-" + version + "-cluster");
    const auto lockPath = kit::Paths::caches() / ("postgres-" + version + ".lock");
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // flock blocks until other test processes have finished the template; closing the descriptor
    // on return releases the lock.
    if (lock < 0 || flock(lock, LOCK_EX) != 0) return failure("Cannot lock " + lockPath.string());
    struct Unlock {
        int fd;
        ~Unlock() { close(fd); }
    } unlock{lock};
    // The template only ever appears through the rename below, so finding PG_VERSION in it means
    // the cluster is whole.
    if (fs::exists(cache / "PG_VERSION")) return cache;

    auto work = privateFolder();
    if (!work) return work.error();
    const auto passwordFile = *work / "password";
    // initdb reads the account's password from this file rather than from its command line.
    std::ofstream(passwordFile) << PostgresTestServer::kPassword << '\n';
    giveTo(runner, *work);
    const auto log = *work / "initdb.log";
    // Unix-socket connections are trusted, while TCP connections need the password through SCRAM;
    // --no-sync skips initdb's flushes to disk.
    const int status = runAs(runner, binaries / "initdb",
                             {"-D", (*work / "data").string(), "-U", PostgresTestServer::kAccount,
                              "--pwfile=" + passwordFile.string(), "--auth-local=trust",
                              "--auth-host=scram-sha-256", "-E", "UTF8", "--no-locale", "--no-sync"},
                             log);
    if (status != 0) {
        auto message = "initdb failed: " + tailOf(log);
        fs::remove_all(*work);
        return failure(message);
    }
    std::error_code error;
    // A leftover .partial from a run that stopped halfway is removed first; copying there and then
    // renaming makes the template appear whole or not at all.
    fs::remove_all(cache.string() + ".partial", error);
    fs::copy(*work / "data", cache.string() + ".partial", fs::copy_options::recursive, error);
    if (!error) fs::rename(cache.string() + ".partial", cache, error);
    fs::remove_all(*work);
    if (error) return failure("Cannot keep the cluster template: " + error.message());
    return cache;
}

} // namespace

kit::Expected<std::unique_ptr<PostgresTestServer>> PostgresTestServer::start(PostgresDurability durability) {
    const auto binaries = serverBinaries();
    if (!binaries) return failure("No PostgreSQL server is installed under /usr/lib/postgresql");
    const auto runner = serverRunner();
    if (!runner) return failure("No user to run the PostgreSQL server as (running as root)");
    auto cluster = clusterTemplate(*runner, *binaries);
    if (!cluster) return cluster.error();
    auto folder = privateFolder();
    if (!folder) return folder.error();
    // From here on the destructor stops and removes whatever got started.
    std::unique_ptr<PostgresTestServer> server(new PostgresTestServer(*folder, *binaries, 0));
    const auto data = *folder / "data";
    std::error_code error;
    fs::copy(*cluster, data, fs::copy_options::recursive, error);
    if (error) return failure("Cannot copy the cluster: " + error.message());
    // PostgreSQL refuses a data folder that others can reach, so access is narrowed to the owner.
    fs::permissions(data, fs::perms::owner_all, error);
    // Ownership passes to the runner after the copy, because the copy was made as the test's user.
    giveTo(*runner, *folder);
    const auto watchdog = startWatchdog(*runner, *binaries, *folder);
    if (!watchdog) return failure("Cannot start the server's cleanup process");
    // From here on, the destructor closes the lifeline instead of stopping the server itself.
    server->watchdog_ = watchdog->pid;
    server->lifeline_ = watchdog->lifeline;
    const auto log = *folder / "server.log";
    // Another program may take the free port before the server binds it: try a few.
    constexpr int kPortAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        server->port_ = freeLoopbackPort();
        // -k puts the Unix socket in the private folder, which socketUrl names as its host;
        // SkipFlushes turns off the server's flushes to disk.
        const auto options = "-k " + folder->string() + " -p " + std::to_string(server->port_) +
                             " -c listen_addresses=127.0.0.1" +
                             (durability == PostgresDurability::SkipFlushes
                                  ? " -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
                                  : " -c fsync=on -c synchronous_commit=on -c full_page_writes=on");
        // -w waits up to 60 seconds for the server to accept connections, so a zero status means
        // it is ready.
        const int status =
            runAs(*runner, *binaries / "pg_ctl",
                  {"-D", data.string(), "-l", log.string(), "-o", options, "-w", "-t", "60", "-s", "start"},
                  *folder / "pg_ctl.log");
        if (status == 0) return server;
        if (attempt == kPortAttempts)
            return failure("The PostgreSQL server did not start: " + tailOf(*folder / "pg_ctl.log") +
                           tailOf(log));
    }
}

PostgresTestServer::PostgresTestServer(fs::path folder, fs::path binaries, int port)
    : folder_(std::move(folder))
    , binaries_(std::move(binaries))
    , port_(port) {}

PostgresTestServer::~PostgresTestServer() {
    // Closing the lifeline makes the watchdog stop the server and remove the folder; waiting for
    // it means both are done when the destructor returns.
    if (watchdog_ > 0) {
        close(lifeline_);
        int status = 0;
        waitpid(watchdog_, &status, 0);
        return;
    }
    // Without a watchdog, a postmaster.pid file is taken as the sign that a server may be running
    // and needs stopping.
    if (fs::exists(folder_ / "data" / "postmaster.pid")) {
        if (const auto runner = serverRunner())
            runAs(*runner, binaries_ / "pg_ctl",
                  {"-D", (folder_ / "data").string(), "-m", "immediate", "-s", "-w", "stop"},
                  folder_ / "pg_ctl.log");
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

kit::Expected<std::string> PostgresTestServer::createDatabase(const std::string& name) {
    // Only lowercase letters, digits and underscores are accepted, and at least one character,
    // because the name goes into the SQL text unquoted.
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!plain) return failure("Not a plain database name: " + name);
    // The admin connection goes through the Unix socket, which initdb set to trust, so it needs no
    // password.
    auto admin = PostgresConnection::open(socketUrl("postgres"));
    if (!admin) return admin.error();
    // Database names cannot be parameters; the name was checked above.
    const auto sql = "CREATE DATABASE " + name;
    if (auto made = (*admin)->executeScript(sql.c_str()); !made) return made.error();
    return url(name);
}

std::string PostgresTestServer::url(const std::string& database) const {
    // The TCP address carries the account's password, which host connections need under
    // scram-sha-256.
    return "postgresql://" + std::string(kAccount) + ":" + kPassword + "@127.0.0.1:" + std::to_string(port_) +
           "/" + database;
}

std::string PostgresTestServer::socketUrl(const std::string& database) const {
    // A host that is a folder path makes libpq connect through the Unix socket in that folder.
    return "postgresql:///" + database + "?host=" + folder_.string() + "&port=" + std::to_string(port_) +
           "&user=" + kAccount;
}

} // namespace matchd
