/*
 * Keeps logical fonts as fixed-size items of the application bank's font table, found by id
 * through FontItemOf. Items hold the UTF-16 form, and the ANSI entry points convert on the way in
 * and out. The checksum is taken over the ANSI form, so both entry points give a font the same
 * checksum. Adding can share an identical item already present instead of keeping the new one.
 * Creating a GDI font works on a copy of the item with its face name substituted. The trailing
 * int32 parameters are not read.
 */
#include "fonts/bank_fonts.h"

#include <cstring>
#include <type_traits>

#include "fonts/create_font.h"
#include "fonts/face_names.h"
#include "frame/app_bank.h"
#include "text/text_conversion.h"

namespace {

FontItem* FontItemOf(AppRecord* app, int32_t id) {
    return static_cast<FontItem*>(::GetBankItem(app, quarls::kBankFonts, id));
}

// The bank's checksum over the reserved word and the font's ANSI form, so
// that the same font reads the same in both forms.
uint32_t FontChecksum(const FontItem& item) {
    // 4 bytes of reserved plus a 60-byte LOGFONTA make the 64 bytes the checksum covers.
    uint8_t bytes[sizeof item.reserved + sizeof(LOGFONTA)];
    LOGFONTA ansi;
    FontToAnsi(&ansi, &item.font);
    std::memcpy(bytes, &item.reserved, sizeof item.reserved);
    std::memcpy(bytes + sizeof item.reserved, &ansi, sizeof ansi);
    return quarls::BankChecksum(bytes, sizeof bytes);
}

template <class LogFont>
int32_t Describe(AppRecord* app, int32_t id, FontInfoOf<LogFont>* out) {
    if (!out) return 0;
    // Cleared before any check, so a caller also gets zeros when the font is missing.
    std::memset(out, 0, sizeof *out);
    const FontItem* item = app ? FontItemOf(app, id) : nullptr;
    if (!item) return 0;
    out->checksum = item->header.checksum;
    out->referenceCount = item->header.referenceCount;
    out->dataSize = item->header.dataSize;
    if constexpr (std::is_same_v<LogFont, LOGFONTW>)
        out->font = item->font;
    else
        FontToAnsi(&out->font, &item->font);
    return 1;
}

}  // namespace

int32_t AddFont(AppRecord* app, uint32_t flags, const FontInfoW* info, int32_t, int32_t) {
    if (!app || !info) return 0;
    // A zeroed item holding only the header (dataSize 0), so any field not set below stays zero.
    const int32_t id = quarls::AddBankItem(app, quarls::kBankFonts, kFontItemHeaderBytes, 0,
                                           quarls::BANK_ALLOC_ZEROED, nullptr);
    FontItem* item = id ? FontItemOf(app, id) : nullptr;
    if (!item) return 0;
    item->reserved = 0;
    item->font = info->font;
    // The checksum is filled in before the duplicate search, which is given the complete item.
    item->header.checksum = FontChecksum(*item);
    if (!(flags & ADD_FONT_SHARE)) return id;
    const int32_t existing = quarls::FindBankDuplicate(app, quarls::kBankFonts, item);
    if (!existing) return id;
    // The existing item gains a reference and the new one is released, so the caller's one
    // reference lands on the shared id.
    quarls::AddBankReference(app, quarls::kBankFonts, existing);
    quarls::ReleaseBankItem(app, quarls::kBankFonts, id);
    return existing;
}

int32_t AddFontA(AppRecord* app, uint32_t flags, const FontInfoA* info, int32_t, int32_t) {
    if (!app || !info) return 0;
    FontInfoW wide{};
    FontToWide(&wide.font, &info->font);
    return AddFont(app, flags, &wide, 0, 0);
}

int32_t ReleaseFont(AppRecord* app, int32_t id) {
    return app ? quarls::ReleaseBankItem(app, quarls::kBankFonts, id) : 0;
}

int32_t AddFontReference(AppRecord* app, int32_t id) {
    return app ? quarls::AddBankReference(app, quarls::kBankFonts, id) : 0;
}

int32_t GetFontInfo(AppRecord* app, int32_t id, FontInfoW* out, int32_t) {
    return Describe(app, id, out);
}

int32_t GetFontInfoA(AppRecord* app, int32_t id, FontInfoA* out, int32_t) {
    return Describe(app, id, out);
}

HFONT CreateBankFont(AppRecord* app, int32_t id) {
    const FontItem* item = app ? FontItemOf(app, id) : nullptr;
    if (!item) return nullptr;
    LOGFONTW font = item->font;
    quarls::SubstituteFaceName(app, font.lfFaceName);
    return quarls::CreateFontOf(font);
}
