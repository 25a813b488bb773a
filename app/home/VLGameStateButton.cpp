/*
 * Builds and lays out a games-list row for one game: a board thumbnail at the left, two avatars
 * under the state text, and a spinner at the right. updateWithGameInvert is the entry point. It
 * sets the inversion, asks the virtual stateTextForGame for the text, draws the thumbnail, fills
 * both avatars and ends loading. layoutSubviews then places everything from the tablet or phone
 * sizes and shrinks the text to fit its box. Each subview is created on first access and added to
 * the button once. A press records the current state text with the crash reporter.
 */
#include "app/home/VLGameStateButton.h"

#include "app/home/GameFinished.h"
#include "app/home/ListedPlayerNames.h"
#include "core/game/Gameboard.h"
#include "core/game/Player.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/services/TextFormat.h"
#include "core/store/Game.h"
#include "game_screen/thumbnails/GameStateImage.h"
#include "kit/telemetry/CrashReporter.h"
#include "kit/views/ActivityIndicatorView.h"
#include "kit/views/ImageView.h"
#include "kit/views/Label.h"
#include "ui/players/PlayerImage.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeHandler.h"
#include "ui/text/Fonts.h"

#include <cmath>

namespace velmora {

namespace {

// The horizontal space between the board and the first avatar, and between the two avatars.
constexpr double kAvatarGap = 16;
constexpr const char* kCrashValueKey = "game_state_button_title";

// Colours only the first match of the name, using find's index and the name's size as the range.
// An empty name, no colour or no match leaves the text unchanged.
void colorFirstOccurrence(kit::AttributedString& text, const std::string& part,
                          std::optional<kit::Color> color) {
    if (part.empty() || !color) return;
    const auto at = text.string().find(part);
    if (at == std::string::npos) return;
    kit::TextAttributes attributes;
    attributes.color = color;
    text.addAttributes(attributes, at, part.size());
}

} // namespace

VLGameStateButton::VLGameStateButton(const kit::Rect& frame)
    : VLButton(frame) {}

double VLGameStateButton::margin() {
    return ScreenTraits::isTablet() ? 12 : 8;
}
double VLGameStateButton::playerImageSize() {
    return ScreenTraits::isTablet() ? 42 : 36;
}
double VLGameStateButton::gameboardSize() {
    return ScreenTraits::isTablet() ? 72 : 64;
}
// The width plays no part. On a phone the height is 64 + 2 * 8 = 80; on a tablet it is 72 + 2 * 12
// = 96.
double VLGameStateButton::heightForWidth(double) {
    return gameboardSize() + 2 * margin();
}
double VLGameStateButton::playerTextSize() {
    return ScreenTraits::isTablet() ? 18 : 14;
}
double VLGameStateButton::stateTextSize() {
    return ScreenTraits::isTablet() ? 16 : 14;
}

std::optional<kit::AttributedString> VLGameStateButton::attributedTitleWithGame(const Game& game) {
    const auto current = game.currentPlayer();
    const auto other = game.otherPlayer();
    // If either player is missing or has an empty stored title, there is no text. Otherwise the
    // shown names are rebuilt by ListedPlayerNames and may differ from the stored titles.
    if (!current || !other || current->title().empty() || other->title().empty()) return std::nullopt;
    const std::string currentName = ListedPlayerNames::title(game, *current);
    const std::string otherName = ListedPlayerNames::title(game, *other);
    auto& localization = Localization::sharedInstance();
    std::string text;
    if (!isGameFinished(game)) {
        text = TextFormat::fill(localization.localizedString("player_turn"), {currentName});
    } else if (game.mode() == GameModeAI) {
        const auto computer = game.player2() ? ListedPlayerNames::title(game, *game.player2()) : std::string();
        const char* key = current->playerTurn() == 0 ? "won_against" : "lost_against";
        text = TextFormat::fill(localization.localizedString(key), {computer});
    } else {
        // A finished local game names the current player as the winner.
        text = TextFormat::fill(localization.localizedString("player_won"), {currentName});
    }
    auto themes = ThemeHandler::sharedInstance();
    // Each name takes the theme colour of its player's turn. If the two names are the same text,
    // both colourings fall on that one first occurrence, the other player's colour applied last.
    return stateTextColoringNames(
        text, {{currentName, themes->playerColor(static_cast<unsigned>(current->playerTurn()))},
               {otherName, themes->playerColor(static_cast<unsigned>(other->playerTurn()))}});
}

kit::AttributedString VLGameStateButton::stateTextColoringNames(
    const std::string& text, const std::vector<std::pair<std::string, std::optional<kit::Color>>>& names) {
    kit::TextAttributes attributes;
    // The base font and text colour cover the whole text; the name colours are added on top of
    // them.
    attributes.font = Fonts::textFontWithSize(stateTextSize());
    attributes.color = StyleSheet::sharedInstance()->textColor();
    kit::AttributedString title(text, attributes);
    for (const auto& [name, color] : names)
        colorFirstOccurrence(title, name, color);
    return title;
}

void VLGameStateButton::updateWithGameInvert(const Game& game, bool invert) {
    // setInvert marks the layout as needed, so the avatars swap sides on the next layout pass.
    setInvert(invert);
    label()->setAttributedText(stateTextForGame(game));
    setNeedsLayout(); // fitted to its box there
    // The board frame is set before the thumbnail is drawn, because the thumbnail is rendered at
    // the image view's current width.
    refreshImageFrame();
    // With no board or no state container, the image view keeps the thumbnail it had.
    if (const auto& board = game.gameboard(); board && board->gameboardStateContainer())
        gameboardImageView()->setImage(GameStateImage::imageWithGameboardStateSideInvert(
            *board->gameboardStateContainer(), gameboardImageView()->bounds().width(), invert));
    auto style = StyleSheet::sharedInstance();
    // An inverted row swaps the two style colours, so the first avatar takes the second player's
    // colour.
    const auto first = invert ? style->player2Color() : style->player1Color();
    const auto second = invert ? style->player1Color() : style->player2Color();
    const auto show = [&game](PlayerImage& avatar, const std::shared_ptr<Player>& player,
                              std::optional<kit::Color> color) {
        avatar.setColor(color);
        avatar.setName(player ? ListedPlayerNames::shortTitle(game, *player) : std::string());
        // A missing player clears the avatar's name and image name.
        avatar.setImageName(player ? player->imageName() : std::string());
    };
    show(*playerImage1(), game.player1(), first);
    show(*playerImage2(), game.player2(), second);
    // The turn highlight is set on both avatars without animation.
    playerImage1()->setHighlightAnimated(game.isPlayer1Turn(), false);
    playerImage2()->setHighlightAnimated(game.isPlayer2Turn(), false);
    // Every update ends with loading off, so a spinner started before the update stops once the
    // game is drawn.
    setLoading(false);
}

void VLGameStateButton::setInvert(bool invert) {
    invert_ = invert;
    setNeedsLayout();
}

void VLGameStateButton::setLoading(bool loading) {
    loading_ = loading;
    if (loading)
        activityIndicator()->startAnimating();
    else
        activityIndicator()->stopAnimating();
    // The button is disabled while loading and takes no taps until setLoading(false).
    setEnabled(!loading);
}

void VLGameStateButton::layoutSubviews() {
    VLButton::layoutSubviews();
    const kit::Size size = bounds().size;
    const double m = margin();
    const double side = playerImageSize();
    // Phone example: x0 = round(64 + 8 + 16) = 88. The avatars sit at 88 and 88 + 36 + 16 = 140,
    // and swap places when the row is inverted.
    const double x0 = std::round(gameboardSize() + m + kAvatarGap);
    // The avatars rest on the bottom margin. For example, in a phone row 80 high, y = 80 - 8 - 36
    // = 36.
    const double avatarY = std::round(size.height - m - side);
    const double firstX = invert_ ? x0 + side + kAvatarGap : x0;
    const double secondX = invert_ ? x0 : x0 + side + kAvatarGap;
    playerImage1()->setFrame({firstX, avatarY, side, side});
    playerImage2()->setFrame({secondX, avatarY, side, side});
    const double labelGap = ScreenTraits::isTablet() ? 6 : 8;
    // The label runs from the top margin down to a gap above the avatars. On a phone row 80 high
    // its height is 80 - 8 - 36 - 8 - 8 = 20.
    label()->setFrame({x0, m, size.width - x0 - m, size.height - m - side - m - labelGap});
    // Fitting must come after the frame is set, because it measures against the label's new
    // bounds.
    fitLabelText();
    const kit::Size spinner = activityIndicator()->bounds().size;
    // The spinner is centred vertically, and its inset from the right edge equals its top offset.
    const double spinnerY = std::round((size.height - spinner.height) * 0.5);
    activityIndicator()->setFrame(
        {size.width - spinnerY - spinner.width, spinnerY, spinner.width, spinner.height});
    refreshImageFrame();
}

void VLGameStateButton::refreshImageFrame() {
    const double m = margin();
    gameboardImageView()->setFrame({m, m, gameboardSize(), gameboardSize()});
}

void VLGameStateButton::prepareForReuse() {
    refreshBackground();
    // Clears both avatars' photos and image names so a reused row shows no picture from its last
    // game. The next update rewrites the names and colours.
    for (const auto& avatar : {playerImage1(), playerImage2()}) {
        avatar->setImage(nullptr);
        avatar->setImageName({});
    }
}

void VLGameStateButton::setHighlighted(bool highlighted) {
    VLButton::setHighlighted(highlighted);
    // Only the press records a value, not its release.
    if (!highlighted) return;
    const auto& text = label()->attributedText();
    // A row with no text records an empty string.
    kit::CrashReporter::sharedInstance().setValue(kCrashValueKey, text ? text->string() : std::string());
}

std::shared_ptr<PlayerImage> VLGameStateButton::makePlayerImage() {
    auto avatar = PlayerImage::make();
    avatar->setFontSize(playerTextSize());
    // The avatars only display; taps reach the button itself.
    avatar->setUserInteractionEnabled(false);
    addSubview(avatar);
    return avatar;
}

const std::shared_ptr<PlayerImage>& VLGameStateButton::playerImage1() {
    if (!playerImage1_) playerImage1_ = makePlayerImage();
    return playerImage1_;
}

const std::shared_ptr<PlayerImage>& VLGameStateButton::playerImage2() {
    if (!playerImage2_) playerImage2_ = makePlayerImage();
    return playerImage2_;
}

const std::shared_ptr<kit::ImageView>& VLGameStateButton::gameboardImageView() {
    if (!gameboardImageView_) {
        gameboardImageView_ = std::make_shared<kit::ImageView>();
        gameboardImageView_->setContentMode(kit::ContentMode::Center);
        gameboardImageView_->setUserInteractionEnabled(false);
        addSubview(gameboardImageView_);
    }
    return gameboardImageView_;
}

const std::shared_ptr<kit::Label>& VLGameStateButton::label() {
    if (!label_) {
        label_ = std::make_shared<kit::Label>();
        label_->setTextAlignment(kit::TextAlignment::Left);
        // With zero lines the text wraps over as many lines as it needs, and fitLabelText then
        // shrinks it into the box.
        label_->setNumberOfLines(0);
        addSubview(label_);
    }
    return label_;
}

const std::shared_ptr<kit::ActivityIndicatorView>& VLGameStateButton::activityIndicator() {
    if (!activityIndicator_) {
        activityIndicator_ = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::Gray);
        // A style with no text colour leaves the indicator in its gray style.
        if (auto color = StyleSheet::sharedInstance()->textColor()) activityIndicator_->setColor(*color);
        activityIndicator_->setUserInteractionEnabled(false);
        addSubview(activityIndicator_);
    }
    return activityIndicator_;
}

