// An array of pointer-sized values that grows in steps of 16 entries, and
// the entry-list helpers of tables that keep their capacity themselves.
// Neither owns what it stores. Exported; members are thiscall.
//
// Assignment makes two arrays share one item block (callers rely on that to
// hand tables around cheaply). The block carries a small hidden header with
// an owner count and its capacity, just in front of the items: it is freed
// once, when its last owner lets go, and an array that must reallocate a
// shared block takes a private copy first, so no array is ever left pointing
// at a block another one moved.
#pragma once

#include <cstddef>
#include <cstdint>

class CPtrArray {
public:
    int32_t count;
    uintptr_t* items;  // null when count is 0

    CPtrArray();
    ~CPtrArray();
    CPtrArray* Construct();  // constructs in place, returns the array
    CPtrArray& operator=(const CPtrArray& other);
    CPtrArray& Assign(const CPtrArray& other);  // the same, a second entry point

    void Clear();
    // n entries (capacity n rounded up to 16, new slots zeroed); 0 frees
    // everything. 1, or 0 when memory is short or n is negative.
    int SetSize(int32_t n);
    // Index of the new entry, -1 when memory is short.
    int32_t Add(uintptr_t value);
    // 0 for an index outside the array.
    uintptr_t Get(int32_t index) const;
    uintptr_t GetAt(int32_t index) const;  // the same, a second entry point
    uintptr_t GetUnchecked(int32_t index) const;  // no bound check
    void Set(int32_t index, uintptr_t value);  // ignored outside the array
    // Grows the array to index + 1 when needed; 0 for a negative index or
    // when memory is short.
    int SetGrow(int32_t index, uintptr_t value);
    void ClearAt(int32_t index);  // stores 0; ignored outside the array
    // n copies of value at index, moving the rest up; 0 when index is
    // outside [0, count], n is negative or memory is short.
    int InsertAt(int32_t index, uintptr_t value, int32_t n);
    // Removes n entries from index on (fewer at the end), zeroing the freed
    // slots; returns the new count (unchanged for an index outside).
    int32_t RemoveAt(int32_t index, int32_t n);
    // Index of the first entry holding value, -1 when none.
    int32_t Find(uintptr_t value) const;

private:
    uint32_t Capacity() const;
    bool Resize(uint32_t newCount);
    void Release();
};

// The second set of entry points, used for arrays of record pointers.
class CRecordArray : public CPtrArray {
public:
    int32_t AddRecord(uintptr_t value);
    int32_t RemoveRecordsAt(int32_t index, int32_t n);
    void ClearRecords();
    void SetRecord(int32_t index, uintptr_t value);
};

// An entry list: items, count and a capacity kept as a multiple of 16.
struct CEntryList {
    uintptr_t* items;
    int32_t count;
    int32_t capacity;
};

// Makes room for newCount entries: when it reaches the capacity, the
// capacity becomes newCount rounded up to 16 and the block is reallocated.
// 0 when memory is short (the list is unchanged).
int ReserveEntries(CEntryList* list, int32_t newCount);
// Records the count rounded up to 16 as the capacity (never above the
// capacity the block really has).
void ShrinkEntries(CEntryList* list);
// Removes the entry at index, shifting the rest down; with more than 16
// unused slots the capacity shrinks by 16, and a capacity of 0 frees the
// block. Returns the new count (unchanged for an index outside the list).
int32_t RemoveEntry(CEntryList* list, int32_t index);

#if defined(__i386__)
static_assert(sizeof(CPtrArray) == 8, "layout");
static_assert(sizeof(CEntryList) == 12, "layout");
#endif
