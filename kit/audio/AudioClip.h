#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// Decoded sound: interleaved signed 16-bit samples at one rate, ready to mix.
struct AudioClip {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double duration() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }

    // Reads a sound file with libsndfile (CAF, WAV, ... in PCM, float, u-law or a-law); null when the
    // file is missing or cannot be decoded, with the reason in `error` when given.
    static std::shared_ptr<const AudioClip> decodeFile(const std::filesystem::path& path,
                                                       std::string* error = nullptr);

    // The same sound at another rate and channel count (SDL_AudioCVT keeps every frame, also the tail
    // of short clips). Returns the clip itself when nothing changes, null when SDL cannot convert.
    static std::shared_ptr<const AudioClip> convert(const std::shared_ptr<const AudioClip>& clip,
                                                    int sampleRate, int channels);
};

} // namespace kit
