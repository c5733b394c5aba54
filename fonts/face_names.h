// The application's face-name map: face names the caller wants drawn with
// another face, applied whenever the library creates a GDI font for the
// application. Names compare case-sensitively by UTF-16 code units; ANSI
// names are in the system ANSI code page. Exported; plain cdecl functions.
#pragma once

#include <windows.h>

#include <cstdint>

#include "frame/app_record.h"

// Gives `face` the substitute `substitute`; an empty or null substitute
// removes the face's entry. Nothing for a null application or face.
void SetFaceNameSubstitute(AppRecord* app, const wchar_t* face, const wchar_t* substitute);
void SetFaceNameSubstituteA(AppRecord* app, const char* face, const char* substitute);

// 1 when `face` has a substitute, which is written into `buffer` (cut to
// `capacity` characters, or bytes for the ANSI form, terminator included);
// otherwise 0 and the name itself is written there, unless the buffer is
// the name's own storage. A null buffer receives nothing.
int32_t GetFaceNameSubstitute(AppRecord* app, const wchar_t* face, wchar_t* buffer,
                              int32_t capacity);
int32_t GetFaceNameSubstituteA(AppRecord* app, const char* face, char* buffer, int32_t capacity);

// A GDI font for the logical font with its face name substituted; the ANSI
// form creates it with the ANSI system function. Null for a null font.
HFONT CreateSubstitutedFont(AppRecord* app, const LOGFONTW* font);
HFONT CreateSubstitutedFontA(AppRecord* app, const LOGFONTA* font);

namespace quarls {

// Replaces a face-name field by its substitute, cut to the field; false
// (the field unchanged) when the face has none.
bool SubstituteFaceName(AppRecord* app, wchar_t (&face)[LF_FACESIZE]);

}  // namespace quarls
