/*
 * Lays out one leaderboard line: the rank centred, the name on the left and the rating on the
 * right, all in a 16-point font and cut at the tail when too long. The local player's name is bold
 * and drawn in player 1's colour. The row has the fixed height kHeight and rounded corners, and
 * its background is the style sheet's game cell colour when it has one.
 */
#include "online/service/LeaderboardRowView.h"

#include "core/services/Services.h"
#include "kit/layers/Layer.h"
#include "kit/views/Label.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

namespace velmora {

namespace {

std::shared_ptr<kit::Label> rowLabel(const std::string& text, kit::TextAlignment alignment, bool bold) {
    auto label = std::make_shared<kit::Label>();
    label->setText(text);
    label->setTextAlignment(alignment);
    label->setLineBreakMode(kit::LineBreakMode::TruncateTail);
    if (auto font = bold ? Fonts::boldTextFontWithSize(16) : Fonts::textFontWithSize(16))
        label->setFont(*font);
    return label;
}

} // namespace

LeaderboardRowView::LeaderboardRowView(std::size_t rank, std::string name, std::int64_t rating,
                                       bool isLocalPlayer)
    : name_(std::move(name))
    , rating_(rating)
    , isLocalPlayer_(isLocalPlayer) {
    // The rank is shown as passed in, with no offset added.
    rankLabel_ = rowLabel(std::to_string(rank), kit::TextAlignment::Center, false);
    nameLabel_ = rowLabel(name_, kit::TextAlignment::Left, isLocalPlayer);
    ratingLabel_ = rowLabel(std::to_string(rating), kit::TextAlignment::Right, true);
    for (const auto& label : {rankLabel_, nameLabel_, ratingLabel_})
        addSubview(label);
    setFrame({0, 0, 0, kHeight});
    layer()->setCornerRadius(8);
    refreshColors();
}

void LeaderboardRowView::refreshColors() {
    auto sheet = StyleSheet::sharedInstance();
    const auto text = sheet->textColor().value_or(kit::Color::black());
    // A missing colour falls back to the text colour, and a missing text colour falls back to
    // black.
    rankLabel_->setTextColor(sheet->secondaryTextColor().value_or(text));
    nameLabel_->setTextColor(isLocalPlayer_ ? sheet->player1Color().value_or(text) : text);
    ratingLabel_->setTextColor(text);
    // Without a game cell colour the row keeps whatever background it already had.
    if (auto background = sheet->gameCellBackgroundColor()) setBackgroundColor(*background);
}

void LeaderboardRowView::layoutSubviews() {
    const auto box = bounds().size;
    rankLabel_->setFrame({0, 0, kRankWidth, box.height});
    // The name fills the gap between the rank column and the rating, whose column ends 12 points
    // short of the right edge, so the name ends exactly where the rating begins.
    nameLabel_->setFrame({kRankWidth, 0, box.width - kRankWidth - kScoreWidth - 12, box.height});
    ratingLabel_->setFrame({box.width - kScoreWidth - 12, 0, kScoreWidth, box.height});
}

} // namespace velmora
