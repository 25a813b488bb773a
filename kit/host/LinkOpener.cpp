/*
 * Decides whether a link may leave the program and hands it to the desktop. schemeOf checks the
 * link's form, only web and mail schemes pass, the desktop's xdg tools are asked whether there is
 * a handler, and xdg-open is started as a child process with the link as its one argument.
 * Children are started with posix_spawnp, with their stdin and stderr tied to /dev/null.
 */
#include "kit/host/LinkOpener.h"

#include "kit/foundation/Log.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kit {

namespace {

// Longer links are refused by schemeOf.
constexpr size_t kMaxLinkLength = 8192;

bool isWebScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

// Starts a program found on PATH with the given arguments; stdin and stderr go nowhere, stdout to
// `stdoutFd` (or nowhere). The process id, or -1.
pid_t spawn(const std::vector<std::string>& args, int stdoutFd) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp searches PATH for argv[0]; on any nonzero return, pid here stays -1.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Runs a program to its end and answers what it printed, or none when it could not run or failed.
std::optional<std::string> capture(const std::vector<std::string>& args) {
    int fds[2];
    // O_CLOEXEC keeps both ends of the pipe out of other children; the child still gets the write
    // end as its stdout through the dup2 action.
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t pid = spawn(args, fds[1]);
    // The parent closes its write end at once, so read sees end of file when the child exits.
    close(fds[1]);
    std::string out;
    char buffer[512];
    ssize_t n;
    // Reading stops once the output has passed 64 KiB; the output is only returned when the child
    // exits with status 0.
    while (pid > 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0 && out.size() < 65536)
        out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    if (pid <= 0) return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string all(path);
    size_t start = 0;
    while (start <= all.size()) {
        // Splits PATH on ':', with the last entry running to the end; empty entries, as in
        // "/usr/bin::/bin", are skipped.
        const size_t end = std::min(all.find(':', start), all.size());
        const std::string dir = all.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::optional<std::string> LinkOpener::schemeOf(std::string_view url) {
    if (url.empty() || url.size() > kMaxLinkLength) return std::nullopt;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return std::nullopt;
    const size_t colon = url.find(':');
    // The colon needs a scheme before it and something after it: "mailto:" alone is refused, while
    // "mailto:?" passes.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == url.size()) return std::nullopt;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
    std::string scheme;
    for (unsigned char c : url.substr(0, colon)) {
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        scheme.push_back(static_cast<char>(std::tolower(c)));
    }
    return scheme;
}

bool SystemLinkOpener::canOpen(const std::string& url) const {
    const auto scheme = schemeOf(url);
    // Only web pages and mail leave the program: other schemes would start whatever program claims
    // them, local files included.
    if (!scheme || !isWebScheme(*scheme)) return false;
    if (!onPath("xdg-open")) return false;
    const auto handler = capture({"xdg-mime", "query", "default", "x-scheme-handler/" + *scheme});
    // A handler answer made only of whitespace counts as none.
    return handler && handler->find_first_not_of(" \t\r\n") != std::string::npos;
}

bool SystemLinkOpener::open(const std::string& url) {
    if (!canOpen(url)) return false;
    const pid_t pid = spawn({"xdg-open", url}, -1);
    if (pid <= 0) {
        logWarning("Could not start xdg-open");
        return false;
    }
    // A detached thread waits for xdg-open, so the finished child is reaped and does not stay a
    // zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace kit
