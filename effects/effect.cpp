// CEffectEx bodies: construction and shared copies, initialisation, the
// attachment to a surface implementation, and the typed parameter access.
#include "effects/effect.h"

#include "core/scalar_delete.h"

#include <cstring>
#include <new>

#include "effects/portable/shared_block.h"
#include "surface/surface.h"
#include "core/vtable_exports.h"

using quarls::EffectParameter;

namespace {

// paramCount is an int16_t, so Initialise rejects larger counts rather than let them wrap; 40000,
// for example, would read back as -25536.
constexpr int32_t kMaxParams = 32767;  // the count is a 16-bit field

}  // namespace

CEffectEx::CEffectEx()
    : colorWord(-1), flags(0), source(nullptr), driverHandle(0), slot(0), paramCount(0),
      paramNames(nullptr), paramTable(nullptr), surface(nullptr), value(0), extraValue(0),
      sourceLength(0), reserved{0, 0}, recordCount(0), records(nullptr) {}

// Copies every field; the parameter table and the record block are shared.
CEffectEx::CEffectEx(const CEffectEx& other)
    : colorWord(other.colorWord), flags(other.flags), source(other.source),
      driverHandle(other.driverHandle), slot(other.slot), paramCount(other.paramCount),
      paramNames(other.paramNames), paramTable(other.paramTable), surface(other.surface),
      value(other.value), extraValue(other.extraValue), sourceLength(other.sourceLength),
      reserved{other.reserved[0], other.reserved[1]}, recordCount(other.recordCount),
      records(other.records) {
    // Each copy takes its own reference to both blocks, and ReleaseBlocks in whichever holder goes
    // last frees them.
    quarls::SharedBlockRetain(paramTable);
    quarls::SharedBlockRetain(records);
}

CEffectEx& CEffectEx::operator=(const CEffectEx& other) {
    if (this == &other) return *this;
    // Taking the new references before dropping the old ones keeps a block alive when both effects
    // already share it.
    quarls::SharedBlockRetain(other.paramTable);
    quarls::SharedBlockRetain(other.records);
    ReleaseBlocks();
    colorWord = other.colorWord;
    flags = other.flags;
    source = other.source;
    driverHandle = other.driverHandle;
    slot = other.slot;
    paramCount = other.paramCount;
    paramNames = other.paramNames;
    paramTable = other.paramTable;
    surface = other.surface;
    value = other.value;
    extraValue = other.extraValue;
    sourceLength = other.sourceLength;
    reserved[0] = other.reserved[0];
    reserved[1] = other.reserved[1];
    recordCount = other.recordCount;
    records = other.records;
    return *this;
}

// The surface hears of the departure first, while the parameters and records
// it may still read are alive.
CEffectEx::~CEffectEx() {
    if (surface) surface->DetachEffect(this);
    ReleaseBlocks();
}

void CEffectEx::ReleaseBlocks() {
    quarls::SharedBlockRelease(paramTable);
    quarls::SharedBlockRelease(records);
    paramTable = nullptr;
    records = nullptr;
    // The count is cleared along with its block, so no reader sees records that are gone.
    recordCount = 0;
}

CEffectEx* CEffectEx::NewEffect() { return new (std::nothrow) CEffectEx(); }

void CEffectEx::DeleteEffect(CEffectEx* effect) {
    // Deleting through slot 0 rather than with delete runs the destructor held in the object's own
    // virtual table; flag 1 is passed on to ScalarDelete.
    if (effect) effect->ScalarDeletingDestructor(1);
}

CEffectEx* CEffectEx::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

// ---- initialisation ----

int32_t CEffectEx::Initialise(const char* newSource, int32_t newLength, int32_t newValue,
                              uint32_t newFlags, int32_t count, const char* names,
                              const uint8_t* types) {
    // The range check comes before any change, so a bad count leaves the effect exactly as it was.
    if (count < 0 || count > kMaxParams) return 0;
    EffectParameter* table = nullptr;
    if (count > 0) {
        // If this allocation fails, the rest still runs: the old table is released, paramCount
        // takes the new count with a null table, and 0 is returned. Param then yields null for
        // every index.
        table = static_cast<EffectParameter*>(
            quarls::SharedBlockAlloc(static_cast<size_t>(count) * sizeof(EffectParameter)));
        // Without a type list, the entries keep what SharedBlockAlloc gave them and no surface
        // flag is added.
        if (table && types) {
            for (int32_t i = 0; i < count; ++i) {
                table[i].type = types[i];
                // Bit 28 lies outside the caller's mask, so SetEffectFlags later keeps it whatever
                // the caller passes.
                if (types[i] == quarls::EFFECT_PARAM_SURFACE) newFlags |= EFFECT_FLAG_SURFACE_PARAM;
            }
        }
    }
    // A second initialisation lets go of the first one's table.
    quarls::SharedBlockRelease(paramTable);
    paramTable = table;
    source = newSource;
    sourceLength = newLength;
    value = newValue;
    flags = newFlags;
    paramCount = static_cast<int16_t>(count);
    paramNames = names;
    // A count of 0 succeeds with no table at all.
    return (count == 0 || table) ? 1 : 0;
}

