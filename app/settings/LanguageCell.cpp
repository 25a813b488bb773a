/*
 * A language row built on MenuCell with a medium button. setLanguage titles the button with the
 * language's name, and a tap asks the languages handler to switch to that language. Selection is
 * recomputed when the language is set and when the cell is reused.
 */
#include "app/settings/LanguageCell.h"

#include "core/services/LanguagesHandler.h"
#include "core/services/Services.h"
#include "ui/buttons/VLIconButton.h"

namespace velmora {

LanguageCell::LanguageCell()
    : MenuCell(kReuseIdentifier, std::make_shared<VLIconButton>(), kButtonSize) {}

double LanguageCell::heightWithTitleConstraintToWidth(const std::string& title, double width) {
    return heightWithTitleConstraintToWidthSize(title, width, kButtonSize);
}

void LanguageCell::setLanguage(std::shared_ptr<LanguageSetting> language) {
    language_ = std::move(language);
    button()->setTitle(language_ ? language_->name() : std::string());
    refreshButton();
}

void LanguageCell::refreshButton() {
    // This is read from the handler on each call rather than stored in the cell. A null language
    // is never selected.
    button()->setSelected(language_ && language_->lang() == Services::languagesHandler()->lang());
}

void LanguageCell::prepareForReuse() {
    MenuCell::prepareForReuse();
    button()->refreshColors();
    refreshButton();
}

void LanguageCell::buttonTapped() {
    if (language_) Services::languagesHandler()->setLang(language_->lang());
}

} // namespace velmora
