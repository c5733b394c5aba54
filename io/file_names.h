// File name copies kept by the buffered streams, and the conversions between
// the ANSI and UTF-16 forms. Blocks come from MemAlloc.
#pragma once

#include <cstdint>

namespace quarls {

// The code page the ANSI name forms are converted with.
uint32_t NameCodePage();

// New copies (null for null or when memory is short).
char* CopyAnsiName(const char* name);
wchar_t* CopyWideName(const wchar_t* name);
// New UTF-16 conversion of an ANSI name (null for null or on failure).
wchar_t* WideFromAnsiName(const char* name);

// The ANSI name of a stream that keeps nameA and nameW: nameA when set;
// otherwise built once from nameW as the ANSI conversion and its zero,
// followed at once by a copy of the wide name and its zero, so a caller that
// knows the layout finds the exact wide name behind the ANSI one.
const char* AnsiNameOf(char*& nameA, const wchar_t* nameW);
// The UTF-16 name: nameW when set, otherwise converted once from nameA.
const wchar_t* WideNameOf(wchar_t*& nameW, const char* nameA);

}  // namespace quarls
