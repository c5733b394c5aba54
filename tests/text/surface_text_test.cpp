// The implementations' generic text members: which path each effect request
// takes (seen by a recording implementation whose temporaries log what is
// done to them), and the pixels of the effect path on DIB sections against
// the same text drawn into a keyed surface and blitted by hand.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/scalar_delete.h"
#include "effects/effect.h"
#include "render/portable/ink_effects.h"
#include "surface/surface.h"
#include "surface/surface_impl.h"
#include "tests/support/library_fixture.h"

namespace {

using Log = std::vector<std::string>;

// Renders a call as its name followed by its numbers, so whole logs compare as vectors of strings.
std::string Line(const char* name, std::initializer_list<int64_t> values) {
    std::string s = name;
    for (int64_t v : values) s += " " + std::to_string(v);
    return s;
}

// A temporary: records what the text members do to it.
class RecordedTemporary : public cSurfaceImplementation {
public:
    RecordedTemporary(Log* log, int32_t w, int32_t h) : log_(log) {
        width = w;
        height = h;
    }
    // Logs the deletion before delegating, so the tests can see that the temporary was freed.
    cSurfaceImplementation* ScalarDeletingDestructor(uint32_t f) override {
        log_->push_back("delete");
        return quarls::ScalarDelete(this, f);
    }
    // Temporaries never make further temporaries.
    cSurfaceImplementation* CreateCompatible(int32_t, int32_t) override { return nullptr; }
    BOOL FillRectRGB(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) override {
        log_->push_back(Line("fill", {x, y, w, h, rgb}));
        return 1;
    }
    void SetTransparentColor(uint32_t rgb) override { log_->push_back(Line("key", {rgb})); }
    BOOL TextOutW(const wchar_t*, int32_t, int32_t x, int32_t y, uint32_t, RECT* clip,
                  uint32_t rgb, HFONT, int32_t, int32_t effect, InkParameter p,
                  uint32_t flags) override {
        // Reads the clip rectangle through its pointer, so the caller always passes one here.
        log_->push_back(Line("text", {x, y, clip->left, clip->top, clip->right, clip->bottom, rgb,
                                      effect, int64_t(p), flags}));
        return 1;
    }
    BOOL DrawTextW(const wchar_t*, int32_t, RECT* r, uint32_t format, uint32_t rgb, HFONT font,
                   int32_t, int32_t effect, InkParameter p, uint32_t flags, int32_t lm, int32_t rm,
                   int32_t tab) override {
        LOGFONTW description{};
        // Logs the font's lfQuality, to show which font the caller chose for the temporary.
        GetObjectW(font, sizeof(description), &description);
        log_->push_back(Line("draw", {r->left, r->top, r->right, r->bottom, format, rgb,
                                      description.lfQuality, effect, int64_t(p), flags, lm, rm,
                                      tab}));
        return 1;
    }
    BOOL Blit(cSurfaceImplementation*, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
              int32_t h, int32_t mode, int32_t effect, InkParameter p, uint32_t flags) override {
        log_->push_back(Line("blit", {dx, dy, sx, sy, w, h, mode, effect, int64_t(p), flags}));
        return 1;
    }

private:
    Log* log_;
};

// A surface with the generic text members: records its context and the
// temporaries it asks for.
class TextTarget : public cSurfaceImplementation {
public:
    // Creates a real memory context, so the direct path has a usable context to draw into.
    explicit TextTarget(Log* log) : log_(log), dc_(CreateCompatibleDC(nullptr)) {
        width = 200;
        height = 100;
        // The clip spans the whole 200 by 100 surface, which a missing clip rectangle falls back
        // to.
        clipRight = width;
        clipBottom = height;
        bitsPerPixel = 32;
    }
    ~TextTarget() { DeleteDC(dc_); }
    bool failCreate = false;
    // Returned by GetDCOrigin: the low word is x and the high word is y, and the blit destination
    // is reduced by both.
    uint32_t origin = 0;

