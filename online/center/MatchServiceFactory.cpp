/*
 * Turns one setting string into a match service: an http or https address gives the remote
 * service, and anything else gives the embedded service backed by a database file. A remote
 * address that fails to parse does not stop the launch. It becomes a refused service that logs and
 * carries the reason, so the player learns of it at sign-in. makeFromEnvironment reads the setting
 * from the environment and the plain-http permission from the deployment settings, then hands both
 * to make.
 */
#include "online/center/MatchServiceFactory.h"

#include "kit/foundation/DeploymentSettings.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/remote/MatchServerAddress.h"
#include "kit/gamekit/remote/RefusedMatchService.h"
#include "kit/gamekit/remote/RemoteMatchService.h"
#include "online/center/EmbeddedMatchService.h"

#include <cstdlib>

namespace velmora {

namespace {

bool isAddress(const std::string& setting) {
    return setting.starts_with("http://") || setting.starts_with("https://");
}

std::shared_ptr<kit::MatchService> refused(kit::Error reason) {
    kit::logError(reason.message);
    return std::make_shared<kit::RefusedMatchService>(std::move(reason));
}

std::shared_ptr<kit::MatchService> makeRemote(const std::string& setting, bool allowPlainHttp) {
    auto address = kit::MatchServerAddress::parseForSignIn(setting, allowPlainHttp);
    // The refusal keeps its address error, so the window says which rule the setting breaks.
    if (!address) {
        // For plain http to another machine, the refusal gets its own message naming the variable
        // that allows it. It keeps the address error domain and problem code, so callers can still
        // classify it.
        if (kit::MatchServerAddress::problemOf(address.error()) ==
            kit::MatchServerAddressProblem::PlainHttpAcrossNetwork)
            return refused(
                kit::Error{kit::kMatchServerAddressErrorDomain,
                           static_cast<int>(kit::MatchServerAddressProblem::PlainHttpAcrossNetwork),
                           "Velmora Online will not send passwords unencrypted to " + setting +
                               ": use an https:// address, or set " +
                               MatchServiceFactory::kAllowPlainHttpVariable + "=true"});
        return refused(address.error());
    }
    kit::RemoteMatchServiceOptions options;
    options.address = address->text;
    // The remote token file sits in the data folder, separate from the embedded service's profile
    // file.
    options.profilePath = kit::Paths::data() / MatchServiceFactory::kAccountFileName;
    options.allowPlainHttp = allowPlainHttp;
    return std::make_shared<kit::RemoteMatchService>(std::move(options));
}

} // namespace

std::shared_ptr<kit::MatchService> MatchServiceFactory::make(const std::string& setting,
                                                             matchservice::MatchRulesOptions rules,
                                                             bool allowPlainHttp) {
    if (isAddress(setting)) return makeRemote(setting, allowPlainHttp);
    EmbeddedMatchServiceOptions options;
    options.databasePath =
        setting.empty() ? kit::Paths::data() / kDatabaseFileName : std::filesystem::path(setting);
    options.profilePath = kit::Paths::data() / kProfileFileName;
    options.rules = std::move(rules);
    return std::make_shared<EmbeddedMatchService>(std::move(options));
}

std::shared_ptr<kit::MatchService>
MatchServiceFactory::makeFromEnvironment(matchservice::MatchRulesOptions rules) {
    const char* setting = std::getenv(kEnvironmentVariable);
    // Only the exact text "true" allows plain http; "1", "yes" or "TRUE" leave it off.
    const bool allowPlainHttp =
        kit::DeploymentSettings::sharedInstance().string(kAllowPlainHttpKey, "false") == "true";
    // An unset variable behaves exactly like an empty setting.
    return make(setting ? setting : "", std::move(rules), allowPlainHttp);
}

} // namespace velmora
