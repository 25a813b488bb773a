#pragma once

#include "kit/audio/AudioSink.h"

namespace kit {

// The sink without a device: voices are accepted and dropped. Players keep their timing on the run
// loop's clock, so they still finish when the sound would have ended.
class SilentAudioSink final : public AudioSink {
public:
    // `deviceMissing`: stands in for a device that could not be opened, rather than one not wanted.
    explicit SilentAudioSink(bool deviceMissing = false)
        : deviceMissing_(deviceMissing) {}

    bool isSilent() const override { return true; }
    bool isDeviceMissing() const override { return deviceMissing_; }
    int sampleRate() const override { return 0; }
    int channels() const override { return 0; }
    void start(std::shared_ptr<AudioVoice>) override {}
    void stop(const std::shared_ptr<AudioVoice>& voice) override {
        if (voice) voice->stopped = true;
    }

private:
    bool deviceMissing_;
};

} // namespace kit
