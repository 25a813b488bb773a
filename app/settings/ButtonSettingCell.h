#pragma once

#include "app/settings/SettingCell.h"

namespace velmora {

class VLIconButton;

/// A row that is one medium icon button with the type's title and icon.
class ButtonSettingCell : public SettingCell {
public:
    static constexpr const char* kReuseIdentifier = "ButtonSettingCell";

    ButtonSettingCell();

    static double rowHeight();

    void setSettingType(SettingType type) override;
    /// Colours and icon again, for the theme of now.
    void prepareForReuse() override;
    void layoutSubviews() override;

    const std::shared_ptr<VLIconButton>& button() const { return button_; }

protected:
    /// For subclasses with a button class of their own.
    ButtonSettingCell(std::string reuseIdentifier, std::shared_ptr<VLIconButton> button);
    void refreshIcon();

private:
    void buttonTapped();

    std::shared_ptr<VLIconButton> button_;
};

} // namespace velmora
