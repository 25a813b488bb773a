#include "kit/foundation/Paths.h"

#include "kit/foundation/Log.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kit {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppFolder = "velmora";

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Without HOME there is no safe shared place: a folder of our own, made once per run with mkdtemp,
// so nothing pre-placed in the shared temporary folder is ever followed.
fs::path privateHomeFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "velmora-home-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            logError("HOME is not set and no private folder could be made: nothing will be saved");
            return fs::path("/nonexistent/velmora");
        }
        logWarning("HOME is not set: this run keeps its files in " + pattern);
        return fs::path(pattern);
    }();
    return folder;
}

fs::path homeFolder() {
    std::string home = environment("HOME");
    return home.empty() ? privateHomeFolder() : fs::path(home);
}

// XDG says a relative value is invalid and must be ignored.
fs::path xdgBase(const char* variable, const char* fallbackBelowHome) {
    fs::path value = environment(variable);
    if (!value.empty() && value.is_absolute()) return value;
    return homeFolder() / fallbackBelowHome;
}

fs::path ensured(fs::path folder) {
    std::error_code error;
    if (fs::create_directories(folder, error)) {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    } else if (error) {
        // Whoever writes there reports the failure in its own terms (a refused start, an unsaved game).
        logDebug("Cannot create folder " + folder.string() + ": " + error.message());
    }
    return folder;
}

fs::path folder(const char* homeName, const char* xdgVariable, const char* xdgFallback) {
    std::string home = environment("VELMORA_HOME");
    if (!home.empty()) return ensured(fs::absolute(fs::path(home)) / homeName);
    return ensured(xdgBase(xdgVariable, xdgFallback) / kAppFolder);
}

} // namespace

fs::path Paths::config() { return folder("config", "XDG_CONFIG_HOME", ".config"); }

fs::path Paths::data() { return folder("data", "XDG_DATA_HOME", ".local/share"); }

fs::path Paths::caches() { return folder("caches", "XDG_CACHE_HOME", ".cache"); }

fs::path Paths::temp() {
    std::string home = environment("VELMORA_HOME");
    if (!home.empty()) return ensured(fs::absolute(fs::path(home)) / "tmp");
    // A per-user folder: /tmp is shared between users.
    return ensured(fs::temp_directory_path() / (std::string(kAppFolder) + "-" + std::to_string(getuid())));
}

} // namespace kit
