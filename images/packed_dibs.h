// Bank images as packed DIBs (a 40-byte info header, its colour table, then
// bottom-up rows padded to 4 bytes, in one block), and two adjustments of
// DIBs that callers hand in. Exported; plain cdecl functions. A DIB passed
// in is never written past the end its own header describes.
#pragma once

#include <windows.h>

#include <cstdint>

#include "frame/app_record.h"

// Size of the packed DIB for a w x h image of a depth code (1, 2, 3, 4, 5;
// 6 to 8 are written as 24-bit DIBs), 0 for other codes or sizes past 31
// bits. With out given, writes its header and colour table there: black and
// white for code 1, sixteen standard colours (or the screen's, on a
// 16-colour palette display) for codes 2 and 5, the application palette
// (the default palette without application) for code 3.
int32_t BuildDIBHeader(AppRecord* app, int32_t code, int32_t w, int32_t h, BITMAPINFO* out);
// The image as a packed DIB of code 3, 4, 6, 7 or 8, or with code 0 of
// code 3 for 8-bit images and 4 for deeper ones. With out null the size
// needed; otherwise the result of copying the image into it. 0 when the
// image does not exist or the code is not supported.
int32_t ExportImageToDIB(AppRecord* app, int32_t id, int32_t code, BITMAPINFO* out);
// Fills the whole image of an uncompressed DIB of 8 to 32 bits with an RGB
// colour; any other DIB is left alone.
void FillDIB(BITMAPINFO* dib, uint32_t rgb);
// Gives an 8-bit DIB with a full 256-entry colour table the application
// palette: its indices remapped by `table` when given, else to the nearest
// colours of the application palette, and the palette written into its
// colour table. Nothing without an application palette or for other DIBs.
void SetDIBPalette(BITMAPINFO* dib, AppRecord* app, const uint8_t* table);

namespace quarls {

// Reads the colour table of 4-bit DIBs from the screen: on a 16-colour
// palette display, the system palette's first sixteen entries replace the
// standard colours. Called when the library loads and when a thread starts.
void RefreshDibSixteenColors();

}  // namespace quarls