namespace {

// Below this size a state would no longer read as text.
constexpr double kSmallestStateFontSize = 9;

// The same text a point smaller in every font it uses; none once a font is at the smallest size.
std::optional<kit::AttributedString> onePointSmaller(const kit::AttributedString& text) {
    kit::AttributedString smaller(text.string());
    for (const auto& span : text.spans()) {
        kit::TextAttributes attributes = span.attributes;
        if (attributes.font) {
            // One span near the floor stops the shrink for every span, keeping their sizes in
            // step. For example, spans at 14 and 9 stay at 14 and 9 and never become 13 and 8.
            if (attributes.font->size() - 1 < kSmallestStateFontSize) return std::nullopt;
            attributes.font = attributes.font->withSize(attributes.font->size() - 1);
        }
        // A span with no font is copied with its attributes unchanged.
        smaller.addAttributes(attributes, span.start, span.end - span.start);
    }
    return smaller;
}

} // namespace

void VLGameStateButton::fitLabelText() {
    // A long opponent's name, or a long language, takes a smaller size rather than a cut line.
    const kit::Size box = label_->bounds().size;
    auto text = label_->attributedText();
    // No text, or a label with no width yet, is left as it is.
    if (!text || box.width <= 0) return;
    // Measures at the box width with unlimited height and shrinks one point per step while the
    // text overflows by more than half a point. It stops at the floor size even if the text still
    // overflows.
    while (label_->sizeThatFits({box.width, 0}).height > box.height + 0.5) {
        auto smaller = onePointSmaller(*text);
        if (!smaller) break;
        text = smaller;
        label_->setAttributedText(text);
    }
}

} // namespace velmora
