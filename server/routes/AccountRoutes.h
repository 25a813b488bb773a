// The routes of accounts and sessions: create an account, sign in and out, who am I.
#pragma once

#include "matchservice/PlayerPhotos.h"
#include "server/routes/RouteTable.h"

namespace velmora::matchd {

class AccountRoutes {
public:
    // Players are answered with their photo versions from `photos`.
    AccountRoutes(Accounts& accounts, MatchDesk& desk, matchservice::PlayerPhotos& photos);
    void install(RouteTable& routes);

private:
    void createAccount(const httplib::Request& request, httplib::Response& response);
    void signIn(const httplib::Request& request, httplib::Response& response);
    void sendAnswer(httplib::Response& response, const kit::Expected<AccountAnswer>& answer, int status);

    Accounts& accounts_;
    MatchDesk& desk_;
    matchservice::PlayerPhotos& photos_;
};

} // namespace velmora::matchd
