/*
 * Keeps a name-to-face table and a cache of whether each family is installed, both guarded by one
 * mutex. faceNamed copies the face out under the lock and releases it before calling
 * isFamilyInstalled, which takes the same non-recursive mutex. addFontFile empties the cache so
 * that families from the new file are looked up again.
 */
#include "kit/text/FontRegistry.h"

#include <fontconfig/fontconfig.h>

namespace kit {

FontRegistry& FontRegistry::sharedInstance() {
    // A function-local static, built on first use with the default names.
    static FontRegistry registry;
    return registry;
}

FontRegistry::FontRegistry() {
    names_ = {
        {"Quicksand-Regular", {"Quicksand", 400}},
        {"AvenirNext-Medium", {"Lato", 500}},
        {"AvenirNext-DemiBold", {"Lato", 600}},
        {"HiraKakuProN-W3", {"IPAGothic", 400}},
        {"HiraKakuProN-W6", {"IPAGothic", 700}},
        {"System", {"Lato", 400}},
        {"System-Bold", {"Lato", 700}},
    };
}

void FontRegistry::registerName(const std::string& name, const FontFace& face) {
    std::lock_guard lock(mutex_);
    names_[name] = face;
}

std::optional<FontFace> FontRegistry::faceNamed(const std::string& name) {
    std::optional<FontFace> face;
    {
        std::lock_guard lock(mutex_);
        auto it = names_.find(name);
        // An unknown name returns before fontconfig is consulted.
        if (it == names_.end()) return std::nullopt;
        face = it->second;
    }
    if (!isFamilyInstalled(face->family)) return std::nullopt;
    return face;
}

bool FontRegistry::addFontFile(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    installed_.clear();
    return FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str()));
}

bool FontRegistry::isFamilyInstalled(const std::string& family) {
    std::lock_guard lock(mutex_);
    auto known = installed_.find(family);
    if (known != installed_.end()) return known->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    // A family fontconfig does not list is cached as false as well, until addFontFile clears the
    // cache.
    bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    installed_[family] = found;
    return found;
}

} // namespace kit
