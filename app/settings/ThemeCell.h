#pragma once

#include "app/settings/MenuCell.h"
#include "kit/foundation/Value.h"

#include <string>

namespace velmora {

/// A theme of the themes list: a large theme button with the theme's two player colours, selected
/// for the current theme; a tap makes it current.
class ThemeCell : public MenuCell {
public:
    static constexpr const char* kReuseIdentifier = "ThemeCell";
    static constexpr VLIconButtonSize kButtonSize = VLIconButtonSizeLarge;

    ThemeCell();

    static double heightWithTitleConstraintToWidth(const std::string& title, double width);

    const std::string& theme() const { return theme_; }
    /// Title from the name's localization; selected when it is the current theme.
    void setTheme(const std::string& name);
    /// The button's colours from the theme's "player_1_color" and "player_2_color".
    void setThemeProperties(const kit::Dictionary& properties);

    void prepareForReuse() override;

protected:
    /// Makes the theme current and reports it.
    void buttonTapped() override;

private:
    void refreshSelection();

    std::string theme_;
};

} // namespace velmora
