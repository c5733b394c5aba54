// The resource bank's six tables: items under small integer ids, reference
// counted, in blocks whose layout callers and stored data rely on. Plain
// C++: memory comes from the allocator the caller passes, so the same code
// runs on the process heap in the library and under the sanitizers natively.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarls {

constexpr int kBankTableCount = 6;
enum BankTableKind : int32_t {
    kBankImages = 0,
    kBankSounds = 1,
    kBankFullMasks = 2,
    kBankPlatformMasks = 3,
    kBankDriverSurfaces = 4,
    kBankFonts = 5,
};

// One table block: four 32-bit words, then `capacity` item pointers; slot i
// holds the item with id i + 1, null when free.
struct BankTable {
    int32_t count;     // the highest id in use so far (never lowered)
    int32_t capacity;  // pointer slots
    int32_t flags;     // bit 0: marked
    int32_t hint;      // slot from which to look for a free one
    void* slots[1];    // capacity entries
};
constexpr size_t kBankTableHeaderBytes = offsetof(BankTable, slots);
constexpr int32_t kBankTableGrowth = 256;

// The first 16 bytes of every item; the rest of the header belongs to the
// table's kind.
struct BankItemHeader {
    int32_t headerSize;
    int32_t dataSize;
    int32_t referenceCount;
    uint32_t checksum;
};
static_assert(sizeof(BankItemHeader) == 16, "item headers start with four 32-bit words");

// Allocation flags of AddBankItem and SetBankItem.
enum : uint32_t {
    BANK_ALLOC_AFTER_LAST = 0x01,  // the slot after the last used one
    BANK_ALLOC_ZEROED = 0x40,      // the whole block zero-filled
};

// Where blocks come from. `allocate` returns null on failure.
struct BankAllocator {
    void* (*allocate)(size_t bytes, bool zeroed);
    void (*release)(void* block);
};

struct BankTables {
    BankTable* tables[kBankTableCount];
};

// Block size of an item: header + data + 15, rounded down to a multiple of 8.
// 0 when a size is negative, the header is shorter than the common 16 bytes
// or the total does not fit 31 bits.
uint32_t BankItemBlockBytes(int32_t headerSize, int32_t dataSize);

// The 16-bit checksum loaders store: each byte added to the sum, which is
// then rotated left by one bit.
uint16_t BankChecksum(const uint8_t* bytes, size_t size);

// The operations return 0 (or null) for a table outside 0..5 or an id of 0
// or below, as the library's entry points do.
void* GetBankItem(const BankTables& bank, int32_t table, int32_t id);
int32_t GetBankCount(const BankTables& bank, int32_t table);
int32_t AddBankItem(BankTables& bank, const BankAllocator& memory, int32_t table,
                    int32_t headerSize, int32_t dataSize, uint32_t allocFlags, const void* source);
int32_t SetBankItem(BankTables& bank, const BankAllocator& memory, int32_t table, int32_t id,
                    int32_t headerSize, int32_t dataSize, uint32_t allocFlags, const void* source);
// The remaining reference count; 0 when the item was freed or is absent;
// -1 for bad arguments, no table or an id above the count.
int32_t ReleaseBankItem(BankTables& bank, const BankAllocator& memory, int32_t table, int32_t id);
// The new reference count, 0 when the item is absent.
int32_t AddBankReference(BankTables& bank, int32_t table, int32_t id);
// The id of another item with the same checksum, sizes and bytes from byte
// 16 to the end of its data; 0 when none.
int32_t FindBankDuplicate(const BankTables& bank, int32_t table, const void* item);

// Frees every item of one table (calling `beforeFree` on each first, when
// given), then the table block. Table 0 takes tables 2, 3 and 4 with it.
using BankItemVisitor = void (*)(int32_t table, void* item, void* context);
void FreeBankTable(BankTables& bank, const BankAllocator& memory, int32_t table,
                   BankItemVisitor beforeFree, void* context);

// Sets or clears the marked bit of an existing table.
void SetBankTableMark(BankTables& bank, int32_t table, bool marked);

// Frees the item in one slot of a table when `shouldFree` says so (after
// its own clean-up), leaving the count and lowering the hint as a release
// does. For the expiry of display-driver copies.
using BankItemPredicate = bool (*)(void* item, void* context);
bool FreeBankItemIf(BankTables& bank, const BankAllocator& memory, int32_t table, int32_t slot,
                    BankItemPredicate shouldFree, void* context);

}  // namespace quarls
