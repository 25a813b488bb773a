// The routes of accounts and sessions: create an account, sign in and out, who am I.
#pragma once

#include "server/RouteTable.h"

namespace velmora::matchd {

class AccountRoutes {
public:
    AccountRoutes(Accounts& accounts, MatchDesk& desk);
    void install(RouteTable& routes);

private:
    void createAccount(const httplib::Request& request, httplib::Response& response);
    void signIn(const httplib::Request& request, httplib::Response& response);

    Accounts& accounts_;
    MatchDesk& desk_;
};

} // namespace velmora::matchd
