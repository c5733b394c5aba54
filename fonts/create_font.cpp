/*
 * Chooses CreateFontIndirectW when UsesWideApi holds; otherwise it converts the font with
 * FontToAnsi and calls CreateFontIndirectA.
 */
#include "fonts/create_font.h"

#include "core/text_settings.h"
#include "text/text_conversion.h"

namespace quarls {

HFONT CreateFontOf(const LOGFONTW& font) {
    if (UsesWideApi()) return CreateFontIndirectW(&font);
    LOGFONTA ansi;
    FontToAnsi(&ansi, &font);
    return CreateFontIndirectA(&ansi);
}

}  // namespace quarls
