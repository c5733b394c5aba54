// The bank's tables against their rules and against a plain model of
// slots, reference counts, the count and the hint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "bank/portable/bank_tables.h"
#include "tests/support/counting_heap.h"

namespace {

using namespace quarls;

using test_support::CountingHeap;
// Routes every block through CountingHeap, whose live count TearDown checks for leaks.
const BankAllocator kHeap{CountingHeap::Allocate, CountingHeap::Release};

// An allocator that refuses.
void* Refuse(size_t, bool) { return nullptr; }
// Allocation fails every time, while release still goes to CountingHeap.
const BankAllocator kNoMemory{Refuse, CountingHeap::Release};

class BankTablesTest : public ::testing::Test {
protected:
    // Frees every table with no callback, then requires CountingHeap::live to be back at 0, so a
    // block left behind fails the test.
    void TearDown() override {
        for (int t = 0; t < kBankTableCount; ++t) FreeBankTable(bank, kHeap, t, nullptr, nullptr);
        EXPECT_EQ(CountingHeap::live, 0) << "blocks left behind";
    }
    // Adds a 16-byte header with 8 data bytes and no source; the returned id counts from 1, and 0
    // means refusal.
    int32_t Add(int32_t table = 0, uint32_t flags = 0) { return AddBankItem(bank, kHeap, table, 16, 8, flags, nullptr); }
    BankTables bank{};
};

TEST_F(BankTablesTest, EdgeCases) {
    EXPECT_EQ(Add(), 1);
    EXPECT_EQ(GetBankCount(bank, 0), 1);
    // ReleaseBankItem returns the references left; 0 here means the only reference went and the
    // slot was freed.
    EXPECT_EQ(ReleaseBankItem(bank, kHeap, 0, 1), 0);
    EXPECT_EQ(Add(), 1) << "a freed id is reused";

    EXPECT_EQ(Add(), 2);
    EXPECT_EQ(Add(), 3);
    EXPECT_EQ(ReleaseBankItem(bank, kHeap, 0, 1), 0);
    // Ids 2 and 3 are held and id 1 is free; after-last goes one past the highest held id, 3,
    // giving 4.
    EXPECT_EQ(Add(0, BANK_ALLOC_AFTER_LAST), 4) << "after the highest used id even with id 1 free";
    EXPECT_EQ(Add(), 1) << "the lowest free slot first";

    EXPECT_EQ(AddBankReference(bank, 0, 2), 2);
    EXPECT_EQ(ReleaseBankItem(bank, kHeap, 0, 2), 1);
    EXPECT_NE(GetBankItem(bank, 0, 2), nullptr);
    EXPECT_EQ(ReleaseBankItem(bank, kHeap, 0, 2), 0);
    EXPECT_EQ(GetBankItem(bank, 0, 2), nullptr);
    // An absent id at or below the count answers 0, whereas ids past the count or in bad tables
    // answer -1.
    EXPECT_EQ(ReleaseBankItem(bank, kHeap, 0, 2), 0) << "absent";
    EXPECT_EQ(GetBankCount(bank, 0), 4) << "the count is never lowered";

    // A table first made by SetBankItem gets exactly the capacity its id needs, 300 here, and the
    // count jumps straight to the id.
    EXPECT_EQ(SetBankItem(bank, kHeap, 1, 300, 16, 4, 0, nullptr), 300);
    EXPECT_EQ(bank.tables[1]->capacity, 300);
    EXPECT_EQ(GetBankCount(bank, 1), 300);
    EXPECT_EQ(static_cast<BankItemHeader*>(GetBankItem(bank, 1, 300))->referenceCount, 0)
        << "a new slot starts with no reference";
    EXPECT_EQ(ReleaseBankItem(bank, kHeap, 1, 300), 0) << "freed at once";
}

TEST_F(BankTablesTest, BadArgumentsAndAbsentTables) {
    ASSERT_EQ(Add(), 1);
    // Tables -1, 6 and INT32_MIN lie outside the table range, id 0 and negatives are never ids, id
    // 2 lies past the count of 1, and table 3 was never made.
    struct Case { int32_t table, id; } cases[] = {{-1, 1}, {6, 1}, {INT32_MIN, 1}, {0, 0}, {0, -1}, {0, INT32_MIN}, {0, 2}, {3, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetBankItem(bank, c.table, c.id), nullptr) << c.table << "," << c.id;
        EXPECT_EQ(ReleaseBankItem(bank, kHeap, c.table, c.id), -1) << c.table << "," << c.id;
        EXPECT_EQ(AddBankReference(bank, c.table, c.id), 0) << c.table << "," << c.id;
    }
    for (int32_t table : {-1, 6, 7}) {
        EXPECT_EQ(GetBankCount(bank, table), 0);
        EXPECT_EQ(AddBankItem(bank, kHeap, table, 16, 0, 0, nullptr), 0);
        EXPECT_EQ(SetBankItem(bank, kHeap, table, 1, 16, 0, 0, nullptr), 0);
    }
    EXPECT_EQ(SetBankItem(bank, kHeap, 0, 0, 16, 0, 0, nullptr), 0);
    EXPECT_EQ(SetBankItem(bank, kHeap, 0, -5, 16, 0, 0, nullptr), 0);
    // Sizes that cannot make a block.
    for (auto [header, data] : std::vector<std::pair<int32_t, int32_t>>{{15, 0}, {-1, 0}, {16, -1}, {16, INT32_MAX}, {INT32_MAX, 16}})
        EXPECT_EQ(AddBankItem(bank, kHeap, 0, header, data, 0, nullptr), 0) << header << "," << data;
    // The table itself must be allocated first, so a refused allocation leaves tables[2] unmade.
    EXPECT_EQ(AddBankItem(bank, kNoMemory, 2, 16, 0, 0, nullptr), 0) << "no memory for the table";
    EXPECT_EQ(bank.tables[2], nullptr);
    EXPECT_EQ(AddBankItem(bank, kNoMemory, 0, 16, 0, 0, nullptr), 0) << "no memory for the item";
    EXPECT_EQ(GetBankCount(bank, 0), 1);
}

TEST_F(BankTablesTest, ItemBlocksAndHeaders) {
    // In these cases the block exceeds header plus data by 8 to 15 bytes: 16 gives 24, 63 gives
    // 72, 33 gives 48.
    EXPECT_EQ(BankItemBlockBytes(16, 0), 24u);
    EXPECT_EQ(BankItemBlockBytes(60, 3), 72u);
    EXPECT_EQ(BankItemBlockBytes(32, 1), 48u);
    // A source is copied whole, but the header keeps the block's own sizes.
    std::vector<uint8_t> source(16 + 5);
    BankItemHeader lying{16, 5000, 3, 0xABCD};
    std::memcpy(source.data(), &lying, 16);
    std::memcpy(source.data() + 16, "hello", 5);
    // The size fields come from the arguments, while the reference count of 3 and the checksum
    // come from the copied source header.
    const int32_t id = AddBankItem(bank, kHeap, 5, 16, 5, BANK_ALLOC_ZEROED, source.data());
    auto* item = static_cast<BankItemHeader*>(GetBankItem(bank, 5, id));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->dataSize, 5);
    EXPECT_EQ(item->referenceCount, 3);
    EXPECT_EQ(item->checksum, 0xABCDu);
    EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(item) + 16, "hello", 5), 0);
    // SetBankItem takes over the reference count of the item it replaces.
    EXPECT_EQ(SetBankItem(bank, kHeap, 5, id, 20, 0, 0, nullptr), id);
    item = static_cast<BankItemHeader*>(GetBankItem(bank, 5, id));
    EXPECT_EQ(item->headerSize, 20);
    EXPECT_EQ(item->referenceCount, 3);
}

