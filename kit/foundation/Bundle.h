// The program's read-only resources folder and its versions.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Bundle {
public:
    // The folder named by VELMORA_RESOURCES, else a "bundle" folder beside the executable or one
    // level up (the build tree), else "../share/velmora" from the executable.
    static Bundle& sharedInstance();

    explicit Bundle(std::filesystem::path root);
    const std::filesystem::path& root() const { return root_; }
    // Whether the root is a folder: without it nothing of the program's look or texts can be read.
    bool isPresent() const;

    // The file `name` + "." + `type` (just `name` when type is empty) in `subfolder`, if it exists.
    // Names that would leave the bundle ("..", absolute paths) find nothing.
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type,
                                                         std::string_view subfolder = "") const;
    // Every file with extension `type` (all files when empty) in `subfolder`, sorted by name.
    std::vector<std::filesystem::path> pathsForResources(std::string_view type,
                                                         std::string_view subfolder = "") const;
    // Every entry (files and folders) of `subfolder`, sorted by name; empty when it is missing.
    std::vector<std::filesystem::path> contentsOfFolder(std::string_view subfolder = "") const;

    // The project version ("1.0.0") and the build number, fixed at build time.
    static std::string shortVersion();
    static std::string buildVersion();

private:
    std::optional<std::filesystem::path> inside(std::string_view relative) const;

    std::filesystem::path root_;
};

} // namespace kit
