// The face-name map: its rules as a table of settings and look-ups, the
// buffers look-ups write (sizes, cuts, the name's own storage), and the GDI
// fonts made through it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "fonts/face_names.h"
#include "tests/fonts/font_fixture.h"

namespace {

using font_test::AnsiFont;
using font_test::TakeFontObject;
using font_test::WideFont;
using font_test::WideOfAnsi;

// One call to the setter. Either pointer may be null, and the null is passed through.
struct Setting {
    const wchar_t* face;
    const wchar_t* substitute;
};

// Settings applied in order to a fresh application, followed by one look-up.
struct MapCase {
    const char* what;
    std::vector<Setting> settings;
    const wchar_t* query;
    // The look-up's return value: 1 when an entry matched, 0 otherwise.
    int32_t found;
    const wchar_t* written;  // what the look-up writes
    int32_t entries;         // the application's count of entries afterwards
};

// Every name here is ASCII, so the code-page conversion for the ANSI run keeps it unchanged.
const MapCase kMapCases[] = {
    {"a face with a substitute", {{L"Arial", L"Sans"}}, L"Arial", 1, L"Sans", 1},
    {"a face without one is written as it is", {{L"Arial", L"Sans"}}, L"Times", 0, L"Times", 1},
    {"keys are case-sensitive", {{L"Arial", L"Sans"}}, L"arial", 0, L"arial", 1},
    {"faces differing in case are two entries",
     {{L"Arial", L"Sans"}, {L"arial", L"Mono"}},
     L"arial",
     1,
     L"Mono",
     2},
    {"a prefix is another face", {{L"Ari", L"Sans"}}, L"Arial", 0, L"Arial", 1},
    {"a longer face is another face", {{L"Arial Black", L"Sans"}}, L"Arial", 0, L"Arial", 1},
    {"a new substitute replaces the old",
     {{L"Arial", L"Sans"}, {L"Arial", L"Mono"}},
     L"Arial",
     1,
     L"Mono",
     1},
    {"an empty substitute removes the entry",
     {{L"Arial", L"Sans"}, {L"Arial", L""}},
     L"Arial",
     0,
     L"Arial",
     0},
    {"a null substitute removes the entry",
     {{L"Arial", L"Sans"}, {L"Arial", nullptr}},
     L"Arial",
     0,
     L"Arial",
     0},
    {"removing an absent face does nothing",
     {{L"Arial", L"Sans"}, {L"Times", L""}, {L"Times", nullptr}},
     L"Arial",
     1,
     L"Sans",
     1},
    {"a removed face can be given a substitute again",
     {{L"Arial", L"Sans"}, {L"Arial", L""}, {L"Arial", L"Mono"}},
     L"Arial",
     1,
     L"Mono",
     1},
    {"a null face sets nothing", {{nullptr, L"Sans"}}, L"", 0, L"", 0},
    {"the empty face is a face like any other", {{L"", L"Sans"}}, L"", 1, L"Sans", 1},
    {"entries for several faces", {{L"A", L"1"}, {L"B", L"2"}, {L"C", L"3"}}, L"B", 1, L"2", 3},
};

class FaceNames : public font_test::AppTest {};

TEST_F(FaceNames, MapRulesInBothForms) {
    for (const MapCase& c : kMapCases) {
        SCOPED_TRACE(c.what);
        // Once through the wide functions, once through the ANSI ones.
        for (bool ansi : {false, true}) {
            SCOPED_TRACE(ansi ? "ANSI" : "wide");
            // Each case and form gets its own application so entries cannot carry over; the
            // fixture's app is not used in this test.
            AppRecord* fresh = CreateApplication(GetModuleHandleA(nullptr), nullptr);
            ASSERT_NE(fresh, nullptr);
            for (const Setting& s : c.settings) {
                if (!ansi) {
                    SetFaceNameSubstitute(fresh, s.face, s.substitute);
                    continue;
                }
                char face[64], substitute[64];
                WideCharToMultiByte(CP_ACP, 0, s.face ? s.face : L"", -1, face, 64, nullptr,
                                    nullptr);
                WideCharToMultiByte(CP_ACP, 0, s.substitute ? s.substitute : L"", -1, substitute,
                                    64, nullptr, nullptr);
                SetFaceNameSubstituteA(fresh, s.face ? face : nullptr,
                                       s.substitute ? substitute : nullptr);
            }
            // The entry count shows that a replacement keeps one entry and a removal drops it.
            EXPECT_EQ(fresh->faceNameCount, c.entries);
            wchar_t written[64];
            // Filled with '#' so a buffer left unwritten or unterminated fails the string
            // comparison.
            std::fill(std::begin(written), std::end(written), L'#');
            if (!ansi) {
                EXPECT_EQ(GetFaceNameSubstitute(fresh, c.query, written, 64), c.found);
            } else {
                char query[64], writtenA[64];
                WideCharToMultiByte(CP_ACP, 0, c.query, -1, query, 64, nullptr, nullptr);
                EXPECT_EQ(GetFaceNameSubstituteA(fresh, query, writtenA, 64), c.found);
                // The ANSI result is widened so that one expectation serves both forms.
                MultiByteToWideChar(CP_ACP, 0, writtenA, -1, written, 64);
            }
            EXPECT_STREQ(written, c.written);
            // With a null buffer and size 0 the look-up still reports whether an entry exists, and
            // writes nothing.
            EXPECT_EQ(GetFaceNameSubstitute(fresh, c.query, nullptr, 0), c.found);
            // The application comes from CreateApplication here, not from the fixture, so it is
            // destroyed here.
            DestroyApplication(fresh);
        }
    }
}

TEST_F(FaceNames, AnsiNamesAreInTheSystemCodePage) {
    // The ANSI setter converts through the system code page. A wide look-up of the matching wide
    // name therefore finds it, and the reverse holds for the wide setter below.
    SetFaceNameSubstituteA(app, "Caf\xE9", "Cr\xE8me");
    wchar_t wide[16];
    EXPECT_EQ(GetFaceNameSubstitute(app, WideOfAnsi("Caf\xE9").c_str(), wide, 16), 1);
    EXPECT_EQ(std::wstring(wide), WideOfAnsi("Cr\xE8me"));
    SetFaceNameSubstitute(app, WideOfAnsi("Na\xEFve").c_str(), WideOfAnsi("S\xFBr").c_str());
    char ansi[16];
    EXPECT_EQ(GetFaceNameSubstituteA(app, "Na\xEFve", ansi, 16), 1);
    EXPECT_STREQ(ansi, "S\xFBr");
}

// What a look-up writes into a buffer of a given size: the substitute or the
// name cut to whole characters and terminated, nothing past the size.
struct BufferCase {
    const char* what;
    const wchar_t* query;
    int32_t capacity;        // characters (wide) or bytes (ANSI)
    const wchar_t* written;  // null: the buffer untouched
};

const wchar_t kThirty[] = L"abcdefghijklmnopqrstuvwxyzABCD";

// Worked example: "Sans" in 4 units becomes "San" plus terminator, and in 1 unit only the
// terminator. The last case, at LF_FACESIZE = 32, keeps the first 31 letters.
const BufferCase kBufferCases[] = {
    {"a substitute that fits", L"Arial", 5, L"Sans"},
    {"a substitute cut to the size", L"Arial", 4, L"San"},
    {"a substitute cut to its terminator", L"Arial", 1, L""},
    {"size 0 writes nothing", L"Arial", 0, nullptr},
    {"a negative size writes nothing", L"Arial", -5, nullptr},
    {"the name cut to the size", L"Times New Roman", 6, L"Times"},
    {"a name that fits", L"Times", 6, L"Times"},
    {"a name in size 0", L"Times", 0, nullptr},
    {"a long substitute in a face-name field", L"Long", LF_FACESIZE,
     L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"},
};

TEST_F(FaceNames, LookUpsWriteWithinTheirBuffers) {
    SetFaceNameSubstitute(app, L"Arial", L"Sans");
    SetFaceNameSubstitute(app, L"Long", L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (const BufferCase& c : kBufferCases) {
        SCOPED_TRACE(c.what);
        // Expected text: the substitute, or the name when there is none, cut to capacity - 1 when
        // it does not fit. "Times New Roman" at 6 gives "Times".
        std::wstring expected = c.written ? c.written : L"";
        if (c.capacity > 0 && expected.size() >= size_t(c.capacity))
            expected.resize(size_t(c.capacity) - 1);
        // Units written, terminator included; 0 when nothing may be written. Every element from
        // there to the end must still be '#'.
        const size_t written = c.written ? expected.size() + 1 : 0;

        wchar_t wide[80];
        std::fill(std::begin(wide), std::end(wide), L'#');
        // Return values are not checked in this test, only what lands in the buffer.
        GetFaceNameSubstitute(app, c.query, wide, c.capacity);
        if (c.written) {
            EXPECT_EQ(std::wstring(wide), expected);
        }
        // ASSERT stops at the first overwritten element and reports its index.
        for (size_t i = written; i < 80; ++i) ASSERT_EQ(wide[i], L'#') << i;

        char query[80], ansi[80];
        // The queries are ASCII, so ANSI byte counts equal wide unit counts, and the same
        // expectation and limit apply.
        WideCharToMultiByte(CP_ACP, 0, c.query, -1, query, 80, nullptr, nullptr);
        std::memset(ansi, '#', sizeof ansi);
        GetFaceNameSubstituteA(app, query, ansi, c.capacity);
        if (c.written) {
            EXPECT_EQ(WideOfAnsi(ansi), expected);
        }
        for (size_t i = written; i < 80; ++i) ASSERT_EQ(ansi[i], '#') << i;
    }
}

TEST_F(FaceNames, CutsKeepWholeCharacters) {
    // A character outside the basic plane is two units: never half of it.
    const wchar_t smile[] = L"ab\xD83D\xDE00";
    // "a", "b", then a surrogate pair: four units, five with the terminator.
    SetFaceNameSubstitute(app, L"Arial", smile);
    wchar_t wide[8];
    std::fill(std::begin(wide), std::end(wide), L'#');
    // Four units would hold three plus the terminator, but the third would be a lone high
    // surrogate, so the cut stops at two.
    EXPECT_EQ(GetFaceNameSubstitute(app, L"Arial", wide, 4), 1);
    EXPECT_STREQ(wide, L"ab");
    // Five units hold all four plus the terminator.
    EXPECT_EQ(GetFaceNameSubstitute(app, L"Arial", wide, 5), 1);
    EXPECT_STREQ(wide, smile);
}

TEST_F(FaceNames, TheNamesOwnStorageIsLeftAsItIsWithoutSubstitute) {
    SetFaceNameSubstitute(app, L"Arial", L"Sans");
    wchar_t wide[16] = L"Times New Roman";
    // Query and buffer are the same storage. With no substitute and size 4 the name is not cut to
    // "Tim"; it is left whole and the result is 0.
    EXPECT_EQ(GetFaceNameSubstitute(app, wide, wide, 4), 0);
    EXPECT_STREQ(wide, L"Times New Roman");
    char ansi[16] = "Times New Roman";
    EXPECT_EQ(GetFaceNameSubstituteA(app, ansi, ansi, 4), 0);
    EXPECT_STREQ(ansi, "Times New Roman");
    // With a substitute, the storage receives it.
    wchar_t wideFace[16] = L"Arial";
    // When a substitute exists, it overwrites the storage the name was read from.
    EXPECT_EQ(GetFaceNameSubstitute(app, wideFace, wideFace, 16), 1);
    EXPECT_STREQ(wideFace, L"Sans");
    char ansiFace[16] = "Arial";
    EXPECT_EQ(GetFaceNameSubstituteA(app, ansiFace, ansiFace, 16), 1);
    EXPECT_STREQ(ansiFace, "Sans");
}

TEST_F(FaceNames, SubstitutedFontsInBothForms) {
    SetFaceNameSubstitute(app, L"Arial", L"Courier New");
    const std::wstring longName(40, L'y');
    SetFaceNameSubstitute(app, L"Long", longName.c_str());
    // Forty y's cut to 31, the longest face a LOGFONT field can hold with its terminator.
    const std::wstring cut = longName.substr(0, LF_FACESIZE - 1);
    struct {
        const wchar_t* face;
        std::wstring made;
    } cases[] = {
        {L"Arial", L"Courier New"}, {L"Times New Roman", L"Times New Roman"}, {L"Long", cut}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.face)));
        const LOGFONTW wide = WideFont(c.face, -14);
        // TakeFontObject reads the made font back from GDI and deletes it.
        const LOGFONTW made = TakeFontObject(CreateSubstitutedFont(app, &wide));
        EXPECT_EQ(std::wstring(made.lfFaceName), c.made);
        EXPECT_EQ(made.lfHeight, -14);

        char face[LF_FACESIZE];
        WideCharToMultiByte(CP_ACP, 0, c.face, -1, face, LF_FACESIZE, nullptr, nullptr);
        const LOGFONTA ansi = AnsiFont(face, -14);
        // The ANSI font is read back with GetObjectA and deleted before its face is compared.
        HFONT font = CreateSubstitutedFontA(app, &ansi);
        ASSERT_NE(font, nullptr);
        LOGFONTA madeA{};
        EXPECT_EQ(GetObjectA(font, sizeof madeA, &madeA), int(sizeof madeA));
        DeleteObject(font);
        // The 31-character cut holds on the ANSI path too.
        EXPECT_EQ(WideOfAnsi(madeA.lfFaceName), c.made);
        EXPECT_EQ(madeA.lfHeight, -14);
    }
}

