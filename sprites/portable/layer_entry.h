// One entry of a frame's layer table: how the redraw composites the layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarls {

struct LayerEntry {
    uint32_t reserved;
    int32_t effect;         // ink effect code
    uintptr_t parameter;    // its parameter, or an effect object
    uint32_t flags;         // bit 0 set: the redraw does not apply the entry's effect
    float values[3];        // 1.0 each
    float value;            // 0
    uint32_t reserved2[4];
};

#if defined(__i386__)
static_assert(sizeof(LayerEntry) == 48, "callers read entries of 48 bytes");
static_assert(offsetof(LayerEntry, flags) == 12, "layout");
#endif

// Gives a zeroed entry its initial values.
inline void InitLayerEntry(LayerEntry& e) { e.values[0] = e.values[1] = e.values[2] = 1.0f; }

}  // namespace quarls