TEST_F(BankTablesTest, GrowthKeepsItemsAndMakesRoomForTheSlotAsked) {
    std::vector<void*> items;
    for (int i = 1; i <= 600; ++i) {
        ASSERT_EQ(Add(2), i);
        items.push_back(GetBankItem(bank, 2, i));
    }
    // 600 items grow the table in steps of 256 to 768 slots. The pointers saved above must still
    // reach the same items, so growth here moves none of them.
    EXPECT_EQ(bank.tables[2]->capacity, 768);
    for (int i = 1; i <= 600; ++i) ASSERT_EQ(GetBankItem(bank, 2, i), items[i - 1]);
    // Slot 511 (id 512) needs room for 512 slots: a table of 256 grows to 512.
    ASSERT_EQ(Add(3), 1);
    EXPECT_EQ(SetBankItem(bank, kHeap, 3, 512, 16, 0, 0, nullptr), 512);
    EXPECT_EQ(bank.tables[3]->capacity, 512);
    EXPECT_EQ(SetBankItem(bank, kHeap, 3, 513, 16, 0, 0, nullptr), 513);
    EXPECT_EQ(bank.tables[3]->capacity, 768);
}

TEST_F(BankTablesTest, ReleasingImagesTakesTheirDerivedTables) {
    for (int table : {0, 1, 2, 3, 4, 5}) ASSERT_EQ(Add(table), 1);
    std::vector<int32_t> visited;
    FreeBankTable(bank, kHeap, 0, [](int32_t table, void*, void* seen) {
        static_cast<std::vector<int32_t>*>(seen)->push_back(table);
    }, &visited);
    // Freeing table 0 first frees tables 2, 3 and 4, then table 0 itself; tables 1 and 5 are left
    // standing.
    EXPECT_EQ(visited, (std::vector<int32_t>{2, 3, 4, 0}));
    for (int table : {0, 2, 3, 4}) EXPECT_EQ(bank.tables[table], nullptr);
    EXPECT_NE(bank.tables[1], nullptr);
    EXPECT_NE(bank.tables[5], nullptr);
}

