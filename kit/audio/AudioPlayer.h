#pragma once

#include <filesystem>
#include <memory>

#include "kit/audio/AudioClip.h"
#include "kit/audio/AudioPlayerDelegate.h"
#include "kit/audio/AudioVoice.h"

namespace kit {

// Plays one sound file, once, a number of times or forever. Main thread only. The end of a sound is
// timed on the run loop's clock, so a player finishes on time also on the silent sink and under the
// virtual clock of tests.
class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
public:
    // Null when the file is missing or cannot be decoded.
    static std::shared_ptr<AudioPlayer> withContentsOfFile(const std::filesystem::path& path);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    const std::filesystem::path& url() const { return path_; }
    double duration() const { return clip_->duration(); }

    // Starts from the current position; false when already playing.
    bool play();
    // Stops without telling the delegate; the next `play` starts from the beginning.
    void stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the sound (within the current repetition).
    double currentTime() const;

    float volume() const { return volume_; }
    void setVolume(float volume);
    // Extra repetitions after the first; a negative value loops until stopped.
    int numberOfLoops() const { return loops_; }
    void setNumberOfLoops(int loops);

    void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }

private:
    AudioPlayer(std::filesystem::path path, std::shared_ptr<const AudioClip> clip);
    void finish();
    void cancelFinish();

    std::filesystem::path path_;
    std::shared_ptr<const AudioClip> clip_;
    std::shared_ptr<AudioVoice> voice_;
    std::weak_ptr<AudioPlayerDelegate> delegate_;
    float volume_ = 1.0f;
    int loops_ = 0;
    bool playing_ = false;
    double startTime_ = 0.0;
};

} // namespace kit
