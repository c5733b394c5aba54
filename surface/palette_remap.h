// Exported palette mapping functions.
#pragma once

#include <windows.h>

#include <cstdint>

// Fills one byte per source entry with the nearest target index and returns
// 1; returns 0 (table untouched) when both palettes have 256 entries of equal
// colours, or when an argument is null. With the low 16 bits of keepZero
// set, only source entry 0 can map to index 0. A shared palette may be
// passed: it starts with a logical palette.
BOOL MakeRemapTable(uint8_t* table, const LOGPALETTE* target, const LOGPALETTE* source,
                    int32_t keepZero);

// The entry of a logical palette nearest to (red, green, blue) by the sum of
// absolute differences; the earliest wins ties; 0 for an empty or null
// palette.
int32_t FindNearestEntry(const LOGPALETTE* palette, uint8_t red, uint8_t green, uint8_t blue);
