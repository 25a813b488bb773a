/*
 * A layer keeps its model properties, its sublayers and its animations. Setters go through
 * changeProperty, which picks an action before writing the model and adds it under the property's
 * name, starting from what is shown. Each added animation becomes an entry whose end, in the
 * layer's local time, gets a timer; local time runs through every ancestor's begin time, speed and
 * offset, so changing timing or the tree reschedules those timers. presentationAt lays the entries
 * over the model in the order they were added.
 */
#include "kit/layers/Layer.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/layers/AnimationScheduler.h"
#include "kit/layers/BasicAnimation.h"
#include "kit/layers/Transaction.h"
#include "kit/layers/TransactionGroup.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace kit {

// One added animation: shift maps its begin time into layer time, end is where its active time
// runs out in layer time, and resolved holds the values fixed when it was added.
struct Layer::AnimationEntry {
    std::string key;
    AnimationPtr animation;
    // Layer time minus this shift is the time the animation's own begin time counts in.
    double shift = 0;
    double end = 0;
    ResolvedValues resolved;
    // Two flags, because an entry can end before its stop notice is sent (dropEntry posts the
    // notice for later); each keeps its own step from running twice.
    bool ended = false;
    bool stopDelivered = false;
    // The transaction groups open when the entry was added; each is told once of the add and once
    // of the stop.
    std::vector<std::shared_ptr<TransactionGroup>> groups;
};

namespace {
// Tag for the per-entry end timer, so scheduling again cancels the earlier one.
const std::string kEndTimer = "end";

LayerId nextLayerId() {
    // Counted, never an address: a layer made where a freed one was gets a new id.
    static std::atomic<uint64_t> last{0};
    return LayerId{++last};
}
} // namespace

Layer::Layer()
    : id_(nextLayerId()) {}

// Entries still running get a not-finished stop posted for later; the posted call holds the entry,
// so it outlives the layer. Sublayers are left without a superlayer.
Layer::~Layer() {
    for (auto& entry : animations_) {
        cancelPerforms(entry.get(), kEndTimer);
        if (!entry->ended) {
            entry->ended = true;
            deliverStopLater(entry);
        }
    }
    for (auto& sub : sublayers_)
        sub->superlayer_.reset();
}

// --- Properties ---

void Layer::setPosition(Point p) {
    // Animatable setters go through changeProperty, which may add an implicit or delegate
    // animation.
    changeProperty(KeyPath::Position, p);
}
void Layer::setBounds(const Rect& r) {
    changeProperty(KeyPath::Bounds, r);
}
void Layer::setAnchorPoint(Point p) {
    changeProperty(KeyPath::AnchorPoint, p);
}
void Layer::setTransform(const AffineTransform& t) {
    changeProperty(KeyPath::Transform, t);
}
void Layer::setOpacity(double o) {
    changeProperty(KeyPath::Opacity, o);
}
void Layer::setBackgroundColor(const Color& c) {
    changeProperty(KeyPath::BackgroundColor, c);
}
void Layer::setCornerRadius(double r) {
    changeProperty(KeyPath::CornerRadius, r);
}
void Layer::setBorderWidth(double w) {
    changeProperty(KeyPath::BorderWidth, w);
}
void Layer::setBorderColor(const Color& c) {
    changeProperty(KeyPath::BorderColor, c);
}
void Layer::setShadowColor(const Color& c) {
    changeProperty(KeyPath::ShadowColor, c);
}
void Layer::setShadowOffset(Size s) {
    changeProperty(KeyPath::ShadowOffset, s);
}
void Layer::setShadowOpacity(double o) {
    changeProperty(KeyPath::ShadowOpacity, o);
}
void Layer::setShadowRadius(double r) {
    changeProperty(KeyPath::ShadowRadius, r);
}
void Layer::setContents(ImagePtr image) {
    changeProperty(KeyPath::Contents, std::move(image));
}

