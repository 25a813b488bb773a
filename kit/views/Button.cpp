/*
 * A Button keeps its images, titles and title colours in maps keyed by control-state bitmask.
 * refreshContent resolves each one for the current state through lookUp and pushes the result into
 * the image view and the title label. It runs after every setter and on each state change, then
 * asks for layout, which centres the image and title side by side. The darkened pressed image is
 * cached until the source image changes.
 */
#include "kit/views/Button.h"

#include <cmath>

#include "kit/graphics/Context.h"
#include "kit/views/ImageView.h"
#include "kit/views/Label.h"

namespace kit {

namespace {

constexpr double kDisabledImageAlpha = 0.4;
constexpr double kPressedDarkening = 0.65;

// The image is drawn, multiplied by 65% grey to darken each colour channel, and then masked by its
// own alpha with DestinationIn, so the grey fill does not show outside the image's shape.
ImagePtr darkenedImage(const ImagePtr& image) {
    return Image::render(image->size(), image->scale(), [&](Context& context) {
        const Rect area{Point{}, image->size()};
        context.drawImage(*image, area);
        context.setBlendMode(BlendMode::Multiply);
        context.setFillColor(Color::gray(kPressedDarkening));
        context.fillRect(area);
        context.setBlendMode(BlendMode::DestinationIn);
        context.drawImage(*image, area);
    });
}

} // namespace

Button::Button() : Button(Rect{}) {}

Button::Button(const Rect& frame)
    : Control(frame), imageView_(std::make_shared<ImageView>()), titleLabel_(std::make_shared<Label>()) {
    imageView_->setContentMode(ContentMode::Center);
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setTextColor(Color::white());
    addSubview(imageView_);
    addSubview(titleLabel_);
    refreshContent();
}

template <typename T>
std::optional<T> Button::lookUp(const std::map<uint32_t, T>& table, uint32_t state) {
    // The search order is the exact state, then its disabled, highlighted and selected bits in
    // that order, then the normal state. For example, Highlighted|Selected with entries only for
    // Selected and Normal gives the Selected entry.
    if (auto it = table.find(state); it != table.end()) return it->second;
    // A combined state falls back to its most telling part, then to normal.
    for (uint32_t single : {uint32_t(ControlStateDisabled), uint32_t(ControlStateHighlighted),
                            uint32_t(ControlStateSelected)})
        if (state & single)
            if (auto it = table.find(single); it != table.end()) return it->second;
    if (auto it = table.find(ControlStateNormal); it != table.end()) return it->second;
    return std::nullopt;
}

void Button::setImage(ImagePtr image, uint32_t state) {
    // Passing a null image removes the entry, so that state falls back to another state's image
    // again.
    if (image) images_[state] = std::move(image);
    else images_.erase(state);
    refreshContent();
}

ImagePtr Button::imageForState(uint32_t state) const { return lookUp(images_, state).value_or(nullptr); }

void Button::setTitle(std::optional<std::string> title, uint32_t state) {
    if (title) titles_[state] = std::move(*title);
    else titles_.erase(state);
    refreshContent();
}

std::optional<std::string> Button::titleForState(uint32_t state) const { return lookUp(titles_, state); }

void Button::setTitleColor(const Color& color, uint32_t state) {
    titleColors_[state] = color;
    refreshContent();
}

// If no state, not even normal, has a colour, the title is white.
Color Button::titleColorForState(uint32_t state) const { return lookUp(titleColors_, state).value_or(Color::white()); }

void Button::stateDidChange() { refreshContent(); }

void Button::refreshContent() {
    const uint32_t s = state();
    ImagePtr image = currentImage();
    // Only an entry under the exact state counts as the state's own image. An image reached by
    // fallback is darkened when highlighted or faded when disabled.
    const bool ownImage = images_.count(s) > 0;
    double imageAlpha = 1;
    if (image && !ownImage && (s & ControlStateHighlighted)) {
        // The darkened image is rendered again only when a different image object is shown
        // pressed.
        if (darkenedSource_ != image) {
            darkenedSource_ = image;
            darkened_ = darkenedImage(image);
        }
        image = darkened_;
    } else if (image && !ownImage && (s & ControlStateDisabled)) {
        imageAlpha = kDisabledImageAlpha;
    }
    imageView_->setImage(image);
    imageView_->setAlpha(imageAlpha);
    const auto title = currentTitle();
    titleLabel_->setText(title.value_or(""));
    titleLabel_->setTextColor(titleColorForState(s));
    // The image size or title may have changed, so the frames must be computed again.
    setNeedsLayout();
}

Size Button::sizeThatFits(Size) const {
    const Size image = imageView_->image() ? imageView_->image()->size() : Size{};
    const Size title = titleLabel_->sizeThatFits({});
    // The image and title sit side by side: their widths add up, and the taller one sets the
    // height.
    return {image.width + title.width, std::max(image.height, title.height)};
}

void Button::layoutSubviews() {
    const Rect area = bounds();
    const Size image = imageView_->image() ? imageView_->image()->size() : Size{};
    // The title gets the width left beside the image, never below 0. It is also clamped because
    // the label may report a wider size than it was offered.
    Size title = titleLabel_->sizeThatFits({std::max(0.0, area.width() - image.width), 0});
    title.width = std::min(title.width, std::max(0.0, area.width() - image.width));
    // The pair is centred as a whole on whole points. For example, with a width of 100, an image
    // of 20 and a title of 50, the left offset is 15.
    const double left = std::round((area.width() - image.width - title.width) / 2);
    imageView_->setFrame({area.x() + left, area.y() + std::round((area.height() - image.height) / 2), image.width,
                          image.height});
    titleLabel_->setFrame({area.x() + left + image.width, area.y() + std::round((area.height() - title.height) / 2),
                           title.width, title.height});
}

} // namespace kit
