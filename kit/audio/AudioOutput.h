#pragma once

#include <filesystem>
#include <map>
#include <memory>

#include "kit/audio/AudioClip.h"
#include "kit/audio/AudioSink.h"

namespace kit {

// The program's one audio output: picks the SDL device or the silent sink on first use and keeps
// decoded clips, converted to the device's format, by file. Main thread only.
class AudioOutput {
public:
    static AudioOutput& sharedInstance();

    // Silent when SDL_AUDIODRIVER is "dummy" or no device could be opened.
    bool isSilent();
    // No device could be opened (the dummy driver asked for is a device).
    bool isDeviceMissing();
    AudioSink& sink();

    // The file's sound in the sink's format; null when it cannot be read.
    std::shared_ptr<const AudioClip> clipForFile(const std::filesystem::path& path);

    // Replaces the sink (tests); clips decoded so far are dropped.
    void useSink(std::unique_ptr<AudioSink> sink);

private:
    std::unique_ptr<AudioSink> sink_;
    std::map<std::filesystem::path, std::shared_ptr<const AudioClip>> clips_;
};

} // namespace kit
