/*
 * Mixes playing voices into 16-bit output in fixed chunks, so the audio thread needs no heap
 * memory. For each chunk, samples from every live voice are added into a 32-bit accumulator on the
 * stack and then clipped into the output. A voice that ends, cannot be mixed or was stopped by its
 * player is flagged as stopped. Flagged voices are erased from the list only after the whole
 * buffer is written.
 */
#include "kit/audio/AudioMixer.h"

#include <algorithm>
#include <array>

namespace kit::AudioMixer {

namespace {

// Counted in samples, not frames: 1024 stereo samples are 512 frames.
constexpr std::size_t chunkSamples = 1024;

// Adds up to `count` samples of the voice, wrapping when it loops; returns whether it still sounds.
bool accumulate(AudioVoice& voice, int32_t* acc, std::size_t frames, int channels) {
    const AudioClip& clip = *voice.clip;
    const std::size_t clipFrames = clip.frames();
    // A clip whose channel count differs from the output's cannot be mixed, so it is ended at
    // once.
    if (clipFrames == 0 || clip.channels != channels) return false;
    const float volume = std::clamp(voice.volume.load(std::memory_order_relaxed), 0.0f, 1.0f);
    const bool looping = voice.looping.load(std::memory_order_relaxed);
    std::size_t done = 0;
    while (done < frames) {
        if (voice.position >= clipFrames) {
            if (!looping) return false;
            voice.position = 0;
        }
        // Runs stop at the clip's end; e.g. a 1500-frame clip mixed in 512-frame chunks takes 512,
        // 512, then 476 frames, and the rest of that chunk stays at the zero it was filled with.
        std::size_t run = std::min(frames - done, clipFrames - voice.position);
        const int16_t* src = clip.samples.data() + voice.position * static_cast<std::size_t>(channels);
        int32_t* dst = acc + done * static_cast<std::size_t>(channels);
        for (std::size_t i = 0; i < run * static_cast<std::size_t>(channels); ++i)
            dst[i] += static_cast<int32_t>(static_cast<float>(src[i]) * volume);
        voice.position += run;
        done += run;
    }
    // A non-looping voice that ends exactly on a chunk boundary reports false here, so it is
    // dropped now rather than after one more silent chunk.
    return looping || voice.position < clipFrames;
}

} // namespace

void mix(int16_t* out, std::size_t frames, int channels, std::vector<std::shared_ptr<AudioVoice>>& voices) {
    if (channels <= 0) return;
    // The accumulator holds 1024 samples whatever the channel count, so fewer frames fit in each
    // chunk as channels grow.
    const std::size_t framesPerChunk = std::max<std::size_t>(1, chunkSamples / static_cast<std::size_t>(channels));
    std::array<int32_t, chunkSamples> acc;
    std::size_t written = 0;
    while (written < frames) {
        std::size_t n = std::min(framesPerChunk, frames - written);
        std::fill_n(acc.begin(), n * static_cast<std::size_t>(channels), 0);
        for (auto& voice : voices) {
            // Voices stopped from the main thread are skipped here and erased below.
            if (!voice || voice->stopped.load(std::memory_order_relaxed)) continue;
            if (!accumulate(*voice, acc.data(), n, channels)) voice->stopped.store(true, std::memory_order_relaxed);
        }
        int16_t* dst = out + written * static_cast<std::size_t>(channels);
        for (std::size_t i = 0; i < n * static_cast<std::size_t>(channels); ++i)
            dst[i] = static_cast<int16_t>(std::clamp<int32_t>(acc[i], INT16_MIN, INT16_MAX));
        written += n;
    }
    // Erasing happens once per call, after all chunks, so the voice list never changes while it is
    // being iterated.
    std::erase_if(voices, [](const std::shared_ptr<AudioVoice>& voice) {
        return !voice || voice->stopped.load(std::memory_order_relaxed);
    });
}

} // namespace kit::AudioMixer
