/*
 * Keeps uintptr_t entries in a heap block that starts with a BlockHeader, with items pointing just
 * past it, so HeaderOf and ItemsOf convert between the two. Assignment shares a block and raises
 * its owner count. Release drops one owner and frees the block at zero. Resize carries out every
 * change of length: it reallocates in place only for a sole owner and otherwise copies into a new
 * block. CEntryList has no header, and the free functions below track its capacity in the struct
 * itself.
 */
#include "io/pointer_array.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/memory_blocks.h"
#include "core/portable/sizes.h"
#include "io/portable/container_growth.h"

namespace {

// In front of the items of every block a CPtrArray allocates.
struct alignas(16) BlockHeader {
    uint32_t owners;    // arrays pointing at this block
    uint32_t capacity;  // entries the block holds
};
// alignas(16) pads the two 32-bit fields to 16 bytes, so the items start 16 bytes into each block,
// not 8.
constexpr uint32_t kHeaderBytes = sizeof(BlockHeader);

// Only valid for an items pointer that ItemsOf produced; the header is the start of the
// allocation.
BlockHeader* HeaderOf(uintptr_t* items) { return reinterpret_cast<BlockHeader*>(items) - 1; }
uintptr_t* ItemsOf(BlockHeader* header) { return reinterpret_cast<uintptr_t*>(header + 1); }

}  // namespace

CPtrArray::CPtrArray() : count(0), items(nullptr) {}
CPtrArray::~CPtrArray() { Release(); }

// Runs the constructor over this object's storage, so count and items start at 0 and null whatever
// they held before.
CPtrArray* CPtrArray::Construct() { return new (this) CPtrArray(); }

CPtrArray& CPtrArray::operator=(const CPtrArray& other) {
    // When both already use the same block, or on self-assignment, the owner count is left alone
    // rather than dropped and raised again. The count is still copied, so sharers may differ in
    // length.
    if (other.items != items) {
        Release();
        items = other.items;
        if (items) ++HeaderOf(items)->owners;
    }
    count = other.count;
    return *this;
}

CPtrArray& CPtrArray::Assign(const CPtrArray& other) { return *this = other; }

void CPtrArray::Release() {
    if (items) {
        BlockHeader* header = HeaderOf(items);
        // Frees the header, since that is where the allocation begins, not items.
        if (--header->owners == 0) MemFreeBlock(header);
    }
    items = nullptr;
    count = 0;
}

void CPtrArray::Clear() { Release(); }

uint32_t CPtrArray::Capacity() const { return items ? HeaderOf(items)->capacity : 0; }

// Makes the array newCount entries long, its block exactly newCount rounded
// up to 16; slots past the old count are zeroed. A shared block is never
// moved: the array takes a private copy and lets go of the shared one.
bool CPtrArray::Resize(uint32_t newCount) {
    // newCount 0 takes the same path as Clear: the block is given up and items becomes null.
    if (newCount == 0) {
        Release();
        return true;
    }
    const auto rounded = quarls::RoundUpToStep(newCount);
    const auto bytes =
        rounded ? quarls::BlockBytes(*rounded, sizeof(uintptr_t), kHeaderBytes) : std::nullopt;
    // An overflow in either RoundUpToStep or BlockBytes fails here, before anything is touched.
    if (!bytes) return false;
    const uint32_t capacity = *rounded;
    uint32_t oldCount = uint32_t(count);
    // A differing capacity covers shrinking too: count 20 with capacity 32 resized to 10 rounds to
    // 16 and reallocates down.
    if (capacity != Capacity() || (items && HeaderOf(items)->owners > 1)) {
        BlockHeader* header = items ? HeaderOf(items) : nullptr;
        void* block = nullptr;
        // As sole owner, the realloc keeps header and items together. On failure the array is left
        // as it was.
        if (header && header->owners == 1) {
            block = header;
            if (!MemRealloc(*bytes, &block)) return false;
        } else {
            if (!MemAlloc(*bytes, &block)) return false;
            uint32_t keep = std::min(oldCount, newCount);
            if (keep) std::memcpy(ItemsOf(static_cast<BlockHeader*>(block)), items, keep * sizeof(uintptr_t));
            // The other owner keeps the old block, so it is only released from, never freed here.
            if (header) --header->owners;  // still held by another array
        }
        BlockHeader* fresh = static_cast<BlockHeader*>(block);
        fresh->owners = 1;
        fresh->capacity = capacity;
        items = ItemsOf(fresh);
    }
    // Slots past the old count may hold stale values after a shrink and regrow: count 3 resized to
    // 5 zeroes items 3 and 4.
    if (newCount > oldCount)
        std::memset(items + oldCount, 0, (newCount - oldCount) * sizeof(uintptr_t));
    count = int32_t(newCount);
    return true;
}

// A negative n is rejected before the cast, which would otherwise turn it into a huge count.
int CPtrArray::SetSize(int32_t n) { return n >= 0 && Resize(uint32_t(n)) ? 1 : 0; }

