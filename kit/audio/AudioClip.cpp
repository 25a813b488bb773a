/*
 * Turns sound files into AudioClip values and converts clips to another rate and channel count.
 * Decoding reads every frame with libsndfile as 16-bit samples. Conversion hands a copy of those
 * samples to SDL's audio converter and returns a new clip, leaving the input unchanged. Any
 * failure yields null rather than a partial clip.
 */
#include "kit/audio/AudioClip.h"

#include <SDL.h>
#include <sndfile.h>

#include <cstring>
#include <limits>

namespace kit {

namespace {

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// Keeps SDL's converter inside its int-sized buffer arithmetic.
constexpr std::size_t maxConvertibleBytes = std::numeric_limits<int>::max() / 16;

} // namespace

std::shared_ptr<const AudioClip> AudioClip::decodeFile(const std::filesystem::path& path, std::string* error) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        // With no file handle, libsndfile reports the error from the last failed open.
        if (error) *error = sf_strerror(nullptr);
        return nullptr;
    }
    // A negative frame count or no channels would make the buffer size meaningless, so such files
    // are refused before anything is allocated.
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        if (error) *error = "unsupported sound layout";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = info.samplerate;
    clip->channels = info.channels;
    clip->samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    // sf_readf_short counts in frames and converts whatever the file holds to 16-bit samples.
    sf_count_t read = sf_readf_short(file.get(), clip->samples.data(), info.frames);
    if (read < 0 || sf_error(file.get()) != SF_ERR_NO_ERROR) {
        if (error) *error = sf_strerror(file.get());
        return nullptr;
    }
    // A file may give fewer frames than its header announced, so the buffer shrinks to what was
    // actually read.
    clip->samples.resize(static_cast<std::size_t>(read) * static_cast<std::size_t>(info.channels));
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::convert(const std::shared_ptr<const AudioClip>& clip, int sampleRate,
                                                    int channels) {
    if (!clip || channels <= 0 || channels > 8 || sampleRate <= 0) return nullptr;
    // The same shared clip comes back, without copying, when the format already matches.
    if (clip->sampleRate == sampleRate && clip->channels == channels) return clip;
    std::size_t bytes = clip->samples.size() * sizeof(int16_t);
    if (bytes > maxConvertibleBytes) return nullptr;

    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), clip->sampleRate,
                                  AUDIO_S16SYS, static_cast<Uint8>(channels), sampleRate);
    if (built < 0) return nullptr;

    // SDL converts in place and needs len × len_mult bytes; e.g. mono at 22050 Hz to stereo at
    // 44100 Hz roughly quadruples the data.
    std::vector<Uint8> buffer(bytes * static_cast<std::size_t>(cvt.len_mult) + 64);
    std::memcpy(buffer.data(), clip->samples.data(), bytes);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(bytes);
    // SDL_BuildAudioCVT returns 0 when no conversion is needed; the samples are then taken over
    // unchanged and len_cvt is not used.
    if (built > 0 && SDL_ConvertAudio(&cvt) != 0) return nullptr;

    auto converted = std::make_shared<AudioClip>();
    converted->sampleRate = sampleRate;
    converted->channels = channels;
    std::size_t outBytes = built > 0 ? static_cast<std::size_t>(cvt.len_cvt) : bytes;
    // len_cvt is the converted length in bytes; the division by sample size drops any odd trailing
    // byte.
    converted->samples.resize(outBytes / sizeof(int16_t));
    std::memcpy(converted->samples.data(), buffer.data(), converted->samples.size() * sizeof(int16_t));
    return converted;
}

} // namespace kit
