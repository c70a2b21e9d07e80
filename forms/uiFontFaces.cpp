/*
 * Lists font families through fontconfig and finds the one used for serif text. GetFaces reads
 * either the current configuration or a private one holding a single folder, then folds the fonts
 * into one entry per family. GetSerifFamily takes no account of the folder and asks the current
 * configuration. Fontconfig's patterns, sets and private configuration are released by hand, so
 * names are copied into wide strings before that happens.
 */
#include "forms/uiFontFaces.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cwctype>
#include <map>

#include "util/utStringConv.h"

namespace {
// Makes the map key, so that names differing only in case share one entry and the list comes out
// sorted without regard to case.
std::wstring Lower(const std::wstring& text)
{
    std::wstring lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    return lower;
}
}  // namespace

std::vector<uiFontFace> uiFontconfigFaces::GetFaces()
{
    std::vector<uiFontFace> faces;
    if (!FcInit())
        return faces;
    // A null config means fontconfig's current configuration. The one created for a folder starts
    // without fonts, which is why only that folder's fonts are listed.
    FcConfig* config = nullptr;
    if (!m_folder.empty()) {
        config = FcConfigCreate();
        if (!config || !FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(m_folder.c_str()))) {
            if (config)
                FcConfigDestroy(config);
            return faces;
        }
    }
    // An empty pattern matches every font; the object set limits what is returned for each to the
    // three properties read below.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_OUTLINE, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    // A family counts as outline when any of its fonts is.
    std::map<std::wstring, uiFontFace> byName;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* family = nullptr;
        // The string belongs to the font's pattern: it must not be freed, and it ends with the
        // set.
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch || !family)
            continue;
        // A font that does not state the property stays at false and is listed as raster.
        FcBool outline = FcFalse;
        FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
        FcChar8* format = nullptr;
        FcPatternGetString(font, FC_FONTFORMAT, 0, &format);
        const std::string kind = format ? reinterpret_cast<const char*>(format) : "";
        uiFontFace face;
        face.name = utUtf8ToWide(reinterpret_cast<const char*>(family));
        face.outline = outline == FcTrue;
        // Outline decides first: a bitmap font is raster whatever its format. An outline font
        // reported as "CFF" becomes TrueType, one reported as "Type 1" or without a format becomes
        // Device.
        face.type = !face.outline ? uiFontFace::Raster : (kind == "TrueType" || kind == "CFF") ? uiFontFace::TrueType
                                                                                               : uiFontFace::Device;
        auto [it, added] = byName.emplace(Lower(face.name), face);
        // If a family's bitmap font came first, a later outline font replaces the whole entry, its
        // type and spelling included; otherwise the first font stands.
        if (!added && face.outline && !it->second.outline)
            it->second = face;
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (config)
        FcConfigDestroy(config);
    for (auto& [key, face] : byName)
        faces.push_back(face);
    return faces;
}

std::wstring uiFontconfigFaces::GetSerifFamily()
{
    if (!FcInit())
        return {};
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("serif"));
    if (!pattern)
        return {};
    // Both substitutions must run before FcFontMatch, which expects a pattern completed by the
    // configuration's rules and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::wstring name;
    FcChar8* family = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
        name = utUtf8ToWide(reinterpret_cast<const char*>(family));
    // The match is a pattern of its own, so it is destroyed separately from the request.
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return name;
}
