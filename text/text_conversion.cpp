/*
 * Each wrapper calls the system's wide function when the flag set by DetectWideApi says so, and
 * otherwise converts its text to ANSI, calls the ANSI function and converts any text it gets back
 * into the caller's wide buffer. DetectWideApi must therefore run before any other wrapper.
 * Outgoing text uses the library's code page. Returned names, face names and string resources use
 * the system's ANSI code page, while dialog item text uses the library's. Every buffer comes from
 * MemAllocZero and is freed before the wrapper returns, except the copies ToAnsi and ToWide hand
 * to their callers.
 */
#include "text/text_conversion.h"

#include <cstring>
#include <cwchar>

#include "core/memory_blocks.h"
#include "core/portable/sizes.h"
#include "core/text_settings.h"

namespace {

using quarls::LibraryCodePage;
using quarls::UsesWideApi;

// Any other value, including 0, is passed to the system unchanged as a code page identifier.
UINT CodePageOf(int32_t codePage) {
    return codePage == TEXT_LIBRARY_CODE_PAGE ? LibraryCodePage() : UINT(codePage);
}

// The found record's names converted into the wide record.
void WidenFound(const WIN32_FIND_DATAA& in, WIN32_FIND_DATAW* out) {
    // Zeroing first means that fields not copied below read as zero and that both name buffers
    // start terminated.
    std::memset(out, 0, sizeof *out);
    out->dwFileAttributes = in.dwFileAttributes;
    out->ftCreationTime = in.ftCreationTime;
    out->ftLastAccessTime = in.ftLastAccessTime;
    out->ftLastWriteTime = in.ftLastWriteTime;
    out->nFileSizeHigh = in.nFileSizeHigh;
    out->nFileSizeLow = in.nFileSizeLow;
    out->dwReserved0 = in.dwReserved0;
    out->dwReserved1 = in.dwReserved1;
    // The last unit is forced to zero afterwards so the name stays terminated even when the
    // conversion fills the buffer or stops partway.
    MultiByteToWideChar(CP_ACP, 0, in.cFileName, -1, out->cFileName, MAX_PATH);
    out->cFileName[MAX_PATH - 1] = 0;
    MultiByteToWideChar(CP_ACP, 0, in.cAlternateFileName, -1, out->cAlternateFileName, 14);
    out->cAlternateFileName[13] = 0;
}

// Runs `call` on an ANSI copy (library code page) of `text`.
template <class Call>
auto WithAnsi(const wchar_t* text, Call call) -> decltype(call(static_cast<const char*>(nullptr))) {
    // A null `text` still reaches `call` as a null pointer. Only a failed conversion of real text
    // skips the call and returns a value-initialised result (null or FALSE).
    char* ansi = ToAnsi(text, TEXT_LIBRARY_CODE_PAGE);
    if (text && !ansi) return {};
    const auto result = call(ansi);
    FreeText(ansi);
    return result;
}

// The sizes and attributes shared by both font forms.
template <class To, class From>
void CopyFontMetrics(To* out, const From* in) {
    // The face name is left out because its two forms need a conversion, not a copy.
    out->lfHeight = in->lfHeight;
    out->lfWidth = in->lfWidth;
    out->lfEscapement = in->lfEscapement;
    out->lfOrientation = in->lfOrientation;
    out->lfWeight = in->lfWeight;
    out->lfItalic = in->lfItalic;
    out->lfUnderline = in->lfUnderline;
    out->lfStrikeOut = in->lfStrikeOut;
    out->lfCharSet = in->lfCharSet;
    out->lfOutPrecision = in->lfOutPrecision;
    out->lfClipPrecision = in->lfClipPrecision;
    out->lfQuality = in->lfQuality;
    out->lfPitchAndFamily = in->lfPitchAndFamily;
}

}  // namespace

// A successful wide version query is the only test, and its result is stored for every later
// wrapper call.
int32_t DetectWideApi() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    const bool wide = GetVersionExW(&version) != 0;
    quarls::SetUsesWideApi(wide);
    return wide ? 1 : 0;
}

uint32_t GetCodePage() { return LibraryCodePage(); }
uint32_t SetCodePage(uint32_t codePage) { return quarls::SetLibraryCodePage(codePage); }

char* ToAnsi(const wchar_t* text, int32_t codePage) {
    if (!text) return nullptr;
    const size_t length = std::wcslen(text);
    // An empty size from BlockBytes or a length beyond int range gives null. The buffer is zeroed
    // and the conversion may write at most bytes-1 of it, so at least one terminating zero byte
    // always remains.
    const std::optional<uint32_t> bytes = quarls::BlockBytes(int64_t(length), 3, 3);
    if (!bytes || length > INT32_MAX) return nullptr;
    char* out = nullptr;
    if (!MemAllocZero(*bytes, &out)) return nullptr;
    // An empty string skips the conversion, whose zero result would read as failure, and returns
    // the zeroed buffer as "".
    if (length > 0 && WideCharToMultiByte(CodePageOf(codePage), 0, text, int(length), out,
                                          int(*bytes) - 1, nullptr, nullptr) <= 0) {
        MemFree(reinterpret_cast<void**>(&out));
        return nullptr;
    }
    return out;
}

wchar_t* ToWide(const char* text, int32_t codePage) {
    if (!text) return nullptr;
    const size_t length = std::strlen(text);
    // The buffer has length+1 units. Because the conversion may fill at most `length` of them, the
    // final unit stays zero as the terminator.
    const std::optional<uint32_t> bytes = quarls::BlockBytes(int64_t(length) + 1, sizeof(wchar_t));
    if (!bytes || length > INT32_MAX) return nullptr;
    wchar_t* out = nullptr;
    if (!MemAllocZero(*bytes, &out)) return nullptr;
    if (length > 0 &&
        MultiByteToWideChar(CodePageOf(codePage), 0, text, int(length), out, int(length)) <= 0) {
        MemFree(reinterpret_cast<void**>(&out));
        return nullptr;
    }
    return out;
}

