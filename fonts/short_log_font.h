// The compact logical font some callers keep: 16-bit sizes and a 32-byte
// ANSI face name (system ANSI code page). Its layout has no pointers and is
// the same on every architecture. Conversions to and from both logical-font
// forms, and GDI fonts made from it. Exported; plain cdecl functions.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct ShortLogFont {
    int16_t height;
    int16_t width;
    int16_t escapement;
    int16_t orientation;
    int16_t weight;
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charSet;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char faceName[LF_FACESIZE];
};
static_assert(offsetof(ShortLogFont, weight) == 8 && offsetof(ShortLogFont, italic) == 10 &&
                  offsetof(ShortLogFont, pitchAndFamily) == 17 &&
                  offsetof(ShortLogFont, faceName) == 18 && sizeof(ShortLogFont) == 50,
              "a short logical font is 50 bytes");

// Sizes widen, or narrow to 16 bits (keeping the low 16 bits); attribute
// bytes go over as they are. Between the ANSI forms the 32-byte face name is
// copied as it is; to and from the UTF-16 form it is converted, cut to the
// field with a terminator and the rest of the field zero.
void ShortToLogFontA(LOGFONTA* out, const ShortLogFont* font);
void LogFontAToShort(ShortLogFont* out, const LOGFONTA* font);
void ShortToLogFontW(LOGFONTW* out, const ShortLogFont* font);
void LogFontWToShort(ShortLogFont* out, const LOGFONTW* font);

// A GDI font for it (no face-name substitution); null for null.
HFONT CreateFontFromShort(const ShortLogFont* font);
