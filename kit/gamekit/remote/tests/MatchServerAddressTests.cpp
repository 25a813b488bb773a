// The addresses the remote service takes and those it refuses.
#include "kit/gamekit/remote/MatchServerAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kit;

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
        // A wrong verdict on validity ends the test. Refused settings have nothing more to check,
        // so the loop moves on.
        ASSERT_EQ(address.ok(), c.valid) << c.setting;
        if (!address) continue;
        EXPECT_EQ(address->isLoopback(), c.loopback) << c.setting;
        if (*c.text) {
            EXPECT_EQ(address->text, c.text);
        }
    }
}

} // namespace
