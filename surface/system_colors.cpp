/*
 * Fills an exported table of 29 system colours on the first lookup and serves later lookups from
 * that table. A refresh re-reads the colours only after a first capture has happened.
 */
#include "surface/system_colors.h"

#include <windows.h>

#include "surface/screen_info.h"

extern "C" {
uint32_t quarls_systemColorTable[kSystemColorCount] = {};
int32_t quarls_systemColorsCaptured = 0;
}

void CaptureSystemColors() {
    uint32_t* table = quarls_systemColorTable;
    for (int i = 0; i < kSystemColorCount; ++i) {
        if (i != kUnreadSystemColor) table[i] = GetSysColor(i);
    }
    const int bits = quarls::ScreenBitsPerPixel();
    // Only at 15 or 16 bits per pixel are the colours just read rewritten into the form the screen
    // stores.
    if (bits == 15 || bits == 16) quarls::ReadColorsAsDisplayed(table, kSystemColorCount);
    quarls_systemColorsCaptured = 1;
}

uint32_t GetSystemColor(int32_t index) {
    if (!quarls_systemColorsCaptured) CaptureSystemColors();
    // Negative indexes too go to the system, which answers 0 for unknown ones.
    if (static_cast<uint32_t>(index) >= kSystemColorCount) return GetSysColor(index);
    return quarls_systemColorTable[index];
}

void RefreshSystemColors() {
    if (quarls_systemColorsCaptured) CaptureSystemColors();
}