    cSurfaceImplementation* ScalarDeletingDestructor(uint32_t f) override {
        return quarls::ScalarDelete(this, f);
    }
    cSurfaceImplementation* CreateCompatible(int32_t w, int32_t h) override {
        log_->push_back(Line("create", {w, h}));
        // Setting failCreate makes the request for a temporary fail.
        return failCreate ? nullptr : new RecordedTemporary(log_, w, h);
    }
    uint32_t GetDCOrigin() override { return origin; }
    HDC GetDC() override {
        log_->push_back("dc");
        return dc_;
    }
    void ReleaseDC(HDC) override { log_->push_back("release"); }

private:
    Log* log_;
    HDC dc_;
};

struct PathCase {
    const char* name;
    int32_t effect;
    InkParameter parameter;
    uint32_t flags;
    int32_t expectResult;
    Log expect;  // what TextOutW at (30, 40) clipped to (10, 20, 60, 45) does
};

// The direct path only takes the context and gives it back.
Log Direct() { return {"dc", "release"}; }
Log ThroughEffect(int32_t code, int64_t parameter, uint32_t flags) {
    // The temporary is filled with the text colour with every bit inverted, which here is
    // 0xEDCBA9, so the key can never equal the ink.
    const uint32_t key = 0x123456 ^ 0xFFFFFF;
    // The temporary is the clip's size, 50 by 25. The text moves from (30, 40) to (20, 20)
    // relative to the clip's corner (10, 20) and is drawn with no effect. The result is then
    // blitted to (10, 20) with the requested code, parameter and flags.
    return {Line("create", {50, 25}),
            Line("fill", {0, 0, 50, 25, key}),
            Line("key", {key}),
            Line("text", {20, 20, 0, 0, 50, 25, 0x123456, 0, 0, 0}),
            Line("blit", {10, 20, 0, 0, 50, 25, BLIT_TRANSPARENT, code, parameter, flags}),
            "delete"};
}

class SurfaceText : public LibraryTest {};

TEST_F(SurfaceText, EachEffectRequestTakesItsPath) {
    // The top byte of each colour word is the alpha: 0x00, 0x80 and 0xFF.
    CEffectEx transparent, half, opaque;
    transparent.SetColorWord(0x00FFFFFF);
    half.SetColorWord(int32_t(0x80FFFFFF));
    opaque.SetColorWord(int32_t(0xFFFFFFFF));
    // For INK_EFFECTEX the parameter carries the effect object's address.
    auto object = [](CEffectEx& e) { return InkParameter(&e); };
    // Fully transparent requests and blend 128 draw nothing yet succeed. Opaque or zero requests
    // go straight to the context unless edge smoothing is asked for. Code 14 fails without
    // touching the surface.
    const PathCase cases[] = {
        {"plain", INK_NONE, 0, 0, 1, Direct()},
        {"plain smoothed", INK_NONE, 0, BLIT_SMOOTH_EDGES, 1, ThroughEffect(0, 0, 1)},
        {"alpha 0", INK_NONE | INK_ALPHA_PARAM, 0x00FFFFFF, 0, 1, {}},
        {"alpha 0x80", INK_NONE | INK_ALPHA_PARAM, 0x80000000, 0, 1, ThroughEffect(1, 0x3F, 0)},
        {"alpha 0xFF", INK_NONE | INK_ALPHA_PARAM, 0xFF000000, 0, 1, ThroughEffect(1, 0, 0)},
        {"blend 128", INK_BLEND, 128, 0, 1, {}},
        {"blend 0", INK_BLEND, 0, 0, 1, Direct()},
        {"blend 0 smoothed", INK_BLEND, 0, BLIT_SMOOTH_EDGES, 1, ThroughEffect(0, 0, 1)},
        {"blend 64", INK_BLEND, 64, 0, 1, ThroughEffect(1, 64, 0)},
        {"object alpha 0", INK_EFFECTEX, object(transparent), 0, 1, {}},
        {"object alpha 0x80", INK_EFFECTEX, object(half), 0, 1, ThroughEffect(1, 0x3F, 0)},
        {"object opaque", INK_EFFECTEX, object(opaque), 0, 1, Direct()},
        {"object opaque smoothed", INK_EFFECTEX, object(opaque), BLIT_SMOOTH_EDGES, 1,
         ThroughEffect(0, 0, 1)},
        {"no object", INK_EFFECTEX, 0, 0, 1, Direct()},
        {"add", INK_ADD, 5, 0, 1, ThroughEffect(INK_ADD, 5, 0)},
        {"unknown code", 14, 0, 0, 0, {}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        TextTarget target(&log);
        RECT clip = {10, 20, 60, 45};
        EXPECT_EQ(target.TextOutW(L"Hi", 2, 30, 40, TA_BASELINE, &clip, 0x123456, nullptr, 0,
                                  c.effect, c.parameter, c.flags) != 0,
                  c.expectResult != 0);
        EXPECT_EQ(log, c.expect);
    }
}

TEST_F(SurfaceText, TemporariesFollowTheRectangleAndTheContextOrigin) {
    // Without a clip rectangle the temporary covers the surface; the blit
    // lands at the rectangle less the context origin.
    Log log;
    TextTarget target(&log);
    // Gives y = -3 in the high word and x = 7 in the low word. A temporary at (0, 0) is therefore
    // blitted to (0 - 7, 0 + 3).
    target.origin = (uint32_t(uint16_t(-3)) << 16) | 7;
    EXPECT_TRUE(target.TextOutW(L"A", 1, 5, 6, 0, nullptr, 0, nullptr, 0, INK_ADD, 0, 0));
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0], Line("create", {200, 100}));
    EXPECT_EQ(log[3], Line("text", {5, 6, 0, 0, 200, 100, 0, 0, 0, 0}));
    EXPECT_EQ(log[4], Line("blit", {-7, 3, 0, 0, 200, 100, BLIT_TRANSPARENT, INK_ADD, 0, 0}));

