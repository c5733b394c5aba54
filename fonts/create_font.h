// GDI fonts from UTF-16 logical fonts, through the system's wide function
// when the library uses the wide functions, else through the ANSI one.
#pragma once

#include <windows.h>

namespace quarls {

// Sizes and attribute bytes go over as they are; for the ANSI function the
// face name is converted with the system ANSI code page.
HFONT CreateFontOf(const LOGFONTW& font);

}  // namespace quarls
