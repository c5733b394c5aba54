// CEffectEx: the description of a shader effect that display drivers run.
// It holds the effect's source (a name or a block of code), named and typed
// parameters with their current values, a colour word whose alpha byte the
// blit reads, and the surface implementation of the driver it is attached
// to, which hears about every real parameter change.
//
// The class is part of the binary interface: its fields are read by drivers
// and callers in the order below, slot 0 of the virtual table is a single
// scalar-deleting destructor taking a flags word, and the 22 operations keep
// their slot order. Member functions may be called on null through their
// exported bodies: they then do nothing and return 0.
//
// Ownership: the effect holds its parameter table and record block; copies
// share them (a hidden reference count frees them with the last holder).
// The source and the name list stay the caller's.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "effects/portable/effect_params.h"

class cSurface;
class cSurfaceImplementation;

// Flags bit set by the initialisation when a parameter is a surface; the
// caller's bits are 0 to 27.
constexpr uint32_t EFFECT_FLAG_SURFACE_PARAM = 0x10000000;
constexpr uint32_t EFFECT_FLAGS_CALLER_MASK = 0x0FFFFFFF;

// Parameter indices with a meaning of their own.
constexpr int32_t EFFECT_INDEX_RECORD_COUNT = -1;  // SetParamSurface: allocate records
constexpr int32_t EFFECT_INDEX_EXTRA = -2;  // the extra value; SetParamSurface: fill records

class CEffectEx {
public:
    // ---- fields, in binary-interface order ----
    int32_t colorWord;  // ARGB, -1 after construction
    uint32_t flags;
    const char* source;
    int32_t driverHandle;  // set by the surface implementation that accepts the effect
    int16_t slot;
    int16_t paramCount;
    const char* paramNames;  // consecutive zero-terminated names
    quarls::EffectParameter* paramTable;
    cSurfaceImplementation* surface;
    int32_t value;
    int32_t extraValue;
    int32_t sourceLength;
    uint32_t reserved[2];
    int32_t recordCount;
    uint8_t* records;  // recordCount x 28 bytes

    // ---- non-virtual members ----
    CEffectEx();
    CEffectEx(const CEffectEx& other);
    CEffectEx& operator=(const CEffectEx& other);
    ~CEffectEx();
    // Allocates and constructs an effect; null when memory is short.
    static CEffectEx* NewEffect();
    // Destroys an effect through slot 0; nothing for null.
    static void DeleteEffect(CEffectEx* effect);

    // ---- virtual operations, slots 0..22 ----
    virtual CEffectEx* ScalarDeletingDestructor(uint32_t deleteFlags);  // 0
    // 1 when initialised; 0 for a count outside 0..32767 (nothing changes)
    // or when the parameter table cannot be allocated.
    virtual int32_t InitEffect(const char* source, int32_t value, uint32_t flags,
                               int32_t paramCount, const char* paramNames,
                               const uint8_t* paramTypes);  // 1
    virtual BOOL AttachEffectToSurface(cSurface* handle);  // 2
    virtual int32_t GetEffectHandle();  // 3
    virtual void DetachEffectFromSurface();  // 4
    virtual int32_t CallEffect(cSurface* handle, int32_t a, int32_t b);  // 5
    virtual int32_t GetParamType(int32_t index);  // 6
    virtual int32_t FindParam(const char* name);  // 7
    virtual int32_t GetColorWord();  // 8
    virtual uint32_t GetEffectFlags();  // 9
    virtual int32_t GetParamCount();  // 10
    virtual int32_t GetParamInt(int32_t index);  // 11
    virtual float GetParamFloat(int32_t index);  // 12
    virtual void* GetParamSurface(int32_t index);  // 13
    virtual int32_t SetColorWord(int32_t color);  // 14
    virtual uint32_t SetEffectFlags(uint32_t newFlags);  // 15
    virtual void SetParamInt(int32_t index, int32_t newValue);  // 16
    virtual void SetParamFloat(int32_t index, float newValue);  // 17
    virtual void SetParamSurface(int32_t index, void* pointer);  // 18
    virtual int16_t SetEffectSlot(int16_t newSlot);  // 19
    virtual int32_t GetEffectSlot();  // 20
    virtual int32_t GetEffectValue();  // 21
    // As InitEffect with an explicit source length; 0 also for a negative
    // length or a null source with a length.
    virtual int32_t InitEffectFromData(const char* source, int32_t sourceLength, int32_t value,
                                       uint32_t flags, int32_t paramCount,
                                       const char* paramNames,
                                       const uint8_t* paramTypes);  // 22

private:
    int32_t Initialise(const char* source, int32_t sourceLength, int32_t value, uint32_t flags,
                       int32_t paramCount, const char* paramNames, const uint8_t* paramTypes);
    quarls::EffectParameter* Param(int32_t index);
    bool IsAttached() const { return driverHandle != 0 && surface != nullptr; }
    void NotifyChanged(int32_t index);
    void ReleaseBlocks();
};

#if defined(__i386__)
// The 32-bit layout that callers and driver modules read.
static_assert(sizeof(quarls::EffectParameter) == 8, "layout");
static_assert(offsetof(CEffectEx, colorWord) == 4, "layout");
static_assert(offsetof(CEffectEx, flags) == 8, "layout");
static_assert(offsetof(CEffectEx, source) == 12, "layout");
static_assert(offsetof(CEffectEx, driverHandle) == 16, "layout");
static_assert(offsetof(CEffectEx, slot) == 20, "layout");
static_assert(offsetof(CEffectEx, paramCount) == 22, "layout");
static_assert(offsetof(CEffectEx, paramNames) == 24, "layout");
static_assert(offsetof(CEffectEx, paramTable) == 28, "layout");
static_assert(offsetof(CEffectEx, surface) == 32, "layout");
static_assert(offsetof(CEffectEx, value) == 36, "layout");
static_assert(offsetof(CEffectEx, extraValue) == 40, "layout");
static_assert(offsetof(CEffectEx, sourceLength) == 44, "layout");
static_assert(offsetof(CEffectEx, reserved) == 48, "layout");
static_assert(offsetof(CEffectEx, recordCount) == 56, "layout");
static_assert(offsetof(CEffectEx, records) == 60, "layout");
static_assert(sizeof(CEffectEx) == 64, "layout");
#endif
