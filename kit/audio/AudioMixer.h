#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/audio/AudioVoice.h"

namespace kit {

// Sums voices into an output buffer; runs on the audio thread, so it never allocates.
namespace AudioMixer {

// Writes `frames` frames of `channels` interleaved samples to `out`: the sum of every voice at its
// volume, clipped to 16 bits. Voices that were stopped or reached their end (and do not loop) are
// removed from `voices` (erasing keeps the vector's capacity).
void mix(int16_t* out, std::size_t frames, int channels, std::vector<std::shared_ptr<AudioVoice>>& voices);

} // namespace AudioMixer
} // namespace kit
