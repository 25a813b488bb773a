/*
 * Holds a path and its fill rule, caps and joins, and strokes and fills it with either model or
 * presentation colours and line width. Each non-animated setter reports a content change.
 */
#include "kit/layers/ShapeLayer.h"

#include "kit/layers/Fingerprint.h"

namespace kit {

void ShapeLayer::setPath(Path path) {
    path_ = std::move(path);
    // Path and line style are not animatable properties, so each change is reported as new content
    // rather than through `changeProperty`.
    contentChanged();
}

void ShapeLayer::setFillRule(FillRule rule) {
    fillRule_ = rule;
    contentChanged();
}

void ShapeLayer::setLineCap(LineCap cap) {
    lineCap_ = cap;
    contentChanged();
}

void ShapeLayer::setLineJoin(LineJoin join) {
    lineJoin_ = join;
    contentChanged();
}

void ShapeLayer::drawInContext(Context& context) {
    drawShape(context, model());
}

void ShapeLayer::drawShownContent(Context& context, const LayerProperties& shown) {
    drawShape(context, shown);
}

// Covers only the animatable values the path is drawn with. Path and style changes are already
// reported by `contentChanged`.
uint64_t ShapeLayer::shownContentKey(const LayerProperties& shown) const {
    return Fingerprint().add(shown.fillColor).add(shown.strokeColor).add(shown.lineWidth).value();
}

void ShapeLayer::drawShape(Context& context, const LayerProperties& shown) const {
    // An empty path draws nothing, not even a stroke.
    if (path_.isEmpty()) return;
    // Restores the context afterwards, so the fill rule, colours and line settings do not leak to
    // later drawing.
    ContextStateGuard guard(context);
    if (shown.fillColor.alpha > 0) {
        context.setFillRule(fillRule_);
        context.setFillColor(shown.fillColor);
        context.fillPath(path_);
    }
    // A stroke needs both a visible colour and a positive width. The default clear stroke draws
    // none.
    if (shown.strokeColor.alpha > 0 && shown.lineWidth > 0) {
        context.setStrokeColor(shown.strokeColor);
        context.setLineWidth(shown.lineWidth);
        context.setLineCap(lineCap_);
        context.setLineJoin(lineJoin_);
        context.strokePath(path_);
    }
}

} // namespace kit
