/*
 * Creates, fits and measures the localized "vs" word shown between the two avatars. All three
 * functions use the same font size, 16 on tablets and 12 otherwise. That way the width
 * versusWordWidth measures before layout matches the text that fitVersusLabel later fits into the
 * label's frame.
 */
#include "app/dialogs/VersusLabel.h"

#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "kit/foundation/TextCase.h"
#include "kit/text/TextLayout.h"
#include "kit/views/Label.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"
#include "ui/text/TitleText.h"

#include <limits>

namespace velmora {

namespace {

double fontSize() { return ScreenTraits::isTablet() ? 16 : 12; }

} // namespace

std::shared_ptr<kit::Label> makeVersusLabel() {
    auto label = std::make_shared<kit::Label>();
    if (auto color = StyleSheet::sharedInstance()->textColor()) label->setTextColor(*color);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setAttributedText(TitleText::stringWithSubtitleAttributesColorFont(
        Localization::sharedInstance().localizedString("vs"), std::nullopt, Fonts::titleFontWithSize(fontSize())));
    return label;
}

void fitVersusLabel(kit::Label& label) {
    const double width = label.bounds().width();
    // A label with no width yet has nothing to fit into, so it keeps the text makeVersusLabel gave
    // it.
    if (width <= 0) return;
    const std::string text = kit::uppercased(Localization::sharedInstance().localizedString("vs"));
    // When no attributes come back, the label keeps the text it already has.
    if (auto attributes = TitleText::subtitleAttributes(text, fontSize(), std::nullopt, width))
        label.setAttributedText(kit::AttributedString(text, *attributes));
}

double versusWordWidth() {
    const std::string text = kit::uppercased(Localization::sharedInstance().localizedString("vs"));
    // Passing the largest double as the width leaves nothing to shrink, so the measured width is
    // the word's own. The result is 0 when no attributes come back.
    const auto attributes =
        TitleText::subtitleAttributes(text, fontSize(), std::nullopt, std::numeric_limits<double>::max());
    return attributes ? kit::TextLayout(kit::AttributedString(text, *attributes)).exactSize().width : 0;
}

} // namespace velmora
