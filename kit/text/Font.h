#pragma once

#include <optional>
#include <string>

#include "kit/text/FontRegistry.h"

typedef struct _PangoFontDescription PangoFontDescription;

namespace kit {

/// A named typeface at a size in points.
class Font {
public:
    /// The font of a registered name; none when the name is unknown or its typeface is missing.
    static std::optional<Font> named(const std::string& name, double size);
    /// The interface's plain and bold fonts for text that names no font.
    static Font system(double size);
    static Font boldSystem(double size);

    const std::string& name() const { return name_; }
    const FontFace& face() const { return face_; }
    double size() const { return size_; }
    Font withSize(double size) const { return Font(name_, face_, size); }

    /// Vertical metrics in points, from the typeface as Pango lays it out (ascender up, descender down,
    /// both positive); the line height is what one line of text takes.
    double ascender() const;
    double descender() const;
    double lineHeight() const;
    /// Height of flat capital letters above the baseline.
    double capHeight() const;
    double xHeight() const;

    /// A new Pango description of this font (absolute size); the caller frees it.
    PangoFontDescription* newDescription() const;

    bool operator==(const Font& o) const { return name_ == o.name_ && face_ == o.face_ && size_ == o.size_; }

private:
    Font(std::string name, FontFace face, double size) : name_(std::move(name)), face_(std::move(face)), size_(size) {}

    std::string name_;
    FontFace face_;
    double size_;
};

} // namespace kit
