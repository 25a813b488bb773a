#include "ui/lists/VLCollectionViewCell.h"

#include "kit/views/LongPressGestureRecognizer.h"

namespace velmora {

VLCollectionViewCell::ButtonClass VLCollectionViewCell::buttonClass() {
    return [](const kit::Rect& frame) { return std::make_shared<VLButton>(frame); };
}

VLCollectionViewCell::VLCollectionViewCell(const kit::Rect& frame)
    : VLCollectionViewCell(frame, buttonClass()) {}

VLCollectionViewCell::VLCollectionViewCell(const kit::Rect& frame, const ButtonClass& makeButton)
    : kit::CollectionViewCell(frame) {
    // The button covers the cell itself (its bounds, not its place in the list) and follows its size.
    const kit::Rect inCell{0, 0, frame.width(), frame.height()};
    button_ = makeButton ? makeButton(inCell) : nullptr;
    if (!button_) button_ = std::make_shared<VLButton>(inCell);
    button_->setAutoresizesSubviews(true);
    button_->setAutoresizingMask(kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight);
    button_->addAction(kit::ControlEventTouchUpInside, [this](kit::Control&) { buttonTapped(); });
    // On the cell itself (the button's touches reach it too), so the recogniser finds the cell through
    // its attachment, which the cell's end clears, even while a touch keeps the button alive.
    addGestureRecognizer(std::make_shared<kit::LongPressGestureRecognizer>([](kit::GestureRecognizer& r) {
        if (auto* self = dynamic_cast<VLCollectionViewCell*>(r.view())) self->longPress(r);
    }));
    contentView()->addSubview(button_);
    setBackgroundColor(kit::Color::clear());
}

void VLCollectionViewCell::buttonTapped() {
    if (auto d = delegate()) d->buttonTapped(*this);
}

void VLCollectionViewCell::longPress(kit::GestureRecognizer& recognizer) {
    if (recognizer.state() != kit::GestureState::Ended) return;
    if (auto d = delegate()) d->longPress(*this);
}

} // namespace velmora
