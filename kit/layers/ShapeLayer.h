#pragma once

#include "kit/graphics/Context.h"
#include "kit/graphics/Path.h"
#include "kit/layers/Layer.h"

#include <memory>

namespace kit {

/// A layer that fills and strokes a path given in its bounds' coordinates.
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> make() { return std::make_shared<ShapeLayer>(); }

    const Path& path() const { return path_; }
    void setPath(Path path);
    /// Opaque black when never set; clear fills nothing.
    Color fillColor() const { return model().fillColor; }
    void setFillColor(const Color& c) { changeProperty(KeyPath::FillColor, c); }
    /// Clear (no stroke) when never set.
    Color strokeColor() const { return model().strokeColor; }
    void setStrokeColor(const Color& c) { changeProperty(KeyPath::StrokeColor, c); }
    double lineWidth() const { return model().lineWidth; }
    void setLineWidth(double w) { changeProperty(KeyPath::LineWidth, w); }
    FillRule fillRule() const { return fillRule_; }
    void setFillRule(FillRule rule);
    LineCap lineCap() const { return lineCap_; }
    void setLineCap(LineCap cap);
    LineJoin lineJoin() const { return lineJoin_; }
    void setLineJoin(LineJoin join);

    bool drawsContent() const override { return true; }
    void drawInContext(Context& context) override;
    void drawShownContent(Context& context, const LayerProperties& shown) override;
    /// The fill, stroke and line width shown, which the path is drawn with.
    uint64_t shownContentKey(const LayerProperties& shown) const override;
    /// Draws with presentation values (animated colours and line width).
    void drawShape(Context& context, const LayerProperties& shown) const;

private:
    Path path_;
    FillRule fillRule_ = FillRule::NonZero;
    LineCap lineCap_ = LineCap::Butt;
    LineJoin lineJoin_ = LineJoin::Miter;
};

} // namespace kit
