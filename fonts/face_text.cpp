/*
 * Converts text between ANSI and UTF-16 with the system ANSI code page, and copies text into fixed
 * buffers. Each copy counts a surrogate pair or a double-byte character as one character. It stops
 * before the first character that would leave no room for the terminator.
 */
#include "fonts/face_text.h"

#include <windows.h>

#include <cstring>

namespace quarls {

namespace {

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Code units of the character starting at `at`.
size_t WideCharacterUnits(std::wstring_view text, size_t at) {
    return IsHighSurrogate(text[at]) && at + 1 < text.size() && IsLowSurrogate(text[at + 1]) ? 2
                                                                                             : 1;
}

}  // namespace

std::wstring WideOfAnsi(const char* text, size_t length) {
    std::wstring wide;
    // The length is passed to the system as an int, so longer input gives an empty string, as
    // empty or failed input does.
    if (!text || length == 0 || length > 0x7FFFFFFF) return wide;
    const int units = MultiByteToWideChar(CP_ACP, 0, text, int(length), nullptr, 0);
    if (units <= 0) return wide;
    wide.resize(size_t(units));
    MultiByteToWideChar(CP_ACP, 0, text, int(length), wide.data(), units);
    return wide;
}

size_t WideOfAnsiField(const char (&field)[LF_FACESIZE], wchar_t (&out)[LF_FACESIZE]) {
    const size_t length = FieldLength(field, LF_FACESIZE);
    int units = 0;
    // A field filling all 32 bytes can give 32 units, and then out has no room for a terminator.
    if (length) units = MultiByteToWideChar(CP_ACP, 0, field, int(length), out, LF_FACESIZE);
    if (units < 0) units = 0;
    if (units < LF_FACESIZE) out[units] = 0;
    return size_t(units);
}

void CopyWideCut(std::wstring_view text, wchar_t* out, size_t capacity) {
    if (!out || capacity == 0) return;
    size_t used = 0;
    // A character is taken only while one unit is left for the terminator: with capacity 3, "abc"
    // keeps 'a' and 'b', then writes 0.
    for (size_t n; used < text.size() && used + (n = WideCharacterUnits(text, used)) < capacity;)
        used += n;
    std::memmove(out, text.data(), used * sizeof(wchar_t));
    out[used] = 0;
}

void CopyAnsiCut(std::wstring_view text, char* out, size_t capacity) {
    if (!out || capacity == 0) return;
    size_t used = 0;
    char bytes[16];
    for (size_t at = 0, units; at < text.size(); at += units) {
        units = WideCharacterUnits(text, at);
        // Each character is converted alone into a 16-byte scratch, and a failed conversion ends
        // the copy as a full buffer does.
        const int n = WideCharToMultiByte(CP_ACP, 0, text.data() + at, int(units), bytes,
                                          int(sizeof bytes), nullptr, nullptr);
        if (n <= 0 || used + size_t(n) >= capacity) break;
        std::memcpy(out + used, bytes, size_t(n));
        used += size_t(n);
    }
    out[used] = 0;
}

void CopyAnsiCut(std::string_view text, char* out, size_t capacity) {
    if (!out || capacity == 0) return;
    size_t used = 0;
    for (size_t n; used < text.size(); used += n) {
        // A lead byte that is the last byte of the text counts as one byte.
        n = IsDBCSLeadByte(BYTE(text[used])) && used + 1 < text.size() ? 2 : 1;
        if (used + n >= capacity) break;
    }
    // memmove, so out and text may overlap.
    std::memmove(out, text.data(), used);
    out[used] = 0;
}

size_t FieldLength(const wchar_t* field, size_t capacity) {
    size_t length = 0;
    while (length < capacity && field[length]) ++length;
    return length;
}

size_t FieldLength(const char* field, size_t capacity) {
    size_t length = 0;
    while (length < capacity && field[length]) ++length;
    return length;
}

}  // namespace quarls
