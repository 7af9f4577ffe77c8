// Lists the installed font families through fontconfig, which is also where WebKitGTK finds the
// fonts it draws with, so every name listed here is one a page's font stack can name.
#include "platform/gtk/fontconfig_fonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <set>

namespace orvane {

namespace {

struct PatternFree {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetFree {
    void operator()(FcObjectSet* objects) const { FcObjectSetDestroy(objects); }
};
struct FontSetFree {
    void operator()(FcFontSet* fonts) const { FcFontSetDestroy(fonts); }
};

}  // namespace

Result<std::vector<std::string>> fontconfig_font_families() {
    // FcFontList initialises fontconfig's current configuration on first use; the library
    // serialises its own state, so this may run on any thread.
    std::unique_ptr<FcPattern, PatternFree> scalable(
        FcPatternBuild(nullptr, FC_SCALABLE, FcTypeBool, FcTrue, nullptr));
    std::unique_ptr<FcObjectSet, ObjectSetFree> wanted(FcObjectSetBuild(FC_FAMILY, nullptr));
    if (!scalable || !wanted) return fail("list fonts: out of memory");
    std::unique_ptr<FcFontSet, FontSetFree> fonts(
        FcFontList(nullptr, scalable.get(), wanted.get()));
    if (!fonts) return fail("list fonts: fontconfig has no configuration");

    std::set<std::string> families;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        // Index 0 is the family's name in the font's default language ("Noto Sans CJK SC", not
        // its localised alias), the name the font is matched by everywhere.
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
        if (family != nullptr && *family != '\0') families.emplace(reinterpret_cast<char*>(family));
    }
    return std::vector<std::string>(families.begin(), families.end());
}

}  // namespace orvane
