// A private PostgreSQL server for tests: its own cluster in a temporary folder, a unix socket there and
// a free loopback port, stopped and removed on destruction. The server refuses to run as root, so as
// root it runs as the "postgres" system user (or "nobody"). A fresh cluster is copied from one made by
// initdb once per test home, which is much faster than initdb every time. A cleanup process stops the
// server even when the test program crashes.
#pragma once

#include "kit/foundation/Expected.h"

#include <filesystem>
#include <memory>
#include <string>

namespace matchd {

// Tests lose nothing when the machine stops, so they skip flushing; a benchmark that claims durable
// commits flushes as a real server does.
enum class PostgresDurability { SkipFlushes, FlushCommits };

class PostgresTestServer {
public:
    static kit::Expected<std::unique_ptr<PostgresTestServer>> start(
        PostgresDurability durability = PostgresDurability::SkipFlushes);
    ~PostgresTestServer();
    PostgresTestServer(const PostgresTestServer&) = delete;
    PostgresTestServer& operator=(const PostgresTestServer&) = delete;

    // Makes an empty database (lower-case letters, digits and '_') and answers its address.
    kit::Expected<std::string> createDatabase(const std::string& name);

    // The database over loopback TCP with the account's password.
    std::string url(const std::string& database) const;
    // The database over the private unix socket (no password asked there).
    std::string socketUrl(const std::string& database) const;

    int port() const { return port_; }
    static constexpr const char* kAccount = "velmora";
    static constexpr const char* kPassword = "velmora-test-password";

private:
    PostgresTestServer(std::filesystem::path folder, std::filesystem::path binaries, int port);

    std::filesystem::path folder_;
    std::filesystem::path binaries_;
    int port_ = 0;
    // The cleanup process and our end of the pipe it waits on.
    int watchdog_ = -1;
    int lifeline_ = -1;
};

} // namespace matchd
