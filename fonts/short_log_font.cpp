/*
 * Copies a ShortLogFont to and from both logical-font forms field by field, through two templates
 * that serve the ANSI and UTF-16 forms alike. Between the short form and UTF-16, the face name
 * passes through the face_text helpers, which cut it at a whole character and keep a terminator.
 * CreateFontFromShort widens to UTF-16 and leaves the choice of system function to CreateFontOf.
 */
#include "fonts/short_log_font.h"

#include <cstring>

#include "fonts/create_font.h"
#include "fonts/face_text.h"

namespace {

// Logical font from short: sizes widen.
template <class LogFont>
void WidenMetrics(LogFont* out, const ShortLogFont& in) {
    out->lfHeight = in.height;
    out->lfWidth = in.width;
    out->lfEscapement = in.escapement;
    out->lfOrientation = in.orientation;
    out->lfWeight = in.weight;
    out->lfItalic = in.italic;
    out->lfUnderline = in.underline;
    out->lfStrikeOut = in.strikeOut;
    out->lfCharSet = in.charSet;
    out->lfOutPrecision = in.outPrecision;
    out->lfClipPrecision = in.clipPrecision;
    out->lfQuality = in.quality;
    out->lfPitchAndFamily = in.pitchAndFamily;
}

// Short from logical font: sizes keep their low 16 bits.
template <class LogFont>
void NarrowMetrics(ShortLogFont* out, const LogFont& in) {
    // Example: an lfHeight of 70000 keeps its low 16 bits and becomes 4464, while -12 stays -12.
    out->height = int16_t(in.lfHeight);
    out->width = int16_t(in.lfWidth);
    out->escapement = int16_t(in.lfEscapement);
    out->orientation = int16_t(in.lfOrientation);
    out->weight = int16_t(in.lfWeight);
    out->italic = in.lfItalic;
    out->underline = in.lfUnderline;
    out->strikeOut = in.lfStrikeOut;
    out->charSet = in.lfCharSet;
    out->outPrecision = in.lfOutPrecision;
    out->clipPrecision = in.lfClipPrecision;
    out->quality = in.lfQuality;
    out->pitchAndFamily = in.lfPitchAndFamily;
}

}  // namespace

void ShortToLogFontA(LOGFONTA* out, const ShortLogFont* font) {
    if (!out || !font) return;
    WidenMetrics(out, *font);
    std::memcpy(out->lfFaceName, font->faceName, LF_FACESIZE);
}

void LogFontAToShort(ShortLogFont* out, const LOGFONTA* font) {
    if (!out || !font) return;
    NarrowMetrics(out, *font);
    std::memcpy(out->faceName, font->lfFaceName, LF_FACESIZE);
}

void ShortToLogFontW(LOGFONTW* out, const ShortLogFont* font) {
    if (!out || !font) return;
    // Read before writing: the caller's records may share storage.
    const ShortLogFont in = *font;
    WidenMetrics(out, in);
    wchar_t face[LF_FACESIZE];
    // Widened into a local buffer first, because the 32-byte field may give 32 units, one more
    // than CopyWideCut keeps beside its terminator.
    const size_t length = quarls::WideOfAnsiField(in.faceName, face);
    // The field is zeroed first, so everything past the name is 0.
    std::memset(out->lfFaceName, 0, sizeof out->lfFaceName);
    quarls::CopyWideCut(std::wstring_view(face, length), out->lfFaceName, LF_FACESIZE);
}

void LogFontWToShort(ShortLogFont* out, const LOGFONTW* font) {
    if (!out || !font) return;
    // Copied first for the same reason, since out and font may share storage.
    const LOGFONTW in = *font;
    NarrowMetrics(out, in);
    std::memset(out->faceName, 0, sizeof out->faceName);
    quarls::CopyAnsiCut(
        std::wstring_view(in.lfFaceName, quarls::FieldLength(in.lfFaceName, LF_FACESIZE)),
        out->faceName, LF_FACESIZE);
}

HFONT CreateFontFromShort(const ShortLogFont* font) {
    if (!font) return nullptr;
    LOGFONTW wide;
    ShortToLogFontW(&wide, font);
    return quarls::CreateFontOf(wide);
}
