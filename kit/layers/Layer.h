#pragma once

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Rect.h"
#include "kit/layers/Animation.h"
#include "kit/layers/LayerDelegate.h"
#include "kit/layers/LayerId.h"
#include "kit/layers/LayerProperties.h"
#include "kit/layers/ResolvedValues.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Context;
class TransactionGroup;

/// A node of the layer tree: model values (geometry, look, contents), sublayers in drawing order,
/// and animations by key that give the presentation values at any media time. Main thread only.
///
/// A change of an animatable property asks the delegate for an action; without a delegate (or when
/// it answers `standard`) a layer that has been in a layer tree since an earlier pass of the run
/// loop animates the change implicitly, over the transaction's duration (0.25 s unless set), unless
/// the transaction disables actions. View layers answer for themselves through their delegate.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    static std::shared_ptr<Layer> make() { return std::make_shared<Layer>(); }
    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // --- Geometry (in the superlayer's coordinates, except bounds) ---
    // Subclasses may extend the three geometry setters (to redraw a path on a resize, say);
    // setFrame goes through setPosition and setBounds.
    Point position() const { return model_.position; }
    virtual void setPosition(Point p);
    Rect bounds() const { return model_.bounds; }
    virtual void setBounds(const Rect& r);
    /// Fractions of the bounds (0.5, 0.5 is the centre) that sit at `position`, and that the
    /// transform turns and scales about.
    Point anchorPoint() const { return model_.anchorPoint; }
    void setAnchorPoint(Point p);
    AffineTransform transform() const { return model_.transform; }
    void setTransform(const AffineTransform& t);
    /// The bounding box of the layer in its superlayer; setting it sets bounds size and position.
    Rect frame() const { return model_.frame(); }
    virtual void setFrame(const Rect& r);

    // --- Look ---
    double opacity() const { return model_.opacity; }
    void setOpacity(double o);
    bool isHidden() const { return model_.hidden; }
    void setHidden(bool hidden);
    Color backgroundColor() const { return model_.backgroundColor; }
    void setBackgroundColor(const Color& c);
    double cornerRadius() const { return model_.cornerRadius; }
    void setCornerRadius(double r);
    bool masksToBounds() const { return model_.masksToBounds; }
    void setMasksToBounds(bool on);
    double borderWidth() const { return model_.borderWidth; }
    void setBorderWidth(double w);
    Color borderColor() const { return model_.borderColor; }
    void setBorderColor(const Color& c);
    Color shadowColor() const { return model_.shadowColor; }
    void setShadowColor(const Color& c);
    /// y grows downwards; (0, -3) when never set.
    Size shadowOffset() const { return model_.shadowOffset; }
    void setShadowOffset(Size s);
    double shadowOpacity() const { return model_.shadowOpacity; }
    void setShadowOpacity(double o);
    double shadowRadius() const { return model_.shadowRadius; }
    void setShadowRadius(double r);
    /// An image drawn in the bounds as the gravity says, inside the rounded corners; its size in
    /// points comes from its own scale (an "@2x" image of 136 pixels is 68 points wide).
    const ImagePtr& contents() const { return model_.contents; }
    void setContents(ImagePtr image);
    /// Kept as set for callers that read it back; the compositor draws text, shapes and the
    /// delegate's drawing at the device scale, which is never blurrier.
    double contentsScale() const { return model_.contentsScale; }
    void setContentsScale(double s);
    ContentsGravity contentsGravity() const { return model_.contentsGravity; }
    void setContentsGravity(ContentsGravity g);
    /// Names this layer for its whole life; no other layer of the run gets it.
    LayerId id() const { return id_; }
    /// A free name for finding layers in tests and logs.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    /// All model values at once.
    const LayerProperties& model() const { return model_; }
    /// Sets one animatable property by key path ("opacity", "position.x", "transform.scale"), with
    /// the same action as its setter. An unknown key path changes nothing.
    void setValueForKeyPath(std::string_view keyPath, const AnimationValue& value);
    AnimationValue valueForKeyPath(std::string_view keyPath) const;

    // --- Tree ---
    std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    /// Adds on top (last drawn); a layer that has another superlayer leaves it first.
    void addSublayer(const std::shared_ptr<Layer>& layer);
    /// Inserts at the index (clamped to the end).
    void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
    /// Inserts right above or below a sublayer; at the top or bottom when `sibling` is not one.
    void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling);
    void insertSublayerBelow(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling);
    void replaceSublayer(const std::shared_ptr<Layer>& old, const std::shared_ptr<Layer>& replacement);
    void removeFromSuperlayer();
    /// True when `other` is this layer or below it.
    bool isAncestorOf(const Layer* other) const;

    // --- Coordinates (model values) ---
    /// The map from this layer's coordinates to `other`'s (nullptr: the root of this layer's tree).
    /// Layers in different trees map through their roots' coordinates.
    AffineTransform transformToLayer(const Layer* other) const;
    Point convertPointToLayer(Point p, const Layer* other) const;
    Point convertPointFromLayer(Point p, const Layer* other) const;
    Rect convertRectToLayer(const Rect& r, const Layer* other) const;
    Rect convertRectFromLayer(const Rect& r, const Layer* other) const;
    /// Whether a point in the layer's own coordinates lies in its bounds.
    virtual bool containsPoint(Point p) const;
    /// The deepest visible layer under a point given in the superlayer's coordinates.
    std::shared_ptr<Layer> hitTest(Point pointInSuperlayer);

    // --- Drawing and layout ---
    void setDelegate(std::weak_ptr<LayerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<LayerDelegate> delegate() const { return delegate_.lock(); }
    /// Asks for the layer's content to be drawn again (by `drawInContext`) before the next frame.
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    /// Whether the layer draws content of its own (it asked for display once, or is a text or shape
    /// layer).
    virtual bool drawsContent() const { return displayRequested_; }
    /// Draws the content in bounds coordinates; the base asks the delegate.
    virtual void drawInContext(Context& context);
    /// Draws the content of a frame in bounds coordinates from the values `shown` in it: the
    /// compositor's one way into a layer kind's drawing. The base draws through `drawInContext`;
    /// a kind that draws animated values (a shape's colours) draws them from `shown` and gives
    /// them to `shownContentKey`.
    virtual void drawShownContent(Context& context, const LayerProperties& shown);
    /// A fingerprint of the shown values `drawShownContent` reads beyond what `contentVersion`
    /// counts (0, the base, for none): the content is drawn again when it changes.
    virtual uint64_t shownContentKey(const LayerProperties& shown) const;
    /// Marks the drawn content as current (the compositor calls it after drawing).
    void didDisplay() { needsDisplay_ = false; }
    /// Bumped by every change that alters what the layer draws itself (not geometry or opacity).
    uint64_t contentVersion() const { return contentVersion_; }

    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    /// Lays out this layer when needed, then its sublayers.
    void layoutIfNeeded();
    /// Places the sublayers; the base asks the delegate.
    virtual void layoutSublayers();

    // --- Layer time ---
    // A layer's time runs from its superlayer's (media time for a root):
    // local = (parent − beginTime) × speed + timeOffset. Speed 0 pauses everything below, and
    // timeOffset then scrubs it (an interactive transition). Animations with a begin time of 0
    // start at the layer's current local time.
    double speed() const { return speed_; }
    void setSpeed(double speed);
    double timeOffset() const { return timeOffset_; }
    void setTimeOffset(double offset);
    double beginTime() const { return beginTime_; }
    void setBeginTime(double time);
    /// The layer's local time at a media time.
    double localTime(double mediaTime) const;

    // --- Animations ---
    /// Adds an animation under a key (replacing the one there, which stops unfinished) or, with an
    /// empty key, under none. A begin time of 0 means now. The layer keeps the same object.
    void addAnimation(const AnimationPtr& animation, const std::string& key = "");
    AnimationPtr animationForKey(const std::string& key) const;
    /// Removes the animation; its delegate and completion hear `finished == false` on the next pass
    /// of the run loop unless it had already finished.
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    /// The keys of the keyed animations, in the order they were added.
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !animations_.empty(); }

    /// The values drawn at the current media time.
    LayerProperties presentation() const;
    /// The values drawn at a media time: the model with every animation applied in the order added.
    LayerProperties presentationAt(double mediaTime) const;
    /// Whether any animation is still running (not ended, or repeating) at the media time.
    bool isAnimatingAt(double mediaTime) const;

