#pragma once

#include "app/settings/MenuCell.h"

#include <memory>

namespace velmora {

class LanguageSetting;

/// A language of the language list: a medium button with the language's own name, selected for the
/// current language; a tap makes it current.
class LanguageCell : public MenuCell {
public:
    static constexpr const char* kReuseIdentifier = "LanguageCell";
    static constexpr VLIconButtonSize kButtonSize = VLIconButtonSizeMedium;

    LanguageCell();

    static double heightWithTitleConstraintToWidth(const std::string& title, double width);

    const std::shared_ptr<LanguageSetting>& language() const { return language_; }
    void setLanguage(std::shared_ptr<LanguageSetting> language);
    /// Selected when the language is the current one.
    void refreshButton();

    void prepareForReuse() override;

protected:
    void buttonTapped() override;

private:
    std::shared_ptr<LanguageSetting> language_;
};

} // namespace velmora
