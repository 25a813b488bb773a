#include "app/dialogs/VersusLabel.h"

#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "kit/views/Label.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"
#include "ui/text/TitleText.h"

namespace velmora {

std::shared_ptr<kit::Label> makeVersusLabel() {
    auto label = std::make_shared<kit::Label>();
    if (auto color = StyleSheet::shared()->textColor()) label->setTextColor(*color);
    label->setTextAlignment(kit::TextAlignment::Center);
    const auto font = Fonts::titleFontWithSize(ScreenTraits::isTablet() ? 16 : 12);
    label->setAttributedText(TitleText::stringWithSubtitleAttributesColorFont(
        Localization::sharedInstance().localizedString("vs"), std::nullopt, font));
    return label;
}

} // namespace velmora
