/*
 * Tests AudioPlayer timing on the run loop's virtual clock with the silent sink. A generated
 * half-second file must report its end once and on time, and loops must stretch that time. Endless
 * loops, stop() and destroying the player must report nothing, and volume must stay within 0..1.
 * The fixture advances the clock in small steps and copies the simulated time into the recorder,
 * so each finish records when it arrived.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "kit/audio/AudioOutput.h"
#include "kit/audio/AudioPlayer.h"
#include "kit/foundation/RunLoop.h"

namespace fs = std::filesystem;
using kit::AudioPlayer;

namespace {

// A 0.5 s tone written with libsndfile, so the expected timing does not hang on the shipped sounds.
fs::path halfSecondSound() {
    // One file per process: CTest runs the tests of this program side by side.
    fs::path path = fs::temp_directory_path() / "kit_audio_tests" /
                    ("half-second-" + std::to_string(::getpid()) + ".caf");
    fs::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<short> samples(4000);
    // 4000 samples at 8000 Hz is 0.5 s; the ramp repeats every 40 samples, from -10000 up to 9500.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<short>((i % 40) * 500 - 10000);
    sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return path;
}

struct Recorder : kit::AudioPlayerDelegate {
    std::vector<std::pair<double, bool>> finishes;
    void audioPlayerDidFinishPlaying(AudioPlayer&, bool successfully) override {
        finishes.emplace_back(elapsed, successfully);
    }
    double elapsed = 0;
};

class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The virtual clock moves only with advance(), so timers fire by the test's steps, not by
        // wall time.
        kit::RunLoop::sharedInstance().useVirtualClock();
        player = AudioPlayer::withContentsOfFile(halfSecondSound());
        ASSERT_TRUE(player);
        player->setDelegate(recorder);
    }
    void advance(double seconds, int steps) {
        for (int i = 0; i < steps; ++i) {
            // Stepping in pieces records a finish at the step it fell in, accurate to within
            // seconds / steps.
            kit::RunLoop::sharedInstance().advance(seconds / steps);
            recorder->elapsed += seconds / steps;
        }
    }
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<AudioPlayer> player;
};

} // namespace

TEST(AudioOutput, DummyDriverGivesTheSilentSink) {
    // The test environment must select SDL's dummy driver, and with it the shared output is the
    // silent sink.
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    EXPECT_TRUE(kit::AudioOutput::sharedInstance().isSilent());
}

TEST_F(AudioPlayerTest, ReportsTheEndOnTimeOnTheRunLoopClock) {
    EXPECT_DOUBLE_EQ(player->duration(), 0.5);
    ASSERT_TRUE(player->play());
    EXPECT_FALSE(player->play()) << "already playing";
    // 49 steps of 0.01 s reach 0.49 s, just before the 0.5 s end; the two further steps reach 0.51
    // s, past it.
    advance(0.49, 49);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(recorder->finishes.empty());
    advance(0.02, 2);
    ASSERT_EQ(recorder->finishes.size(), 1u);
    EXPECT_TRUE(recorder->finishes[0].second);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(AudioPlayerTest, LoopsRepeatBeforeTheEnd) {
    // Two loops mean three plays, 1.5 s in all: nothing by 1.49 s, one finish by 1.51 s.
    player->setNumberOfLoops(2);
    player->play();
    advance(1.49, 149);
    EXPECT_TRUE(recorder->finishes.empty());
    advance(0.02, 2);
    EXPECT_EQ(recorder->finishes.size(), 1u);
}

TEST_F(AudioPlayerTest, EndlessLoopAndStopNeverReportAnEnd) {
    player->setNumberOfLoops(-1);
    player->play();
    advance(5.0, 10);
    EXPECT_TRUE(player->isPlaying());
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    kit::RunLoop::sharedInstance().runUntilIdle();
    EXPECT_TRUE(recorder->finishes.empty());

    player->setNumberOfLoops(0);
    player->play();
    // Dropping the last reference before the run loop runs checks that a destroyed player's
    // pending end is never delivered.
    player.reset(); // a freed player reports nothing
    kit::RunLoop::sharedInstance().runUntilIdle();
    EXPECT_TRUE(recorder->finishes.empty());
}

TEST_F(AudioPlayerTest, VolumeStaysBetweenZeroAndOne) {
    for (auto [set, expected] : std::vector<std::pair<float, float>>{{0.4f, 0.4f}, {-1.0f, 0.0f}, {7.0f, 1.0f}}) {
        player->setVolume(set);
        EXPECT_FLOAT_EQ(player->volume(), expected);
    }
}
