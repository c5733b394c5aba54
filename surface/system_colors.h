// The system colour table: the system's colours 0..28 as this display shows
// them, captured on first use. The table and its captured flag are exported
// as data.
#pragma once

#include <cstdint>

constexpr int kSystemColorCount = 29;
// The one index never read from the system: it stays black.
constexpr int kUnreadSystemColor = 25;

extern "C" {
extern uint32_t quarls_systemColorTable[kSystemColorCount];
extern int32_t quarls_systemColorsCaptured;
}

// Reads system colours 0..28 (but 25) into the table; on a 15- or 16-bit
// screen the table then holds the colours as the screen stores them.
void CaptureSystemColors();
// Table entry of an index 0..28 (capturing the table on first use); any
// other index goes straight to the system.
uint32_t GetSystemColor(int32_t index);
// Captures again, but only when a capture has happened before.
void RefreshSystemColors();