// These write the model directly: no action, no layout, no new content version.
void Layer::setHidden(bool hidden) {
    model_.hidden = hidden;
}
void Layer::setMasksToBounds(bool on) {
    model_.masksToBounds = on;
}
void Layer::setContentsGravity(ContentsGravity g) {
    model_.contentsGravity = g;
}

void Layer::setContentsScale(double s) {
    if (s <= 0 || s == model_.contentsScale) return;
    model_.contentsScale = s;
    contentChanged();
}

// Position is the frame's origin plus the anchor's share of its size, and bounds keeps its origin:
// frame (10,20,100,50) with anchor (0.5,0.5) gives position (60,45) and a 100×50 bounds. Each of
// the two setters may start its own animation.
void Layer::setFrame(const Rect& r) {
    Rect standard = r.standardized();
    Rect newBounds{model_.bounds.origin, standard.size};
    Point newPosition{standard.origin.x + model_.anchorPoint.x * standard.size.width,
                      standard.origin.y + model_.anchorPoint.y * standard.size.height};
    setPosition(newPosition);
    setBounds(newBounds);
}

void Layer::setValueForKeyPath(std::string_view keyPath, const AnimationValue& value) {
    auto path = keyPathNamed(keyPath);
    if (!path) return;
    if (*path == KeyPath::Transform || *path == KeyPath::Position || *path == KeyPath::Bounds ||
        *path == KeyPath::Opacity || *path == KeyPath::Contents) {
        changeProperty(*path, value);
        return;
    }
    // A sub-property ("position.x", "transform.scale") changes its whole property.
    LayerProperties changed = model_;
    // The sub-value is written into a copy of the model to get the whole new value: "position.x" =
    // 5 on position (1,2) changes Position to (5,2), so any action animates the whole property.
    changed.setValue(*path, value);
    switch (*path) {
    case KeyPath::PositionX:
    case KeyPath::PositionY:
        changeProperty(KeyPath::Position, changed.position);
        break;
    case KeyPath::BoundsSize:
    case KeyPath::BoundsWidth:
    case KeyPath::BoundsHeight:
        changeProperty(KeyPath::Bounds, changed.bounds);
        break;
    case KeyPath::TransformScale:
    case KeyPath::TransformScaleX:
    case KeyPath::TransformScaleY:
    case KeyPath::TransformRotation:
    case KeyPath::TransformTranslation:
    case KeyPath::TransformTranslationX:
    case KeyPath::TransformTranslationY:
        changeProperty(KeyPath::Transform, changed.transform);
        break;
    default:
        changeProperty(*path, value);
        break;
    }
}

AnimationValue Layer::valueForKeyPath(std::string_view keyPath) const {
    auto path = keyPathNamed(keyPath);
    return path ? model_.value(*path) : AnimationValue{};
}

void Layer::changeProperty(KeyPath key, const AnimationValue& value) {
    // Equal values stop here: no action, no layout, no content version.
    if (model_.value(key) == value) return;
    AnimationPtr action = actionFor(key);
    AnimationValue shown;
    // The action is chosen and the shown value read before the model changes, so a basic animation
    // without a from value starts where the layer is seen now, even mid-animation.
    if (action) shown = presentation().value(key);
    Size oldSize = model_.bounds.size;
    model_.setValue(key, value);
    // A size change needs layout and, for a layer that draws content, a new content version.
    if (model_.bounds.size != oldSize) {
        setNeedsLayout();
        if (drawsContent()) contentChanged();
    }
    if (!action) return;
    if (auto basic = std::dynamic_pointer_cast<BasicAnimation>(action); basic && basic->fromValue().isEmpty())
        basic->setFromValue(shown);
    // Added under the property's name, so it replaces any animation already running for that
    // property.
    addAnimation(action, std::string(keyPathName(key)));
}