TEST_F(FaceNames, AFaceFieldFilledToTheEndIsReadWithinIt) {
    // No terminator in the caller's field: the name is its 32 characters.
    LOGFONTW font = WideFont(L"");
    // Copies all 32 units, so the field has no terminator.
    std::wmemcpy(font.lfFaceName, L"abcdefghijklmnopqrstuvwxyzABCDEF", LF_FACESIZE);
    // The key is the full 32-character name, so a match shows the unterminated field was read to
    // its end.
    SetFaceNameSubstitute(app, L"abcdefghijklmnopqrstuvwxyzABCDEF", L"Courier New");
    EXPECT_STREQ(TakeFontObject(CreateSubstitutedFont(app, &font)).lfFaceName, L"Courier New");
    LOGFONTA ansi = AnsiFont("");
    std::memcpy(ansi.lfFaceName, "abcdefghijklmnopqrstuvwxyzABCDEF", LF_FACESIZE);
    HFONT made = CreateSubstitutedFontA(app, &ansi);
    LOGFONTA madeA{};
    GetObjectA(made, sizeof madeA, &madeA);
    DeleteObject(made);
    EXPECT_STREQ(madeA.lfFaceName, "Courier New");
}

TEST_F(FaceNames, WithoutApplicationNothingIsFoundOrSet) {
    SetFaceNameSubstitute(app, L"Arial", L"Sans");
    // With a null application both setters do nothing; the app's entry is checked again at the
    // end.
    SetFaceNameSubstitute(nullptr, L"Arial", L"Mono");
    SetFaceNameSubstituteA(nullptr, "Arial", "Mono");
    wchar_t wide[16];
    // Without an application the look-up writes the queried name unchanged and returns 0.
    EXPECT_EQ(GetFaceNameSubstitute(nullptr, L"Arial", wide, 16), 0);
    EXPECT_STREQ(wide, L"Arial");
    char ansi[16];
    EXPECT_EQ(GetFaceNameSubstituteA(nullptr, "Arial", ansi, 16), 0);
    EXPECT_STREQ(ansi, "Arial");
    // Fonts are still made, with the face asked for.
    const LOGFONTW font = WideFont(L"Arial");
    EXPECT_STREQ(TakeFontObject(CreateSubstitutedFont(nullptr, &font)).lfFaceName, L"Arial");
    const LOGFONTA fontA = AnsiFont("Arial");
    HFONT made = CreateSubstitutedFontA(nullptr, &fontA);
    EXPECT_NE(made, nullptr);
    DeleteObject(made);
    // A null logical font makes no GDI font even with an application.
    EXPECT_EQ(CreateSubstitutedFont(app, nullptr), nullptr);
    EXPECT_EQ(CreateSubstitutedFontA(app, nullptr), nullptr);
    // Null names.
    EXPECT_EQ(GetFaceNameSubstitute(app, nullptr, wide, 16), 0);
    EXPECT_EQ(GetFaceNameSubstituteA(app, nullptr, ansi, 16), 0);
    // The application's own entry stayed.
    EXPECT_EQ(GetFaceNameSubstitute(app, L"Arial", wide, 16), 1);
    EXPECT_STREQ(wide, L"Sans");
    // The calls without an application added no entry.
    EXPECT_EQ(app->faceNameCount, 1);
}

}  // namespace