    // DrawText: black text keys on 8, the font becomes an unsmoothed copy,
    // the margins and tab length pass on.
    log.clear();
    HFONT smooth = CreateFontW(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                               ANTIALIASED_QUALITY, 0, L"Arial");
    RECT rect = {4, 8, 24, 18};
    // The rectangle (4, 8, 24, 18) makes a temporary of 20 by 10. Taking away the origin puts the
    // blit at (4 - 7, 8 + 3), which is (-3, 11).
    EXPECT_TRUE(target.DrawTextW(L"Hi", -1, &rect, DT_LEFT, 0, smooth, 0, INK_BLEND, 64, 0, 2, 3,
                                 4));
    const Log expectDraw = {
        Line("create", {20, 10}),
        Line("fill", {0, 0, 20, 10, 8}),
        Line("key", {8}),
        Line("draw", {0, 0, 20, 10, DT_LEFT, 0, NONANTIALIASED_QUALITY, 0, 0, 0, 2, 3, 4}),
        Line("blit", {-3, 11, 0, 0, 20, 10, BLIT_TRANSPARENT, INK_BLEND, 64, 0}),
        "delete"};
    EXPECT_EQ(log, expectDraw);

    // Measuring always goes straight through the context.
    log.clear();
    // DT_CALCRECT only measures, so no temporary is made whatever the effect.
    EXPECT_TRUE(target.DrawTextW(L"Hi", -1, &rect, DT_CALCRECT, 0, smooth, 0, INK_ADD, 0, 0, 0, 0,
                                 8));
    EXPECT_EQ(log, Direct());
    DeleteObject(smooth);

    // A temporary that cannot be made draws nothing and fails.
    log.clear();
    rect = {4, 8, 24, 18};
    target.failCreate = true;
    EXPECT_FALSE(target.DrawTextW(L"Hi", -1, &rect, 0, 0, nullptr, 0, INK_ADD, 0, 0, 0, 0, 8));
    // Only the failed request for a temporary is logged; nothing is filled, drawn or blitted.
    EXPECT_EQ(log, Log{Line("create", {20, 10})});
}

// DIB sections with contexts: text drawn with an effect equals the text
// drawn plainly into a keyed surface and blitted through the same effect.
class SurfaceTextPixels : public LibraryTest {
protected:
    static bool Make(cSurface& s, int bits, int w, int h, uint32_t fill) {
        cSurface* prototype = nullptr;
        // Asks for the prototype of a DIB section with a context at the given depth; a missing
        // prototype makes Make fail.
        cSurface::GetSurfacePrototype(&prototype, bits, SURFACE_TYPE_DIB_DC, 0);
        return prototype && s.Create(w, h, *prototype) && s.Fill(fill) != 0;
    }
    static std::vector<uint32_t> Pixels(cSurface& s) {
        std::vector<uint32_t> out;
        for (int y = 0; y < s.GetHeight(); ++y)
            for (int x = 0; x < s.GetWidth(); ++x) {
                uint32_t rgb = 0;
                s.GetPixelRGB(x, y, &rgb);
                // Keeps only the 24 colour bits, so the compared values are plain RGB.
                out.push_back(rgb & 0xFFFFFF);
            }
        return out;
    }
};

