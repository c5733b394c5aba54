// CEffectEx: initialisation, typed parameters and their conversions, the
// extra value, name lookup, flags, the attachment to a surface with its
// notifications, records, and copies that share their blocks.
#include <gtest/gtest.h>
#include <malloc.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "effects/effect.h"
#include "effects/portable/shared_block.h"
#include "surface/surface.h"
#include "tests/effects/effect_surface.h"

namespace {

using quarls::SharedBlockHolders;

const char kNames[] = "alpha\0Weight\0tint\0Mask\0";
const uint8_t kTypes[] = {0, 1, 2, 3};

// An effect with four parameters (integer, float, colour, surface) and a
// handle whose implementation is an EffectSurface accepting with handle 77.
struct Fixture {
    TestSurfaceLog log;
    cSurface handle;
    CEffectEx effect;
    Fixture(int32_t acceptHandle = 77) {
        cSurface::SetImplementation(handle, new EffectSurface(&log, acceptHandle));
        EXPECT_EQ(effect.InitEffect("fx", 5, 0x3, 4, kNames, kTypes), 1);
    }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> calls;
        calls.swap(log.calls);
        return calls;
    }
};

using Calls = std::vector<std::string>;

TEST(Effect, NewEffectIsEmptyWithColourMinusOne) {
    CEffectEx* made = CEffectEx::NewEffect();
    ASSERT_NE(made, nullptr);
    for (CEffectEx* e : {made, new CEffectEx()}) {
        EXPECT_EQ(e->GetColorWord(), -1);
        EXPECT_EQ(e->GetEffectHandle(), 0);
        EXPECT_EQ(e->GetParamCount(), 0);
        EXPECT_EQ(e->GetEffectFlags(), 0u);
        EXPECT_EQ(e->GetEffectSlot(), 0);
        EXPECT_EQ(e->GetEffectValue(), 0);
        EXPECT_EQ(e->GetParamInt(0), 0);
        EXPECT_EQ(e->FindParam("alpha"), -1);
        EXPECT_EQ(e->source, nullptr);
        EXPECT_EQ(e->paramTable, nullptr);
        EXPECT_EQ(e->surface, nullptr);
        EXPECT_EQ(e->records, nullptr);
        CEffectEx::DeleteEffect(e);
    }
    CEffectEx::DeleteEffect(nullptr);
}

