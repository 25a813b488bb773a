// The S3-compatible test server (tools/s3rver) on loopback, with the bucket "velmoragame".
#pragma once

#include "kit/cloud/tests/TestProcess.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kit::testing {

class S3TestServer {
public:
    // Its default account, known to every copy of the server.
    static constexpr const char* kAccessKeyId = "S3RVER";
    static constexpr const char* kSecretAccessKey = "S3RVER";

    S3TestServer(const std::string& toolsFolder, const std::filesystem::path& dataFolder) {
        std::filesystem::remove_all(dataFolder);
        std::filesystem::create_directories(dataFolder);
        process_ = std::make_unique<TestProcess>(std::vector<std::string>{
            "node", toolsFolder + "/start-s3rver.js", dataFolder.string(), "velmoragame"});
        if (!process_->started()) return;
        if (auto line = process_->readLine(); line && line->rfind("PORT ", 0) == 0)
            port_ = std::stoi(line->substr(5));
    }

    /// Zero when the server did not start (node or the package missing: run scripts/setup).
    int port() const { return port_; }
    std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    std::unique_ptr<TestProcess> process_;
    int port_ = 0;
};

} // namespace kit::testing
