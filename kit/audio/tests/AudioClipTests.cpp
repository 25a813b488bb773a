/*
 * Checks AudioClip against the shipped sounds and against synthetic clips. Every .caf under the
 * resources folder must be 16-bit PCM CAF that decodes to short, audible audio. Unreadable or
 * missing files must fail with a message. Format conversion must keep a short clip's length and
 * level.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kit/audio/AudioClip.h"

namespace fs = std::filesystem;
using kit::AudioClip;

namespace {

fs::path soundsFolder() {
    // With VELMORA_RESOURCES unset, the path is the relative "sounds".
    const char* resources = std::getenv("VELMORA_RESOURCES");
    return fs::path(resources ? resources : "") / "sounds";
}

fs::path scratch(const std::string& name) {
    // One shared folder under the system temp directory, created on demand.
    fs::path folder = fs::temp_directory_path() / "kit_audio_tests";
    fs::create_directories(folder);
    return folder / name;
}

} // namespace

TEST(AudioClip, EveryShippedSoundDecodesAsShortSixteenBitPcm) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(soundsFolder())) {
        // Only .caf files count toward the expected total of 23; anything else in the folder is
        // skipped.
        if (entry.path().extension() != ".caf") continue;
        ++count;
        SCOPED_TRACE(entry.path().filename().string());
        SF_INFO info{};
        // libsndfile reads the header apart from AudioClip, so the container and sample format are
        // checked independently of the decoder under test.
        SNDFILE* file = sf_open(entry.path().c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        sf_close(file);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_CAF);
        EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);

        std::string error;
        auto clip = AudioClip::decodeFile(entry.path(), &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_GT(clip->frames(), 0u);
        // The credits sound may last up to 30 s; every other sound must stay within 2 s.
        EXPECT_LE(clip->duration(), entry.path().stem() == "credits" ? 30.0 : 2.0);
        int16_t peak = 0;
        for (int16_t s : clip->samples) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
        EXPECT_GT(peak, 1000) << "silent sound";
    }
    EXPECT_EQ(count, 23);
}

TEST(AudioClip, UnreadableFilesGiveNothing) {
    fs::path text = scratch("not-a-sound.caf");
    std::ofstream(text) << "caff? no, just text";
    for (const fs::path& path : {text, scratch("missing.caf")}) {
        std::string error;
        EXPECT_FALSE(AudioClip::decodeFile(path, &error)) << path;
        EXPECT_FALSE(error.empty());
    }
}

TEST(AudioClip, ConversionKeepsEveryFrameOfAShortClip) {
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = 44100;
    clip->channels = 1;
    clip->samples.assign(441, 8000); // 10 ms, shorter than one device buffer

    // 441 frames at 44100 Hz is 10 ms, which at 48000 Hz is 480 frames; the tolerance allows a
    // couple of frames either way.
    auto converted = AudioClip::convert(clip, 48000, 2);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->sampleRate, 48000);
    EXPECT_EQ(converted->channels, 2);
    EXPECT_NEAR(static_cast<double>(converted->frames()), 480.0, 2.0);
    // The middle of a constant signal stays constant, the same on both sides.
    std::size_t mid = converted->frames() / 2 * 2;
    // mid is the interleaved index of the middle frame's left sample: 480 frames gives 240 × 2 =
    // 480, and mid + 1 is that frame's right sample.
    EXPECT_NEAR(converted->samples[mid], 8000, 200);
    EXPECT_EQ(converted->samples[mid], converted->samples[mid + 1]);

    // The same rate and channel count give back the same pointer, not a copy; a target rate of
    // zero gives null.
    EXPECT_EQ(AudioClip::convert(clip, 44100, 1), clip) << "same format is the same clip";
    EXPECT_FALSE(AudioClip::convert(clip, 0, 2));
}
