#pragma once

#include "kit/foundation/Observation.h"
#include "kit/views/DeviceProfile.h"
#include "kit/views/EscapeResponder.h"
#include "kit/views/View.h"
#include "ui/popups/VLAlertViewDelegate.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class GestureRecognizer;
class Label;
class TapGestureRecognizer;
class Touch;
} // namespace kit

namespace velmora {

class AlertBackgroundTapFilter;

/// The base of every popup: a dimmed cover over the key window holding a centred panel with an
/// upper-case title and a message, into which subclasses put their own content. It also fixes the
/// spacing all popups share.
class VLAlertView : public kit::View, public kit::EscapeResponder {
public:
    VLAlertView();
    ~VLAlertView() override;

    // Spacing shared by all popups, for the idiom of the screen in use (phone unless a tablet).
    static double popupWidth();
    /// Inner margin of the panel (width × height).
    static kit::Size margin();
    /// Spacing around the buttons of subclasses.
    static kit::Size buttonMargin();
    static kit::Size playerImageMargin();
    static double playerImageSize();

    const std::string& title() const { return title_; }
    /// Stored in upper case.
    void setTitle(const std::string& title);
    const std::string& message() const { return message_; }
    void setMessage(const std::string& message);

    // The parts, made on first use; subclasses fill and lay them out.
    const std::shared_ptr<kit::View>& popupView();
    const std::shared_ptr<kit::Label>& titleLabel();
    const std::shared_ptr<kit::Label>& messageLabel();
    const std::shared_ptr<kit::Button>& closeButton() const { return closeButton_; }

    /// Title, message and panel; subclasses call it first, then grow the panel with their content.
    void layoutSubviews() override;

    /// Brings the popup into the key window, dimming what lies behind; nothing without a key window.
    void show();
    /// Called once the dimming has finished.
    virtual void didShow() {}
    /// Takes the popup away but keeps it, hidden, in the window so that `show` can bring it back.
    void hide();
    /// Takes the popup away for good and then tells the delegate, once.
    void dismiss();

    bool isInteractiveDismissAllowed() const { return interactiveDismissAllowed_; }
    /// Whether a tap on the dimmed background dismisses the popup.
    void setInteractiveDismissAllowed(bool allowed);
    std::shared_ptr<VLAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VLAlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    /// The background tap's action.
    void backgroundTapped();
    /// Escape closes the popup as a tap on the background does; a popup that waits for an answer
    /// keeps the key from the screen behind it.
    bool performEscape() override;
    /// The background tap takes only touches outside the panel.
    bool gestureRecognizerShouldReceiveTouch(kit::GestureRecognizer& recognizer, const kit::Touch& touch);
    /// Nothing to do: the window itself turns with the interface, the popup follows its size.
    void rotatePopupWithOrientationAnimated(kit::Orientation orientation, bool animated);

private:
    enum class Phase { Made, Shown, Hiding, Hidden, Dismissing, Dismissed };

    void takeAway(Phase phase);
    void finishTakingAway(unsigned transition);

    bool interactiveDismissAllowed_ = false;
    std::string title_;
    std::string message_;
    std::weak_ptr<VLAlertViewDelegate> delegate_;
    std::shared_ptr<kit::View> popupView_;
    std::shared_ptr<kit::Label> titleLabel_;
    std::shared_ptr<kit::Label> messageLabel_;
    std::shared_ptr<kit::Button> closeButton_;
    std::shared_ptr<kit::TapGestureRecognizer> backgroundTap_;
    std::shared_ptr<AlertBackgroundTapFilter> backgroundTapFilter_;
    kit::Observation orientationObservation_;
    Phase phase_ = Phase::Made;
    // Each show, hide or dismiss starts a new transition; the end of an older one changes nothing.
    unsigned transition_ = 0;
};

} // namespace velmora
