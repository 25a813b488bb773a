/*
 * Drives AudioMixer::mix on mono 8000 Hz clips. A table of constant-sample voices checks summing,
 * volume scaling and clipping. A second test checks that ended and stopped voices leave the list,
 * while a looping voice stays and keeps its position from one call to the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kit/audio/AudioMixer.h"

using kit::AudioClip;
using kit::AudioVoice;

namespace {

std::shared_ptr<const AudioClip> monoClip(std::vector<int16_t> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = 8000;
    clip->channels = 1;
    clip->samples = std::move(samples);
    return clip;
}

std::vector<int16_t> mixFrames(std::vector<std::shared_ptr<AudioVoice>>& voices, std::size_t frames) {
    // The "silence" case expects zeros, which holds only if mix writes every frame over this
    // prefill.
    std::vector<int16_t> out(frames, 1234); // stale data must be overwritten
    kit::AudioMixer::mix(out.data(), frames, 1, voices);
    return out;
}

} // namespace

TEST(AudioMixer, SumsVoicesAtTheirVolumesAndClips) {
    struct Case {
        const char* name;
        std::vector<std::pair<int16_t, float>> voices; // constant sample, volume
        int16_t expected;
    };
    // Each expected value is the sum of sample × volume (capped at 1), saturated to int16. For
    // example, 30000 + 30000 = 60000 becomes 32767, and a volume of 3 counts as 1.
    const Case cases[] = {
        {"silence", {}, 0},
        {"one voice", {{1000, 1.0f}}, 1000},
        {"two voices add", {{1000, 1.0f}, {-300, 1.0f}}, 700},
        {"half volume", {{1000, 0.5f}}, 500},
        {"volume above one is full", {{1000, 3.0f}}, 1000},
        {"loud sum clips high", {{30000, 1.0f}, {30000, 1.0f}}, 32767},
        {"loud sum clips low", {{-30000, 1.0f}, {-30000, 1.0f}}, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<AudioVoice>> voices;
        for (auto [sample, volume] : c.voices)
            voices.push_back(std::make_shared<AudioVoice>(monoClip(std::vector<int16_t>(64, sample)), volume, false));
        auto out = mixFrames(voices, 16);
        for (int16_t s : out) ASSERT_EQ(s, c.expected);
    }
}

TEST(AudioMixer, EndedAndStoppedVoicesLeaveTheList) {
    auto shortVoice = std::make_shared<AudioVoice>(monoClip({100, 200, 300}), 1.0f, false);
    auto loopVoice = std::make_shared<AudioVoice>(monoClip({1, 2}), 1.0f, true);
    auto stoppedVoice = std::make_shared<AudioVoice>(monoClip(std::vector<int16_t>(8, 5000)), 1.0f, false);
    stoppedVoice->stopped = true;
    std::vector<std::shared_ptr<AudioVoice>> voices{shortVoice, loopVoice, stoppedVoice};

    auto out = mixFrames(voices, 5);
    // Frame by frame, the short voice gives 100, 200, 300 and then ends, and the loop gives 1, 2,
    // 1, 2, 1. The stopped voice adds nothing, so the sums are 101, 202, 301, 2, 1.
    EXPECT_EQ(out, (std::vector<int16_t>{101, 202, 301, 2, 1}));
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0], loopVoice);
    EXPECT_TRUE(shortVoice->stopped);

    // A mix longer than the internal chunk keeps the loop going across chunks.
    out = mixFrames(voices, 3001);
    // After five frames the two-frame loop stands at its second sample, so every even index reads
    // 2, index 3000 included.
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[3000], 2);
}
