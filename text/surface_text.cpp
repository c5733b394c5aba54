// The implementations' generic text members. Text goes straight through the
// surface's device context, or, when an ink effect applies, into a keyed
// temporary of the rectangle's size that is then blitted with the effect
// (device contexts draw text opaquely only). The ANSI forms convert with the
// library's code page and draw as the wide ones.
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>

#include "core/text_settings.h"
#include "render/portable/ink_effects.h"
#include "render/portable/ink_normalise.h"
#include "render/transfer_support.h"
#include "surface/surface_impl.h"
#include "text/text_conversion.h"

namespace {

constexpr uint32_t kCalculateRect = DT_CALCRECT;  // measuring: always direct
constexpr BYTE kUnsmoothedQuality = NONANTIALIASED_QUALITY;

// How one text call draws: nothing at all, straight into the context, or
// through a temporary blitted with `effect` and `parameter`.
struct TextPath {
    enum Kind { kNothing, kDirect, kThroughEffect } kind;
    int32_t effect;
    InkParameter parameter;
};

// Codes 0 and 13 and the alpha forms resolve as blits do; an opaque result
// only needs the temporary when the caller asks for smoothed edges.
TextPath ChooseTextPath(int32_t effectWord, InkParameter parameter, uint32_t textFlags) {
    const uint32_t word = uint32_t(effectWord);
    const quarls::InkChoice ink =
        quarls::NormaliseInk(word, parameter, quarls::EffectExColour(word, parameter));
    if (ink.drawNothing) return {TextPath::kNothing, 0, 0};
    if (ink.code != INK_NONE) return {TextPath::kThroughEffect, ink.code, ink.parameter};
    if (textFlags & BLIT_SMOOTH_EDGES) return {TextPath::kThroughEffect, INK_NONE, 0};
    return {TextPath::kDirect, 0, 0};
}

bool EffectCodeKnown(int32_t effectWord) {
    return (uint32_t(effectWord) & INK_CODE_MASK) < INK_EFFECT_COUNT;
}

// The surface's context prepared for text (font, transparent background,
// colour), everything put back and the context released on destruction.
class TextContext {
public:
    TextContext(cSurfaceImplementation* surface, HFONT font, uint32_t rgb)
        : surface_(surface), dc_(surface->GetDC()) {
        if (!dc_) return;
        if (font) oldFont_ = SelectObject(dc_, font);
        oldMode_ = SetBkMode(dc_, TRANSPARENT);
        oldColour_ = SetTextColor(dc_, rgb);
    }
    ~TextContext() {
        if (!dc_) return;
        SetTextColor(dc_, oldColour_);
        SetBkMode(dc_, oldMode_);
        if (oldFont_) SelectObject(dc_, oldFont_);
        surface_->ReleaseDC(dc_);
    }
    TextContext(const TextContext&) = delete;
    TextContext& operator=(const TextContext&) = delete;
    HDC dc() const { return dc_; }

private:
    cSurfaceImplementation* surface_;
    HDC dc_;
    HGDIOBJ oldFont_ = nullptr;
    int oldMode_ = 0;
    COLORREF oldColour_ = 0;
};

int32_t TextLength(const wchar_t* text, int32_t length) {
    return length < 0 ? int32_t(wcslen(text)) : length;
}

BOOL DirectTextOut(cSurfaceImplementation* surface, const wchar_t* text, int32_t length,
                   int32_t x, int32_t y, uint32_t alignment, const RECT* clip, uint32_t rgb,
                   HFONT font) {
    TextContext context(surface, font, rgb);
    if (!context.dc()) return 0;
    const UINT oldAlignment = SetTextAlign(context.dc(), alignment);
    const BOOL drawn = ExtTextOutW(context.dc(), x, y, clip ? ETO_CLIPPED : 0, clip, text,
                                   UINT(TextLength(text, length)), nullptr);
    SetTextAlign(context.dc(), oldAlignment);
    return drawn;
}

// The extended draw-text call through the wide function, or the ANSI one
// with the text in the library's code page where the wide functions are not
// in use.
int DrawTextThroughContext(HDC dc, const wchar_t* text, int32_t length, RECT* rect,
                           uint32_t format, DRAWTEXTPARAMS* params) {
    if (quarls::UsesWideApi())
        return DrawTextExW(dc, const_cast<wchar_t*>(text), length, rect, format, params);
    const std::wstring whole(text, size_t(TextLength(text, length)));
    char* ansi = ToAnsi(whole.c_str(), TEXT_LIBRARY_CODE_PAGE);
    if (!ansi) return 0;
    const int drawn = DrawTextExA(dc, ansi, -1, rect, format, params);
    FreeText(ansi);
    return drawn;
}

BOOL DirectDrawText(cSurfaceImplementation* surface, const wchar_t* text, int32_t length,
                    RECT* rect, uint32_t format, uint32_t rgb, HFONT font, int32_t leftMargin,
                    int32_t rightMargin, int32_t tabLength) {
    TextContext context(surface, font, rgb);
    if (!context.dc()) return 0;
    DRAWTEXTPARAMS params{sizeof(DRAWTEXTPARAMS), tabLength, leftMargin, rightMargin, 0};
    return DrawTextThroughContext(context.dc(), text, length, rect, format, &params);
}

// A copy of the font without antialiasing, so that no pixel of the
// temporary mixes text and key colour; null when the font already is one or
// no copy can be made (the caller's font is used then).
HFONT UnsmoothedCopy(HFONT font) {
    LOGFONTW description;
    if (!font || GetObjectW(font, sizeof(description), &description) != sizeof(description) ||
        description.lfQuality == kUnsmoothedQuality)
        return nullptr;
    description.lfQuality = kUnsmoothedQuality;
    HFONT copy = CreateFontIndirectW(&description);
    // Systems outside the NT family realise a font on its first selection.
    if (copy && (GetVersion() & 0x80000000u)) {
        HDC screen = ::GetDC(nullptr);
        if (screen) {
            SelectObject(screen, SelectObject(screen, copy));
            ::ReleaseDC(nullptr, screen);
        }
    }
    return copy;
}

// A temporary the size of `area`, filled with its key colour, deleted with
// the object.
class KeyedTemporary {
public:
    KeyedTemporary(cSurfaceImplementation* like, const RECT& area, uint32_t key)
        : width_(area.right - area.left), height_(area.bottom - area.top) {
        if (width_ <= 0 || height_ <= 0) return;
        surface_ = like->CreateCompatible(width_, height_);
        if (!surface_) return;
        surface_->FillRectRGB(0, 0, width_, height_, key);
        surface_->SetTransparentColor(key);
    }
    ~KeyedTemporary() {
        if (surface_) surface_->Delete();
    }
    KeyedTemporary(const KeyedTemporary&) = delete;
    KeyedTemporary& operator=(const KeyedTemporary&) = delete;

