/*
 * Tests SoundManager through a subclass that records each player request with its name, the clock
 * time and whether a file was found, while still making the real players. The fixture pairs the
 * services fixture with a fresh recorder and moves time by advancing the shared run loop. That
 * lets scheduled flips, player removal and the credits fade be checked at exact moments. The tests
 * cover effect names, random variants, delayed flips that honour the sound setting, player
 * lifetime, silence with sound off or no file, and the looping credits music with its fade-out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/services/Services.h"
#include "core/services/Settings.h"
#include "core/services/SoundManager.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Random.h"
#include "ServicesTestSupport.h"

using namespace velmora;

namespace {

// Records every player it makes; the players are real ones over the shipped sounds, on the silent sink.
class RecordingSoundManager : public SoundManager {
public:
    // Delegates to the base so playback is unchanged; found is false exactly when the base
    // returned no player.
    std::shared_ptr<kit::AudioPlayer> playerWithSoundNamed(const std::string& name) override {
        auto player = SoundManager::playerWithSoundNamed(name);
        // The flip test expects times of 0.1 and 0.2 here, so this clock follows run-loop
        // advances.
        made.push_back({name, kit::Clock::mediaTime(), player != nullptr});
        return player;
    }
    struct Made {
        std::string name;
        double time;
        bool found;
    };
    std::vector<Made> made;

    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& m : made) result.push_back(m.name);
        return result;
    }
};

class SoundManagerTest : public ::testing::Test {
protected:
    // Moves time forward on the shared run loop, firing whatever was scheduled within that span.
    void advance(double seconds) { kit::RunLoop::sharedInstance().advance(seconds); }

    servicestest::ServicesFixture fixture_;
    // Google Test builds the fixture anew for each test, so every test starts with an empty
    // record.
    std::shared_ptr<RecordingSoundManager> sounds = std::make_shared<RecordingSoundManager>();
};

} // namespace

TEST_F(SoundManagerTest, EachEffectPlaysItsSound) {
    // Pairs each effect, as a pointer to member, with the sound name it must request.
    const std::pair<void (SoundManager::*)(), const char*> effects[] = {
        {&SoundManager::playSplash, "splash"},       {&SoundManager::playMenu, "menu"},
        {&SoundManager::playValid, "valid"},         {&SoundManager::playFortifyDrag, "fortify_a"},
        {&SoundManager::playFortifyRelease, "fortify_b"}, {&SoundManager::playTileAI, "tile_ai"},
        {&SoundManager::playSelect, "select"},       {&SoundManager::playStart, "start"},
        {&SoundManager::playAlert, "alert"},         {&SoundManager::playThink, "think"},
        {&SoundManager::playIdea, "idea"},           {&SoundManager::playAI, "ia"},
        {&SoundManager::playBack, "back"},
    };
    for (auto [play, name] : effects) {
        (sounds.get()->*play)();
        ASSERT_FALSE(sounds->made.empty());
        EXPECT_EQ(sounds->made.back().name, name);
        EXPECT_TRUE(sounds->made.back().found) << name << " is shipped";
    }
    sounds->playTile(0);
    sounds->playTile(1);
    // playTile(n) requests the sound "tile_n".
    EXPECT_EQ(sounds->made[sounds->made.size() - 2].name, "tile_0");
    EXPECT_EQ(sounds->made.back().name, "tile_1");
    EXPECT_TRUE(sounds->made.back().found);
    // No time has passed, so every player made is still kept in players().
    EXPECT_EQ(sounds->players().size(), sounds->made.size()) << "every player kept while it sounds";
}

TEST_F(SoundManagerTest, VariantsAreOneToThree) {
    // A fixed seed keeps the sequence repeatable; sixty draws each are expected to reach all three
    // variants.
    kit::Random::sharedInstance().seed(7);
    std::set<std::string> captures, victories;
    for (int i = 0; i < 60; ++i) {
        sounds->playCapture();
        captures.insert(sounds->made.back().name);
        sounds->playVictory();
        victories.insert(sounds->made.back().name);
    }
    EXPECT_EQ(captures, (std::set<std::string>{"capture_1", "capture_2", "capture_3"}));
    EXPECT_EQ(victories, (std::set<std::string>{"victory_1", "victory_2", "victory_3"}));
    // Also requires all six variant files to be shipped.
    for (const auto& m : sounds->made) EXPECT_TRUE(m.found) << m.name;
}

TEST_F(SoundManagerTest, FlipsRepeatEveryTenthOfASecondAndCheckTheSettingWhenTheyFire) {
    // Flips are only scheduled, a tenth of a second apart; after 0.25 s the ones at 0.1 and 0.2
    // have fired, and with sound then off any later flip makes no player.
    sounds->playConquerWithCount(3);
    EXPECT_TRUE(sounds->made.empty());
    advance(0.25);
    ASSERT_EQ(sounds->made.size(), 2u);
    EXPECT_NEAR(sounds->made[0].time, 0.1, 1e-9);
    EXPECT_NEAR(sounds->made[1].time, 0.2, 1e-9);
    Services::settings()->setSoundEnabled(false);
    advance(1.0);
    EXPECT_EQ(sounds->names(), (std::vector<std::string>{"flip", "flip"}));

    // A count of zero schedules nothing, even once all pending work has run.
    sounds->playConquerWithCount(0);
    kit::RunLoop::sharedInstance().runUntilIdle();
    EXPECT_EQ(sounds->made.size(), 2u);
}

TEST_F(SoundManagerTest, PlayersLeaveTheListWhenTheyFinish) {
    sounds->playMenu();
    sounds->playSplash();
    ASSERT_EQ(sounds->players().size(), 2u);
    // players() keeps start order; the menu sound must be the shorter one for the next steps to
    // hold.
    double menuLength = sounds->players()[0]->duration();
    double splashLength = sounds->players()[1]->duration();
    ASSERT_LT(menuLength, splashLength);
    // Just past the menu's length, only the menu player has left the list.
    advance(menuLength + 0.01);
    ASSERT_EQ(sounds->players().size(), 1u);
    EXPECT_EQ(sounds->players()[0]->url().stem(), "splash");
    advance(splashLength);
    EXPECT_TRUE(sounds->players().empty());
}

TEST_F(SoundManagerTest, NothingPlaysWithSoundOffOrWithoutAFile) {
    // An unknown name is still requested (found false) but nothing is kept.
    sounds->playSoundNamed("no_such_sound");
    EXPECT_TRUE(sounds->players().empty());
    ASSERT_EQ(sounds->made.size(), 1u);
    EXPECT_FALSE(sounds->made[0].found);

    // With sound off no player is even requested, so made keeps only the missing-file entry, and
    // credits do not start.
    Services::settings()->setSoundEnabled(false);
    sounds->playMenu();
    sounds->playVictory();
    sounds->playCredits();
    EXPECT_EQ(sounds->made.size(), 1u) << "no player is even made";
    EXPECT_FALSE(sounds->isPlayingCredits());
}

TEST_F(SoundManagerTest, CreditsLoopStartOnceAndFadeOutInNineSteps) {
    // The second call while the music plays starts nothing, leaving a single "credits" request.
    sounds->playCredits();
    sounds->playCredits();
    ASSERT_TRUE(sounds->isPlayingCredits());
    auto music = sounds->creditPlayer();
    ASSERT_TRUE(music);
    // -1 loops without end, as the 30-second check below confirms.
    EXPECT_EQ(music->numberOfLoops(), -1);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(sounds->names(), std::vector<std::string>{"credits"});
    EXPECT_TRUE(sounds->players().empty()) << "the music is not an effect";

    advance(30.0);
    EXPECT_TRUE(music->isPlaying()) << "loops past its length";

    // Stopping drops the volume to 0.9 at once, then by 0.1 each tenth of a second: eight advances
    // give nine samples, 0.9 down to 0.1.
    sounds->stopCredits();
    std::vector<float> volumes{music->volume()};
    for (int step = 0; step < 8; ++step) {
        advance(0.1);
        volumes.push_back(music->volume());
    }
    const float expected[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f};
    for (std::size_t i = 0; i < volumes.size(); ++i) EXPECT_NEAR(volumes[i], expected[i], 1e-5) << i;
    // A request during the fade is ignored and credits still count as playing.
    sounds->playCredits();
    EXPECT_EQ(sounds->made.size(), 1u) << "still fading: no new start";
    EXPECT_TRUE(sounds->isPlayingCredits());

    advance(0.1); // the ninth step, 0.9 s after the stop, finds the volume at 0.1 and ends the fade
    EXPECT_FALSE(sounds->isPlayingCredits());
    EXPECT_FALSE(music->isPlaying());

    // Once the fade has ended, a request makes a new player at full volume.
    sounds->playCredits();
    ASSERT_EQ(sounds->made.size(), 2u);
    EXPECT_NE(sounds->creditPlayer(), music) << "a new player, from the beginning";
    EXPECT_FLOAT_EQ(sounds->creditPlayer()->volume(), 1.0f);
}

TEST_F(SoundManagerTest, StopCreditsWhenNotPlayingDoesNothing) {
    sounds->stopCredits();
    EXPECT_FALSE(sounds->isPlayingCredits());
    EXPECT_TRUE(sounds->made.empty());
}