TEST_F(SurfaceTextPixels, EffectTextEqualsKeyedTextBlittedByHand) {
    const uint32_t background = RGB(40, 90, 200), ink = RGB(250, 200, 10);
    HFONT sharp = CreateFontW(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0,
                              NONANTIALIASED_QUALITY, 0, L"Arial");
    HFONT smooth = CreateFontW(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0,
                               ANTIALIASED_QUALITY, 0, L"Arial");
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const RECT area = {6, 4, 70, 24};
        const int w = area.right - area.left, h = area.bottom - area.top;
        // The inverted ink colour keys the reference surface, matching what the effect path uses.
        const uint32_t key = ink ^ 0xFFFFFF;

        // The reference: plain text in a keyed surface, blitted with a blend.
        cSurface keyed, expected;
        ASSERT_TRUE(Make(keyed, bits, w, h, key));
        ASSERT_TRUE(Make(expected, bits, 80, 30, background));
        RECT local = {0, 0, w, h};
        // The text sits at (2, 1) inside the keyed surface. Drawn at area.left + 2 and area.top +
        // 1 below, it should land on the same pixels.
        ASSERT_TRUE(keyed.TextOutW(L"Quarls", -1, 2, 1, TA_TOP | TA_LEFT, &local, ink, sharp, 0,
                                   0, 0, 0));
        keyed.SetTransparentColor(key);
        ASSERT_TRUE(keyed.BlitAt(expected, area.left, area.top, BLIT_TRANSPARENT, INK_BLEND, 64, 0));
        // The reference is not a blank background, so the equality below proves that text was
        // drawn.
        ASSERT_NE(Pixels(expected), std::vector<uint32_t>(80 * 30, background));

        cSurface drawn;
        ASSERT_TRUE(Make(drawn, bits, 80, 30, background));
        RECT clip = area;
        EXPECT_TRUE(drawn.TextOutW(L"Quarls", -1, area.left + 2, area.top + 1, TA_TOP | TA_LEFT,
                                   &clip, ink, sharp, 0, INK_BLEND, 64, 0));
        // The effect path gives the same pixels as keying and blending by hand.
        EXPECT_EQ(Pixels(drawn), Pixels(expected));

        // DrawText draws with an unsmoothed copy of a smoothed font: the
        // same pixels as with the unsmoothed font itself.
        cSurface viaSmooth, viaSharp;
        ASSERT_TRUE(Make(viaSmooth, bits, 80, 30, background));
        ASSERT_TRUE(Make(viaSharp, bits, 80, 30, background));
        RECT r1 = area, r2 = area;
        EXPECT_TRUE(viaSmooth.DrawTextW(L"Quarls", -1, &r1, DT_LEFT | DT_TOP, ink, smooth, 0,
                                        INK_BLEND, 64, 0, 0, 0, 8));
        EXPECT_TRUE(viaSharp.DrawTextW(L"Quarls", -1, &r2, DT_LEFT | DT_TOP, ink, sharp, 0,
                                       INK_BLEND, 64, 0, 0, 0, 8));
        EXPECT_EQ(Pixels(viaSmooth), Pixels(viaSharp));
        EXPECT_NE(Pixels(viaSmooth), std::vector<uint32_t>(80 * 30, background));

        // The ANSI forms draw what the wide ones draw.
        cSurface ansi;
        ASSERT_TRUE(Make(ansi, bits, 80, 30, background));
        RECT clipA = area;
        // A count of 6 draws only "Quarls", the same text as the reference.
        EXPECT_TRUE(ansi.TextOutA("Quarls!", 6, area.left + 2, area.top + 1, TA_TOP | TA_LEFT,
                                  &clipA, ink, sharp, 0, INK_BLEND, 64, 0));
        EXPECT_EQ(Pixels(ansi), Pixels(expected));
    }
    DeleteObject(sharp);
    DeleteObject(smooth);
}

}  // namespace