int32_t CEffectEx::InitEffect(const char* newSource, int32_t newValue, uint32_t newFlags,
                              int32_t count, const char* names, const uint8_t* types) {
    // Calls on null are answered with 0, as the exported interface promises.
    if (this == nullptr) return 0;
    size_t length = newSource ? std::strlen(newSource) : 0;
    // sourceLength is an int32_t, so a longer string is refused rather than truncated.
    if (length > INT32_MAX) return 0;
    return Initialise(newSource, static_cast<int32_t>(length), newValue, newFlags, count, names,
                      types);
}

int32_t CEffectEx::InitEffectFromData(const char* newSource, int32_t length, int32_t newValue,
                                      uint32_t newFlags, int32_t count, const char* names,
                                      const uint8_t* types) {
    if (this == nullptr) return 0;
    if (length < 0 || (!newSource && length > 0)) return 0;
    return Initialise(newSource, length, newValue, newFlags, count, names, types);
}

// ---- the surface ----

BOOL CEffectEx::AttachEffectToSurface(cSurface* handle) {
    if (this == nullptr) return 0;
    // An effect that already holds a driver handle is not offered again; the call just reports 1.
    // When the implementation declines, surface stays set but driverHandle stays 0, so 0 is
    // returned.
    if (driverHandle == 0 && handle && handle->impl) {
        surface = handle->impl;
        surface->AttachEffect(this);  // the implementation sets driverHandle when it accepts
    }
    return driverHandle != 0;
}

int32_t CEffectEx::GetEffectHandle() { return this == nullptr ? 0 : driverHandle; }

// Clears the attachment afterwards, so the effect can be attached again and
// its destruction does not detach it a second time.
void CEffectEx::DetachEffectFromSurface() {
    // Both a handle and a surface are needed, so an effect whose surface declined it is left
    // untouched.
    if (this == nullptr || !IsAttached()) return;
    surface->DetachEffect(this);
    surface = nullptr;
    driverHandle = 0;
}

int32_t CEffectEx::CallEffect(cSurface* handle, int32_t a, int32_t b) {
    // The call goes to the handle's current implementation, which need not be the surface the
    // effect is attached to.
    if (this == nullptr || !handle || !handle->impl) return 0;
    return handle->impl->EffectCall(this, a, b);
}

void CEffectEx::NotifyChanged(int32_t index) {
    if (IsAttached()) surface->EffectParameterChanged(this, index);
}

// ---- parameters ----

// The entry at index, or null when out of range or the table is missing.
EffectParameter* CEffectEx::Param(int32_t index) {
    // With paramCount 3, indices 0..2 are valid; -1, -2 and 3 all give null.
    if (index < 0 || index >= paramCount || !paramTable) return nullptr;
    return &paramTable[index];
}

int32_t CEffectEx::GetParamType(int32_t index) {
    if (this == nullptr) return 0;
    EffectParameter* p = Param(index);
    return p ? p->type : 0;
}

int32_t CEffectEx::FindParam(const char* name) {
    if (this == nullptr) return -1;
    return quarls::FindEffectParamName(paramNames, paramCount, name);
}

int32_t CEffectEx::GetParamCount() { return this == nullptr ? 0 : paramCount; }

int32_t CEffectEx::GetParamInt(int32_t index) {
    if (this == nullptr) return 0;
    // Index -2 reads the extra value held beside the table, not a table entry.
    if (index == EFFECT_INDEX_EXTRA) return extraValue;
    EffectParameter* p = Param(index);
    return p ? quarls::EffectParamAsInt(*p) : 0;
}

float CEffectEx::GetParamFloat(int32_t index) {
    if (this == nullptr) return 0.0f;
    EffectParameter* p = Param(index);
    return p ? quarls::EffectParamAsFloat(*p) : 0.0f;
}

