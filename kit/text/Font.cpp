/*
 * Builds fonts from registered names and measures their vertical metrics through Pango and
 * HarfBuzz. A font becomes a Pango description with an absolute size. Pango supplies the ascent,
 * descent and line height for that description, and the loaded face's unscaled HarfBuzz metrics
 * give the cap and x heights, scaled by size over units per em. Results are cached per thread by
 * family, weight, slant and size, so after the first call each metric accessor costs one map
 * lookup.
 */
#include "kit/text/Font.h"

#include <hb-ot.h>
#include <map>
#include <tuple>
#include <hb.h>
#include <pango/pangocairo.h>

#include "kit/text/TextContext.h"

namespace kit {
namespace {

// Metrics in points for a font; Pango units are 1/1024 of a point with absolute sizes.
struct Metrics {
    double ascender, descender, lineHeight, capHeight, xHeight;
};

Metrics measureMetrics(const Font& font) {
    PangoContext* context = TextContext::pango();
    PangoFontDescription* description = font.newDescription();
    PangoFontMetrics* m = pango_context_get_metrics(context, description, nullptr);
    Metrics out{};
    out.ascender = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
    out.descender = pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
    out.lineHeight = pango_font_metrics_get_height(m) / double(PANGO_SCALE);
    // A zero or negative height from Pango falls back to ascent plus descent.
    if (out.lineHeight <= 0) out.lineHeight = out.ascender + out.descender;
    pango_font_metrics_unref(m);

    PangoFont* loaded = pango_context_load_font(context, description);
    pango_font_description_free(description);
    // When no font loads, cap and x heights stay at zero from the value-initialised Metrics.
    if (!loaded) return out;
    hb_face_t* face = hb_font_get_face(pango_font_get_hb_font(loaded));
    unsigned upem = hb_face_get_upem(face);
    hb_font_t* unscaled = hb_font_create(face);
    // A scale equal to units per em makes positions come back in font units. With 1000 units, a
    // cap height of 700 at 20 points gives 700 * 20 / 1000 = 14 points.
    hb_font_set_scale(unscaled, static_cast<int>(upem), static_cast<int>(upem));
    hb_position_t cap = 0, x = 0;
    hb_ot_metrics_get_position_with_fallback(unscaled, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap);
    hb_ot_metrics_get_position_with_fallback(unscaled, HB_OT_METRICS_TAG_X_HEIGHT, &x);
    hb_font_destroy(unscaled);
    g_object_unref(loaded);
    out.capHeight = cap * font.size() / upem;
    out.xHeight = x * font.size() / upem;
    return out;
}

// Layouts ask for the line height of every run: measure each face and size once per thread.
Metrics metricsOf(const Font& font) {
    using Key = std::tuple<std::string, int, bool, double>;
    thread_local std::map<Key, Metrics> known;
    // The name is not part of the key, so two names that map to the same face and size share one
    // entry.
    Key key{font.face().family, font.face().weight, font.face().italic, font.size()};
    auto found = known.find(key);
    if (found != known.end()) return found->second;
    // The key is only ever inserted when it is absent, so emplace always stores the fresh
    // measurement.
    return known.emplace(key, measureMetrics(font)).first->second;
}

} // namespace

std::optional<Font> Font::named(const std::string& name, double size) {
    auto face = FontRegistry::sharedInstance().faceNamed(name);
    if (!face) return std::nullopt;
    return Font(name, *face, size);
}

Font Font::system(double size) {
    auto face = FontRegistry::sharedInstance().faceNamed("System");
    // Falls back to Sans at weight 400 when "System" is unregistered or its family is not
    // installed, so this never returns an empty result.
    return Font("System", face.value_or(FontFace{"Sans", 400}), size);
}

Font Font::boldSystem(double size) {
    auto face = FontRegistry::sharedInstance().faceNamed("System-Bold");
    return Font("System-Bold", face.value_or(FontFace{"Sans", 700}), size);
}

double Font::ascender() const { return metricsOf(*this).ascender; }
double Font::descender() const { return metricsOf(*this).descender; }
double Font::lineHeight() const { return metricsOf(*this).lineHeight; }
double Font::capHeight() const { return metricsOf(*this).capHeight; }
double Font::xHeight() const { return metricsOf(*this).xHeight; }

PangoFontDescription* Font::newDescription() const {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, face_.family.c_str());
    pango_font_description_set_weight(d, static_cast<PangoWeight>(face_.weight));
    pango_font_description_set_style(d, face_.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // The size is set as an absolute size in Pango units, so points are used directly with no
    // resolution scaling.
    pango_font_description_set_absolute_size(d, size_ * PANGO_SCALE);
    return d;
}

} // namespace kit
