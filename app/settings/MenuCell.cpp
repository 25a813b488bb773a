/*
 * A table row holding one multi-line icon button, inset above and below by a fixed margin. The
 * static height and the layout use the same inset, so a row sized by
 * heightWithTitleConstraintToWidthSize fits its button exactly.
 */
#include "app/settings/MenuCell.h"

#include "ui/buttons/VLIconButton.h"

namespace velmora {

namespace {

constexpr double kMenuButtonInset = 8;

} // namespace

MenuCell::MenuCell(std::string reuseIdentifier, std::shared_ptr<VLIconButton> button, VLIconButtonSize size)
    : kit::TableViewCell(std::move(reuseIdentifier))
    , button_(std::move(button)) {
    setBackgroundColor(kit::Color::clear());
    contentView()->setBackgroundColor(kit::Color::clear());
    button_->setSize(size);
    button_->setMultiline(true);
    // Touch-up-inside is routed to the virtual buttonTapped, so subclasses receive taps without
    // touching the button.
    button_->addAction(kit::ControlEventTouchUpInside, [this](kit::Control&) { buttonTapped(); });
    contentView()->addSubview(button_);
}

double MenuCell::heightWithTitleConstraintToWidthSize(const std::string& title, double width,
                                                      VLIconButtonSize size) {
    // Example: a button 44 tall for this title gives a row of 44 + 2 × 8 = 60.
    return VLIconButton::heightWithTitleConstraintToWidthSize(title, width, size) + 2 * kMenuButtonInset;
}

void MenuCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const kit::Size box = bounds().size;
    button_->setFrame({0, kMenuButtonInset, box.width, box.height - 2 * kMenuButtonInset});
}

} // namespace velmora
