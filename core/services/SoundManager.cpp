/*
 * Plays effects, each on a new player held until it reports its end, plus one looping credits
 * player made on first need. Every effect passes through playSoundNamed, which reads the sound
 * setting at that moment, so delayed flips honour a later change. Delayed work holds only a weak
 * pointer and does nothing once the manager is gone.
 */
#include "core/services/SoundManager.h"

#include <algorithm>

#include "core/services/Services.h"
#include "core/services/Settings.h"
#include "kit/audio/AudioSession.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Random.h"
#include "kit/foundation/RunLoop.h"

namespace velmora {

namespace {
// The i-th flip of a count plays at i × 0.1 s, so a count of 4 ends at 0.4 s.
constexpr double flipInterval = 0.1;
constexpr double fadeInterval = 0.1;
// From volume 1.0 it takes about nine ticks, 0.1 s apart, to fall to 0.1.
constexpr float fadeStep = 0.1f;
} // namespace

SoundManager::SoundManager() { kit::AudioSession::sharedInstance().setCategory(kit::AudioSessionCategory::Ambient); }

SoundManager::~SoundManager() {
    for (auto& player : players_) player->stop();
    if (creditPlayer_) creditPlayer_->stop();
}

void SoundManager::playSplash() { playSoundNamed("splash"); }
void SoundManager::playMenu() { playSoundNamed("menu"); }
void SoundManager::playValid() { playSoundNamed("valid"); }
void SoundManager::playCapture() { playVariant("capture_"); }
void SoundManager::playFortifyDrag() { playSoundNamed("fortify_a"); }
void SoundManager::playFortifyRelease() { playSoundNamed("fortify_b"); }
void SoundManager::playTile(unsigned playerTurn) { playSoundNamed("tile_" + std::to_string(playerTurn)); }
void SoundManager::playTileAI() { playSoundNamed("tile_ai"); }
void SoundManager::playSelect() { playSoundNamed("select"); }
void SoundManager::playStart() { playSoundNamed("start"); }
void SoundManager::playVictory() { playVariant("victory_"); }
void SoundManager::playAlert() { playSoundNamed("alert"); }
void SoundManager::playThink() { playSoundNamed("think"); }
void SoundManager::playIdea() { playSoundNamed("idea"); }
void SoundManager::playAI() { playSoundNamed("ia"); }
void SoundManager::playBack() { playSoundNamed("back"); }

void SoundManager::playVariant(const char* prefix) {
    playSoundNamed(prefix + std::to_string(1 + kit::Random::sharedInstance().below(3)));
}

void SoundManager::playConquerWithCount(uint64_t count) {
    std::weak_ptr<SoundManager> weak = weak_from_this();
    for (uint64_t i = 1; i <= count; ++i) {
        kit::dispatchAfter(static_cast<double>(i) * flipInterval, [weak] {
            if (auto self = weak.lock()) self->playSoundNamed("flip");
        });
    }
}

bool SoundManager::soundEnabled() const { return Services::settings()->isSoundEnabled(); }

void SoundManager::playSoundNamed(const std::string& name) {
    if (!soundEnabled()) return;
    auto player = playerWithSoundNamed(name);
    if (!player) return;
    // Its finish callback, which reaches this manager weakly, removes the player from the list.
    player->setDelegate(weak_from_this());
    player->play();
    players_.push_back(std::move(player));
}

std::shared_ptr<kit::AudioPlayer> SoundManager::playerWithSoundNamed(const std::string& name) {
    auto path = kit::Bundle::sharedInstance().pathForResource(name, "caf", "sounds");
    return path ? kit::AudioPlayer::withContentsOfFile(*path) : nullptr;
}

void SoundManager::audioPlayerDidFinishPlaying(kit::AudioPlayer& player, bool) {
    // Matches by address, so other players of the same sound keep playing; the success flag is
    // unused.
    std::erase_if(players_, [&](const std::shared_ptr<kit::AudioPlayer>& kept) { return kept.get() == &player; });
}

std::shared_ptr<kit::AudioPlayer> SoundManager::creditPlayer() {
    if (!creditPlayer_) {
        creditPlayer_ = playerWithSoundNamed("credits");
        // -1 repeats until stopped; a missing resource stores nothing, so the next call tries
        // again.
        if (creditPlayer_) creditPlayer_->setNumberOfLoops(-1);
    }
    return creditPlayer_;
}

void SoundManager::playCredits() {
    if (!soundEnabled() || playingCredits_) return;
    // Set even when no player could be made, so further calls are refused until stopCredits clears
    // it.
    playingCredits_ = true;
    if (auto player = creditPlayer()) player->play();
}

void SoundManager::stopCredits() {
    if (!playingCredits_) return;
    std::weak_ptr<SoundManager> weak = weak_from_this();
    auto finishStop = [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->creditPlayer_) self->creditPlayer_->stop();
        // Dropping the faded player makes the next playCredits start a fresh one at full volume.
        self->creditPlayer_.reset();
        self->playingCredits_ = false;
    };
    if (creditPlayer_) fadeOutPlayer(creditPlayer_, finishStop);
    else finishStop();
}

void SoundManager::fadeOutPlayer(std::shared_ptr<kit::AudioPlayer> player, std::function<void()> completion) {
    if (player && player->volume() > fadeStep) {
        player->setVolume(player->volume() - fadeStep);
        std::weak_ptr<SoundManager> weak = weak_from_this();
        kit::dispatchAfter(fadeInterval, [weak, player = std::move(player), completion = std::move(completion)] {
            // Reschedules itself with the same player and completion until the volume is at most
            // 0.1; a null player completes at once.
            if (auto self = weak.lock()) self->fadeOutPlayer(player, completion);
        });
    } else if (completion) {
        completion();
    }
}

} // namespace velmora
