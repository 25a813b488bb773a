#pragma once

#include "app/settings/SettingCell.h"

namespace kit {
class Label;
class Switch;
} // namespace kit

namespace velmora {

/// A row with an upper-case title and a switch at its right end (the sound row).
class ToggleSettingCell : public SettingCell {
public:
    static constexpr const char* kReuseIdentifier = "ToggleSettingCell";

    ToggleSettingCell();

    static double titleFontSize();
    /// The title's height within the width left of the switch, plus air.
    static double heightWithTitleConstraintsToWidth(const std::string& title, double width);

    /// Title from the type, upper-cased; the switch shows the type's value.
    void setSettingType(SettingType type) override;
    void prepareForReuse() override;
    void layoutSubviews() override;

    const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<kit::Switch>& toggle() const { return toggle_; }

private:
    void toggleValueChanged();

    std::shared_ptr<kit::Label> titleLabel_;
    std::shared_ptr<kit::Switch> toggle_;
};

} // namespace velmora
