// The application's fonts: logical fonts kept in the bank's font table
// under ids, shared and reference counted, and handed out as GDI fonts with
// their face names substituted. Exported; plain cdecl functions.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "bank/portable/bank_tables.h"
#include "frame/app_record.h"

// A font item of the bank's font table: no data after the header. Its
// checksum covers `reserved` and the font's ANSI form (64 bytes). Fixed
// width: the same on every architecture.
struct FontItem {
    quarls::BankItemHeader header;
    uint32_t reserved;  // 0
    LOGFONTW font;
};
constexpr int32_t kFontItemHeaderBytes = int32_t(sizeof(FontItem));
static_assert(offsetof(FontItem, reserved) == 16 && offsetof(FontItem, font) == 20 &&
                  kFontItemHeaderBytes == 112,
              "font items have a 112-byte header");

// The caller's description of a font item, in either text form.
template <class LogFont>
struct FontInfoOf {
    uint32_t checksum;  // low 16 bits meaningful
    int32_t referenceCount;
    int32_t dataSize;
    LogFont font;
};
using FontInfoA = FontInfoOf<LOGFONTA>;
using FontInfoW = FontInfoOf<LOGFONTW>;
static_assert(sizeof(FontInfoA) == 72 && sizeof(FontInfoW) == 104, "font info layouts");

// AddFont's flags.
enum : uint32_t {
    ADD_FONT_SHARE = 0x100,  // an identical font already there is shared
};

// Adds the font of `info` (its other fields are not read) to the font
// table: its id, 0 on failure. With ADD_FONT_SHARE an identical font gets
// one more reference instead and its id is returned. The ANSI form's face
// name is read in the system ANSI code page.
int32_t AddFont(AppRecord* app, uint32_t flags, const FontInfoW* info, int32_t, int32_t);
int32_t AddFontA(AppRecord* app, uint32_t flags, const FontInfoA* info, int32_t, int32_t);
// Drops one reference: the remaining count, 0 when the font was freed (or
// was not there, or there is no application), -1 for a bad id.
int32_t ReleaseFont(AppRecord* app, int32_t id);
// One more reference: the new count, 0 when there is no such font.
int32_t AddFontReference(AppRecord* app, int32_t id);
// Clears `out`, then describes the font: 1, or 0 when there is no such font.
int32_t GetFontInfo(AppRecord* app, int32_t id, FontInfoW* out, int32_t);
int32_t GetFontInfoA(AppRecord* app, int32_t id, FontInfoA* out, int32_t);
// A GDI font for the font with its face name substituted; null for id 0 or
// an absent font.
HFONT CreateBankFont(AppRecord* app, int32_t id);