void FreeText(void* text) { MemFreeBlock(text); }

void TextNoOperation() {}

HANDLE FindFirstFileText(const wchar_t* pattern, WIN32_FIND_DATAW* found) {
    if (!pattern || !found) return INVALID_HANDLE_VALUE;
    if (UsesWideApi()) return FindFirstFileW(pattern, found);
    char* ansi = ToAnsi(pattern, TEXT_LIBRARY_CODE_PAGE);
    if (!ansi) return INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA data{};
    // The converted pattern is freed right after the call, and the record is widened only on
    // success.
    HANDLE find = FindFirstFileA(ansi, &data);
    FreeText(ansi);
    if (find != INVALID_HANDLE_VALUE) WidenFound(data, found);
    return find;
}

BOOL FindNextFileText(HANDLE find, WIN32_FIND_DATAW* found) {
    if (!found) return FALSE;
    if (UsesWideApi()) return FindNextFileW(find, found);
    WIN32_FIND_DATAA data{};
    // On failure `found` is left untouched and nothing runs after FindNextFileA, so the last error
    // is still the one it set.
    if (!FindNextFileA(find, &data)) return FALSE;
    WidenFound(data, found);
    return TRUE;
}

HMODULE LoadModule(const wchar_t* path) {
    if (!path) return nullptr;
    if (UsesWideApi()) return LoadLibraryW(path);
    return WithAnsi(path, [](const char* ansi) { return LoadLibraryA(ansi); });
}

int32_t LoadStringText(HINSTANCE module, uint32_t id, wchar_t* buffer, int32_t capacity) {
    if (!buffer || capacity <= 0) return 0;
    if (UsesWideApi()) return LoadStringW(module, id, buffer, capacity);
    // Up to two bytes a character in a double-byte code page.
    const std::optional<uint32_t> bytes = quarls::BlockBytes(capacity, 2, 1);
    char* ansi = nullptr;
    if (!bytes || !MemAllocZero(*bytes, &ansi)) return 0;
    const int loaded = LoadStringA(module, id, ansi, int(*bytes));
    int units = 0;
    if (loaded > 0) units = MultiByteToWideChar(CP_ACP, 0, ansi, loaded, buffer, capacity - 1);
    // The buffer is terminated even when loading or conversion fails, leaving an empty string and
    // a result of 0.
    buffer[units > 0 ? units : 0] = 0;
    MemFreeBlock(ansi);
    return units > 0 ? units : 0;
}

void FontToWide(LOGFONTW* out, const LOGFONTA* font) {
    if (!out || !font) return;
    CopyFontMetrics(out, font);
    // The stored face name need not be terminated when all 32 of its bytes are used. Copying it
    // into this zeroed buffer, one byte larger, makes the -1 length safe.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font->lfFaceName, LF_FACESIZE);
    std::memset(out->lfFaceName, 0, sizeof out->lfFaceName);
    MultiByteToWideChar(CP_ACP, 0, face, -1, out->lfFaceName, LF_FACESIZE);
    out->lfFaceName[LF_FACESIZE - 1] = 0;
}

void FontToAnsi(LOGFONTA* out, const LOGFONTW* font) {
    if (!out || !font) return;
    CopyFontMetrics(out, font);
    // As in FontToWide, the extra zeroed unit keeps a full 32-unit face name terminated for the -1
    // length.
    wchar_t face[LF_FACESIZE + 1] = {};
    std::memcpy(face, font->lfFaceName, sizeof font->lfFaceName);
    std::memset(out->lfFaceName, 0, sizeof out->lfFaceName);
    WideCharToMultiByte(CP_ACP, 0, face, -1, out->lfFaceName, LF_FACESIZE, nullptr, nullptr);
    out->lfFaceName[LF_FACESIZE - 1] = 0;
}

namespace quarls {

UINT GetDlgItemTextWide(HWND dialog, int item, wchar_t* buffer, int capacity) {
    if (!buffer || capacity <= 0) return 0;
    if (UsesWideApi()) return GetDlgItemTextW(dialog, item, buffer, capacity);
    const std::optional<uint32_t> bytes = BlockBytes(capacity, 2, 1);
    char* ansi = nullptr;
    if (!bytes || !MemAllocZero(*bytes, &ansi)) return 0;
    const UINT got = GetDlgItemTextA(dialog, item, ansi, int(*bytes));
    // `got` counts bytes. The conversion uses the library's code page and is capped at capacity-1
    // units to leave room for the terminator.
    int units = got ? MultiByteToWideChar(LibraryCodePage(), 0, ansi, int(got), buffer, capacity - 1)
                    : 0;
    buffer[units > 0 ? units : 0] = 0;
    MemFreeBlock(ansi);
    return UINT(units > 0 ? units : 0);
}

BOOL SetDlgItemTextWide(HWND dialog, int item, const wchar_t* text) {
    if (UsesWideApi()) return SetDlgItemTextW(dialog, item, text);
    return WithAnsi(text, [&](const char* ansi) { return SetDlgItemTextA(dialog, item, ansi); });
}

BOOL SetWindowTextWide(HWND window, const wchar_t* text) {
    if (UsesWideApi()) return SetWindowTextW(window, text);
    return WithAnsi(text, [&](const char* ansi) { return SetWindowTextA(window, ansi); });
}

}  // namespace quarls
