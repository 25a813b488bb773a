#pragma once

#include "kit/views/Control.h"

namespace kit {

/// An on/off toggle of fixed size: a rounded track and a round thumb that slides across. A tap flips
/// it and sends value-changed.
class Switch : public Control {
public:
    static constexpr Size kSize{51, 31};

    Switch();
    /// Keeps the origin; the size is always `kSize`.
    explicit Switch(const Rect& frame);

    bool isOn() const { return on_; }
    /// Sets the value without sending actions.
    void setOn(bool on, bool animated = false);

    /// The on-tint every switch made from now on starts with (the look's accent colour).
    static Color defaultOnTintColor();
    static void setDefaultOnTintColor(const Color& color);

    /// The track's colour when on.
    const Color& onTintColor() const { return onTint_; }
    void setOnTintColor(const Color& color);
    /// The track's border when off.
    const Color& tintColor() const { return tint_; }
    void setTintColor(const Color& color);
    const Color& thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(const Color& color);

    void setFrame(const Rect& frame) override;
    Size sizeThatFits(Size) const override { return kSize; }
    void layoutSubviews() override;

protected:
    void endTracking(const Touch* touch, const Event& event) override;
    void stateDidChange() override;

private:
    void refreshLook();
    Rect thumbFrame() const;

    std::shared_ptr<View> track_;
    std::shared_ptr<View> thumb_;
    bool on_ = false;
    Color onTint_ = defaultOnTintColor();
    Color tint_ = Color::gray(0.9);
    Color thumbTint_ = Color::white();
};

} // namespace kit