int32_t CPtrArray::Add(uintptr_t value) {
    int32_t index = count;
    // Within the current capacity no reallocation happens: count 5 to 6 with capacity 16 keeps the
    // block.
    if (!Resize(uint32_t(index) + 1)) return -1;
    items[index] = value;
    return index;
}

uintptr_t CPtrArray::Get(int32_t index) const {
    return index >= 0 && index < count ? items[index] : 0;
}
uintptr_t CPtrArray::GetAt(int32_t index) const { return Get(index); }

uintptr_t CPtrArray::GetUnchecked(int32_t index) const { return items[index]; }

void CPtrArray::Set(int32_t index, uintptr_t value) {
    if (index >= 0 && index < count) items[index] = value;
}

int CPtrArray::SetGrow(int32_t index, uintptr_t value) {
    if (index < 0) return 0;
    // Gaps are zeroed by Resize: count 2 and SetGrow(5, v) leave count 6 with items 2 to 4 at 0.
    if (index >= count && !Resize(uint32_t(index) + 1)) return 0;
    items[index] = value;
    return 1;
}

void CPtrArray::ClearAt(int32_t index) { Set(index, 0); }

int CPtrArray::InsertAt(int32_t index, uintptr_t value, int32_t n) {
    if (index < 0 || index > count || n < 0) return 0;
    if (n == 0) return 1;
    uint32_t oldCount = uint32_t(count);
    if (!Resize(oldCount + uint32_t(n))) return 0;
    // Runs after Resize, which has already set count to oldCount + n. For count 4 and InsertAt(1,
    // v, 2), old items 1 to 3 move to 3 to 5, and slots 1 and 2 become v.
    std::memmove(items + index + n, items + index, (oldCount - uint32_t(index)) * sizeof(uintptr_t));
    std::fill(items + index, items + index + n, value);
    return 1;
}

int32_t CPtrArray::RemoveAt(int32_t index, int32_t n) {
    if (index < 0 || index >= count || n <= 0) return count;
    // n is cut to the entries remaining: count 5 and RemoveAt(3, 10) remove 2 and leave count 3.
    n = std::min(n, count - index);
    int32_t behind = count - index - n;
    std::memmove(items + index, items + index + n, uint32_t(behind) * sizeof(uintptr_t));
    std::fill(items + count - n, items + count, uintptr_t(0));
    count -= n;
    // Capacity never shrinks here; only an emptied array gives up its block or its share of it.
    if (count == 0) Release();
    return count;
}

int32_t CPtrArray::Find(uintptr_t value) const {
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == value) return i;
    return -1;
}

// These forward to the CPtrArray operations, so their results and bounds rules are the same.
int32_t CRecordArray::AddRecord(uintptr_t value) { return Add(value); }
int32_t CRecordArray::RemoveRecordsAt(int32_t index, int32_t n) { return RemoveAt(index, n); }
void CRecordArray::ClearRecords() { Clear(); }
void CRecordArray::SetRecord(int32_t index, uintptr_t value) { Set(index, value); }

int ReserveEntries(CEntryList* list, int32_t newCount) {
    if (!list || newCount < 0) return 0;
    // newCount equal to the capacity still grows it: with capacity 16 and newCount 16, the new
    // capacity is 32. The count is never changed.
    if (newCount < list->capacity) return 1;
    // The next multiple of 16 above newCount: always room for one more.
    const auto capacity = quarls::RoundUpToStep(uint32_t(newCount) + 1);
    const auto bytes = capacity ? quarls::BlockBytes(*capacity, sizeof(uintptr_t)) : std::nullopt;
    if (!bytes) return 0;
    void* block = list->items;
    if (!MemRealloc(*bytes, &block)) return 0;
    list->items = static_cast<uintptr_t*>(block);
    list->capacity = int32_t(*capacity);
    return 1;
}

void ShrinkEntries(CEntryList* list) {
    if (!list || list->count < 0) return;
    // Only the recorded capacity drops, and the block is not reallocated: count 5 with capacity 48
    // gives 16, and count 0 gives 0.
    const uint32_t rounded = quarls::RoundUpToStep(uint32_t(list->count)).value_or(0);
    list->capacity = std::min(int32_t(rounded), list->capacity);
}

int32_t RemoveEntry(CEntryList* list, int32_t index) {
    if (!list) return 0;
    if (index < 0 || index >= list->count) return list->count;
    std::memmove(list->items + index, list->items + index + 1,
                 uint32_t(list->count - index - 1) * sizeof(uintptr_t));
    --list->count;
    // Shrinks by one step per removal at most: capacity 48 with count falling to 31 leaves 17
    // unused, so capacity becomes 32.
    if (list->capacity - list->count > int32_t(quarls::kContainerStep)) {
        list->capacity -= quarls::kContainerStep;
        void* block = list->items;
        if (list->capacity > 0 && MemRealloc(uint32_t(list->capacity) * sizeof(uintptr_t), &block))
            list->items = static_cast<uintptr_t*>(block);  // on failure the larger block stays
    }
    if (list->capacity <= 0) {
        MemFree(&list->items);
        list->capacity = 0;
    }
    return list->count;
}
