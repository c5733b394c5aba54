// The library's text settings, read by every layer that converts between
// ANSI and UTF-16 text: whether the system's wide functions are used, and
// the code page of the library's own conversions (0: the system's ANSI code
// page). The text layer exports them; process-wide.
#pragma once

#include <cstdint>

namespace quarls {

bool UsesWideApi();
void SetUsesWideApi(bool wide);
uint32_t LibraryCodePage();
// The previous code page.
uint32_t SetLibraryCodePage(uint32_t codePage);

}  // namespace quarls
