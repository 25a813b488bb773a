#include "kit/gamekit/MatchServiceFactory.h"

#include "kit/foundation/DeploymentSettings.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/gamekit/EmbeddedMatchService.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/remote/MatchServerAddress.h"
#include "kit/gamekit/remote/RefusedMatchService.h"
#include "kit/gamekit/remote/RemoteMatchService.h"

#include <cstdlib>

namespace kit {

namespace {

bool isAddress(const std::string& setting) {
    return setting.starts_with("http://") || setting.starts_with("https://");
}

std::shared_ptr<MatchService> refused(Error reason) {
    logError(reason.message);
    return std::make_shared<RefusedMatchService>(std::move(reason));
}

std::shared_ptr<MatchService> makeRemote(const std::string& setting, bool allowPlainHttp) {
    auto address = MatchServerAddress::parseForSignIn(setting, allowPlainHttp);
    // The refusal keeps its address error, so the window says which rule the setting breaks.
    if (!address) {
        // Keeps the domain and code of the plain-http problem, so problemOf still recognises it,
        // but swaps in a message naming the variable that lifts the rule.
        if (MatchServerAddress::problemOf(address.error()) ==
            MatchServerAddressProblem::PlainHttpAcrossNetwork)
            return refused(Error{kMatchServerAddressErrorDomain,
                                 static_cast<int>(MatchServerAddressProblem::PlainHttpAcrossNetwork),
                                 "Velmora Online will not send passwords unencrypted to " + setting +
                                     ": use an https:// address, or set " +
                                     MatchServiceFactory::kAllowPlainHttpVariable + "=true"});
        return refused(address.error());
    }
    RemoteMatchServiceOptions options;
    options.address = address->text;
    options.profilePath = Paths::data() / MatchServiceFactory::kAccountFileName;
    options.allowPlainHttp = allowPlainHttp;
    return std::make_shared<RemoteMatchService>(std::move(options));
}

} // namespace

std::shared_ptr<MatchService> MatchServiceFactory::make(const std::string& setting,
                                                        velmora::matchservice::MatchRulesOptions rules,
                                                        bool allowPlainHttp) {
    if (isAddress(setting)) return makeRemote(setting, allowPlainHttp);
    EmbeddedMatchServiceOptions options;
    // An empty setting picks the default file in the data folder; any other non-address text is
    // used as a path exactly as given.
    options.databasePath =
        setting.empty() ? Paths::data() / kDatabaseFileName : std::filesystem::path(setting);
    options.profilePath = Paths::data() / kProfileFileName;
    options.rules = std::move(rules);
    return std::make_shared<EmbeddedMatchService>(std::move(options));
}

std::shared_ptr<MatchService>
MatchServiceFactory::makeFromEnvironment(velmora::matchservice::MatchRulesOptions rules) {
    const char* setting = std::getenv(kEnvironmentVariable);
    // Plain http is allowed only when the deployment setting reads exactly "true"; an unset key
    // reads as "false".
    const bool allowPlainHttp = DeploymentSettings::sharedInstance().string(kAllowPlainHttpKey, "false") == "true";
    return make(setting ? setting : "", std::move(rules), allowPlainHttp);
}

} // namespace kit
