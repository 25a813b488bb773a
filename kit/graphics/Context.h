#pragma once

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/BlendMode.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/CornerRadii.h"
#include "kit/graphics/Gradient.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Path.h"
#include "kit/graphics/Rect.h"
#include "kit/graphics/Shadow.h"

#include <functional>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace kit {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
/// Filtering of images drawn at another size than their own.
enum class ImageInterpolation { None, Low, High };

/// Draws in points onto a Cairo target at a scale (pixels per point). The game's drawing goes through
/// this class only; `cairo()` is for the kit's own modules (text, layers).
class Context {
public:
    /// Draws into an image at the image's scale.
    explicit Context(Image& target);
    /// Draws into any Cairo surface at the given scale, origin at the surface's top left.
    Context(cairo_surface_t* target, double scale);
    /// Draws through an existing Cairo context whose current transform already maps points to pixels
    /// at `scale`; that transform is this context's base (identity `transform()`).
    Context(cairo_t* cr, double scale);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    double scale() const { return scale_; }
    cairo_t* cairo() const { return cr_; }

    /// Saves and restores the whole drawing state: transform, clip, colours, line, alpha, blend, shadow.
    void save();
    void restore();

    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double angle);
    void concat(const AffineTransform& t);
    /// The current transform from user points to base points.
    AffineTransform transform() const;

    void setFillColor(const Color& c) { state_.fill = c; }
    void setStrokeColor(const Color& c) { state_.stroke = c; }
    Color fillColor() const { return state_.fill; }
    Color strokeColor() const { return state_.stroke; }
    void setLineWidth(double w) { state_.lineWidth = w; }
    void setLineCap(LineCap cap) { state_.cap = cap; }
    void setLineJoin(LineJoin join) { state_.join = join; }
    void setMiterLimit(double limit) { state_.miterLimit = limit; }
    /// Dash lengths in points; an empty list draws solid lines.
    void setLineDash(double phase, std::vector<double> lengths);
    void setFillRule(FillRule rule) { state_.fillRule = rule; }
    /// Multiplies the opacity of everything drawn.
    void setAlpha(double alpha) { state_.alpha = alpha; }
    double alpha() const { return state_.alpha; }
    void setBlendMode(BlendMode mode) { state_.blend = mode; }
    BlendMode blendMode() const { return state_.blend; }
    void setShadow(const Shadow& shadow) { state_.shadow = shadow; }
    void clearShadow() { state_.shadow.reset(); }
    void setImageInterpolation(ImageInterpolation q) { state_.interpolation = q; }

    void fillPath(const Path& path);
    void strokePath(const Path& path);
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    /// Makes the rectangle fully transparent, whatever the blend mode.
    void clearRect(const Rect& r);
    void fillRoundedRect(const Rect& r, const CornerRadii& radii);
    void fillEllipse(const Rect& r);
    void strokeEllipse(const Rect& r);
    /// Draws the whole image stretched into `dest`.
    void drawImage(const Image& image, const Rect& dest);
    /// Draws the image at its own size with its top left at `origin`.
    void drawImage(const Image& image, Point origin);
    /// Fills the current clip with a gradient along the line from `start` to `end`, extended beyond.
    void drawLinearGradient(const Gradient& g, Point start, Point end);
    /// Fills the current clip with a gradient between two circles.
    void drawRadialGradient(const Gradient& g, Point startCenter, double startRadius, Point endCenter,
                            double endRadius);
    /// Runs a Cairo drawing (user space = this context's points) with the context's alpha, blend
    /// mode and shadow applied; `userBounds` limits the work when known.
    void drawCustom(const std::function<void(cairo_t*)>& draw, std::optional<Rect> userBounds = std::nullopt);

    /// Narrows the clip to the inside of a path (with the current fill rule) or a rectangle.
    void clip(const Path& path);
    void clipToRect(const Rect& r);
    /// The bounds of the clip in user points.
    Rect clipBoundingBox() const;

    /// Draws everything up to the matching end into a layer that is then composited once with the
    /// current alpha, blend mode and shadow (which are reset inside the layer).
    void beginTransparencyLayer();
    void endTransparencyLayer();

private:
    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
        double lineWidth = 1;
        LineCap cap = LineCap::Butt;
        LineJoin join = LineJoin::Miter;
        double miterLimit = 10;
        double dashPhase = 0;
        std::vector<double> dashes;
        FillRule fillRule = FillRule::NonZero;
        double alpha = 1;
        BlendMode blend = BlendMode::Normal;
        std::optional<Shadow> shadow;
        ImageInterpolation interpolation = ImageInterpolation::Low;
    };

    void setUpBase();
    void applyLineStyle() const;
    void composite(const std::function<void()>& draw, std::optional<Rect> deviceBounds);
    void paintGradient(cairo_pattern_t* pattern, const Gradient& g);
    void paintShadow(cairo_surface_t* group, const Shadow& shadow);
    std::optional<Rect> deviceBoundsOfFill() const;
    std::optional<Rect> deviceBoundsOfStroke() const;
    std::optional<Rect> deviceBoundsOf(const Rect& userRect) const;

    cairo_t* cr_;
    double scale_;
    AffineTransform base_;
    State state_;
    std::vector<State> saved_;
    std::vector<State> layers_;
};

/// Saves a context's state for the lifetime of the guard.
class ContextStateGuard {
public:
    explicit ContextStateGuard(Context& c)
        : context_(c) {
        context_.save();
    }
    ~ContextStateGuard() { context_.restore(); }
    ContextStateGuard(const ContextStateGuard&) = delete;
    ContextStateGuard& operator=(const ContextStateGuard&) = delete;

private:
    Context& context_;
};

} // namespace kit