TEST_F(BankTablesTest, ChecksumAndDuplicates) {
    EXPECT_EQ(BankChecksum(nullptr, 0), 0);
    const uint8_t one[] = {1};
    // Each byte is added, then the 16-bit sum is rotated left by one: 0 + 1 = 1 rotates to 2.
    EXPECT_EQ(BankChecksum(one, 1), 2);
    const uint8_t high[] = {0xFF, 0xFF};
    // 0xFF -> 0x1FE; + 0xFF = 0x2FD -> 0x5FA.
    EXPECT_EQ(BankChecksum(high, 2), 0x5FA);
    // 300 bytes of 0xFF carry the sum far past 16 bits, checked against the model below, which
    // wraps at each step.
    std::vector<uint8_t> wrap(300, 0xFF);
    uint16_t model = 0;
    for (uint8_t b : wrap) {
        model = uint16_t(model + b);
        model = uint16_t(model << 1 | model >> 15);
    }
    EXPECT_EQ(BankChecksum(wrap.data(), wrap.size()), model);

    // Builds a table-5 item whose header carries the given checksum and one reference, followed by
    // four data bytes.
    auto make = [&](const char* text, uint32_t checksum) {
        std::vector<uint8_t> source(16 + 4);
        BankItemHeader h{16, 4, 1, checksum};
        std::memcpy(source.data(), &h, 16);
        std::memcpy(source.data() + 16, text, 4);
        return AddBankItem(bank, kHeap, 5, 16, 4, 0, source.data());
    };
    // a and d match in checksum and bytes, so each finds the other rather than itself; b differs
    // only in checksum, c only in its last byte.
    const int32_t a = make("abcd", 7), b = make("abcd", 8), c = make("abce", 7), d = make("abcd", 7);
    EXPECT_EQ(FindBankDuplicate(bank, 5, GetBankItem(bank, 5, d)), a);
    EXPECT_EQ(FindBankDuplicate(bank, 5, GetBankItem(bank, 5, a)), d);
    EXPECT_EQ(FindBankDuplicate(bank, 5, GetBankItem(bank, 5, b)), 0) << "other checksum";
    EXPECT_EQ(FindBankDuplicate(bank, 5, GetBankItem(bank, 5, c)), 0) << "other bytes";
    EXPECT_EQ(FindBankDuplicate(bank, 4, GetBankItem(bank, 5, a)), 0) << "no such table";
}

