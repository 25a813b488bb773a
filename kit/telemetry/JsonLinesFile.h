#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>

namespace kit {

// An append-only file of JSON objects, one per line: where analytics events stay on this machine.
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }
    // Appends one line; returns false when the file cannot be written (the event is dropped).
    bool append(const nlohmann::json& object) const;

private:
    std::filesystem::path path_;
};

} // namespace kit
