/*
 * Sends each key press to the window's text focus, to the frontmost escape responder, or to a
 * keyboard focus among the controls, and keeps a ring layer around whatever is focused. pressKey
 * is the entry point: it lays out the window first, then the helpers collect reachable controls,
 * sort them, move the focus by Tab or arrow and press the focused one. The focus is held weakly
 * and its reachability is checked again on every read, so a control that becomes hidden, disabled
 * or covered loses the focus without being told. Both focus and the Tab path in text end in
 * placeRing.
 */
#include "kit/views/KeyboardInput.h"

#include "kit/layers/Layer.h"
#include "kit/layers/Transaction.h"
#include "kit/views/Control.h"
#include "kit/views/EscapeResponder.h"
#include "kit/views/Switch.h"
#include "kit/views/TextInputView.h"
#include "kit/views/Window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kit {

namespace {

// Drawn a little outside the control: a blue ring with a dark halo reads on every theme.
constexpr double kRingOutset = 3;
constexpr double kRingWidth = 3;
constexpr double kRingCornerRadius = 8;

// Walks up the superview chain: any ancestor that is hidden, nearly transparent (alpha below 0.01)
// or not taking touches makes the view count as not shown.
bool isShown(const View& view) {
    for (const View* v = &view; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01 || !v->isUserInteractionEnabled()) return false;
    return true;
}

// Depth first, each superview before its subviews; a hidden or nearly transparent branch is
// skipped whole, but disabled or non-interactive controls are still collected here and only
// removed later by isReachable.
void collectControls(View& view, std::vector<std::shared_ptr<Control>>& controls) {
    if (view.isHidden() || view.alpha() < 0.01) return;
    if (auto* control = dynamic_cast<Control*>(&view))
        controls.push_back(std::static_pointer_cast<Control>(control->shared_from_this()));
    for (const auto& subview : view.subviews()) collectControls(*subview, controls);
}

Rect frameInWindow(const View& view) { return view.convertRectTo(view.bounds(), nullptr); }

// Backspace keeps editing while held, Return and Tab act only on their first press, and every
// other key gives no editing key.
std::optional<EditingKey> editingKey(const KeyPress& press) {
    switch (press.key) {
    case Key::Backspace: return EditingKey::Backspace; // held down, it keeps rubbing out
    case Key::Return: return press.repeat ? std::nullopt : std::optional(EditingKey::Return);
    case Key::Tab: return press.repeat ? std::nullopt : std::optional(EditingKey::Tab);
    default: return std::nullopt;
    }
}

bool goesBack(const KeyPress& press) {
    return press.key == Key::Escape || press.key == Key::Backspace || (press.key == Key::Left && press.alt);
}

// Front to back: later subviews, and their own subviews, lie over earlier ones and their superview.
bool escapeFrontToBack(View& view) {
    // A hidden or nearly transparent subtree takes no Escape; the last subview is asked first and
    // subviews before their superview, so the first responder whose performEscape returns true is
    // the frontmost one.
    if (view.isHidden() || view.alpha() < 0.01) return false;
    const auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (escapeFrontToBack(**it)) return true;
    auto* responder = dynamic_cast<EscapeResponder*>(&view);
    return responder && responder->performEscape();
}

} // namespace

KeyboardInput::KeyboardInput()
    : ring_(Layer::make()) {
    // The ring stays hidden until placeRing finds a target.
    ring_->setHidden(true);
    ring_->setName("keyboard focus");
    ring_->setBorderWidth(kRingWidth);
    ring_->setBorderColor(Color::rgba(0.25, 0.6, 1.0));
    ring_->setCornerRadius(kRingCornerRadius);
    ring_->setShadowColor(Color::black());
    ring_->setShadowOpacity(0.8);
    ring_->setShadowRadius(1.5);
    ring_->setShadowOffset({0, 0});
}

