#include "platform/TextFold.h"

#include <glib.h>

#include <memory>

namespace {
struct GFreeText {
    void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeText>;
}  // namespace

std::string FoldedUtf8(std::string_view utf8)
{
    const GText valid(g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size())));
    if (!valid)
        return std::string(utf8);
    // Caseless matching as Unicode defines it: decomposed first, so that a folded letter and its
    // marks meet, then composed for a key that reads as the text.
    const GText decomposed(g_utf8_normalize(valid.get(), -1, G_NORMALIZE_NFD));
    if (!decomposed)
        return valid.get();
    const GText folded(g_utf8_casefold(decomposed.get(), -1));
    if (!folded)
        return decomposed.get();
    const GText composed(g_utf8_normalize(folded.get(), -1, G_NORMALIZE_NFC));
    return composed ? std::string(composed.get()) : std::string(folded.get());
}

bool IsValidUtf8(std::string_view bytes, size_t* bad)
{
    const gchar* end = nullptr;
    if (g_utf8_validate_len(bytes.data(), bytes.size(), &end))
        return true;
    if (bad)
        *bad = static_cast<size_t>(end - bytes.data());
    return false;
}
