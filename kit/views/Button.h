#pragma once

#include <map>
#include <optional>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/views/Control.h"

namespace kit {

class ImageView;
class Label;

/// A control showing an image and/or a title per state, side by side and centred.
/// A state without its own image or title shows the normal state's; without an image of its own,
/// a highlighted button darkens the image and a disabled one fades it.
class Button : public Control {
public:
    Button();
    explicit Button(const Rect& frame);

    void setImage(ImagePtr image, uint32_t state = ControlStateNormal);
    ImagePtr imageForState(uint32_t state) const;
    void setTitle(std::optional<std::string> title, uint32_t state = ControlStateNormal);
    std::optional<std::string> titleForState(uint32_t state) const;
    void setTitleColor(const Color& color, uint32_t state = ControlStateNormal);
    Color titleColorForState(uint32_t state) const;

    /// What the button shows in its current state.
    ImagePtr currentImage() const { return imageForState(state()); }
    std::optional<std::string> currentTitle() const { return titleForState(state()); }

    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;

protected:
    void stateDidChange() override;

private:
    template <typename T>
    static std::optional<T> lookUp(const std::map<uint32_t, T>& table, uint32_t state);
    void refreshContent();

    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<Label> titleLabel_;
    std::map<uint32_t, ImagePtr> images_;
    std::map<uint32_t, std::string> titles_;
    std::map<uint32_t, Color> titleColors_;
    // The darkened form of the last normal image shown pressed.
    ImagePtr darkenedSource_;
    ImagePtr darkened_;
};

} // namespace kit
