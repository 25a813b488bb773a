#pragma once

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace kit {

/// The Pango context all text of a thread is laid out with. Metrics are unhinted and glyph positions
/// unrounded, so a layout measures the same as it draws at any scale.
class TextContext {
public:
    static PangoContext* pango();
};

} // namespace kit
