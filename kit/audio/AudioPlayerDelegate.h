#pragma once

namespace kit {

class AudioPlayer;

// Told when a player's sound has ended on its own (not after `stop`).
class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) = 0;
};

} // namespace kit