// Actions disabled by the transaction give none; a delegate's None or Animate answer decides; any
// other answer, or no delegate, falls through to an implicit animation, which a layer that is not
// live does not get.
AnimationPtr Layer::actionFor(KeyPath key) {
    if (Transaction::disableActions()) return nullptr;
    if (auto d = delegate_.lock()) {
        LayerAction answer = d->actionForLayer(*this, keyPathName(key));
        if (answer.kind == LayerAction::Kind::None) return nullptr;
        if (answer.kind == LayerAction::Kind::Animate) return answer.animation;
    }
    if (!live_) return nullptr;
    auto implicit = BasicAnimation::make(std::string(keyPathName(key)));
    implicit->setDuration(Transaction::animationDuration());
    implicit->setTimingFunction(Transaction::animationTimingFunction());
    return implicit;
}

void Layer::contentChanged() {
    ++contentVersion_;
}

// --- Tree ---

void Layer::attach(const std::shared_ptr<Layer>& layer, std::size_t index) {
    // Null, this layer and its ancestors are refused, so the tree never gets a cycle.
    if (!layer || layer.get() == this || layer->isAncestorOf(this)) return;
    bool wasAttached = !layer->superlayer_.expired();
    if (auto old = layer->superlayer_.lock()) {
        auto& siblings = old->sublayers_;
        auto it = std::find(siblings.begin(), siblings.end(), layer);
        if (it != siblings.end()) {
            // Moving forward within the same parent, erasing shifts later siblings down one: in
            // [A,B,C], moving A to 2 erases it and inserts at 1, giving [B,A,C].
            if (old.get() == this && static_cast<std::size_t>(it - siblings.begin()) < index) --index;
            siblings.erase(it);
        }
    }
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    // Timing is checked in the old chain and the new one; if either has its own begin time, speed
    // or offset, every end timer in the subtree is recomputed.
    bool timed = layer->hasTimingInChain();
    layer->superlayer_ = weak_from_this();
    if (timed || layer->hasTimingInChain()) layer->rescheduleSubtree();
    // A newly attached layer is marked not live, so actionFor gives it no implicit animation, and
    // a commit is scheduled for it; a moved layer keeps its state.
    if (!wasAttached) {
        layer->live_ = false;
        AnimationScheduler::sharedInstance().scheduleCommit(layer);
    }
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    attach(layer, sublayers_.size());
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
    attach(layer, index);
}

// An unknown sibling puts the layer on top.
void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling) {
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    attach(layer, it == sublayers_.end() ? sublayers_.size()
                                         : static_cast<std::size_t>(it - sublayers_.begin()) + 1);
}

// An unknown sibling puts the layer at the bottom.
void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling) {
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    attach(layer, it == sublayers_.end() ? 0 : static_cast<std::size_t>(it - sublayers_.begin()));
}

void Layer::replaceSublayer(const std::shared_ptr<Layer>& old, const std::shared_ptr<Layer>& replacement) {
    auto it = std::find(sublayers_.begin(), sublayers_.end(), old);
    // Nothing happens unless old is a sublayer and replacement is non-null; replacement takes
    // old's index.
    if (it == sublayers_.end() || !replacement) return;
    std::size_t index = static_cast<std::size_t>(it - sublayers_.begin());
    old->removeFromSuperlayer();
    attach(replacement, index);
}

void Layer::removeFromSuperlayer() {
    auto parent = superlayer_.lock();
    if (!parent) return;
    // Holds the layer so that erasing the parent's reference cannot destroy it mid-call; timing is
    // read before the chain is cut.
    auto self = shared_from_this();
    bool timed = hasTimingInChain();
    auto& siblings = parent->sublayers_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    superlayer_.reset();
    live_ = false;
    if (timed) rescheduleSubtree();
}

bool Layer::isAncestorOf(const Layer* other) const {
    // Starts at other itself, so a layer counts as its own ancestor.
    for (const Layer* l = other; l; l = l->superlayer_.lock().get())
        if (l == this) return true;
    return false;
}

