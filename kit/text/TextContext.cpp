/*
 * Gives each thread its own Pango context on the default Cairo font map. The context is created on
 * the thread's first call and released when that thread ends.
 */
#include "kit/text/TextContext.h"

#include <pango/pangocairo.h>

namespace kit {

PangoContext* TextContext::pango() {
    thread_local struct Holder {
        PangoContext* context;
        Holder() {
            PangoFontMap* map = pango_cairo_font_map_get_default();
            context = pango_font_map_create_context(map);
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
            // The context keeps its own copy of the options, which is why the local set is
            // destroyed right after.
            pango_cairo_context_set_font_options(context, options);
            cairo_font_options_destroy(options);
            // Glyph positions keep their fractional parts instead of snapping to whole units.
            pango_context_set_round_glyph_positions(context, FALSE);
        }
        ~Holder() { g_object_unref(context); }
    } holder;
    return holder.context;
}

} // namespace kit
