#pragma once

#include "kit/views/Control.h"

namespace velmora {

/// The base of the game's buttons: rounded corners, a theme background that follows the state, a
/// small scale on press and release, and the menu sound on every tap.
class VLButton : public kit::Control {
public:
    explicit VLButton(const kit::Rect& frame = {});

    /// Animates only on a real change: the press shrinks the button and holds it, the release
    /// scales it back (or pulses when there was no press left to release).
    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    /// A disabled button is drawn at alpha 0.6 and takes no touches.
    void setEnabled(bool enabled) override;

    /// Pressed (and not selected): the tile colour; selected: the accent; otherwise the button colour.
    void refreshBackground();
    /// The theme's colours again; subclasses extend it.
    virtual void refreshColors();
    /// The action of every tap: the menu sound when `shouldPlaySound`.
    virtual void playSound();

    bool shouldPlaySound() const { return shouldPlaySound_; }
    void setShouldPlaySound(bool on) { shouldPlaySound_ = on; }

private:
    void animatePress(bool pressed);

    bool shouldPlaySound_ = true;
};

} // namespace velmora
