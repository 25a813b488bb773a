// A helper program that a test starts (a server on loopback, a browser driver): its standard output
// is read line by line, its standard input stays open until the test ends it.
#pragma once

#include <csignal>
#include <cstdio>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kit::testing {

class TestProcess {
public:
    explicit TestProcess(std::vector<std::string> arguments) {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input_ = toChild[1];
        output_ = ::fdopen(fromChild[0], "r");
    }

    ~TestProcess() {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (output_) std::fclose(output_);
    }

    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    bool started() const { return pid_ > 0 && output_; }

    /// The next line of output without its newline; none once the program has ended its output.
    std::optional<std::string> readLine() {
        if (!output_) return std::nullopt;
        std::string line;
        int c;
        while ((c = std::fgetc(output_)) != EOF && c != '\n')
            line += static_cast<char>(c);
        if (c == EOF && line.empty()) return std::nullopt;
        return line;
    }

    /// Waits for the program to end and answers its exit status (-1 when it did not exit normally).
    int wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    FILE* output_ = nullptr;
};

} // namespace kit::testing
