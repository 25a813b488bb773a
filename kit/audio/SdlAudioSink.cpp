/*
 * Plays voices through an SDL2 device: open() initialises audio, sends ALSA's diagnostics to the
 * debug log and opens the default device with fill() as SDL's callback and the sink as its user
 * data. start() adds voices to a list shared with SDL's audio thread. fill() hands that list to
 * AudioMixer under the same mutex, so the mixer reads and prunes it there. stop() only flags the
 * voice, and the mixer drops flagged voices on a later pass.
 */
#include "kit/audio/SdlAudioSink.h"

#include "kit/audio/AudioMixer.h"
#include "kit/foundation/Log.h"

#include <alsa/asoundlib.h>
#include <cstdarg>
#include <cstdio>

namespace kit {

namespace {

// The sound library's complaints (no card, a default device it cannot open) are detail for
// `--verbose`, not lines on every start.
void logAlsaMessage(const char* file, int line, const char* function, int error, const char* format, ...) {
    // Messages longer than the buffer are cut short by vsnprintf rather than written past it.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    logDebug(std::string("ALSA ") + (file ? file : "") + ":" + std::to_string(line) + " " +
             (function ? function : "") + ": " + text + (error ? std::string(" (") + snd_strerror(error) + ")" : ""));
}

// Room for this many voices at once without the mixing thread ever growing the list.
constexpr std::size_t reservedVoices = 128;
} // namespace

std::unique_ptr<SdlAudioSink> SdlAudioSink::open() {
    // Installed before SDL opens ALSA, so the messages from probing devices already go to the
    // debug log.
    snd_lib_error_set_handler(&logAlsaMessage);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    std::unique_ptr<SdlAudioSink> sink(new SdlAudioSink());
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // The device may change the frame rate and channel count, so spec_ holds what was granted. It
    // may not change the sample format, which lets fill() treat the stream as int16_t.
    want.samples = 1024;
    want.callback = &SdlAudioSink::fill;
    want.userdata = sink.get();
    sink->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &sink->spec_,
                                        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    // On failure the sink is destroyed with device_ still 0, so its destructor skips the quit and
    // this line balances the single init.
    if (sink->device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return sink;
}

SdlAudioSink::SdlAudioSink() { voices_.reserve(reservedVoices); }

SdlAudioSink::~SdlAudioSink() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioSink::start(std::shared_ptr<AudioVoice> voice) {
    if (!voice) return;
    {
        std::lock_guard lock(mutex_);
        if (voices_.size() == voices_.capacity()) return; // full: drop rather than allocate under the lock
        voices_.push_back(std::move(voice));
    }
    // SDL opens devices paused; the first started voice unpauses it, and later calls change
    // nothing.
    SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioSink::stop(const std::shared_ptr<AudioVoice>& voice) {
    if (voice) voice->stopped = true;
}

void SdlAudioSink::fill(void* userData, Uint8* stream, int length) {
    auto* self = static_cast<SdlAudioSink*>(userData);
    // Bytes become frames: a 4096-byte request on a stereo device is 4096 / (2 × 2) = 1024 frames.
    const std::size_t frames = static_cast<std::size_t>(length) / (sizeof(int16_t) * self->spec_.channels);
    std::lock_guard lock(self->mutex_);
    AudioMixer::mix(reinterpret_cast<int16_t*>(stream), frames, self->spec_.channels, self->voices_);
}

} // namespace kit