// Once placed, the ring is a sublayer of a window's layer, so it is taken out of there when this
// object is destroyed.
KeyboardInput::~KeyboardInput() { ring_->removeFromSuperlayer(); }

// Hit-tests the centre of the view's frame in window coordinates and walks up from the view that
// was hit. The view is reachable when it, or one of its subviews, is hit there, so a view covered
// at its centre fails even if most of it shows.
bool KeyboardInput::isReachable(const View& view) {
    Window* window = view.window();
    if (!window || !isShown(view)) return false;
    if (auto* control = dynamic_cast<const Control*>(&view); control && !control->isEnabled()) return false;
    const Rect frame = frameInWindow(view);
    for (View* hit = window->hitTest({frame.midX(), frame.midY()}, nullptr); hit; hit = hit->superview())
        if (hit == &view) return true;
    return false;
}

bool KeyboardInput::pressKey(Window& window, const KeyPress& press) {
    // Layout runs first so that frames, hit tests and the reachable list reflect the current
    // layout.
    window.layoutIfNeeded();
    // Typing has no use for Escape: it still leaves the screen, as a desktop player expects.
    if (auto text = window.textFocus(); text && press.key != Key::Escape) {
        if (auto key = editingKey(press)) text->pressEditingKey(*key);
        if (press.key == Key::Tab) {
            // Remembering the text that got the Tab lets ringTarget mark its entry while no
            // control is focused.
            tabbedText_ = text;
            placeRing(window);
        }
        return true;
    }
    // A repeated back key does nothing and is reported as not taken; outside text, Backspace goes
    // back.
    if (goesBack(press)) return !press.repeat && performEscape(window);
    switch (press.key) {
    case Key::Tab:
        moveInOrder(window, press.shift);
        // The key counts as taken only when the focus ends on a reachable control.
        return focusedControl() != nullptr;
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
        moveTowards(window, press.key);
        return focusedControl() != nullptr;
    case Key::Return:
    case Key::Space:
        return !press.repeat && pressFocused();
    default:
        return false;
    }
}

bool KeyboardInput::performEscape(Window& window) {
    const auto subviews = window.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (escapeFrontToBack(**it)) return true;
    return false;
}

std::vector<std::shared_ptr<Control>> KeyboardInput::reachableControls(Window& window) {
    std::vector<std::shared_ptr<Control>> controls;
    collectControls(window, controls);
    std::erase_if(controls, [](const auto& c) { return !isReachable(*c); });
    // Reading order: rows from the top, left to right within a row.
    std::stable_sort(controls.begin(), controls.end(), [](const auto& a, const auto& b) {
        const Rect fa = frameInWindow(*a), fb = frameInWindow(*b);
        if (std::abs(fa.midY() - fb.midY()) > 1) return fa.midY() < fb.midY();
        return fa.midX() < fb.midX();
    });
    return controls;
}

std::shared_ptr<Control> KeyboardInput::focusedControl() const {
    // A control that is no longer reachable reads as no focus, although focused_ still holds it.
    auto control = focused_.lock();
    return control && isReachable(*control) ? control : nullptr;
}

bool KeyboardInput::pressFocused() {
    auto control = focusedControl();
    if (!control) return false;
    // A switch flips with animation and sends value-changed; any other control gets
    // touch-up-inside, as a tap would send.
    if (auto* toggle = dynamic_cast<Switch*>(control.get())) {
        toggle->setOn(!toggle->isOn(), true);
        toggle->sendActionsForControlEvents(ControlEventValueChanged);
    } else {
        control->sendActionsForControlEvents(ControlEventTouchUpInside);
    }
    return true;
}

