// Long polls of many accounts on several addresses, through HTTP on both stores: every place taken,
// a player with no wait still gets one.
#include "server/tests/MatchServerTestSupport.h"

#include <future>
#include <vector>

namespace velmora::matchd {
namespace {

class WaitFloodTest : public MatchServerTest {
protected:
    void SetUp() override {
        // Twelve waits in all (3/4 of the workers), four an address: three addresses fill them.
        workerThreads_ = 16;
        waitsPerAddress_ = 4;
        connectionsPerAddress_ = 512;
        MatchServerTest::SetUp();
    }

    HttpResult pollFrom(const std::string& address, const Player& player, double wait) {
        return request("GET", "/v1/events?wait=" + std::to_string(wait), player.token, {}, wait + 20,
                       {{"X-Forwarded-For", address}});
    }
};

TEST_P(WaitFloodTest, APlayerWithNoWaitGetsOneWhenOtherAddressesHoldEveryPlace) {
    std::vector<Player> attackers;
    for (int i = 0; i < 6; ++i)
        attackers.push_back(createAccount("attacker" + std::to_string(i)));
    const auto honest = createAccount("honest");
    std::vector<std::future<int>> waits;
    for (std::size_t i = 0; i < attackers.size(); ++i) {
        const auto address = "198.51.100." + std::to_string(i / 2);
        for (int twice = 0; twice < 2; ++twice)
            waits.push_back(std::async(std::launch::async, [=, this] {
                // The probe below may hold a place a moment: a refused wait asks again.
                int status = 429;
                for (int tries = 0; tries < 500 && status == 429; ++tries)
                    status = pollFrom(address, attackers[i], 30).status;
                return status;
            }));
        // Both of its waits are in once a third is refused.
        for (int tries = 0; tries < 500 && pollFrom(address, attackers[i], 0.001).status != 429; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(pollFrom("203.0.113.9", honest, 0.5).status, 200) << "shut out by other addresses' waits";
    // Woken by the cut: one of the attackers' waits is answered long before its thirty seconds.
    int answered = 0;
    while (answered == 0)
        for (auto& wait : waits)
            if (wait.valid() && wait.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) {
                EXPECT_EQ(wait.get(), 200);
                ++answered;
            }
    EXPECT_EQ(answered, 1);
    stopServer();
}

INSTANTIATE_TEST_SUITE_P(Stores, WaitFloodTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

} // namespace
} // namespace velmora::matchd
