#pragma once

#include <memory>

#include "kit/audio/AudioVoice.h"

namespace kit {

// Where voices sound: an audio device, or nowhere.
class AudioSink {
public:
    virtual ~AudioSink() = default;

    virtual bool isSilent() const = 0;
    // True only when the machine has no audio device to open (a silent sink asked for is not).
    virtual bool isDeviceMissing() const { return false; }
    // The rate and channel count that voices must have; 0 when any will do.
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    virtual void start(std::shared_ptr<AudioVoice> voice) = 0;
    virtual void stop(const std::shared_ptr<AudioVoice>& voice) = 0;
};

} // namespace kit
