/*
 * Maps each setting type, through Setting::cellClassForType, to the cell class that shows it: the
 * row height, the reuse identifier and a new instance. The three switches must agree, so that a
 * dequeued cell always matches the type it is given. For the reuse identifier and for
 * construction, ButtonSettingCell is the fallback; in the height switch, an unmatched class gives
 * 0. The base cell itself only clears its backgrounds and holds the type and a weak delegate.
 */
#include "app/settings/SettingCell.h"

#include "app/settings/ButtonSettingCell.h"
#include "app/settings/TextSettingCell.h"
#include "app/settings/ThemeButtonSettingCell.h"
#include "app/settings/ToggleSettingCell.h"

namespace velmora {

SettingCell::SettingCell(std::string reuseIdentifier)
    : kit::TableViewCell(std::move(reuseIdentifier)) {
    setBackgroundColor(kit::Color::clear());
    contentView()->setBackgroundColor(kit::Color::clear());
}

double SettingCell::heightForSettingTypeConstraintToWidth(SettingType type, double width) {
    switch (Setting::cellClassForType(type)) {
    case SettingCellClass::ButtonSettingCell:
    // The themes row uses the plain button row's fixed height.
    case SettingCellClass::ThemeButtonSettingCell:
        return ButtonSettingCell::rowHeight();
    case SettingCellClass::ToggleSettingCell:
        // Toggle and text rows grow with their title. A type with no title is measured as an empty
        // string.
        return ToggleSettingCell::heightWithTitleConstraintsToWidth(Setting::titleForType(type).value_or(""),
                                                                    width);
    case SettingCellClass::TextSettingCell:
        return TextSettingCell::heightWithTitleConstraintsToWidth(Setting::titleForType(type).value_or(""),
                                                                  width);
    }
    return 0;
}

std::string SettingCell::reuseIdentifierForType(SettingType type) {
    switch (Setting::cellClassForType(type)) {
    case SettingCellClass::ToggleSettingCell:
        return ToggleSettingCell::kReuseIdentifier;
    case SettingCellClass::ThemeButtonSettingCell:
        return ThemeButtonSettingCell::kReuseIdentifier;
    case SettingCellClass::TextSettingCell:
        return TextSettingCell::kReuseIdentifier;
    case SettingCellClass::ButtonSettingCell:
        break;
    }
    return ButtonSettingCell::kReuseIdentifier;
}

std::shared_ptr<SettingCell> SettingCell::makeForType(SettingType type) {
    switch (Setting::cellClassForType(type)) {
    case SettingCellClass::ToggleSettingCell:
        return std::make_shared<ToggleSettingCell>();
    case SettingCellClass::ThemeButtonSettingCell:
        return std::make_shared<ThemeButtonSettingCell>();
    case SettingCellClass::TextSettingCell:
        return std::make_shared<TextSettingCell>();
    case SettingCellClass::ButtonSettingCell:
        break;
    }
    return std::make_shared<ButtonSettingCell>();
}

} // namespace velmora