    cSurfaceImplementation* get() const { return surface_; }
    RECT Bounds() const { return RECT{0, 0, width_, height_}; }

    // Transparent blit of the whole temporary onto the target at `area`'s
    // corner, less the target's context origin (the text was placed in
    // context coordinates).
    BOOL BlitOnto(cSurfaceImplementation* target, const RECT& area, const TextPath& path,
                  uint32_t textFlags) {
        const uint32_t origin = target->GetDCOrigin();
        return surface_->Blit(target, area.left - int16_t(origin & 0xFFFF),
                              area.top - int16_t(origin >> 16), 0, 0, width_, height_,
                              BLIT_TRANSPARENT, path.effect, path.parameter, textFlags);
    }

private:
    int32_t width_, height_;
    cSurfaceImplementation* surface_ = nullptr;
};

// An ANSI text converted with the library's code page; `length` counts
// bytes, or -1 for the whole string.
class WideText {
public:
    WideText(const char* text, int32_t length) {
        if (!text) return;
        const std::string piece = length < 0 ? std::string(text) : std::string(text, size_t(length));
        text_ = ToWide(piece.c_str(), TEXT_LIBRARY_CODE_PAGE);
    }
    ~WideText() { FreeText(text_); }
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;
    const wchar_t* get() const { return text_; }

private:
    wchar_t* text_ = nullptr;
};

}  // namespace