protected:
    /// Property changes go through here: the action is looked up, the model changes, then the
    /// action runs. Subclasses call it for their own animatable properties.
    void changeProperty(KeyPath key, const AnimationValue& value);
    /// Records that the layer's own drawing changed (a subclass property such as its text).
    void contentChanged();

private:
    friend class AnimationScheduler;
    struct AnimationEntry;

    void attach(const std::shared_ptr<Layer>& layer, std::size_t index);
    void becomeLiveIfAttached() { live_ = !superlayer_.expired(); }
    AnimationPtr actionFor(KeyPath key);
    void finishEntry(const std::shared_ptr<AnimationEntry>& entry);
    void scheduleEnd(const std::shared_ptr<AnimationEntry>& entry);
    void rescheduleSubtree();
    bool hasTimingInChain() const;
    /// The media time at which the layer's local time reaches `local`; infinite while paused.
    double mediaTimeForLocal(double local) const;
    void dropEntry(std::size_t index);
    static void deliverStopLater(const std::shared_ptr<AnimationEntry>& entry);
    static void deliverStop(const std::shared_ptr<AnimationEntry>& entry, bool finished);
    AffineTransform transformToRoot(const Layer** root) const;

    LayerProperties model_;
    std::string name_;
    std::weak_ptr<Layer> superlayer_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::weak_ptr<LayerDelegate> delegate_;
    std::vector<std::shared_ptr<AnimationEntry>> animations_;
    bool needsDisplay_ = false;
    bool displayRequested_ = false;
    bool needsLayout_ = false;
    bool live_ = false;
    double speed_ = 1;
    double timeOffset_ = 0;
    double beginTime_ = 0;
    uint64_t contentVersion_ = 0;
    const LayerId id_;
};

using LayerPtr = std::shared_ptr<Layer>;

} // namespace kit