// --- Coordinates ---

AffineTransform Layer::transformToRoot(const Layer** root) const {
    // Concatenates each layer's toSuperlayer from this one up, leaving out the root's own
    // transform; the root it reaches is returned through root.
    AffineTransform m;
    const Layer* layer = this;
    std::shared_ptr<Layer> parent = superlayer_.lock();
    while (parent) {
        m = m.concat(layer->model_.toSuperlayer());
        layer = parent.get();
        parent = parent->superlayer_.lock();
    }
    if (root) *root = layer;
    return m;
}

AffineTransform Layer::transformToLayer(const Layer* other) const {
    AffineTransform mine = transformToRoot(nullptr);
    // A null other means root coordinates, and an other whose transform cannot be inverted falls
    // back to root coordinates too.
    if (!other) return mine;
    auto inverse = other->transformToRoot(nullptr).inverted();
    return inverse ? mine.concat(*inverse) : mine;
}

Point Layer::convertPointToLayer(Point p, const Layer* other) const {
    return transformToLayer(other).apply(p);
}

Point Layer::convertPointFromLayer(Point p, const Layer* other) const {
    // A null other means the point is in root coordinates; it is left as it is when the transform
    // cannot be inverted.
    if (!other) {
        auto inverse = transformToRoot(nullptr).inverted();
        return inverse ? inverse->apply(p) : p;
    }
    return other->convertPointToLayer(p, this);
}

Rect Layer::convertRectToLayer(const Rect& r, const Layer* other) const {
    return transformToLayer(other).apply(r);
}

Rect Layer::convertRectFromLayer(const Rect& r, const Layer* other) const {
    if (!other) {
        auto inverse = transformToRoot(nullptr).inverted();
        return inverse ? inverse->apply(r) : r;
    }
    return other->convertRectToLayer(r, this);
}

bool Layer::containsPoint(Point p) const {
    const Rect& b = model_.bounds;
    // Half-open: a point on the max edge lies outside, so a point on an edge shared by two
    // rectangles side by side belongs to only one of them.
    return p.x >= b.minX() && p.x < b.maxX() && p.y >= b.minY() && p.y < b.maxY();
}

// Works on model values in the superlayer's coordinates. Masking bounds shut out sublayers
// wherever the point lies outside them, and sublayers are asked from the end of the list back.
std::shared_ptr<Layer> Layer::hitTest(Point pointInSuperlayer) {
    if (model_.hidden || model_.opacity <= 0) return nullptr;
    auto inverse = model_.toSuperlayer().inverted();
    if (!inverse) return nullptr;
    Point local = inverse->apply(pointInSuperlayer);
    bool inside = containsPoint(local);
    if (model_.masksToBounds && !inside) return nullptr;
    for (auto it = sublayers_.rbegin(); it != sublayers_.rend(); ++it)
        if (auto hit = (*it)->hitTest(local)) return hit;
    // A point outside unmasked bounds can still hit a sublayer, but never this layer.
    return inside ? weak_from_this().lock() : nullptr;
}

// --- Drawing and layout ---

void Layer::setNeedsDisplay() {
    displayRequested_ = true;
    needsDisplay_ = true;
    contentChanged();
}

void Layer::drawInContext(Context& context) {
    if (auto d = delegate_.lock()) d->drawLayer(*this, context);
}

void Layer::drawShownContent(Context& context, const LayerProperties&) {
    drawInContext(context);
}

uint64_t Layer::shownContentKey(const LayerProperties&) const {
    return 0;
}

void Layer::setNeedsLayout() {
    needsLayout_ = true;
}

void Layer::layoutIfNeeded() {
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSublayers();
    }
    // Iterates over a copy, since layout callbacks may add or remove sublayers; a parent lays out
    // before its sublayers.
    auto subs = sublayers_;
    for (auto& sub : subs)
        sub->layoutIfNeeded();
}

