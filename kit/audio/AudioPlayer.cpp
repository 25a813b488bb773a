/*
 * Plays a cached clip by creating a fresh voice for each play and handing it to the shared
 * output's sink. The end of a finite playback is timed by a run-loop perform keyed by this player.
 * When that timer fires, the voice is stopped and the delegate told. Stopping and destruction
 * cancel the timer first, so the delegate hears only of natural ends. Volume and looping changes
 * reach a live voice through its atomic fields.
 */
#include "kit/audio/AudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "kit/audio/AudioOutput.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"

namespace kit {

namespace {
constexpr const char* finishKey = "finish";
}

std::shared_ptr<AudioPlayer> AudioPlayer::withContentsOfFile(const std::filesystem::path& path) {
    auto clip = AudioOutput::sharedInstance().clipForFile(path);
    if (!clip || clip->frames() == 0) return nullptr;
    // The shared_ptr is built from new because the constructor is private, where make_shared
    // cannot reach it.
    return std::shared_ptr<AudioPlayer>(new AudioPlayer(path, std::move(clip)));
}

AudioPlayer::AudioPlayer(std::filesystem::path path, std::shared_ptr<const AudioClip> clip)
    : path_(std::move(path)), clip_(std::move(clip)) {}

AudioPlayer::~AudioPlayer() {
    cancelFinish();
    // The voice is flagged directly rather than through the sink, so the mixer drops it on its
    // next pass.
    if (voice_) voice_->stopped = true;
}

bool AudioPlayer::play() {
    if (playing_) return false;
    playing_ = true;
    startTime_ = Clock::mediaTime();
    // Each play builds a new voice at frame zero; it loops whenever any repeat is wanted, and a
    // finite count is ended by the timer, not by the voice.
    voice_ = std::make_shared<AudioVoice>(clip_, volume_, loops_ != 0);
    AudioOutput::sharedInstance().sink().start(voice_);
    if (loops_ >= 0) {
        std::weak_ptr<AudioPlayer> weak = weak_from_this();
        // The end time covers every repetition: a 2-second clip with loops_ at 2 finishes after 6
        // seconds. The weak pointer keeps the pending call from holding the player alive.
        performAfter(this, finishKey, duration() * (loops_ + 1), [weak] {
            if (auto player = weak.lock()) player->finish();
        });
    }
    return true;
}

void AudioPlayer::stop() {
    cancelFinish();
    if (voice_) AudioOutput::sharedInstance().sink().stop(voice_);
    voice_.reset();
    playing_ = false;
}

double AudioPlayer::currentTime() const {
    if (!playing_ || duration() <= 0.0) return 0.0;
    // E.g. 5 seconds after the start of a 2-second clip gives 1 second into the third repetition.
    return std::fmod(Clock::mediaTime() - startTime_, duration());
}

void AudioPlayer::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (voice_) voice_->volume = volume_;
}

void AudioPlayer::setNumberOfLoops(int loops) {
    loops_ = loops;
    // Only the voice's looping flag changes; a finish already scheduled keeps its time.
    if (voice_) voice_->looping = loops != 0;
}

void AudioPlayer::finish() {
    auto keepAlive = shared_from_this(); // the delegate may drop its last reference to us
    if (voice_) AudioOutput::sharedInstance().sink().stop(voice_);
    voice_.reset();
    playing_ = false;
    // Success is always reported, since only the timer reaches this path.
    if (auto delegate = delegate_.lock()) delegate->audioPlayerDidFinishPlaying(*this, true);
}

void AudioPlayer::cancelFinish() { cancelPerforms(this, finishKey); }

} // namespace kit