TEST(Effect, InitialisationStoresSourceTypesAndFlags) {
    CEffectEx e;
    ASSERT_EQ(e.InitEffect("blur", 42, 0x5, 4, kNames, kTypes), 1);
    EXPECT_STREQ(e.source, "blur");
    EXPECT_EQ(e.sourceLength, 4);
    EXPECT_EQ(e.GetEffectValue(), 42);
    EXPECT_EQ(e.GetEffectFlags(), 0x5u | EFFECT_FLAG_SURFACE_PARAM);  // a surface parameter
    EXPECT_EQ(e.GetParamCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e.GetParamType(i), kTypes[i]) << i;
    for (int bad : {-1, -2, 4, 1000}) EXPECT_EQ(e.GetParamType(bad), 0) << bad;

    // Without types every parameter is an integer, and bit 28 stays clear.
    const uint8_t code[] = {0x01, 0x00, 0x02, 0x03, 0x04};
    ASSERT_EQ(e.InitEffectFromData(reinterpret_cast<const char*>(code), 5, 7, 0x1, 2, kNames,
                                   nullptr),
              1);
    EXPECT_EQ(e.sourceLength, 5);
    EXPECT_EQ(e.GetEffectFlags(), 0x1u);
    EXPECT_EQ(e.GetParamType(1), 0);
    EXPECT_EQ(e.GetParamCount(), 2);

    // A name-only effect without parameters.
    ASSERT_EQ(e.InitEffect(nullptr, 0, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(e.sourceLength, 0);
    EXPECT_EQ(e.paramTable, nullptr);
    EXPECT_EQ(e.GetParamInt(0), 0);
}

TEST(Effect, BadInitialisationChangesNothing) {
    CEffectEx e;
    ASSERT_EQ(e.InitEffect("fx", 1, 0, 4, kNames, kTypes), 1);
    quarls::EffectParameter* table = e.paramTable;
    EXPECT_EQ(e.InitEffect("other", 2, 0, -1, kNames, kTypes), 0);
    EXPECT_EQ(e.InitEffect("other", 2, 0, 32768, kNames, kTypes), 0);
    EXPECT_EQ(e.InitEffectFromData("other", -1, 2, 0, 1, kNames, kTypes), 0);
    EXPECT_EQ(e.InitEffectFromData(nullptr, 10, 2, 0, 1, kNames, kTypes), 0);
    EXPECT_EQ(e.paramTable, table);
    EXPECT_STREQ(e.source, "fx");
    EXPECT_EQ(e.GetParamCount(), 4);
    EXPECT_EQ(e.GetEffectValue(), 1);
}

// The types convert on every read and write; out-of-range indices read 0
// and write nothing; index -2 is the extra value.
TEST(Effect, ParameterTypesAndConversions) {
    CEffectEx e;
    ASSERT_EQ(e.InitEffect("fx", 0, 0, 4, kNames, kTypes), 1);
    e.SetParamInt(1, 3);  // a float parameter
    EXPECT_EQ(e.GetParamFloat(1), 3.0f);
    EXPECT_EQ(e.GetParamInt(1), 3);
    e.SetParamFloat(1, -2.75f);
    EXPECT_EQ(e.GetParamFloat(1), -2.75f);
    EXPECT_EQ(e.GetParamInt(1), -2);

    e.SetParamFloat(0, 9.99f);  // an integer parameter truncates
    EXPECT_EQ(e.GetParamInt(0), 9);
    EXPECT_EQ(e.GetParamFloat(0), 9.0f);
    e.SetParamInt(2, 0x00FF00FF);  // a colour is an integer
    EXPECT_EQ(e.GetParamInt(2), 0x00FF00FF);
    e.SetParamFloat(2, 1e20f);  // beyond 32 bits: the processor's indefinite integer
    EXPECT_EQ(e.GetParamInt(2), INT32_MIN);

    // The surface parameter holds a pointer and reads 0 as a number.
    int target = 0;
    e.SetParamSurface(3, &target);
    EXPECT_EQ(e.GetParamSurface(3), &target);
    EXPECT_EQ(e.GetParamInt(3), 0);
    EXPECT_EQ(e.GetParamFloat(3), 0.0f);
    e.SetParamInt(3, 5);
    e.SetParamFloat(3, 5.0f);
    EXPECT_EQ(e.GetParamSurface(3), &target);
    e.SetParamSurface(0, &target);  // not a surface parameter
    EXPECT_EQ(e.GetParamInt(0), 9);
    EXPECT_EQ(e.GetParamSurface(0), nullptr);

    for (int bad : {-3, -1, 4, 0x7FFFFFFF}) {
        e.SetParamInt(bad, 1);
        e.SetParamFloat(bad, 1.0f);
        e.SetParamSurface(bad == -1 ? 4 : bad, &target);
        EXPECT_EQ(e.GetParamInt(bad), 0) << bad;
        EXPECT_EQ(e.GetParamFloat(bad), 0.0f) << bad;
        EXPECT_EQ(e.GetParamSurface(bad), nullptr) << bad;
    }

    e.SetParamInt(EFFECT_INDEX_EXTRA, -123);
    EXPECT_EQ(e.GetParamInt(EFFECT_INDEX_EXTRA), -123);
    EXPECT_EQ(e.extraValue, -123);
    EXPECT_EQ(e.GetParamInt(0), 9);  // the table is untouched
}

TEST(Effect, FindParamIgnoresCase) {
    CEffectEx e;
    ASSERT_EQ(e.InitEffect("fx", 0, 0, 4, kNames, kTypes), 1);
    EXPECT_EQ(e.FindParam("Alpha"), 0);
    EXPECT_EQ(e.FindParam("weight"), 1);
    EXPECT_EQ(e.FindParam("TINT"), 2);
    EXPECT_EQ(e.FindParam("mask"), 3);
    EXPECT_EQ(e.FindParam("mas"), -1);
    EXPECT_EQ(e.FindParam(""), -1);
    EXPECT_EQ(e.FindParam(nullptr), -1);
}

TEST(Effect, FlagsKeepTheLibraryBits) {
    CEffectEx e;
    ASSERT_EQ(e.InitEffect("fx", 0, 0x80000006, 4, kNames, kTypes), 1);
    ASSERT_EQ(e.GetEffectFlags(), 0x90000006u);
    EXPECT_EQ(e.SetEffectFlags(0x0000000C), 0x0000000Au);  // bit 1 off, bit 3 on
    EXPECT_EQ(e.GetEffectFlags(), 0x9000000Cu);
    EXPECT_EQ(e.SetEffectFlags(0x0000000C), 0u);
    EXPECT_EQ(e.SetEffectFlags(0xF0000000), 0x0000000Cu);  // bits 28-31 cannot change
    EXPECT_EQ(e.GetEffectFlags(), 0x90000000u);
    EXPECT_EQ(e.SetEffectFlags(0x0FFFFFFF), 0x0FFFFFFFu);
    EXPECT_EQ(e.GetEffectFlags(), 0x9FFFFFFFu);
}

TEST(Effect, ColourSlotAndValue) {
    CEffectEx e;
    EXPECT_EQ(e.SetColorWord(0x80112233), static_cast<int32_t>(0x80112233));
    EXPECT_EQ(e.GetColorWord(), static_cast<int32_t>(0x80112233));
    EXPECT_EQ(e.SetEffectSlot(-3), -3);
    EXPECT_EQ(e.GetEffectSlot(), -3);  // sign-extended
    EXPECT_EQ(e.SetEffectSlot(static_cast<int16_t>(0x8000)), -32768);
    EXPECT_EQ(e.GetEffectSlot(), -32768);
    EXPECT_EQ(e.slot, -32768);
}

TEST(Effect, AttachDetachAndCalls) {
    Fixture f;
    CEffectEx& e = f.effect;
    EXPECT_FALSE(e.AttachEffectToSurface(nullptr));
    EXPECT_EQ(e.CallEffect(nullptr, 1, 2), 0);
    EXPECT_TRUE(f.TakeCalls().empty());

    EXPECT_TRUE(e.AttachEffectToSurface(&f.handle));
    EXPECT_EQ(e.GetEffectHandle(), 77);
    EXPECT_EQ(e.surface, f.handle.impl);
    EXPECT_TRUE(e.AttachEffectToSurface(&f.handle));  // already attached: nothing is sent
    EXPECT_EQ(f.TakeCalls(), (Calls{"attach"}));

    EXPECT_EQ(e.CallEffect(&f.handle, 3, 4), 304);
    EXPECT_EQ(f.TakeCalls(), (Calls{"call 3 4"}));

    e.SetParamInt(0, 8);
    e.DetachEffectFromSurface();
    e.DetachEffectFromSurface();  // once only
    EXPECT_EQ(f.TakeCalls(), (Calls{"changed 0", "detach p0=8"}));
    EXPECT_EQ(e.GetEffectHandle(), 0);
    EXPECT_EQ(e.surface, nullptr);
    e.SetParamInt(0, 9);  // no longer attached: no notification
    EXPECT_TRUE(f.TakeCalls().empty());

    EXPECT_TRUE(e.AttachEffectToSurface(&f.handle));  // and it can attach again
    EXPECT_EQ(f.TakeCalls(), (Calls{"attach"}));
}

TEST(Effect, DeclinedAttachmentSendsNoChanges) {
    Fixture f(0);
    EXPECT_FALSE(f.effect.AttachEffectToSurface(&f.handle));
    f.effect.SetParamInt(0, 1);
    f.effect.DetachEffectFromSurface();  // not attached: nothing
    EXPECT_EQ(f.TakeCalls(), (Calls{"attach"}));
}

// Only real changes of the stored value reach the surface; the extra value,
// surface parameters and records never do.
TEST(Effect, NotificationsOnlyOnRealChanges) {
    Fixture f;
    CEffectEx& e = f.effect;
    e.SetParamInt(0, 4);  // before attaching: no one to tell
    ASSERT_TRUE(e.AttachEffectToSurface(&f.handle));
    f.TakeCalls();

    e.SetParamInt(0, 4);      // same value
    e.SetParamFloat(0, 4.7f);  // truncates to the same 4
    e.SetParamInt(0, 5);      // change
    e.SetParamFloat(1, 0.0f);  // a new float parameter is already 0.0
    e.SetParamInt(1, 2);      // change: 2.0
    e.SetParamFloat(1, 2.0f);  // same
    e.SetParamFloat(1, 2.5f);  // change
    e.SetParamInt(2, 0x123456);
    e.SetParamInt(2, 0x123456);
    e.SetParamInt(EFFECT_INDEX_EXTRA, 99);
    int target = 0;
    e.SetParamSurface(3, &target);
    e.SetParamSurface(EFFECT_INDEX_RECORD_COUNT, reinterpret_cast<void*>(2));
    e.SetParamInt(4, 1);  // out of range
    EXPECT_EQ(f.TakeCalls(), (Calls{"changed 0", "changed 1", "changed 1", "changed 2"}));
}

TEST(Effect, RecordsAreAllocatedAndFilledWithCheckedCounts) {
    CEffectEx e;
    e.SetParamSurface(EFFECT_INDEX_EXTRA, nullptr);  // no records yet: nothing
    e.SetParamSurface(EFFECT_INDEX_RECORD_COUNT, reinterpret_cast<void*>(3));
    ASSERT_EQ(e.recordCount, 3);
    ASSERT_NE(e.records, nullptr);
    for (int i = 0; i < 84; ++i) ASSERT_EQ(e.records[i], 0) << i;

    uint8_t source[84 + 16];
    for (int i = 0; i < 100; ++i) source[i] = static_cast<uint8_t>(i + 1);
    e.SetParamSurface(EFFECT_INDEX_EXTRA, source);
    EXPECT_EQ(std::memcmp(e.records, source, 84), 0);
    e.SetParamSurface(EFFECT_INDEX_EXTRA, nullptr);  // nothing to copy from
    EXPECT_EQ(e.records[83], 84);

    // Counts that are negative or whose size does not fit leave the records.
    uint8_t* kept = e.records;
    for (intptr_t bad : {intptr_t{-1}, intptr_t{-28}, intptr_t{0x7FFFFFFF},
                         intptr_t{0x9249249} + 1, INTPTR_MAX, INTPTR_MIN}) {
        e.SetParamSurface(EFFECT_INDEX_RECORD_COUNT, reinterpret_cast<void*>(bad));
        EXPECT_EQ(e.recordCount, 3) << bad;
        EXPECT_EQ(e.records, kept) << bad;
    }
    // A new count replaces the block, zero frees it.
    e.SetParamSurface(EFFECT_INDEX_RECORD_COUNT, reinterpret_cast<void*>(1));
    EXPECT_EQ(e.recordCount, 1);
    EXPECT_EQ(e.records[0], 0);
    e.SetParamSurface(EFFECT_INDEX_RECORD_COUNT, nullptr);
    EXPECT_EQ(e.recordCount, 0);
    EXPECT_EQ(e.records, nullptr);
    EXPECT_EQ(_heapchk(), _HEAPOK);
}

// Destruction tells the surface first, while the parameters are still there.
TEST(Effect, DestructionDetachesBeforeFreeing) {
    TestSurfaceLog log;
    {
        cSurface handle;
        cSurface::SetImplementation(handle, new EffectSurface(&log, 5));
        CEffectEx* e = CEffectEx::NewEffect();
        ASSERT_EQ(e->InitEffect("fx", 0, 0, 4, kNames, kTypes), 1);
        ASSERT_TRUE(e->AttachEffectToSurface(&handle));
        e->SetParamInt(0, 31);
        CEffectEx::DeleteEffect(e);
    }
    // The handle's own end notice comes last.
    EXPECT_EQ(log.calls,
              (Calls{"attach", "changed 0", "detach p0=31", "notify-destroyed 0 0"}));
    EXPECT_EQ(log.live, 0);
}

// A copy shares the parameter table and records with its source; either one
// can be deleted first and the last frees the blocks, once.
TEST(Effect, CopiesShareTheirBlocksAndDeleteInEitherOrder) {
    for (bool copyFirst : {true, false}) {
        SCOPED_TRACE(copyFirst ? "copy deleted first" : "source deleted first");
        CEffectEx* source = CEffectEx::NewEffect();
        ASSERT_EQ(source->InitEffect("fx", 3, 0, 4, kNames, kTypes), 1);
        source->SetParamSurface(EFFECT_INDEX_RECORD_COUNT, reinterpret_cast<void*>(2));
        source->SetColorWord(0x7F000000);
        CEffectEx* copy = new CEffectEx(*source);
        EXPECT_EQ(copy->paramTable, source->paramTable);
        EXPECT_EQ(copy->records, source->records);
        EXPECT_EQ(copy->GetColorWord(), 0x7F000000);
        EXPECT_EQ(copy->GetEffectValue(), 3);
        EXPECT_EQ(SharedBlockHolders(source->paramTable), 2u);
        EXPECT_EQ(SharedBlockHolders(source->records), 2u);
        copy->SetParamInt(0, 12);  // shared: the source sees it
        EXPECT_EQ(source->GetParamInt(0), 12);

        CEffectEx* first = copyFirst ? copy : source;
        CEffectEx* second = copyFirst ? source : copy;
        CEffectEx::DeleteEffect(first);
        EXPECT_EQ(SharedBlockHolders(second->paramTable), 1u);
        EXPECT_EQ(SharedBlockHolders(second->records), 1u);
        EXPECT_EQ(second->GetParamInt(0), 12);
        CEffectEx::DeleteEffect(second);
        EXPECT_EQ(_heapchk(), _HEAPOK);
    }
}

TEST(Effect, AssignmentSharesAndReleases) {
    CEffectEx a, b;
    ASSERT_EQ(a.InitEffect("a", 1, 0, 2, kNames, kTypes), 1);
    ASSERT_EQ(b.InitEffect("b", 2, 0, 4, kNames, kTypes), 1);
    quarls::EffectParameter* bTable = b.paramTable;
    CEffectEx keepB(b);  // holds b's table so its release can be seen
    ASSERT_EQ(SharedBlockHolders(bTable), 2u);
    b = a;
    EXPECT_EQ(SharedBlockHolders(bTable), 1u);
    EXPECT_EQ(b.paramTable, a.paramTable);
    EXPECT_EQ(SharedBlockHolders(a.paramTable), 2u);
    EXPECT_STREQ(b.source, "a");
    EXPECT_EQ(b.GetParamCount(), 2);
    b = b;  // self-assignment keeps everything
    EXPECT_EQ(SharedBlockHolders(a.paramTable), 2u);

    // Records replaced on one holder leave the other's in place.
    a.SetParamSurface(EFFECT_INDEX_RECORD_COUNT, reinterpret_cast<void*>(1));
    b = a;
    b.SetParamSurface(EFFECT_INDEX_RECORD_COUNT, reinterpret_cast<void*>(4));
    EXPECT_EQ(a.recordCount, 1);
    EXPECT_EQ(b.recordCount, 4);
    EXPECT_NE(a.records, b.records);
    EXPECT_EQ(SharedBlockHolders(a.records), 1u);
}

// A second initialisation lets go of the first table; a copy holding it
// keeps it alive.
TEST(Effect, ReinitialisationReleasesTheFirstTable) {
    CEffectEx e;
    ASSERT_EQ(e.InitEffect("one", 0, 0, 3, kNames, kTypes), 1);
    e.SetParamInt(0, 6);
    CEffectEx copy(e);
    quarls::EffectParameter* first = e.paramTable;
    ASSERT_EQ(SharedBlockHolders(first), 2u);
    ASSERT_EQ(e.InitEffect("two", 0, 0, 2, kNames, kTypes), 1);
    EXPECT_NE(e.paramTable, first);
    EXPECT_EQ(SharedBlockHolders(first), 1u);
    EXPECT_EQ(e.GetParamInt(0), 0);
    EXPECT_EQ(copy.GetParamInt(0), 6);
    ASSERT_EQ(e.InitEffect("three", 0, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(e.paramTable, nullptr);
}

// Copies of an attached effect carry the attachment; each one leaves the
// surface when it goes.
TEST(Effect, CopiesOfAnAttachedEffectDetachEach) {
    Fixture f;
    ASSERT_TRUE(f.effect.AttachEffectToSurface(&f.handle));
    f.effect.SetParamInt(0, 2);
    {
        CEffectEx copy(f.effect);
        EXPECT_EQ(copy.GetEffectHandle(), 77);
        copy.SetParamInt(0, 3);
    }
    f.effect.DetachEffectFromSurface();
    EXPECT_EQ(f.TakeCalls(), (Calls{"attach", "changed 0", "changed 0", "detach p0=3",
                                     "detach p0=3"}));
}

}  // namespace