void Layer::layoutSublayers() {
    if (auto d = delegate_.lock()) d->layoutSublayersOfLayer(*this);
}

// --- Animations ---

void Layer::addAnimation(const AnimationPtr& animation, const std::string& key) {
    if (!animation) return;
    double mediaNow = Clock::mediaTime();
    double now = localTime(mediaNow);
    auto entry = std::make_shared<AnimationEntry>();
    entry->key = key;
    entry->animation = animation;
    // A begin time of 0 means now in layer time, and shift maps the animation's own begin time
    // there: added at layer time 10, begin 0 gives begin 10 and shift 10, while an explicit begin
    // 5 gives shift 0.
    double begin = animation->beginTime() == 0 ? now : animation->beginTime();
    entry->shift = begin - animation->beginTime();
    // Resolved against what is shown before the same key's older animation is dropped below.
    animation->resolve(presentationAt(mediaNow), entry->resolved);
    double speed = animation->speed();
    double active = animation->activeDuration();
    // End in layer time: active 2, offset 0.5 and speed 2 give begin + 0.75; a speed of 0 or less
    // never ends.
    entry->end = speed > 0 ? begin + (active - animation->timeOffset()) / speed
                           : std::numeric_limits<double>::infinity();
    entry->groups = Transaction::openGroups();
    for (auto& g : entry->groups)
        g->animationAdded();

    if (!key.empty()) {
        for (std::size_t i = 0; i < animations_.size(); ++i)
            if (animations_[i]->key == key) {
                dropEntry(i);
                break;
            }
    }
    animations_.push_back(entry);

    scheduleEnd(entry);
    if (auto self = weak_from_this().lock()) AnimationScheduler::sharedInstance().watch(self);
}

void Layer::scheduleEnd(const std::shared_ptr<AnimationEntry>& entry) {
    cancelPerforms(entry.get(), kEndTimer);
    if (entry->ended || !std::isfinite(entry->end)) return;
    double due = mediaTimeForLocal(entry->end);
    if (!std::isfinite(due)) return; // paused: the end comes once time runs again
    std::weak_ptr<Layer> weakSelf = weak_from_this();
    std::weak_ptr<AnimationEntry> weakEntry = entry;
    // The timer holds only weak pointers, so a freed layer or a dropped entry makes it do nothing.
    performAfter(entry.get(), kEndTimer, std::max(0.0, due - Clock::mediaTime()), [weakSelf, weakEntry] {
        auto self = weakSelf.lock();
        auto e = weakEntry.lock();
        if (self && e) self->finishEntry(e);
    });
}

void Layer::rescheduleSubtree() {
    // Every entry's timer in the subtree, since each layer's local time depends on its ancestors'.
    for (auto& entry : animations_)
        scheduleEnd(entry);
    for (auto& sub : sublayers_)
        sub->rescheduleSubtree();
}

bool Layer::hasTimingInChain() const {
    for (const Layer* l = this; l; l = l->superlayer_.lock().get())
        if (l->speed_ != 1 || l->timeOffset_ != 0 || l->beginTime_ != 0) return true;
    return false;
}

double Layer::localTime(double mediaTime) const {
    auto parent = superlayer_.lock();
    double t = parent ? parent->localTime(mediaTime) : mediaTime;
    // Computed from the root down: parent time 10, begin 2, speed 2 and offset 1 give (10-2)*2+1 =
    // 17.
    return (t - beginTime_) * speed_ + timeOffset_;
}

double Layer::mediaTimeForLocal(double local) const {
    // The inverse of localTime, taken from this layer up: 17 gives (17-1)/2+2 = 10. A speed of 0
    // anywhere in the chain gives infinity.
    if (speed_ == 0) return std::numeric_limits<double>::infinity();
    double t = (local - timeOffset_) / speed_ + beginTime_;
    auto parent = superlayer_.lock();
    return parent ? parent->mediaTimeForLocal(t) : t;
}

