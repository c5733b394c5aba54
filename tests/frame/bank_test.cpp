// An application's resource bank on the process heap: the exported table
// functions with good and bad arguments, marking, the display-driver copies
// of images that expire, and releases that give those copies' surfaces back.
// The internal operations are compiled into this program.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "frame/app_bank.cpp"
#include "frame/app_seams.cpp"
#include "bank/portable/bank_tables.cpp"

namespace {

// A driver's surface: its kind chosen by the test, its deletion counted.
class DriverCopy : public cSurfaceImplementation {
public:
    // GetKind answers the kind given here, so a test can make a copy look like an ordinary driver
    // copy or a shared one; deleted points at the fixture's counter.
    explicit DriverCopy(int32_t kind, int* deleted) : kind_(kind), deleted_(deleted) {}
    QUARLS_SCALAR_DELETING_DESTRUCTOR(DriverCopy)
    cSurfaceImplementation* CreateCompatible(int32_t, int32_t) override { return nullptr; }
    int32_t GetKind() override { return kind_; }
    // Delete only counts and frees nothing, so the counts can be read after the bank lets go of a
    // copy; the test frees the objects itself at the end.
    void Delete() override { ++*deleted_; }

private:
    int32_t kind_;
    int* deleted_;
};

template <class F>
F Export(int ordinal) {
    // Looks the ordinal up in the module SetUp loaded; a missing module or ordinal gives null,
    // which each test asserts against before calling.
    return reinterpret_cast<F>(GetProcAddress(GetModuleHandleA("quarls.dll"), MAKEINTRESOURCEA(ordinal)));
}

class Bank : public ::testing::Test {
protected:
    void SetUp() override {
        LoadLibraryA("quarls.dll");
        // Zeroing the record leaves every bank table null, so a table comes into being only with
        // the first item a test adds to it.
        std::memset(&app, 0, sizeof app);
    }
    void TearDown() override {
        // Releases every table, including ones a test has already released, so the heap blocks
        // made by AddBankItem do not outlive the test.
        for (int t = 0; t < quarls::kBankTableCount; ++t) ReleaseBankTable(&app, t);
    }
    // Adds a table-4 item whose body is only the driver-surface header, then fills in its surface,
    // flags and last-use time; the DriverCopy goes into keep for the test to delete.
    int32_t AddCopy(int32_t kind, uint32_t flags, uint32_t lastUse, std::vector<DriverCopy*>& keep) {
        keep.push_back(new DriverCopy(kind, &deleted));
        const int32_t id = quarls::AddBankItem(&app, 4, kDriverSurfaceHeaderBytes, 0, 0, nullptr);
        auto* item = static_cast<DriverSurfaceItem*>(::GetBankItem(&app, 4, id));
        item->surface = keep.back();
        item->flags = flags;
        item->lastUse = lastUse;
        return id;
    }
    AppRecord app;
    int deleted = 0;
};

TEST_F(Bank, ExportedLookupsRefuseBadArguments) {
    auto getItem = Export<void* (*)(AppRecord*, int32_t, int32_t)>(9);
    auto getCount = Export<int32_t (*)(AppRecord*, int32_t)>(10);
    ASSERT_TRUE(getItem && getCount);
    // Ids are one-based and handed out in order: three adds give 1, 2 and 3, so id 2 lives in slot
    // 1.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(quarls::AddBankItem(&app, 0, 16, 4, 0, nullptr), i + 1);
    EXPECT_EQ(getCount(&app, 0), 3);
    EXPECT_EQ(getItem(&app, 0, 2), app.bank.tables[0]->slots[1]);
    // Tables outside 0..5, id 0, a negative id, id 4 past the count of 3, and table 1, which has
    // never been made.
    struct Case { int32_t table, id; } bad[] = {{-1, 1}, {6, 1}, {INT32_MIN, 1}, {0, 0}, {0, -1}, {0, 4}, {1, 1}};
    for (const Case& c : bad) EXPECT_EQ(getItem(&app, c.table, c.id), nullptr) << c.table << "," << c.id;
    for (int32_t table : {-1, 1, 6}) EXPECT_EQ(getCount(&app, table), 0) << table;
    EXPECT_EQ(getItem(nullptr, 0, 1), nullptr);
    EXPECT_EQ(getCount(nullptr, 0), 0);
    EXPECT_EQ(quarls::AddBankItem(nullptr, 0, 16, 4, 0, nullptr), 0);
    EXPECT_EQ(quarls::ReleaseBankItem(nullptr, 0, 1), -1);
}

TEST_F(Bank, MarkingTouchesOnlyExistingTablesInRange) {
    auto mark = Export<int32_t (*)(AppRecord*, int32_t)>(6);
    auto unmark = Export<int32_t (*)(AppRecord*, int32_t)>(7);
    ASSERT_TRUE(mark && unmark);
    ASSERT_EQ(quarls::AddBankItem(&app, 5, 16, 0, 0, nullptr), 1);
    // Table 0 is in range but was never made, so it behaves like the out-of-range tables.
    for (int32_t table : {-1, -2, 6, INT32_MIN, 0}) {
        EXPECT_EQ(mark(&app, table), 0);
        EXPECT_EQ(app.bank.tables[5]->flags, 0) << table;
        EXPECT_EQ(unmark(&app, table), 0);
    }
    // Both calls return 0 on success as well; only the table's flags show the effect.
    EXPECT_EQ(mark(&app, 5), 0);
    EXPECT_EQ(app.bank.tables[5]->flags, 1);
    EXPECT_EQ(unmark(&app, 5), 0);
    EXPECT_EQ(app.bank.tables[5]->flags, 0);
    EXPECT_EQ(mark(nullptr, 0), 0);
    EXPECT_EQ(unmark(nullptr, 0), 0);
}

TEST_F(Bank, DriverCopiesExpireWhenUnusedAndNotKept) {
    std::vector<DriverCopy*> surfaces;
    const uint32_t now = 5000;  // times before it wrap below zero
    // With now at 5000, old was last used 10001 units ago and recent exactly 10000: the first
    // expires and the second does not. kept and shared are older still, but the keep flag and the
    // shared kind spare them.
    const int32_t old = AddCopy(9, 0, now - 10001, surfaces);
    const int32_t recent = AddCopy(9, 0, now - 10000, surfaces);
    const int32_t kept = AddCopy(9, kDriverSurfaceKeep, now - 20000, surfaces);
    const int32_t shared = AddCopy(kDriverSurfaceKindShared, 0, now - 20000, surfaces);
    quarls::ExpireDriverSurfaces(&app, now);
    EXPECT_EQ(::GetBankItem(&app, 4, old), nullptr);
    EXPECT_NE(::GetBankItem(&app, 4, recent), nullptr);
    EXPECT_NE(::GetBankItem(&app, 4, kept), nullptr);
    EXPECT_NE(::GetBankItem(&app, 4, shared), nullptr);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(app.bankExpiryCursor, 101);

    // The next calls go on from the cursor and wrap at the table's end.
    quarls::ExpireDriverSurfaces(&app, now);
    EXPECT_EQ(app.bankExpiryCursor, 202);
    quarls::ExpireDriverSurfaces(&app, now);
    EXPECT_EQ(app.bankExpiryCursor, 47);  // 256 slots: 202 + 101 - 256

    // Shared copies go with the driver resources; releasing the images
    // gives every remaining copy's surface back.
    EXPECT_EQ(ReleaseDriverResources(&app, 4), 0);
    EXPECT_EQ(::GetBankItem(&app, 4, shared), nullptr);
    EXPECT_EQ(deleted, 2);
    auto release = Export<int32_t (*)(AppRecord*, int32_t)>(5);
    ASSERT_TRUE(release);
    release(&app, 0);
    EXPECT_EQ(app.bank.tables[4], nullptr);
    EXPECT_EQ(deleted, 4);
    for (DriverCopy* s : surfaces) delete s;
}

TEST_F(Bank, DriverResourcesReachTheDriverObjects) {
    // Static, because the seams take captureless lambdas, which cannot capture locals.
    static int resources = 0, objects = 0;
    quarls::AppSeams().releaseDriverObjectResources = [](AppRecord*) { ++resources; };
    quarls::AppSeams().releaseDriverObjects = [](AppRecord*) { ++objects; };
    EXPECT_EQ(ReleaseDriverResources(&app, 3), 0);
    EXPECT_EQ(resources + objects, 0) << "only table 4 acts";
    EXPECT_EQ(ReleaseDriverResources(&app, 4), 0);
    EXPECT_EQ(resources, 1);
    EXPECT_EQ(objects, 1);
}

}  // namespace