// A seeded random sequence of adds, sets, references and releases against
// a plain model.
TEST_F(BankTablesTest, RandomSequenceMatchesAModel) {
    std::mt19937 random(57);
    std::map<int32_t, int32_t> references;  // id -> count
    // count mirrors GetBankCount, the highest id ever held. hint mirrors the table's hint, the
    // 0-based slot where the search for a free slot starts.
    int32_t count = 0, hint = 0;
    for (int step = 0; step < 20000; ++step) {
        // Ops 0 to 3 add, 4 sets, 5 and 6 add a reference, and 7 to 9 release.
        const int op = int(random() % 10);
        if (op < 4) {
            const bool afterLast = random() % 4 == 0;
            int32_t slot;
            // After-last takes the slot of the highest held id, so the new id is one above it;
            // with nothing held, the new id is 1.
            if (afterLast) slot = references.empty() ? 0 : references.rbegin()->first;
            else {
                slot = hint;
                while (references.count(slot + 1)) ++slot;
            }
            ASSERT_EQ(Add(0, afterLast ? BANK_ALLOC_AFTER_LAST : 0), slot + 1) << step;
            references[slot + 1] = 1;
            // The hint moves past a plain add, but past an after-last add only when that add
            // landed on the hint. With ids 1 to 3 held and hint 3, the hint becomes 4; after
            // freeing id 2 (hint 1), it stays 1.
            if (!afterLast || slot == hint) hint = slot + 1;
            count = std::max(count, slot + 1);
        } else if (op < 5) {
            const int32_t id = 1 + int32_t(random() % 700);
            ASSERT_EQ(SetBankItem(bank, kHeap, 0, id, 16, 0, 0, nullptr), id);
            // Setting a held id keeps its reference count, while a new id starts at 0.
            references[id] = references.count(id) ? references[id] : 0;
            count = std::max(count, id);
        } else if (op < 7) {
            const int32_t id = 1 + int32_t(random() % 700);
            const int32_t expect = references.count(id) ? references[id] + 1 : 0;
            // A held id gains one reference and reports the new total; absent ids and ids past the
            // count answer 0.
            ASSERT_EQ(AddBankReference(bank, 0, id), id <= count ? expect : 0) << step;
            if (expect && id <= count) references[id] = expect;
        } else {
            const int32_t id = 1 + int32_t(random() % 700);
            int32_t expect;
            if (id > count) expect = -1;
            else if (!references.count(id)) expect = 0;
            else {
                int32_t& r = references[id];
                // A count reaching 0, or one already 0 from SetBankItem, frees the item and pulls
                // the hint back to that item's slot.
                if (r > 0 && --r > 0) expect = r;
                else {
                    expect = 0;
                    references.erase(id);
                    hint = std::min(hint, id - 1);
                }
            }
            ASSERT_EQ(ReleaseBankItem(bank, kHeap, 0, id), expect) << step;
        }
        ASSERT_EQ(GetBankCount(bank, 0), count) << step;
        // While table 0 does not exist, its hint is taken as 0.
        ASSERT_EQ(bank.tables[0] ? bank.tables[0]->hint : 0, hint) << step;
    }
    // Each id up to the count must be present exactly when the model holds it, with the model's
    // reference count.
    for (int32_t id = 1; id <= count; ++id) {
        auto* item = static_cast<BankItemHeader*>(GetBankItem(bank, 0, id));
        ASSERT_EQ(item != nullptr, references.count(id) == 1) << id;
        if (item) EXPECT_EQ(item->referenceCount, references[id]);
    }
}

}  // namespace
