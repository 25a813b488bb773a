#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "kit/audio/AudioClip.h"

namespace kit {

// One sound being played: shared between the player (main thread) and the mixing thread.
struct AudioVoice {
    AudioVoice(std::shared_ptr<const AudioClip> clip, float volume, bool looping)
        : clip(std::move(clip)), volume(volume), looping(looping) {}

    const std::shared_ptr<const AudioClip> clip; // already in the sink's rate and channel count
    std::atomic<float> volume;
    std::atomic<bool> looping;
    std::atomic<bool> stopped{false};
    std::size_t position = 0; // next frame; touched by the mixing thread only
};

} // namespace kit
