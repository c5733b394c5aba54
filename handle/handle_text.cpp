// The handle's text members: passed to the implementation unchanged (the
// text renderer places text itself; no origin is applied).
#include "surface/surface.h"

// The result is the implementation's answer, and every argument is forwarded unchanged, including
// the ignored one, the effect and the text flags.
BOOL cSurface::TextOutA(const char* text, int32_t length, int32_t x, int32_t y,
                        uint32_t alignment, RECT* clip, uint32_t rgb, HFONT font, int32_t ignored,
                        int32_t effect, InkParameter effectParam, uint32_t textFlags) {
    return impl->TextOutA(text, length, x, y, alignment, clip, rgb, font, ignored, effect,
                          effectParam, textFlags);
}

// The wide-character form of the call above, forwarded the same way.
BOOL cSurface::TextOutW(const wchar_t* text, int32_t length, int32_t x, int32_t y,
                        uint32_t alignment, RECT* clip, uint32_t rgb, HFONT font, int32_t ignored,
                        int32_t effect, InkParameter effectParam, uint32_t textFlags) {
    return impl->TextOutW(text, length, x, y, alignment, clip, rgb, font, ignored, effect,
                          effectParam, textFlags);
}

// rect and the three layout values pass straight through, so any change made to rect is the
// implementation's own.
BOOL cSurface::DrawTextA(const char* text, int32_t length, RECT* rect, uint32_t format,
                         uint32_t rgb, HFONT font, int32_t ignored, int32_t effect,
                         InkParameter effectParam, uint32_t textFlags, int32_t leftMargin,
                         int32_t rightMargin, int32_t tabLength) {
    return impl->DrawTextA(text, length, rect, format, rgb, font, ignored, effect, effectParam,
                           textFlags, leftMargin, rightMargin, tabLength);
}

// The wide-character form of DrawTextA; each argument is forwarded unchanged, in the same order.
BOOL cSurface::DrawTextW(const wchar_t* text, int32_t length, RECT* rect, uint32_t format,
                         uint32_t rgb, HFONT font, int32_t ignored, int32_t effect,
                         InkParameter effectParam, uint32_t textFlags, int32_t leftMargin,
                         int32_t rightMargin, int32_t tabLength) {
    return impl->DrawTextW(text, length, rect, format, rgb, font, ignored, effect, effectParam,
                           textFlags, leftMargin, rightMargin, tabLength);
}
