/*
 * A settings row that shows an upper-cased title on the left and a switch at the right end.
 * setSettingType fills both from the Setting lookups for the row's type. Flipping the switch
 * reports the new value and the row's type to the cell's delegate. layoutSubviews gives the title
 * the width the switch leaves, and heightWithTitleConstraintsToWidth measures that title before
 * any cell exists, with a fixed room for the switch.
 */
#include "app/settings/ToggleSettingCell.h"

#include "app/settings/TextHeight.h"
#include "core/services/Services.h"
#include "kit/foundation/TextCase.h"
#include "kit/views/Label.h"
#include "kit/views/Switch.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

#include <cmath>

namespace velmora {

namespace {

constexpr double kToggleSideInset = 12;
// Taken from the width together with the switch's width, both when measuring the title and when
// laying it out.
constexpr double kTitleRoom = 36;
// Room for the switch when a height is measured before any switch exists.
constexpr double kMeasuredSwitchRoom = 96;
constexpr double kVerticalAir = 12;

kit::Color textColor() {
    return StyleSheet::sharedInstance()->textColor().value_or(kit::Color::black());
}

} // namespace

ToggleSettingCell::ToggleSettingCell()
    : SettingCell(kReuseIdentifier)
    , titleLabel_(std::make_shared<kit::Label>())
    , toggle_(std::make_shared<kit::Switch>()) {
    titleLabel_->setNumberOfLines(0);
    if (auto font = Fonts::titleFontWithSize(titleFontSize())) titleLabel_->setFont(*font);
    titleLabel_->setTextColor(textColor());
    // Fires on each user change; the handler reads the switch's state afterwards, so it reports
    // the new position.
    toggle_->addAction(kit::ControlEventValueChanged, [this](kit::Control&) { toggleValueChanged(); });
    contentView()->addSubview(titleLabel_);
    contentView()->addSubview(toggle_);
}

double ToggleSettingCell::titleFontSize() {
    return ScreenTraits::isTablet() ? 24 : 18;
}

// The title is upper-cased before measuring because the label shows it upper-cased. For example, a
// width of 375 leaves 375 - 36 - 96 = 243 for the text, and 12 is added to the measured height.
double ToggleSettingCell::heightWithTitleConstraintsToWidth(const std::string& title, double width) {
    return TextHeight::heightOfTextInWidth(kit::uppercased(title), Fonts::titleFontWithSize(titleFontSize()),
                                           width - kTitleRoom - kMeasuredSwitchRoom) +
           kVerticalAir;
}

void ToggleSettingCell::setSettingType(SettingType type) {
    SettingCell::setSettingType(type);
    // A type with no title gets an empty label rather than a stale one.
    titleLabel_->setText(kit::uppercased(Setting::titleForType(type).value_or("")));
    toggle_->setOn(Setting::valueForType(type));
    // An unavailable setting still shows its value, but the user cannot flip it.
    toggle_->setEnabled(Setting::isAvailableForType(type));
}

void ToggleSettingCell::prepareForReuse() {
    SettingCell::prepareForReuse();
    titleLabel_->setTextColor(textColor());
    // A new theme's accent for the switch as well.
    if (auto accent = StyleSheet::sharedInstance()->player1Color()) toggle_->setOnTintColor(*accent);
}

void ToggleSettingCell::toggleValueChanged() {
    // With no delegate the change goes nowhere, though the switch keeps its new position.
    if (auto listener = delegate()) listener->toggleValueChangedSettingType(toggle_->isOn(), settingType());
}

void ToggleSettingCell::layoutSubviews() {
    SettingCell::layoutSubviews();
    const kit::Size box = bounds().size;
    const kit::Size knob = kit::Switch::kSize;
    titleLabel_->setFrame({kToggleSideInset, 0, box.width - kTitleRoom - knob.width, box.height});
    // The switch sits 12 from the right edge and is centred vertically, rounded to whole points.
    // For example, a switch 31 high in a row 60 high gets y = round(14.5).
    toggle_->setFrame({box.width - knob.width - kToggleSideInset, std::round((box.height - knob.height) * 0.5),
                       knob.width, knob.height});
}

} // namespace velmora
