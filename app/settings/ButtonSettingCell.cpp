/*
 * A settings row that is a single medium icon button, inset top and bottom and filling the row's
 * width. Setting the type gives the button its title and icon. Taps go to the cell's delegate with
 * the type current at that moment. Reuse refreshes the colours and icon for the current theme.
 */
#include "app/settings/ButtonSettingCell.h"

#include "ui/buttons/VLIconButton.h"
#include "ui/images/Icons.h"

namespace velmora {

namespace {

constexpr double kButtonInset = 8;

} // namespace

// The default cell builds a plain icon button under the class's own reuse identifier.
ButtonSettingCell::ButtonSettingCell()
    : ButtonSettingCell(kReuseIdentifier, std::make_shared<VLIconButton>()) {}

ButtonSettingCell::ButtonSettingCell(std::string reuseIdentifier, std::shared_ptr<VLIconButton> button)
    : SettingCell(std::move(reuseIdentifier))
    , button_(std::move(button)) {
    button_->setSize(VLIconButtonSizeMedium);
    button_->addAction(kit::ControlEventTouchUpInside, [this](kit::Control&) { buttonTapped(); });
    contentView()->addSubview(button_);
}

double ButtonSettingCell::rowHeight() {
    // The row height is the medium button height plus 8 above and 8 below.
    return VLIconButton::defaultHeight(VLIconButtonSizeMedium) + 2 * kButtonInset;
}

void ButtonSettingCell::setSettingType(SettingType type) {
    SettingCell::setSettingType(type);
    // A type with no title gives the button an empty title.
    button_->setTitle(Setting::titleForType(type).value_or(""));
    refreshIcon();
}

void ButtonSettingCell::refreshIcon() {
    // A type with no icon leaves the button with whatever icon it had.
    if (auto icon = Setting::iconForType(settingType())) button_->setIconImage(Icons::tintedIconNamed(*icon));
}

void ButtonSettingCell::prepareForReuse() {
    SettingCell::prepareForReuse();
    button_->refreshColors();
    refreshIcon();
}

void ButtonSettingCell::buttonTapped() {
    // With no delegate, the tap is dropped.
    if (auto listener = delegate()) listener->buttonTapped(settingType());
}

void ButtonSettingCell::layoutSubviews() {
    SettingCell::layoutSubviews();
    const kit::Size box = bounds().size;
    button_->setFrame({0, kButtonInset, box.width, box.height - 2 * kButtonInset});
}

} // namespace velmora
