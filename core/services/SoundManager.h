#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/audio/AudioPlayer.h"

namespace velmora {

// Plays the program's sound effects by name and the looping credits music. Every operation returns
// at once; the "Sound" setting is checked at play time, so callers never check it. Main thread only.
class SoundManager : public kit::AudioPlayerDelegate, public std::enable_shared_from_this<SoundManager> {
public:
    SoundManager();
    ~SoundManager() override;

    void playSplash();
    void playMenu();
    void playValid();
    void playCapture();                          // one of "capture_1" to "capture_3"
    void playConquerWithCount(uint64_t count);   // "flip" every 0.1 s, count times
    void playFortifyDrag();
    void playFortifyRelease();
    void playTile(unsigned playerTurn);          // "tile_0" or "tile_1"
    void playTileAI();
    void playSelect();
    void playStart();
    void playVictory();                          // one of "victory_1" to "victory_3"
    void playAlert();
    void playThink();
    void playIdea();
    void playAI();
    void playBack();

    // The credits music: loops until `stopCredits`, which fades it out over about 0.9 s.
    void playCredits();
    void stopCredits();
    bool isPlayingCredits() const { return playingCredits_; }
    void setPlayingCredits(bool playing) { playingCredits_ = playing; }

    // A fresh player for the effect, kept until it reports its end; nothing when sound is off or the
    // sound does not exist.
    void playSoundNamed(const std::string& name);
    // The "sounds/<name>.caf" resource as a player, or none.
    virtual std::shared_ptr<kit::AudioPlayer> playerWithSoundNamed(const std::string& name);

    const std::vector<std::shared_ptr<kit::AudioPlayer>>& players() const { return players_; }
    void setPlayers(std::vector<std::shared_ptr<kit::AudioPlayer>> players) { players_ = std::move(players); }
    // The music player, made on first need and looping forever.
    std::shared_ptr<kit::AudioPlayer> creditPlayer();
    void setCreditPlayer(std::shared_ptr<kit::AudioPlayer> player) { creditPlayer_ = std::move(player); }

    // Lowers the volume by 0.1 every 0.1 s while it is above 0.1, then calls `completion`.
    void fadeOutPlayer(std::shared_ptr<kit::AudioPlayer> player, std::function<void()> completion);

    void audioPlayerDidFinishPlaying(kit::AudioPlayer& player, bool successfully) override;

private:
    bool soundEnabled() const;
    void playVariant(const char* prefix);

    bool playingCredits_ = false;
    std::vector<std::shared_ptr<kit::AudioPlayer>> players_;
    std::shared_ptr<kit::AudioPlayer> creditPlayer_;
};

} // namespace velmora
