/*
 * Exported wrappers that read GDI logical palettes as portable PaletteColor arrays and pass them
 * to the portable remap and nearest-entry code.
 */
#include "surface/palette_remap.h"

#include "render/portable/filter_conversion.h"
#include "render/portable/remap_table.h"
#include "surface/portable/cpu_caps.h"

namespace {
const quarls::PaletteColor* ColorsOf(const LOGPALETTE* palette) {
    return reinterpret_cast<const quarls::PaletteColor*>(palette->palPalEntry);
}
}  // namespace

BOOL MakeRemapTable(uint8_t* table, const LOGPALETTE* target, const LOGPALETTE* source,
                    int32_t keepZero) {
    if (!table || !target || !source) return 0;
    // Entry counts come from each palette's header, and the processor capability word is passed
    // along. Only the low 16 bits of keepZero count: 0x10000 counts as unset, and 1 as set.
    return quarls::BuildRemapTable(table, ColorsOf(target), target->palNumEntries, ColorsOf(source),
                                   source->palNumEntries, (keepZero & 0xFFFF) != 0,
                                   quarls::CpuCapabilityWord())
               ? 1
               : 0;
}

int32_t FindNearestEntry(const LOGPALETTE* palette, uint8_t red, uint8_t green, uint8_t blue) {
    // Counts above 256 count as 256: a logical palette holds no more.
    return quarls::FindNearestEntry(reinterpret_cast<const quarls::LogicalPalette*>(palette), red,
                                    green, blue);
}
