#include "kit/gamekit/MatchServiceFactory.h"

#include "kit/foundation/Paths.h"
#include "kit/gamekit/EmbeddedMatchService.h"

#include <cstdlib>

namespace kit {

namespace {
bool isAddress(const std::string& setting) {
    return setting.starts_with("http://") || setting.starts_with("https://");
}
} // namespace

std::shared_ptr<MatchService> MatchServiceFactory::make(const std::string& setting, MatchRulesOptions rules) {
    if (isAddress(setting)) return std::make_shared<MatchService>();
    EmbeddedMatchServiceOptions options;
    options.databasePath =
        setting.empty() ? Paths::data() / kDatabaseFileName : std::filesystem::path(setting);
    options.profilePath = Paths::data() / kProfileFileName;
    options.rules = std::move(rules);
    return std::make_shared<EmbeddedMatchService>(std::move(options));
}

std::shared_ptr<MatchService> MatchServiceFactory::makeFromEnvironment(MatchRulesOptions rules) {
    const char* setting = std::getenv(kEnvironmentVariable);
    return make(setting ? setting : "", std::move(rules));
}

} // namespace kit
