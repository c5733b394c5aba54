// Fonts in the application's font table: items as stored, sharing of
// identical fonts across both text forms, references, the caller's
// description of an item, and GDI fonts made from items.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "fonts/bank_fonts.h"
#include "fonts/face_names.h"
#include "frame/app_bank.h"
#include "tests/fonts/font_fixture.h"

namespace {

using font_test::AnsiFont;
using font_test::WideFont;
using font_test::WideOfAnsi;

// Table number that GetBankItem and GetBankCount are given to reach the application's font items.
constexpr int32_t kFontTable = 5;
// Value-initialized descriptions, zero throughout. A failed look-up must leave its output equal to
// these, byte for byte.
const FontInfoW kClearW{};
const FontInfoA kClearA{};

// The bank's checksum, written out here: each byte added, then the 16-bit
// sum rotated left by one.
uint16_t Checksum(const std::vector<uint8_t>& bytes) {
    // Worked example for the bytes {1, 2}: 0+1 = 1, which rotates to 2; then 2+2 = 4, which
    // rotates to 8. A set top bit wraps into bit 0, so 0x8000 rotates to 0x0001.
    uint16_t sum = 0;
    for (uint8_t b : bytes) {
        sum = uint16_t(sum + b);
        sum = uint16_t(sum << 1 | sum >> 15);
    }
    return sum;
}

// A font's checksum: a zero word, then its ANSI form.
uint16_t FontChecksum(const LOGFONTA& ansi) {
    // Four zero bytes go before the ANSI form. Adding zero to a zero sum and rotating it leaves 0,
    // so this word does not change the result.
    std::vector<uint8_t> bytes(4, 0);
    const auto* p = reinterpret_cast<const uint8_t*>(&ansi);
    // The whole record is summed, face bytes after the terminator included. The fixture builds
    // fonts zero-filled, so those bytes are fixed.
    bytes.insert(bytes.end(), p, p + sizeof ansi);
    return Checksum(bytes);
}

// Wraps a font in a zeroed description, so the checksum and reference count handed to AddFont are
// 0.
FontInfoW InfoW(const LOGFONTW& font) {
    FontInfoW info{};
    info.font = font;
    return info;
}

FontInfoA InfoA(const LOGFONTA& font) {
    FontInfoA info{};
    info.font = font;
    return info;
}

class BankFonts : public font_test::AppTest {
protected:
    // With flags 0 the font is not shared. The result is the new id, or 0 when AddFont fails, as
    // the last test shows.
    int32_t Add(const LOGFONTW& font, uint32_t flags = 0) {
        const FontInfoW info = InfoW(font);
        return AddFont(app, flags, &info, 0, 0);
    }
    int32_t AddA(const LOGFONTA& font, uint32_t flags = 0) {
        const FontInfoA info = InfoA(font);
        return AddFontA(app, flags, &info, 0, 0);
    }
    // A font that GetFontInfo cannot find reads as 0 references.
    int32_t References(int32_t id) {
        FontInfoW info;
        return GetFontInfo(app, id, &info, 0) ? info.referenceCount : 0;
    }
    // Points straight into the bank. It is null once the item has been released (see
    // ReferencesAndReleases).
    const FontItem* Item(int32_t id) {
        return static_cast<const FontItem*>(GetBankItem(app, kFontTable, id));
    }
};

TEST_F(BankFonts, ItemHoldsTheFontBehindAZeroWordWithTheChecksumOfItsAnsiForm) {
    // Covers a plain face, a face with a byte above 127 that needs code-page conversion, and the
    // empty face.
    const char* faces[] = {"Arial", "Caf\xE9 Sans", ""};
    for (const char* face : faces) {
        SCOPED_TRACE(face);
        // The wide face is made from the ANSI one through the system code page, so both forms name
        // the same face.
        const LOGFONTW font = WideFont(WideOfAnsi(face).c_str(), -17, FW_BOLD);
        const int32_t id = Add(font);
        const FontItem* item = Item(id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->header.headerSize, 112);
        EXPECT_EQ(item->header.dataSize, 0);
        EXPECT_EQ(item->header.referenceCount, 1);
        EXPECT_EQ(item->reserved, 0u);
        // The item stores the wide form unchanged.
        EXPECT_EQ(std::memcmp(&item->font, &font, sizeof font), 0);
        // The checksum is taken over the ANSI form, so the bank converts the wide face before
        // summing.
        EXPECT_EQ(item->header.checksum, FontChecksum(AnsiFont(face, -17, FW_BOLD)));
    }
}

TEST_F(BankFonts, SharingGivesAnIdenticalFontOneMoreReferenceInBothForms) {
    const char* faces[] = {"Arial", "Caf\xE9"};
    // In a fresh application the first font gets id 1 and the second face's font gets id 2.
    int32_t expectedId = 1;
    for (const char* face : faces) {
        SCOPED_TRACE(face);
        const LOGFONTW font = WideFont(WideOfAnsi(face).c_str());
        // The items a share made went again: each font takes the next slot.
        const int32_t id = Add(font, ADD_FONT_SHARE);
        EXPECT_EQ(id, expectedId++);
        // Sharing an identical font returns the existing id and counts one more reference.
        EXPECT_EQ(Add(font, ADD_FONT_SHARE), id);
        EXPECT_EQ(References(id), 2);
        // An ANSI font that converts to the same wide font matches too, so the comparison spans
        // both forms.
        EXPECT_EQ(AddA(AnsiFont(face), ADD_FONT_SHARE), id);
        EXPECT_EQ(References(id), 3);
        // Neither share created a second item.
        EXPECT_EQ(Item(id + 1), nullptr);
    }
}

TEST_F(BankFonts, OnlyIdenticalFontsAreSharedAndOnlyWhenAsked) {
    const int32_t id = Add(WideFont(L"Arial"), ADD_FONT_SHARE);
    // Without ADD_FONT_SHARE even an identical font gets its own item.
    const int32_t unshared = Add(WideFont(L"Arial"));
    EXPECT_NE(unshared, id);
    // Each change of size, weight or face is another font.
    const LOGFONTW others[] = {WideFont(L"Arial", -13), WideFont(L"Arial", -12, FW_BOLD),
                               WideFont(L"arial")};
    for (const LOGFONTW& other : others) {
        const int32_t otherId = Add(other, ADD_FONT_SHARE);
        EXPECT_NE(otherId, id);
        EXPECT_NE(otherId, unshared);
        EXPECT_EQ(References(otherId), 1);
    }
    // The failed matches added no reference to either Arial item.
    EXPECT_EQ(References(id), 1);
    EXPECT_EQ(References(unshared), 1);
}

TEST_F(BankFonts, ReferencesAndReleases) {
    const int32_t id = Add(WideFont(L"Arial"));
    // AddFontReference and ReleaseFont return the count after the change.
    EXPECT_EQ(AddFontReference(app, id), 2);
    EXPECT_EQ(AddFontReference(app, id), 3);
    EXPECT_EQ(ReleaseFont(app, id), 2);
    EXPECT_EQ(ReleaseFont(app, id), 1);
    EXPECT_EQ(ReleaseFont(app, id), 0);
    EXPECT_EQ(Item(id), nullptr);
    // Gone: nothing to reference or release, and its id is free again.
    EXPECT_EQ(AddFontReference(app, id), 0);
    EXPECT_EQ(ReleaseFont(app, id), 0);
    // The freed id is the next one handed out.
    EXPECT_EQ(Add(WideFont(L"Times New Roman")), id);
    // Ids that never were.
    EXPECT_EQ(ReleaseFont(app, 0), -1);
    EXPECT_EQ(ReleaseFont(app, 99), -1);
    EXPECT_EQ(AddFontReference(app, 99), 0);
}

TEST_F(BankFonts, FontInfoIsClearedThenFilledInBothForms) {
    const LOGFONTA ansi = AnsiFont("Caf\xE9", -20, FW_BOLD);
    const LOGFONTW wide = WideFont(WideOfAnsi("Caf\xE9").c_str(), -20, FW_BOLD);
    const int32_t id = Add(wide);
    // The count is now 2, which both descriptions must report.
    AddFontReference(app, id);
    const uint16_t checksum = FontChecksum(ansi);

    FontInfoW infoW;
    // Filled with a pattern byte so that any byte GetFontInfo leaves unwritten, padding included,
    // breaks the memcmp.
    std::memset(&infoW, 0xCD, sizeof infoW);
    ASSERT_EQ(GetFontInfo(app, id, &infoW, 0), 1);
    // Everything except checksum, count and font must come back zero.
    FontInfoW expectedW{};
    expectedW.checksum = checksum;
    expectedW.referenceCount = 2;
    expectedW.font = wide;
    EXPECT_EQ(std::memcmp(&infoW, &expectedW, sizeof infoW), 0);

    FontInfoA infoA;
    std::memset(&infoA, 0xCD, sizeof infoA);
    // The ANSI description carries the font converted back to ANSI, with the same checksum.
    ASSERT_EQ(GetFontInfoA(app, id, &infoA, 0), 1);
    FontInfoA expectedA{};
    expectedA.checksum = checksum;
    expectedA.referenceCount = 2;
    expectedA.font = ansi;
    EXPECT_EQ(std::memcmp(&infoA, &expectedA, sizeof infoA), 0);

    // An absent font leaves the description cleared.
    for (int32_t absent : {0, id + 1, 1000}) {
        std::memset(&infoW, 0xCD, sizeof infoW);
        std::memset(&infoA, 0xCD, sizeof infoA);
        EXPECT_EQ(GetFontInfo(app, absent, &infoW, 0), 0);
        EXPECT_EQ(GetFontInfoA(app, absent, &infoA, 0), 0);
        EXPECT_EQ(std::memcmp(&infoW, &kClearW, sizeof infoW), 0);
        EXPECT_EQ(std::memcmp(&infoA, &kClearA, sizeof infoA), 0);
    }
}

TEST_F(BankFonts, BankFontsTakeTheirFaceSubstitute) {
    const int32_t id = Add(WideFont(L"Arial", -15));
    LOGFONTW made = font_test::TakeFontObject(CreateBankFont(app, id));
    EXPECT_STREQ(made.lfFaceName, L"Arial");
    EXPECT_EQ(made.lfHeight, -15);

    // The substitute is applied when the GDI font is made; the stored item is not changed.
    SetFaceNameSubstitute(app, L"Arial", L"Courier New");
    made = font_test::TakeFontObject(CreateBankFont(app, id));
    EXPECT_STREQ(made.lfFaceName, L"Courier New");
    EXPECT_EQ(made.lfHeight, -15);
    // The item itself keeps its face.
    EXPECT_STREQ(Item(id)->font.lfFaceName, L"Arial");

    // A substitute longer than the face field is cut to it.
    const std::wstring longName(40, L'x');
    SetFaceNameSubstitute(app, L"Arial", longName.c_str());
    made = font_test::TakeFontObject(CreateBankFont(app, id));
    // A 40-character name is cut to LF_FACESIZE - 1 = 31 characters, leaving room for the
    // terminator.
    EXPECT_EQ(std::wstring(made.lfFaceName), longName.substr(0, LF_FACESIZE - 1));

    EXPECT_EQ(CreateBankFont(app, 0), nullptr);
    EXPECT_EQ(CreateBankFont(app, id + 1), nullptr);
    EXPECT_EQ(CreateBankFont(app, 1000), nullptr);
}

TEST_F(BankFonts, MissingApplicationOrDescription) {
    const FontInfoW infoW = InfoW(WideFont(L"Arial"));
    const FontInfoA infoA = InfoA(AnsiFont("Arial"));
    EXPECT_EQ(AddFont(nullptr, ADD_FONT_SHARE, &infoW, 0, 0), 0);
    EXPECT_EQ(AddFontA(nullptr, ADD_FONT_SHARE, &infoA, 0, 0), 0);
    EXPECT_EQ(AddFont(app, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(AddFontA(app, 0, nullptr, 0, 0), 0);
    // None of the failed adds left an item in the table.
    EXPECT_EQ(GetBankCount(app, kFontTable), 0);

    // With no application, ReleaseFont answers 0, not the -1 an unknown id gets.
    EXPECT_EQ(ReleaseFont(nullptr, 1), 0);
    EXPECT_EQ(AddFontReference(nullptr, 1), 0);
    EXPECT_EQ(CreateBankFont(nullptr, 1), nullptr);
    FontInfoW out;
    std::memset(&out, 0xCD, sizeof out);
    // Even without an application the output description is cleared.
    EXPECT_EQ(GetFontInfo(nullptr, 1, &out, 0), 0);
    EXPECT_EQ(std::memcmp(&out, &kClearW, sizeof out), 0);
    const int32_t id = Add(WideFont(L"Arial"));
    // A null output makes the look-up fail in both forms.
    EXPECT_EQ(GetFontInfo(app, id, nullptr, 0), 0);
    EXPECT_EQ(GetFontInfoA(app, id, nullptr, 0), 0);
}

}  // namespace
