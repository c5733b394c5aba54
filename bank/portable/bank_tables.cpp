/*
 * Keeps six tables of item pointers in which id i + 1 lives in slot i, each table block created on
 * first use and grown by EnsureSlot. Items are blocks that NewItem builds with the 16-byte common
 * header, and their sizes are always reset to the block's own. AddBankItem fills the first free
 * slot from the hint, or the slot after the last used one. SetBankItem replaces a slot and keeps
 * its reference count. ReleaseBankItem and FreeBankItemIf free slots through FreeSlot, which
 * lowers the hint but never the count. Every block comes from and goes back to the caller's
 * BankAllocator, so one allocator must serve a bank throughout.
 */
#include "bank/portable/bank_tables.h"

#include <cstring>
#include <initializer_list>

namespace quarls {

namespace {

bool ValidTable(int32_t table) { return table >= 0 && table < kBankTableCount; }

BankItemHeader* HeaderOf(void* item) { return static_cast<BankItemHeader*>(item); }
const BankItemHeader* HeaderOf(const void* item) { return static_cast<const BankItemHeader*>(item); }

// Bytes of a table block with `capacity` slots; 0 when it does not fit.
size_t TableBytes(int64_t capacity) {
    // Keeps header plus slots within 31 bits: with 8-byte pointers and a 16-byte header, at most
    // 268435453 slots.
    constexpr int64_t limit = 0x7FFFFFFF;
    const int64_t slotBytes = int64_t(sizeof(void*));
    if (capacity < 0 || capacity > (limit - int64_t(kBankTableHeaderBytes)) / slotBytes) return 0;
    return kBankTableHeaderBytes + size_t(capacity) * sizeof(void*);
}

// Makes sure the table exists and has a slot with index `slot`: a new table
// gets `newTableCapacity` slots, a growing one slot + 1 rounded up to a
// multiple of 256. The header and the used slots move to the new block; the
// rest is zero. False (the table unchanged) when memory runs out or the
// size does not fit.
bool EnsureSlot(BankTables& bank, const BankAllocator& memory, int32_t table, int64_t slot,
                int64_t newTableCapacity) {
    BankTable*& t = bank.tables[table];
    if (t && slot < t->capacity) return true;
    int64_t capacity = newTableCapacity;
    // A growing table rounds slot + 1 up to a multiple of 256: slot 300 gives (301 + 255) / 256 *
    // 256 = 512.
    if (t) capacity = (slot + 1 + kBankTableGrowth - 1) / kBankTableGrowth * kBankTableGrowth;
    const size_t bytes = TableBytes(capacity);
    if (!bytes) return false;
    // Zero-filled, so every slot not copied below is null, which the free-slot searches rely on.
    auto* grown = static_cast<BankTable*>(memory.allocate(bytes, true));
    if (!grown) return false;
    if (t) {
        // Slots from count on are always null, so copying the header and the first count slots
        // loses nothing; capacity is then overwritten.
        std::memcpy(grown, t, kBankTableHeaderBytes + size_t(t->count) * sizeof(void*));
        // The old block is released only after the copy; on any earlier failure the table is left
        // as it was.
        memory.release(t);
    }
    grown->capacity = int32_t(capacity);
    t = grown;
    return true;
}

// A new item block: a copy of the source's header and data, or a header of
// its own with reference count 1. The sizes in the header are always the
// block's own, so a source whose header says otherwise cannot make readers
// run past the block.
void* NewItem(const BankAllocator& memory, int32_t headerSize, int32_t dataSize,
              uint32_t allocFlags, const void* source, int32_t referenceCount) {
    const uint32_t bytes = BankItemBlockBytes(headerSize, dataSize);
    if (!bytes) return nullptr;
    void* item = memory.allocate(bytes, (allocFlags & BANK_ALLOC_ZEROED) != 0);
    if (!item) return nullptr;
    if (source) {
        // The source must hold headerSize + dataSize bytes; its reference count and checksum come
        // along, and its sizes are overwritten below.
        std::memcpy(item, source, size_t(headerSize) + size_t(dataSize));
    } else {
        // Kind-specific header fields start at zero; the data part is left as the allocator
        // returned it.
        if (!(allocFlags & BANK_ALLOC_ZEROED)) std::memset(item, 0, size_t(headerSize));
        HeaderOf(item)->referenceCount = referenceCount;
    }
    HeaderOf(item)->headerSize = headerSize;
    HeaderOf(item)->dataSize = dataSize;
    return item;
}

void FreeSlot(BankTable* t, const BankAllocator& memory, int32_t slot) {
    memory.release(t->slots[slot]);
    t->slots[slot] = nullptr;
    // The next ordinary add then reuses the lowest freed slot; count stays as it is.
    if (t->hint > slot) t->hint = slot;
}

}  // namespace

uint32_t BankItemBlockBytes(int32_t headerSize, int32_t dataSize) {
    if (headerSize < int32_t(sizeof(BankItemHeader)) || dataSize < 0) return 0;
    // Always at least header + data + 8 bytes: header 16 and data 10 give (41) & ~7 = 40.
    const int64_t bytes = (int64_t(headerSize) + dataSize + 15) & ~int64_t(7);
    return bytes > 0x7FFFFFFF ? 0 : uint32_t(bytes);
}

uint16_t BankChecksum(const uint8_t* bytes, size_t size) {
    uint16_t sum = 0;
    for (size_t i = 0; i < size; ++i) {
        sum = uint16_t(sum + bytes[i]);
        // Rotation after each add: bytes {1, 2} give 1 → 2, then 2 + 2 = 4 → 8.
        sum = uint16_t((sum << 1) | (sum >> 15));
    }
    return sum;
}

void* GetBankItem(const BankTables& bank, int32_t table, int32_t id) {
    if (!ValidTable(table) || id <= 0) return nullptr;
    const BankTable* t = bank.tables[table];
    if (!t || id > t->count) return nullptr;
    // May be null for a freed slot below the count.
    return t->slots[id - 1];
}

int32_t GetBankCount(const BankTables& bank, int32_t table) {
    if (!ValidTable(table) || !bank.tables[table]) return 0;
    return bank.tables[table]->count;
}

int32_t AddBankItem(BankTables& bank, const BankAllocator& memory, int32_t table,
                    int32_t headerSize, int32_t dataSize, uint32_t allocFlags, const void* source) {
    if (!ValidTable(table)) return 0;
    // Slot 0 only makes sure the table exists; the slot actually used may still need growth at the
    // second call.
    if (!EnsureSlot(bank, memory, table, 0, kBankTableGrowth)) return 0;
    BankTable* t = bank.tables[table];
    int64_t slot = 0;
    if (allocFlags & BANK_ALLOC_AFTER_LAST) {
        // Scans down to just after the last non-null slot; a full table yields capacity, so the
        // table grows below.
        slot = t->capacity;
        while (slot > 0 && !t->slots[slot - 1]) --slot;
    } else {
        // A negative hint counts as 0; with no free slot from there, slot equals capacity and the
        // table grows.
        slot = t->hint < 0 ? 0 : t->hint;
        while (slot < t->capacity && t->slots[slot]) ++slot;
    }
    if (slot >= 0x7FFFFFFF) return 0;  // ids are 32-bit
    void* item = NewItem(memory, headerSize, dataSize, allocFlags, source, 1);
    if (!item) return 0;
    // May move the table block, which is why t is reloaded after it; the new item is released if
    // growing fails.
    if (!EnsureSlot(bank, memory, table, slot, kBankTableGrowth)) {
        memory.release(item);
        return 0;
    }
    t = bank.tables[table];
    t->slots[slot] = item;
    // An after-last add moves the hint only when it landed on the hint itself, so earlier free
    // slots stay findable.
    if (!(allocFlags & BANK_ALLOC_AFTER_LAST) || slot == t->hint) t->hint = int32_t(slot) + 1;
    if (slot + 1 > t->count) t->count = int32_t(slot) + 1;
    return int32_t(slot) + 1;
}

int32_t SetBankItem(BankTables& bank, const BankAllocator& memory, int32_t table, int32_t id,
                    int32_t headerSize, int32_t dataSize, uint32_t allocFlags, const void* source) {
    if (!ValidTable(table) || id <= 0) return 0;
    const int32_t slot = id - 1;
    // A new table holds at least id slots; an existing one grows by the rounding in EnsureSlot.
    const int64_t newCapacity = id > kBankTableGrowth ? id : kBankTableGrowth;
    if (!EnsureSlot(bank, memory, table, slot, newCapacity)) return 0;
    BankTable* t = bank.tables[table];
    void* old = t->slots[slot];
    // Replacing keeps the old reference count; a formerly empty slot gets 0, even when copied from
    // a source.
    const int32_t references = old ? HeaderOf(old)->referenceCount : 0;
    void* item = NewItem(memory, headerSize, dataSize, allocFlags, source, references);
    // On failure the old item stays in place.
    if (!item) return 0;
    if (source) HeaderOf(item)->referenceCount = references;
    if (old) memory.release(old);
    t->slots[slot] = item;
    if (t->count < id) t->count = id;
    return id;
}

int32_t ReleaseBankItem(BankTables& bank, const BankAllocator& memory, int32_t table, int32_t id) {
    if (!ValidTable(table) || id <= 0) return -1;
    BankTable* t = bank.tables[table];
    if (!t || id > t->count) return -1;
    void* item = t->slots[id - 1];
    if (!item) return 0;
    BankItemHeader* header = HeaderOf(item);
    // A count of 0 or below frees at once; 1 drops to 0 and frees; 3 returns 2.
    if (header->referenceCount > 0 && --header->referenceCount > 0) return header->referenceCount;
    FreeSlot(t, memory, id - 1);
    return 0;
}

int32_t AddBankReference(BankTables& bank, int32_t table, int32_t id) {
    void* item = GetBankItem(bank, table, id);
    return item ? ++HeaderOf(item)->referenceCount : 0;
}

int32_t FindBankDuplicate(const BankTables& bank, int32_t table, const void* item) {
    if (!ValidTable(table) || !item || !bank.tables[table]) return 0;
    const BankTable* t = bank.tables[table];
    const BankItemHeader* wanted = HeaderOf(item);
    // Compares from byte 16 to the end of the data, skipping the common header: header 24 and data
    // 100 compare 108 bytes.
    if (wanted->headerSize < 16 || wanted->dataSize < 0) return 0;
    const size_t compared = size_t(wanted->headerSize) + size_t(wanted->dataSize) - 16;
    for (int32_t slot = 0; slot < t->count; ++slot) {
        const void* other = t->slots[slot];
        // An item never matches itself when it is stored in this table.
        if (!other || other == item) continue;
        const BankItemHeader* h = HeaderOf(other);
        // The checksum is a cheap filter; equal sizes keep the memcmp inside both blocks.
        if (h->checksum == wanted->checksum && h->dataSize == wanted->dataSize &&
            h->headerSize == wanted->headerSize &&
            std::memcmp(static_cast<const uint8_t*>(other) + 16,
                        static_cast<const uint8_t*>(item) + 16, compared) == 0)
            return slot + 1;
    }
    return 0;
}

void FreeBankTable(BankTables& bank, const BankAllocator& memory, int32_t table,
                   BankItemVisitor beforeFree, void* context) {
    if (!ValidTable(table)) return;
    // Freeing images first frees the two mask tables and the driver surfaces, with the same
    // visitor; the recursion stops there, as none of them is table 0.
    if (table == kBankImages)
        for (int32_t derived : {kBankFullMasks, kBankPlatformMasks, kBankDriverSurfaces})
            FreeBankTable(bank, memory, derived, beforeFree, context);
    BankTable*& t = bank.tables[table];
    if (!t) return;
    // Walks the whole capacity, so items above a stale count would still be freed.
    for (int32_t slot = 0; slot < t->capacity; ++slot) {
        if (!t->slots[slot]) continue;
        if (beforeFree) beforeFree(table, t->slots[slot], context);
        memory.release(t->slots[slot]);
    }
    memory.release(t);
    // Null lets a later add create the table again.
    t = nullptr;
}

void SetBankTableMark(BankTables& bank, int32_t table, bool marked) {
    if (!ValidTable(table) || !bank.tables[table]) return;
    if (marked) bank.tables[table]->flags |= 1;
    else bank.tables[table]->flags &= ~1;
}

bool FreeBankItemIf(BankTables& bank, const BankAllocator& memory, int32_t table, int32_t slot,
                    BankItemPredicate shouldFree, void* context) {
    if (!ValidTable(table) || !bank.tables[table]) return false;
    BankTable* t = bank.tables[table];
    // Slot here is zero-based, not an id; shouldFree is called without a null check.
    if (slot < 0 || slot >= t->capacity || !t->slots[slot]) return false;
    if (!shouldFree(t->slots[slot], context)) return false;
    FreeSlot(t, memory, slot);
    return true;
}

}  // namespace quarls
