#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Rect.h"
#include "kit/views/Touch.h"
#include "kit/views/ViewAnimationOptions.h"

namespace kit {

class Context;
class GestureRecognizer;
class Layer;
class ViewLayoutListener;
class Window;

/// How a view's content sits in its bounds (image views, custom drawing).
enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

/// Which of a view's margins and sides follow a change of its superview's size.
enum AutoresizingMask : uint32_t {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1 << 0,
    AutoresizingFlexibleWidth = 1 << 1,
    AutoresizingFlexibleRightMargin = 1 << 2,
    AutoresizingFlexibleTopMargin = 1 << 3,
    AutoresizingFlexibleHeight = 1 << 4,
    AutoresizingFlexibleBottomMargin = 1 << 5,
};

/// A rectangle of the interface backed by a layer: geometry, look, subviews, layout, custom drawing,
/// hit testing and the touches that land on it. Views are always held by shared pointers.
class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const std::shared_ptr<Layer>& layer() const { return layer_; }

    // Geometry. The frame is derived from centre, bounds and transform, as the layer keeps them.
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const;
    virtual void setBounds(const Rect& bounds);
    Point center() const;
    virtual void setCenter(Point center);
    AffineTransform transform() const;
    void setTransform(const AffineTransform& transform);

    // Look.
    double alpha() const;
    void setAlpha(double alpha);
    bool isHidden() const;
    void setHidden(bool hidden);
    Color backgroundColor() const;
    void setBackgroundColor(const Color& color);
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    ContentMode contentMode() const { return contentMode_; }
    virtual void setContentMode(ContentMode mode);

    // Touch handling.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    virtual void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    /// An exclusive view takes no touch while another touch is down, and none lands elsewhere while
    /// it tracks one.
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Hierarchy. The superview is a non-owning link; a view owns its subviews.
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    /// The window the view is in, or null.
    Window* window() const;
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubviewAt(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;

    // Layout.
    /// Places the subviews; the base does nothing. Runs in layout passes, never called directly.
    virtual void layoutSubviews();
    void setNeedsLayout();
    bool needsLayout() const;
    /// Runs the pending layout of this view and then of its subviews, top down.
    void layoutIfNeeded();
    /// The size the view would like within `size`; the base answers its current size.
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    uint32_t autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(uint32_t mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    /// Told before and after each `layoutSubviews` of this view (a screen hears its root view's
    /// layout this way). Not owned: the listener clears itself before it goes away.
    void setLayoutListener(ViewLayoutListener* listener) { layoutListener_ = listener; }
    ViewLayoutListener* layoutListener() const { return layoutListener_; }

    // Hit testing and conversion (model values: where the views are going, not where they show).
    /// The deepest visible, interactive view under the point (in this view's coordinates).
    virtual View* hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;
    /// Converts between this view and `other`; a null `other` means the window's coordinates.
    Point convertPointTo(Point point, const View* other) const;
    Point convertPointFrom(Point point, const View* other) const;
    Rect convertRectTo(const Rect& rect, const View* other) const;
    Rect convertRectFrom(const Rect& rect, const View* other) const;

    // Custom drawing: a view that draws overrides `drawRect` (in bounds coordinates) and asks for it
    // with `setNeedsDisplay`; after that it is drawn again whenever its size changes.
    virtual void drawRect(Context& context, const Rect& rect);
    void setNeedsDisplay();

    // Gesture recognisers, asked before the view itself about each touch.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    /// Asked when a recogniser watching a touch on this view is about to begin; no makes it fail.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer);

    // Touches. The base passes them on to the superview.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    // Hooks around hierarchy changes.
    virtual void willMoveToSuperview(View* newSuperview);
    virtual void didMoveToSuperview();
    virtual void willMoveToWindow(Window* newWindow);
    virtual void didMoveToWindow();
    virtual void didAddSubview(View* subview);
    virtual void willRemoveSubview(View* subview);

    // View animations: changes of frame, bounds, centre, transform, alpha and background colour made
    // inside `animations` move there over the duration; the completion runs once with finished = true
    // when every one of them ran to its end (also when there was nothing to animate).
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(const ViewAnimationOptions& options, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    /// Runs changes at once, also inside an animation block.
    static void performWithoutAnimation(const std::function<void()>& changes);

    virtual Window* asWindow() { return nullptr; }

protected:
    /// Called after the bounds' size changed (the base lays out and resizes the subviews).
    virtual void boundsSizeDidChange(Size oldSize);

private:
    friend class Window;

    void attachSubview(const std::shared_ptr<View>& view, size_t index);
    void detachFromSuperview();
    void notifyWillMoveToWindow(Window* window);
    void notifyDidMoveToWindow();
    void resizeSubviews(Size oldSize);
    void autoresize(Size oldSuperSize, Size newSuperSize);

    std::shared_ptr<Layer> layer_;
    std::shared_ptr<class ViewLayerDelegate> layerDelegate_;
    View* superview_ = nullptr;
    ViewLayoutListener* layoutListener_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    uint32_t autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool userInteractionEnabled_ = true;
    bool exclusiveTouch_ = false;
    int tag_ = 0;
};

using ViewPtr = std::shared_ptr<View>;

} // namespace kit
