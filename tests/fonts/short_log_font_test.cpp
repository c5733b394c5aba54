// The short logical font: its conversions to and from both logical-font
// forms (sizes narrowed to 16 bits, attribute bytes as they are, the face
// name copied or converted within its field) and the GDI fonts made from it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "fonts/short_log_font.h"
#include "tests/fonts/font_fixture.h"

namespace {

using font_test::TakeFontObject;
using font_test::WideOfAnsi;

// Every field gets a distinct value. The attribute bytes are 1, 2 and 3 rather than only 0 or 1,
// so a conversion must copy the bytes as they are.
ShortLogFont Sample(const char* face) {
    ShortLogFont font{};
    font.height = -13;
    font.width = 7;
    font.escapement = 900;
    font.orientation = -900;
    font.weight = FW_BOLD;
    font.italic = 1;
    font.underline = 2;
    font.strikeOut = 3;
    font.charSet = ANSI_CHARSET;
    font.outPrecision = OUT_TT_PRECIS;
    font.clipPrecision = CLIP_STROKE_PRECIS;
    font.quality = ANTIALIASED_QUALITY;
    font.pitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    // A 32-character face fills the field with no terminator, since the copy is limited to
    // LF_FACESIZE.
    std::memcpy(font.faceName, face, strnlen(face, LF_FACESIZE));
    return font;
}

// The fields a logical font of either form must have from Sample().
template <class LogFont>
void ExpectSampleMetrics(const LogFont& font) {
    EXPECT_EQ(font.lfHeight, -13);
    EXPECT_EQ(font.lfWidth, 7);
    EXPECT_EQ(font.lfEscapement, 900);
    EXPECT_EQ(font.lfOrientation, -900);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfUnderline, 2);
    EXPECT_EQ(font.lfStrikeOut, 3);
    EXPECT_EQ(font.lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(font.lfOutPrecision, OUT_TT_PRECIS);
    EXPECT_EQ(font.lfClipPrecision, CLIP_STROKE_PRECIS);
    EXPECT_EQ(font.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_EQ(font.lfPitchAndFamily, FF_SWISS | VARIABLE_PITCH);
}

// Exactly fills a face field, leaving no room for a terminator.
constexpr char kFullFace[] = "abcdefghijklmnopqrstuvwxyzABCDEF";  // 32 characters

TEST(ShortLogFonts, AnsiFormCopiesTheFaceFieldAsItIs) {
    for (const char* face : {"Arial", "Caf\xE9", kFullFace}) {
        SCOPED_TRACE(face);
        const ShortLogFont font = Sample(face);
        LOGFONTA ansi;
        // Filled with a pattern byte so any field the conversion skips would show.
        std::memset(&ansi, 0xCD, sizeof ansi);
        ShortToLogFontA(&ansi, &font);
        ExpectSampleMetrics(ansi);
        // The ANSI face is copied as raw bytes, so an unterminated 32-byte face comes through
        // unchanged.
        EXPECT_EQ(std::memcmp(ansi.lfFaceName, font.faceName, LF_FACESIZE), 0);
        ShortLogFont back;
        std::memset(&back, 0xCD, sizeof back);
        LogFontAToShort(&back, &ansi);
        // The round trip gives back every byte of the short record.
        EXPECT_EQ(std::memcmp(&back, &font, sizeof font), 0);
    }
}

TEST(ShortLogFonts, WideFormConvertsTheFaceWithinTheField) {
    struct {
        const char* face;
        const char* kept;  // what a field of 32 with its terminator holds
    } cases[] = {
        {"Arial", "Arial"}, {"Caf\xE9", "Caf\xE9"}, {kFullFace, "abcdefghijklmnopqrstuvwxyzABCDE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        const ShortLogFont font = Sample(c.face);
        LOGFONTW wide;
        std::memset(&wide, 0xCD, sizeof wide);
        // The face is widened through the system code page, like WideOfAnsi.
        ShortToLogFontW(&wide, &font);
        ExpectSampleMetrics(wide);
        const std::wstring kept = WideOfAnsi(c.kept);
        EXPECT_EQ(std::wstring(wide.lfFaceName), kept);
        // The field is zero from the end of the kept name to its end.
        for (size_t i = kept.size(); i < LF_FACESIZE; ++i) ASSERT_EQ(wide.lfFaceName[i], 0) << i;

        ShortLogFont back;
        std::memset(&back, 0xCD, sizeof back);
        LogFontWToShort(&back, &wide);
        // The wide-to-short direction gives the kept name, so a cut face comes back as 31
        // characters plus terminator.
        ShortLogFont expected = Sample(c.kept);
        EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0);
    }
    // A wide face filling its field: cut to the short field with a terminator.
    LOGFONTW wide{};
    // An unterminated wide face, which must be cut to 31 characters and terminated in the short
    // field.
    std::wmemcpy(wide.lfFaceName, L"abcdefghijklmnopqrstuvwxyzABCDEF", LF_FACESIZE);
    ShortLogFont font;
    std::memset(&font, 0xCD, sizeof font);
    LogFontWToShort(&font, &wide);
    EXPECT_STREQ(font.faceName, "abcdefghijklmnopqrstuvwxyzABCDE");
}

TEST(ShortLogFonts, SizesNarrowToTheirLow16Bits) {
    struct {
        LONG size;
        int16_t narrowed;
    } cases[] = {{0, 0},        {-12, -12},      {32767, 32767},       {32768, -32768},
                 {70000, 4464}, {-70000, -4464}, {0x12345678, 0x5678}, {-32768, -32768}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        LOGFONTA ansi{};
        ansi.lfHeight = c.size;
        // Offsets of 1 to 4 keep the fields apart. The expected values narrow the offset sum too,
        // so 32767 + 1 gives -32768.
        ansi.lfWidth = c.size + 1;
        ansi.lfEscapement = c.size + 2;
        ansi.lfOrientation = c.size + 3;
        ansi.lfWeight = c.size + 4;
        LOGFONTW wide{};
        wide.lfHeight = ansi.lfHeight;
        wide.lfWidth = ansi.lfWidth;
        wide.lfEscapement = ansi.lfEscapement;
        wide.lfOrientation = ansi.lfOrientation;
        wide.lfWeight = ansi.lfWeight;
        ShortLogFont fromAnsi, fromWide;
        LogFontAToShort(&fromAnsi, &ansi);
        LogFontWToShort(&fromWide, &wide);
        for (const ShortLogFont& font : {fromAnsi, fromWide}) {
            EXPECT_EQ(font.height, c.narrowed);
            EXPECT_EQ(font.width, int16_t(c.narrowed + 1));
            EXPECT_EQ(font.escapement, int16_t(c.narrowed + 2));
            EXPECT_EQ(font.orientation, int16_t(c.narrowed + 3));
            EXPECT_EQ(font.weight, int16_t(c.narrowed + 4));
        }
        // Widening back gives the signed 16-bit value.
        LOGFONTA back;
        // Only the height is checked after widening.
        ShortToLogFontA(&back, &fromAnsi);
        EXPECT_EQ(back.lfHeight, c.narrowed);
    }
}

TEST(ShortLogFonts, NullRecordsAreLeftAlone) {
    const ShortLogFont font = Sample("Arial");
    LOGFONTA ansi;
    LOGFONTW wide;
    ShortLogFont out;
    std::memset(&ansi, 0xCD, sizeof ansi);
    std::memset(&wide, 0xCD, sizeof wide);
    std::memset(&out, 0xCD, sizeof out);
    // Each conversion is called with a null source, then with a null destination.
    ShortToLogFontA(&ansi, nullptr);
    ShortToLogFontW(&wide, nullptr);
    LogFontAToShort(&out, nullptr);
    LogFontWToShort(&out, nullptr);
    ShortToLogFontA(nullptr, &font);
    ShortToLogFontW(nullptr, &font);
    LogFontAToShort(nullptr, &ansi);
    LogFontWToShort(nullptr, &wide);
    // Every byte still holds the pattern, so no call wrote anything.
    for (size_t i = 0; i < sizeof ansi; ++i) ASSERT_EQ(reinterpret_cast<uint8_t*>(&ansi)[i], 0xCD);
    for (size_t i = 0; i < sizeof wide; ++i) ASSERT_EQ(reinterpret_cast<uint8_t*>(&wide)[i], 0xCD);
    for (size_t i = 0; i < sizeof out; ++i) ASSERT_EQ(reinterpret_cast<uint8_t*>(&out)[i], 0xCD);
    EXPECT_EQ(CreateFontFromShort(nullptr), nullptr);
}

TEST(ShortLogFonts, FontsMadeFromThem) {
    const ShortLogFont font = Sample("Caf\xE9");
    // GDI reports the face as wide text, which must equal the ANSI face converted through the
    // system code page.
    const LOGFONTW made = TakeFontObject(CreateFontFromShort(&font));
    ExpectSampleMetrics(made);
    EXPECT_EQ(std::wstring(made.lfFaceName), WideOfAnsi("Caf\xE9"));
}

}  // namespace
