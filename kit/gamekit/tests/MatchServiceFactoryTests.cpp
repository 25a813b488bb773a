// Which backend a setting gives, and the addresses the remote one refuses.
#include "kit/foundation/RunLoop.h"
#include "kit/gamekit/EmbeddedMatchService.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/MatchServiceFactory.h"
#include "kit/gamekit/remote/MatchServerAddress.h"
#include "kit/gamekit/remote/RefusedMatchService.h"
#include "kit/gamekit/remote/RemoteMatchService.h"

#include <gtest/gtest.h>

namespace {

using namespace kit;

// Each case gives a setting, whether parsing succeeds, whether the result is loopback, and its
// normalised text; an empty text skips the text check.
TEST(MatchServerAddress, OnlySchemeHostAndPortAreTaken) {
    struct Case {
        const char* setting;
        bool valid;
        bool loopback;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8080", true, true, "http://127.0.0.1:8080"},
        {"http://127.9.3.1", true, true, "http://127.9.3.1"},
        {"http://localhost:80/", true, true, "http://localhost:80"},
        {"http://[::1]:8080", true, true, "http://[::1]:8080"},
        {"https://matches.example:8443", true, false, "https://matches.example:8443"},
        {"http://192.168.1.4:8080", true, false, ""},
        {"http://127.0.0.1.evil.example", true, false, ""},
        {"http://localhost.evil.example", true, false, ""},
        {"http://127.0.0.1@evil.example", false, false, ""},
        {"http://host:8080/v1", false, false, ""},
        {"http://host:99999", false, false, ""},
        {"http://host:port", false, false, ""},
        {"http://:8080", false, false, ""},
        {"http://[::1", false, false, ""},
        {"ftp://host", false, false, ""},
    };
    for (const auto& c : cases) {
        auto address = MatchServerAddress::parse(c.setting);
        ASSERT_EQ(address.ok(), c.valid) << c.setting;
        // Failed parses have nothing further to check.
        if (!address) continue;
        EXPECT_EQ(address->isLoopback(), c.loopback) << c.setting;
        if (*c.text) {
            EXPECT_EQ(address->text, c.text);
        }
    }
}

// An empty setting gives the embedded service; an https address or a loopback http address gives
// the remote one; plain http to another host does so only when the third argument is true.
TEST(MatchServiceFactory, AddressesGiveTheRemoteServiceAndPlainHttpStaysOnThisComputer) {
    EXPECT_TRUE(std::dynamic_pointer_cast<EmbeddedMatchService>(MatchServiceFactory::make("", {})));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<RemoteMatchService>(MatchServiceFactory::make("https://m.example", {})));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<RemoteMatchService>(MatchServiceFactory::make("http://127.0.0.1:9", {})));
    EXPECT_TRUE(std::dynamic_pointer_cast<RemoteMatchService>(
        MatchServiceFactory::make("http://m.example", {}, true)));

    // Two plain-http settings naming a host that is not loopback, and one https setting carrying a
    // path.
    for (const char* setting : {"http://m.example:8080", "http://10.0.0.2", "https://m.example/path"}) {
        auto refused = std::dynamic_pointer_cast<RefusedMatchService>(MatchServiceFactory::make(setting, {}));
        ASSERT_TRUE(refused) << setting;
        // With the virtual clock, runUntilIdle delivers the refused service's answer without any
        // real waiting.
        RunLoop::sharedInstance().useVirtualClock();
        std::optional<Error> answered;
        // The callback keeps only the error, which must be set for a refused address.
        refused->authenticate([&](auto, auto error) { answered = error; });
        RunLoop::sharedInstance().runUntilIdle();
        ASSERT_TRUE(answered) << setting;
        // The address's own error, which the window can put in words; not "cannot be reached".
        EXPECT_EQ(answered->domain, kMatchServerAddressErrorDomain);
        // The https setting is refused for its path, the http settings for sending plain http
        // across the network.
        EXPECT_EQ(MatchServerAddress::problemOf(*answered),
                  std::string(setting).find("https") == 0 ? MatchServerAddressProblem::NotJustHostAndPort
                                                          : MatchServerAddressProblem::PlainHttpAcrossNetwork);
        EXPECT_NE(answered->message.find(std::string(setting).find("https") == 0 ? "address" : "https://"),
                  std::string::npos)
            << answered->message;
    }
}

} // namespace
