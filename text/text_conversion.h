// The library's text conversion layer: every text-taking system call goes
// through a wrapper that uses the system's wide (UTF-16) function when the
// platform has it, and otherwise converts for the ANSI function with the
// library's code page. Strings the layer returns come from the library
// heap and go back with FreeText. Exported; plain cdecl functions.
#pragma once

#include <windows.h>

#include <cstdint>

// The code page argument of ToAnsi and ToWide that means the library's.
constexpr int32_t TEXT_LIBRARY_CODE_PAGE = -1;

// Sets whether the wide system functions are used (they are when the wide
// version query succeeds) and returns it; done once at start-up.
int32_t DetectWideApi();
// The library's code page (0: the system's ANSI code page); the setter
// returns the previous one.
uint32_t GetCodePage();
uint32_t SetCodePage(uint32_t codePage);

// New ANSI (room for 3 bytes a character) or UTF-16 copies in a code page,
// TEXT_LIBRARY_CODE_PAGE for the library's; null for null or on failure.
char* ToAnsi(const wchar_t* text, int32_t codePage);
wchar_t* ToWide(const char* text, int32_t codePage);
void FreeText(void* text);
// Kept for callers that import it: does nothing.
void TextNoOperation();

// The wide find functions, or the ANSI ones with the pattern converted with
// the library's code page and the names found converted back (system code
// page) into the wide record.
HANDLE FindFirstFileText(const wchar_t* pattern, WIN32_FIND_DATAW* found);
BOOL FindNextFileText(HANDLE find, WIN32_FIND_DATAW* found);
// A module by its UTF-16 path.
HMODULE LoadModule(const wchar_t* path);
// A string resource into a UTF-16 buffer of `capacity` units; its length.
int32_t LoadStringText(HINSTANCE module, uint32_t id, wchar_t* buffer, int32_t capacity);

// A font description in its other text form (the 32-character face name
// converted with the system's ANSI code page).
void FontToWide(LOGFONTW* out, const LOGFONTA* font);
void FontToAnsi(LOGFONTA* out, const LOGFONTW* font);

namespace quarls {

// Dialog item texts and window titles through the same pattern.
UINT GetDlgItemTextWide(HWND dialog, int item, wchar_t* buffer, int capacity);
BOOL SetDlgItemTextWide(HWND dialog, int item, const wchar_t* text);
BOOL SetWindowTextWide(HWND window, const wchar_t* text);

}  // namespace quarls