BOOL cSurfaceImplementation::TextOutW(const wchar_t* text, int32_t length, int32_t x, int32_t y,
                                      uint32_t alignment, RECT* clip, uint32_t rgb, HFONT font,
                                      int32_t ignored, int32_t effect, InkParameter effectParam,
                                      uint32_t textFlags) {
    if (!text || !EffectCodeKnown(effect)) return 0;
    const TextPath path = ChooseTextPath(effect, effectParam, textFlags);
    if (path.kind == TextPath::kNothing) return 1;
    if (path.kind == TextPath::kDirect)
        return DirectTextOut(this, text, length, x, y, alignment, clip, rgb, font);

    // Without a clip rectangle the text may fall anywhere on the surface.
    const RECT area = clip ? *clip : RECT{0, 0, width, height};
    KeyedTemporary temporary(this, area, rgb ^ 0xFFFFFF);
    if (!temporary.get()) return 0;
    RECT bounds = temporary.Bounds();
    if (!temporary.get()->TextOutW(text, length, x - area.left, y - area.top, alignment, &bounds,
                                   rgb, font, ignored, 0, 0, 0))
        return 0;
    return temporary.BlitOnto(this, area, path, textFlags);
}

BOOL cSurfaceImplementation::DrawTextW(const wchar_t* text, int32_t length, RECT* rect,
                                       uint32_t format, uint32_t rgb, HFONT font, int32_t ignored,
                                       int32_t effect, InkParameter effectParam,
                                       uint32_t textFlags, int32_t leftMargin, int32_t rightMargin,
                                       int32_t tabLength) {
    if (!text || !rect || !EffectCodeKnown(effect)) return 0;
    const TextPath path = (format & kCalculateRect)
                              ? TextPath{TextPath::kDirect, 0, 0}
                              : ChooseTextPath(effect, effectParam, textFlags);
    if (path.kind == TextPath::kNothing) return 1;
    if (path.kind == TextPath::kDirect)
        return DirectDrawText(this, text, length, rect, format, rgb, font, leftMargin, rightMargin,
                              tabLength);

    // Black text keys on 8, a colour no text of that colour produces.
    const uint32_t key = (rgb & 0xFFFFFF) == 0 ? 8 : rgb ^ 0xFFFFFF;
    const RECT area = *rect;
    KeyedTemporary temporary(this, area, key);
    if (!temporary.get()) return 0;
    HFONT unsmoothed = UnsmoothedCopy(font);
    RECT bounds = temporary.Bounds();
    const BOOL drawn = temporary.get()->DrawTextW(text, length, &bounds, format, rgb,
                                                  unsmoothed ? unsmoothed : font, ignored, 0, 0, 0,
                                                  leftMargin, rightMargin, tabLength);
    if (unsmoothed) DeleteObject(unsmoothed);
    if (!drawn) return 0;
    return temporary.BlitOnto(this, area, path, textFlags);
}

BOOL cSurfaceImplementation::TextOutA(const char* text, int32_t length, int32_t x, int32_t y,
                                      uint32_t alignment, RECT* clip, uint32_t rgb, HFONT font,
                                      int32_t ignored, int32_t effect, InkParameter effectParam,
                                      uint32_t textFlags) {
    const WideText wide(text, length);
    if (!wide.get()) return 0;
    return TextOutW(wide.get(), -1, x, y, alignment, clip, rgb, font, ignored, effect, effectParam,
                    textFlags);
}

BOOL cSurfaceImplementation::DrawTextA(const char* text, int32_t length, RECT* rect,
                                       uint32_t format, uint32_t rgb, HFONT font, int32_t ignored,
                                       int32_t effect, InkParameter effectParam,
                                       uint32_t textFlags, int32_t leftMargin, int32_t rightMargin,
                                       int32_t tabLength) {
    const WideText wide(text, length);
    if (!wide.get()) return 0;
    return DrawTextW(wide.get(), -1, rect, format, rgb, font, ignored, effect, effectParam,
                     textFlags, leftMargin, rightMargin, tabLength);
}
