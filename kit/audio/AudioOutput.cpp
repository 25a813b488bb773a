/*
 * Owns the program's audio sink and a cache of decoded clips, creating the sink on the first
 * question asked of it. With the dummy SDL driver the sink is silent and SDL is never tried.
 * Otherwise a failed device open falls back to a silent sink, so callers always get a sink. Clips
 * are converted to the sink's format before they are cached, which is why replacing the sink
 * clears the cache.
 */
#include "kit/audio/AudioOutput.h"

#include <cstdlib>
#include <cstring>

#include "kit/audio/SdlAudioSink.h"
#include "kit/audio/SilentAudioSink.h"
#include "kit/foundation/Log.h"

namespace kit {

namespace {

bool dummyDriverRequested() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Only the exact value "dummy" counts; any other driver name still tries the SDL device.
    return driver && std::strcmp(driver, "dummy") == 0;
}

std::unique_ptr<AudioSink> openSink() {
    if (!dummyDriverRequested()) {
        if (auto device = SdlAudioSink::open()) return device;
        logWarning("No audio device: the game plays without sound");
        // The silent fallback here is built with true, unlike the one below for the dummy driver.
        return std::make_unique<SilentAudioSink>(true);
    }
    return std::make_unique<SilentAudioSink>();
}

} // namespace

AudioOutput& AudioOutput::sharedInstance() {
    // Never destroyed: players owned by other program-wide objects stop their voices during exit.
    static AudioOutput* output = new AudioOutput;
    return *output;
}

AudioSink& AudioOutput::sink() {
    // Opened on first use, so any call that needs the sink, isSilent included, may open the
    // device.
    if (!sink_) sink_ = openSink();
    return *sink_;
}

bool AudioOutput::isSilent() { return sink().isSilent(); }

bool AudioOutput::isDeviceMissing() { return sink().isDeviceMissing(); }

void AudioOutput::useSink(std::unique_ptr<AudioSink> sink) {
    sink_ = std::move(sink);
    clips_.clear();
}

std::shared_ptr<const AudioClip> AudioOutput::clipForFile(const std::filesystem::path& path) {
    // Only successes are cached: a file that fails to decode or convert is read again on the next
    // call.
    if (auto found = clips_.find(path); found != clips_.end()) return found->second;
    auto clip = AudioClip::decodeFile(path);
    if (!clip) return nullptr;
    AudioSink& target = sink();
    // A sink reporting 0 for rate or channels takes clips as they were decoded.
    if (target.sampleRate() > 0 && target.channels() > 0)
        clip = AudioClip::convert(clip, target.sampleRate(), target.channels());
    if (clip) clips_.emplace(path, clip);
    return clip;
}

} // namespace kit
