#pragma once

#include <SDL.h>

#include <memory>
#include <mutex>
#include <vector>

#include "kit/audio/AudioSink.h"

namespace kit {

// Mixes voices on an SDL2 audio device (16-bit samples, the device's rate and channels).
class SdlAudioSink final : public AudioSink {
public:
    // Opens the default device; null when the audio subsystem or the device cannot be opened.
    static std::unique_ptr<SdlAudioSink> open();
    ~SdlAudioSink() override;

    bool isSilent() const override { return false; }
    int sampleRate() const override { return spec_.freq; }
    int channels() const override { return spec_.channels; }
    void start(std::shared_ptr<AudioVoice> voice) override;
    void stop(const std::shared_ptr<AudioVoice>& voice) override;

private:
    SdlAudioSink();
    static void fill(void* userData, Uint8* stream, int length);

    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    std::mutex mutex_;
    std::vector<std::shared_ptr<AudioVoice>> voices_;
};

} // namespace kit
