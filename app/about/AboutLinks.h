#pragma once

#include <string>

namespace kit {
class DeploymentSettings;
}

namespace velmora {

/// The about screen's outside links, made from the deployment settings "storeId", "twitterHandle",
/// "facebookPageId", "contactEmail" and "soundDesignerWebsite".
struct AboutLinks {
    std::string storeApp;
    std::string storeWeb;
    std::string twitterApp;
    std::string twitterWeb;
    std::string facebookApp;
    std::string facebookWeb;
    std::string contactEmail;
    std::string soundDesignerWebsite;

    static AboutLinks fromSettings(const kit::DeploymentSettings& settings);
};

} // namespace velmora
