#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace kit {

/// An installed typeface: a fontconfig family with a weight (100–900) and slant.
struct FontFace {
    std::string family;
    int weight = 400;
    bool italic = false;

    bool operator==(const FontFace&) const = default;
};

/// Maps the font names the game asks for to installed free typefaces.
class FontRegistry {
public:
    /// The registry with the game's names: "Quicksand-Regular" → Quicksand, "AvenirNext-Medium" and
    /// "AvenirNext-DemiBold" → Lato Medium and Semibold, "HiraKakuProN-W3"/"-W6" → IPAGothic regular
    /// and bold, "System"/"System-Bold" → Lato Regular and Bold.
    static FontRegistry& sharedInstance();

    void registerName(const std::string& name, const FontFace& face);
    /// The face of a name whose family is installed; none for unknown names and missing families.
    std::optional<FontFace> faceNamed(const std::string& name);
    /// Makes a font file usable by name for the rest of the run (before text is first laid out).
    bool addFontFile(const std::filesystem::path& path);
    /// Whether fontconfig knows an installed family of exactly this name.
    bool isFamilyInstalled(const std::string& family);

private:
    FontRegistry();

    std::mutex mutex_;
    std::map<std::string, FontFace> names_;
    std::map<std::string, bool> installed_;
};

} // namespace kit
