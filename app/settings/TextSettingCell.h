#pragma once

#include "app/settings/SettingCell.h"

namespace kit {
class Label;
}

namespace velmora {

/// A row of text only (the translator credits).
class TextSettingCell : public SettingCell {
public:
    static constexpr const char* kReuseIdentifier = "TextSettingCell";

    TextSettingCell();

    static double fontSize();
    /// The text's height at the row's width; 0 without text.
    static double heightWithTitleConstraintsToWidth(const std::string& title, double width);

    void setSettingType(SettingType type) override;
    void prepareForReuse() override;
    void layoutSubviews() override;

    const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }

private:
    void refreshText();

    std::shared_ptr<kit::Label> titleLabel_;
};

} // namespace velmora
