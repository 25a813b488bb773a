// Chooses the match service backend from the setting VELMORA_MATCH_SERVICE.
#pragma once

#include "kit/gamekit/MatchService.h"
#include "matchservice/MatchRules.h"

#include <memory>
#include <string>

namespace velmora {

class MatchServiceFactory {
public:
    static constexpr const char* kEnvironmentVariable = "VELMORA_MATCH_SERVICE";
    static constexpr const char* kDatabaseFileName = "online.sqlite";
    static constexpr const char* kProfileFileName = "online-player.json";
    // The remote service's token and the address it belongs to.
    static constexpr const char* kAccountFileName = "online-account.json";
    // The deployment setting (and its environment variable) that lets plain http reach other machines.
    static constexpr const char* kAllowPlainHttpKey = "matchServiceAllowPlainHttp";
    static constexpr const char* kAllowPlainHttpVariable = "VELMORA_MATCH_SERVICE_ALLOW_PLAIN_HTTP";

    // Empty setting: the embedded service in the data folder. A file path: the embedded service in
    // that file (profiles that share it play each other). An http(s) address: the remote service;
    // plain http only to this computer unless `allowPlainHttp`. An address refused answers why at
    // sign-in.
    static std::shared_ptr<kit::MatchService>
    make(const std::string& setting, matchservice::MatchRulesOptions rules, bool allowPlainHttp = false);
    // The same with the environment's setting.
    static std::shared_ptr<kit::MatchService> makeFromEnvironment(matchservice::MatchRulesOptions rules);
};

} // namespace velmora
