#pragma once

#include "kit/foundation/Observation.h"
#include "kit/views/ViewController.h"
#include "ui/screens/VLTransitionStyle.h"
#include "ui/screens/VLViewControllerTransitionProtocol.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class TextLayer;
class View;
} // namespace kit

namespace velmora {

/// The base of the game's screens: a fitted title at the top, a back or close button in the top left
/// corner, a tap strip along the top edge, texts that follow the interface language and colours taken
/// from the theme each time the screen is about to appear.
class VLViewController : public kit::ViewController, public VLViewControllerTransitionProtocol {
public:
    static constexpr double kTapStripHeight = 20;
    static constexpr double kBackButtonSide = 52;
    /// A title wider than the view less this, beside a visible back button, moves right of it.
    static constexpr double kTitleShiftThreshold = 88;
    static constexpr double kShiftedTitleX = 38;
    /// Room kept for the back button when the title is fitted.
    static constexpr double kTitleBackButtonAllowance = 50;

    VLViewController();
    ~VLViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    /// Stored in upper case; redraws the title.
    void setTitle(std::optional<std::string> title) override;
    const std::optional<std::string>& titleKey() const { return titleKey_; }
    /// The localization key of the title, resolved by `refreshTexts` (at once when set).
    void setTitleKey(std::optional<std::string> key);

    /// Re-reads the texts in the current language; subclasses extend it (calling this first).
    virtual void refreshTexts();
    /// Takes the theme's colours; subclasses extend it (calling this first).
    virtual void refreshColors();
    /// Draws the title fitted to the room it has; nothing without a title or before the view loads.
    virtual void refreshTitleLabel();
    /// "back-icon" on a later screen of a navigation stack, else "close-icon".
    virtual std::string backImageName();
    /// The back button's action: the back sound, then a pop inside a stack or else the dismissal of
    /// the presented screen or stack.
    virtual void dismiss();
    /// The tap strip's action.
    virtual void navigationBarTapped() {}

    const std::shared_ptr<kit::TextLayer>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<kit::Button>& backButton() const { return backButton_; }
    /// Replaces the button (none is allowed); the caller takes the old one out of the view.
    void setBackButton(std::shared_ptr<kit::Button> button) { backButton_ = std::move(button); }
    const std::shared_ptr<kit::View>& navTapView() const { return navTapView_; }

    /// How a stack pushes this screen and pops it (a fade is used both ways).
    virtual VLTransitionStyle transitionStyle() const { return VLTransitionStyle::Slide; }
    /// Whether the edge swipe may begin while this screen is on top (screens whose own drags start
    /// near the edge, like the player cards, answer no).
    virtual bool allowsEdgeSwipe() const { return true; }
    /// The language list keeps its list when the language changes.
    virtual bool isLanguageListScreen() const { return false; }

    /// Whether the back button exists and shows.
    bool isBackButtonVisible() const;
    /// The measured size of the title's current text, rounded up to whole points.
    kit::Size measuredTitleSize() const;

private:
    void updateBackButtonVisibility();
    bool isLaterScreenOfStack();
    std::weak_ptr<VLViewController> weakSelf();

    std::shared_ptr<kit::TextLayer> titleLabel_;
    std::shared_ptr<kit::Button> backButton_;
    std::optional<std::string> titleKey_;
    std::shared_ptr<kit::View> navTapView_;
    kit::Observation languageObservation_;
};

} // namespace velmora
