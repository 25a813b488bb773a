/*
 * Finds the program's read-only resources folder once and answers path lookups that stay inside
 * it. sharedInstance builds one Bundle from findRoot, which prefers a non-empty environment
 * variable and then tries three folders relative to the executable. Every lookup goes through
 * inside(), which normalises a relative subfolder and refuses absolute or ".."-escaping paths
 * before joining it to the root. pathForResource then checks for a regular file, pathsForResources
 * filters contentsOfFolder by extension, and filesystem errors become empty or missing results
 * rather than exceptions.
 */
#include "kit/foundation/Bundle.h"

#include "kit/foundation/BuildInfo.h"
#include "kit/foundation/Log.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace kit {

namespace fs = std::filesystem;

namespace {

fs::path executableFolder() {
    std::error_code error;
    // /proc/self/exe exists only on Linux; if it cannot be read, the current working directory is
    // used instead.
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path(error) : exe.parent_path();
}

fs::path findRoot() {
    // The variable is taken as is, made absolute against the current directory, and is not checked
    // for existence.
    if (const char* env = std::getenv("VELMORA_RESOURCES"); env && *env) return fs::absolute(env);
    fs::path exe = executableFolder();
    // For an executable in /opt/app/bin the order is /opt/app/bin/bundle, /opt/app/bundle,
    // /opt/app/share/velmora, and the first existing folder wins.
    for (const fs::path& candidate : {exe / "bundle", exe.parent_path() / "bundle", exe.parent_path() / "share/velmora"}) {
        std::error_code error;
        if (fs::is_directory(candidate, error)) return candidate;
    }
    logWarning("No resources folder found beside " + exe.string() + "; set VELMORA_RESOURCES");
    // The missing first candidate is still returned, so isPresent reports false rather than the
    // program having no root.
    return exe / "bundle";
}

std::vector<fs::path> sorted(std::vector<fs::path> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

Bundle& Bundle::sharedInstance() {
    // Built on the first call and never freed, so it stays usable while static objects are torn
    // down at exit.
    static auto* bundle = new Bundle(findRoot());
    return *bundle;
}

Bundle::Bundle(fs::path root) : root_(std::move(root)) {}

bool Bundle::isPresent() const {
    std::error_code error;
    return fs::is_directory(root_, error);
}

std::optional<fs::path> Bundle::inside(std::string_view relative) const {
    // Normalising first lets "a/../b" through as "b", while "../x" keeps its ".." and is refused
    // below.
    fs::path rel = fs::path(relative).lexically_normal();
    if (rel.is_absolute() || rel.has_root_name()) return std::nullopt;
    for (const auto& part : rel) {
        if (part == "..") return std::nullopt;
    }
    // An empty or "." subfolder means the root itself.
    return rel.empty() || rel == "." ? root_ : root_ / rel;
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                std::string_view subfolder) const {
    if (name.empty()) return std::nullopt;
    std::string file(name);
    // "icon" with "png" or ".png" both give "icon.png".
    if (!type.empty()) file += (type.front() == '.' ? "" : ".") + std::string(type);
    auto folder = inside(subfolder);
    if (!folder) return std::nullopt;
    fs::path rel = fs::path(file).lexically_normal();
    // The name is checked separately because it may hold slashes or ".." of its own, for example
    // "../secret".
    if (rel.is_absolute() || std::any_of(rel.begin(), rel.end(), [](const fs::path& p) { return p == ".."; }))
        return std::nullopt;
    fs::path path = *folder / rel;
    std::error_code error;
    // This also covers a missing file; symbolic links are followed.
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    return path;
}

std::vector<fs::path> Bundle::pathsForResources(std::string_view type, std::string_view subfolder) const {
    // Only the last extension is compared, so "a.tar.gz" matches "gz" but not "tar.gz".
    std::string extension = type.empty() || type.front() == '.' ? std::string(type) : "." + std::string(type);
    std::vector<fs::path> result;
    for (const auto& path : contentsOfFolder(subfolder)) {
        std::error_code error;
        if (!fs::is_regular_file(path, error)) continue;
        if (extension.empty() || path.extension() == extension) result.push_back(path);
    }
    return result;
}

std::vector<fs::path> Bundle::contentsOfFolder(std::string_view subfolder) const {
    std::vector<fs::path> result;
    auto folder = inside(subfolder);
    if (!folder) return result;
    std::error_code error;
    // Iteration stops quietly at the first error, which can leave a partial list.
    for (fs::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error))
        result.push_back(it->path());
    return sorted(std::move(result));
}

// Both version strings come from macros in BuildInfo.h.
std::string Bundle::shortVersion() { return VELMORA_SHORT_VERSION; }

std::string Bundle::buildVersion() { return VELMORA_BUILD_VERSION; }

} // namespace kit
