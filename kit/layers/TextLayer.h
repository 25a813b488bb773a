#pragma once

#include "kit/layers/Layer.h"
#include "kit/text/AttributedString.h"
#include "kit/text/Font.h"
#include "kit/text/TextLayout.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {

/// A layer that draws a plain or attributed string from the top of its bounds, aligned in its
/// width, on one line or wrapped, clipped or truncated with an ellipsis.
class TextLayer : public Layer {
public:
    enum class Truncation { None, Start, Middle, End };

    static std::shared_ptr<TextLayer> make() { return std::make_shared<TextLayer>(); }

    /// Plain text in the layer's font and colour; replaces an attributed string.
    const std::string& string() const { return text_.string(); }
    void setString(std::string text);
    /// Styled text; stretches without a font or colour take the layer's.
    const AttributedString& attributedString() const { return text_; }
    void setAttributedString(AttributedString text);
    /// The font by registered name (an unknown name uses the interface font); 36 points when no
    /// size is set.
    const std::string& fontName() const { return fontName_; }
    void setFontName(std::string name);
    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    /// Opaque white when never set.
    Color foregroundColor() const { return foreground_; }
    void setForegroundColor(const Color& c);
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment a);
    bool isWrapped() const { return wrapped_; }
    void setWrapped(bool on);
    Truncation truncation() const { return truncation_; }
    void setTruncation(Truncation t);

    /// The font the layer draws plain text in.
    Font font() const;
    /// The options of the layout that fills the current bounds.
    TextLayoutOptions layoutOptions() const;
    /// The size the text takes at the layer's width (wrapped) or on its lines (not wrapped).
    Size preferredSize() const;

    bool drawsContent() const override { return true; }
    void drawInContext(Context& context) override;

private:
    template <typename T> void update(T& field, T value) {
        if (field == value) return;
        field = std::move(value);
        contentChanged();
    }

    AttributedString text_;
    std::string fontName_;
    double fontSize_ = 36;
    Color foreground_ = Color::white();
    TextAlignment alignment_ = TextAlignment::Left;
    bool wrapped_ = false;
    Truncation truncation_ = Truncation::None;
};

} // namespace kit
