#pragma once

#include "core/services/Setting.h"

namespace velmora {

/// Hears what the player does in a row of the settings screen.
class SettingCellDelegate {
public:
    virtual ~SettingCellDelegate() = default;
    /// The button of a row was tapped.
    virtual void buttonTapped(SettingType type) = 0;
    /// The switch of a row was turned.
    virtual void toggleValueChangedSettingType(bool value, SettingType type) = 0;
};

} // namespace velmora
