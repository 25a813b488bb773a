// Which backend a setting gives, and the addresses the remote one refuses.
#include "online/center/MatchServiceFactory.h"

#include "kit/foundation/RunLoop.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/remote/MatchServerAddress.h"
#include "kit/gamekit/remote/RefusedMatchService.h"
#include "kit/gamekit/remote/RemoteMatchService.h"
#include "online/center/EmbeddedMatchService.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace kit;

// Four settings pick the backend. The empty setting gives the embedded service. An https address
// gives the remote service, and so does a plain-http address of 127.0.0.1. A plain-http address of
// another host gives the remote service only when the third argument is true.
TEST(MatchServiceFactory, AddressesGiveTheRemoteServiceAndPlainHttpStaysOnThisComputer) {
    EXPECT_TRUE(std::dynamic_pointer_cast<EmbeddedMatchService>(MatchServiceFactory::make("", {})));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<RemoteMatchService>(MatchServiceFactory::make("https://m.example", {})));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<RemoteMatchService>(MatchServiceFactory::make("http://127.0.0.1:9", {})));
    EXPECT_TRUE(std::dynamic_pointer_cast<RemoteMatchService>(
        MatchServiceFactory::make("http://m.example", {}, true)));

    // Each of these settings still yields a service object, but a refusing one, and the refusal
    // only shows when it is asked to authenticate.
    for (const char* setting : {"http://m.example:8080", "http://10.0.0.2", "https://m.example/path"}) {
        auto refused = std::dynamic_pointer_cast<RefusedMatchService>(MatchServiceFactory::make(setting, {}));
        ASSERT_TRUE(refused) << setting;
        // On the virtual clock, runUntilIdle delivers the dispatched answer before the checks
        // below.
        RunLoop::sharedInstance().useVirtualClock();
        std::optional<Error> answered;
        refused->authenticate([&](auto, auto error) { answered = error; });
        RunLoop::sharedInstance().runUntilIdle();
        ASSERT_TRUE(answered) << setting;
        // The address's own error, which the window can put in words; not "cannot be reached".
        EXPECT_EQ(answered->domain, kMatchServerAddressErrorDomain);
        EXPECT_EQ(MatchServerAddress::problemOf(*answered),
                  std::string(setting).find("https") == 0 ? MatchServerAddressProblem::NotJustHostAndPort
                                                          : MatchServerAddressProblem::PlainHttpAcrossNetwork);
        EXPECT_NE(answered->message.find(std::string(setting).find("https") == 0 ? "address" : "https://"),
                  std::string::npos)
            << answered->message;
    }
}

} // namespace
} // namespace velmora
