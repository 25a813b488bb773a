// Floods of sign-ins through HTTP on both stores: what they may take from other players.
#include "server/tests/MatchServerTestSupport.h"

#include <future>
#include <vector>

namespace velmora::matchd {
namespace {

using kit::MatchJson;

class AccountFloodTest : public MatchServerTest {
protected:
    void SetUp() override {
        // One hashing thread and few workers: sign-ins waiting for hashes could hold them all.
        workerThreads_ = 32;
        hashingThreads_ = 1;
        // Every client here connects from loopback: the flood's addresses come from the proxy header.
        connectionsPerAddress_ = 512;
        MatchServerTest::SetUp();
    }

    HttpResult signInFrom(const std::string& address, const std::string& name, const std::string& password) {
        const auto credentials = MatchJson::write(kit::Dictionary{{"name", name}, {"password", password}});
        return request("POST", "/v1/sessions", {}, credentials, 60, {{"X-Forwarded-For", address}});
    }
};

// Thirty addresses, four sign-ins each at once, to names nobody has.
TEST_P(AccountFloodTest, SignInsWaitingForHashesNeverHoldTheWorkersOfOtherRoutes) {
    createAccount("alice");
    std::vector<std::future<int>> flood;
    for (int address = 0; address < 30; ++address)
        for (int i = 0; i < 4; ++i)
            flood.push_back(std::async(std::launch::async, [this, address, i] {
                return signInFrom("198.51.100." + std::to_string(address), "nobody" + std::to_string(i), "guess-1")
                    .status;
            }));
    const auto health = request("GET", "/v1/health");
    int wrong = 0, busy = 0;
    for (auto& attempt : flood) {
        const int status = attempt.get();
        wrong += status == 401;
        busy += status == 503;
    }
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(wrong + busy, 120);
    EXPECT_GT(busy, 0) << "every sign-in waited for its hash, each holding a worker";
    // The owner, once the flood is over, signs in from an address that took part and from another.
    for (const char* address : {"198.51.100.4", "203.0.113.9"})
        EXPECT_EQ(signInFrom(address, "alice", "password1").status, 200) << address;
}

INSTANTIATE_TEST_SUITE_P(Stores, AccountFloodTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

} // namespace
} // namespace velmora::matchd