void KeyboardInput::moveInOrder(Window& window, bool backwards) {
    const auto controls = reachableControls(window);
    // With no reachable controls the focus is cleared, which hides the ring.
    if (controls.empty()) return focus(window, nullptr);
    const auto current = std::find(controls.begin(), controls.end(), focusedControl());
    // Without a current focus, Tab starts at the first control and Shift+Tab at the last.
    if (current == controls.end()) return focus(window, backwards ? controls.back() : controls.front());
    const auto index = static_cast<std::size_t>(current - controls.begin());
    const std::size_t count = controls.size();
    // Wraps around: with 4 controls, forward from index 3 gives 0 and backward from 0 gives (0 + 4
    // - 1) % 4 = 3.
    focus(window, controls[backwards ? (index + count - 1) % count : (index + 1) % count]);
}

void KeyboardInput::moveTowards(Window& window, Key arrow) {
    auto current = focusedControl();
    // With no focus yet, Left and Up act like Shift+Tab and Right and Down like Tab.
    if (!current) return moveInOrder(window, arrow == Key::Left || arrow == Key::Up);
    const Rect from = frameInWindow(*current);
    std::shared_ptr<Control> best;
    double bestScore = std::numeric_limits<double>::max();
    for (const auto& control : reachableControls(window)) {
        if (control == current) continue;
        const Rect to = frameInWindow(*control);
        const double dx = to.midX() - from.midX(), dy = to.midY() - from.midY();
        double ahead = 0, aside = 0;
        switch (arrow) {
        case Key::Left: ahead = -dx; aside = dy; break;
        case Key::Right: ahead = dx; aside = dy; break;
        case Key::Up: ahead = -dy; aside = dx; break;
        default: ahead = dy; aside = dx; break;
        }
        // ahead is the distance along the arrow and aside the distance across it, centre to
        // centre; a candidate less than half a point ahead is level or behind and is skipped.
        if (ahead <= 0.5) continue;
        // The nearest one ahead, those in line with the focus first.
        const double score = ahead + 2 * std::abs(aside);
        if (score < bestScore) {
            bestScore = score;
            best = control;
        }
    }
    if (best) focus(window, best);
}

void KeyboardInput::focus(Window& window, const std::shared_ptr<Control>& control) {
    focused_ = control;
    // Moving the control focus forgets the tabbed text, so the ring leaves the text entry.
    tabbedText_.reset();
    placeRing(window);
}

std::shared_ptr<View> KeyboardInput::ringTarget(Window& window) const {
    if (auto control = focusedControl()) return control;
    auto text = tabbedText_.lock();
    // The tabbed text is marked only while it is still the window's text focus, and only through
    // an entry that is in this window and shown.
    if (!text || text != window.textFocus()) return nullptr;
    auto entry = text->focusRingView();
    return entry && entry->window() == &window && isShown(*entry) ? entry : nullptr;
}

void KeyboardInput::placeRing(Window& window) {
    // Hiding, reparenting and moving the ring are committed together in one transaction with
    // actions disabled.
    Transaction::begin();
    Transaction::setDisableActions(true);
    auto target = ringTarget(window);
    ring_->setHidden(!target);
    if (target) {
        // Above everything the window shows, popups included.
        const auto& layers = window.layer()->sublayers();
        // The ring is added again whenever it is missing or another layer lies above it, so that
        // it stays the window layer's last sublayer.
        if (layers.empty() || layers.back() != ring_) window.layer()->addSublayer(ring_);
        const Rect frame = frameInWindow(*target);
        // A control at the window's edge keeps all of its ring in view: there the ring hugs the control.
        const Rect shown = window.bounds();
        // Each edge lies 3 points outside the target but never beyond the window's bounds.
        // Example: a control spanning x 0 to 50 gives left max(-3, 0) = 0 and right 53. A target
        // wholly outside the window collapses to zero width or height.
        const double left = std::max(frame.minX() - kRingOutset, shown.minX());
        const double top = std::max(frame.minY() - kRingOutset, shown.minY());
        const double right = std::min(frame.maxX() + kRingOutset, shown.maxX());
        const double bottom = std::min(frame.maxY() + kRingOutset, shown.maxY());
        ring_->setFrame({left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)});
    }
    Transaction::commit();
}

} // namespace kit