void* CEffectEx::GetParamSurface(int32_t index) {
    if (this == nullptr) return nullptr;
    EffectParameter* p = Param(index);
    // Only a surface-typed entry yields its stored pointer; an int or float entry gives null.
    if (!p || p->type != quarls::EFFECT_PARAM_SURFACE) return nullptr;
    return reinterpret_cast<void*>(p->value);
}

void CEffectEx::SetParamInt(int32_t index, int32_t newValue) {
    if (this == nullptr) return;
    if (index == EFFECT_INDEX_EXTRA) {
        extraValue = newValue;
        return;
    }
    EffectParameter* p = Param(index);
    // The surface is told only when EffectParamStoreInt reports the store as a change, and only
    // while attached. Writes to the extra value above are never reported.
    if (p && quarls::EffectParamStoreInt(*p, newValue)) NotifyChanged(index);
}

void CEffectEx::SetParamFloat(int32_t index, float newValue) {
    if (this == nullptr) return;
    EffectParameter* p = Param(index);
    if (p && quarls::EffectParamStoreFloat(*p, newValue)) NotifyChanged(index);
}

// A surface parameter stores the pointer. Index -1 replaces the record block
// by `pointer` zeroed records (the pointer carries the count); index -2 fills
// the records from the block at `pointer`.
void CEffectEx::SetParamSurface(int32_t index, void* pointer) {
    if (this == nullptr) return;
    if (index == EFFECT_INDEX_RECORD_COUNT) {
        uint32_t bytes = 0;
        // A count that EffectRecordBytes refuses changes nothing. When the count yields 0 bytes,
        // no block is allocated, but the old block is still released and records ends up null.
        if (!quarls::EffectRecordBytes(reinterpret_cast<intptr_t>(pointer), &bytes)) return;
        uint8_t* block = nullptr;
        if (bytes > 0) {
            block = static_cast<uint8_t*>(quarls::SharedBlockAlloc(bytes));
            if (!block) return;  // the old records stay
        }
        // The old block is released only after the new one exists; copies that share it keep their
        // reference.
        quarls::SharedBlockRelease(records);
        records = block;
        recordCount = static_cast<int32_t>(reinterpret_cast<intptr_t>(pointer));
        return;
    }
    if (index == EFFECT_INDEX_EXTRA) {
        // The caller's block must hold recordCount records. The copy writes into the shared block,
        // so every copy of this effect sees the new records, and no change is reported.
        if (pointer && records && recordCount > 0)
            std::memcpy(records, pointer, static_cast<size_t>(recordCount) * quarls::kEffectRecordSize);
        return;
    }
    EffectParameter* p = Param(index);
    // Other types are ignored, and a new surface pointer is not reported to the attached surface.
    if (p && p->type == quarls::EFFECT_PARAM_SURFACE) p->value = reinterpret_cast<uintptr_t>(pointer);
}

// ---- colour word, flags, slot, value ----

int32_t CEffectEx::GetColorWord() { return this == nullptr ? 0 : colorWord; }

int32_t CEffectEx::SetColorWord(int32_t color) {
    if (this == nullptr) return 0;
    colorWord = color;
    return color;
}

uint32_t CEffectEx::GetEffectFlags() { return this == nullptr ? 0 : flags; }

// Bits 28 to 31 belong to the library; the result is the bits that changed.
uint32_t CEffectEx::SetEffectFlags(uint32_t newFlags) {
    if (this == nullptr) return 0;
    // Example: flags 0x10000001 and newFlags 0xF0000002 give updated 0x10000002 and changed
    // 0x00000003. The caller's top nibble is dropped and bit 28 survives.
    uint32_t updated = (flags & ~EFFECT_FLAGS_CALLER_MASK) | (newFlags & EFFECT_FLAGS_CALLER_MASK);
    uint32_t changed = flags ^ updated;
    flags = updated;
    return changed;
}

int16_t CEffectEx::SetEffectSlot(int16_t newSlot) {
    if (this == nullptr) return 0;
    slot = newSlot;
    return newSlot;
}

int32_t CEffectEx::GetEffectSlot() { return this == nullptr ? 0 : slot; }

int32_t CEffectEx::GetEffectValue() { return this == nullptr ? 0 : value; }

// _ZTV9CEffectEx is the mangled name of CEffectEx's virtual table, whose slot order the header
// fixes.
QUARLS_EXPORT_VTABLE(quarls_vtable_CEffectEx, _ZTV9CEffectEx);
