// Face names between their ANSI (system ANSI code page) and UTF-16 forms,
// and copies into fixed buffers: always cut at a whole character and
// terminated, so a long name never runs past the field it is written to.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace quarls {

// `length` bytes of ANSI text as UTF-16.
std::wstring WideOfAnsi(const char* text, size_t length);
// A face-name field of ANSI text (terminated or filling the field) as UTF-16
// in `out`, which always has room: no byte gives more than one unit.
// Returns the length in units, `out` is terminated when it has room.
size_t WideOfAnsiField(const char (&field)[LF_FACESIZE], wchar_t (&out)[LF_FACESIZE]);

// Writes as much of `text` as fits `capacity` units with a terminator (never
// half of a surrogate pair); nothing when `capacity` is 0.
void CopyWideCut(std::wstring_view text, wchar_t* out, size_t capacity);
// Writes `text` converted to ANSI, the whole characters that fit `capacity`
// bytes with a terminator; nothing when `capacity` is 0.
void CopyAnsiCut(std::wstring_view text, char* out, size_t capacity);
// Copies ANSI text the same way (never half of a double-byte character).
void CopyAnsiCut(std::string_view text, char* out, size_t capacity);

// The length of a name held in a fixed field of `capacity` units, which
// need not be terminated.
size_t FieldLength(const wchar_t* field, size_t capacity);
size_t FieldLength(const char* field, size_t capacity);

}  // namespace quarls