void Layer::setSpeed(double speed) {
    // Timing setters reschedule the whole subtree, since all of its local times move.
    if (speed == speed_) return;
    speed_ = speed;
    rescheduleSubtree();
}

void Layer::setTimeOffset(double offset) {
    if (offset == timeOffset_) return;
    timeOffset_ = offset;
    rescheduleSubtree();
}

void Layer::setBeginTime(double time) {
    if (time == beginTime_) return;
    beginTime_ = time;
    rescheduleSubtree();
}

void Layer::finishEntry(const std::shared_ptr<AnimationEntry>& entry) {
    if (entry->ended) return;
    // Timing may have changed since the end was scheduled: finish only once the end is reached.
    if (localTime(Clock::mediaTime()) < entry->end - 1e-9) {
        scheduleEnd(entry);
        return;
    }
    entry->ended = true;
    // An entry kept after finishing stays in the list, marked ended, and presentation still
    // applies it.
    if (entry->animation->isRemovedOnCompletion()) {
        auto it = std::find(animations_.begin(), animations_.end(), entry);
        if (it != animations_.end()) animations_.erase(it);
    }
    deliverStop(entry, true);
}

void Layer::dropEntry(std::size_t index) {
    // Copied before the erase so the entry lives on to be notified; its not-finished stop is
    // posted through dispatchMain rather than sent within the caller.
    auto entry = animations_[index];
    animations_.erase(animations_.begin() + static_cast<std::ptrdiff_t>(index));
    cancelPerforms(entry.get(), kEndTimer);
    if (!entry->ended) {
        entry->ended = true;
        deliverStopLater(entry);
    }
}

void Layer::deliverStopLater(const std::shared_ptr<AnimationEntry>& entry) {
    dispatchMain([entry] { deliverStop(entry, false); });
}

void Layer::deliverStop(const std::shared_ptr<AnimationEntry>& entry, bool finished) {
    // Both finishing and dropping can reach an entry; only the first notice goes out.
    if (entry->stopDelivered) return;
    entry->stopDelivered = true;
    entry->animation->notifyStop(finished);
    for (auto& g : entry->groups)
        g->animationStopped();
}

AnimationPtr Layer::animationForKey(const std::string& key) const {
    // Empty keys never match, so unkeyed animations cannot be found or removed by key.
    if (key.empty()) return nullptr;
    for (const auto& e : animations_)
        if (e->key == key) return e->animation;
    return nullptr;
}

void Layer::removeAnimationForKey(const std::string& key) {
    if (key.empty()) return;
    for (std::size_t i = 0; i < animations_.size(); ++i)
        if (animations_[i]->key == key) {
            dropEntry(i);
            return;
        }
}

void Layer::removeAllAnimations() {
    while (!animations_.empty())
        dropEntry(0);
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& e : animations_)
        if (!e->key.empty()) keys.push_back(e->key);
    return keys;
}

LayerProperties Layer::presentation() const {
    return presentationAt(Clock::mediaTime());
}

LayerProperties Layer::presentationAt(double mediaTime) const {
    LayerProperties p = model_;
    if (animations_.empty()) return p;
    double t = localTime(mediaTime);
    // Applied over the model in the order they were added, later ones writing over earlier ones;
    // each sees layer time minus its shift.
    for (const auto& e : animations_)
        e->animation->apply(p, t - e->shift, 0, e->resolved);
    return p;
}

bool Layer::isAnimatingAt(double mediaTime) const {
    if (animations_.empty()) return false;
    for (const Layer* l = this; l; l = l->superlayer_.lock().get())
        if (l->speed_ == 0) return false; // paused: nothing moves until time runs again
    double t = localTime(mediaTime);
    // Ended entries kept for their last value do not count.
    for (const auto& e : animations_)
        if (!e->ended && e->end > t) return true;
    return false;
}

} // namespace kit
