// CEffectEx's binary interface: the exported virtual table holds the
// exported bodies in slot order, the members exported by ordinal are the
// right ones, the layout is as drivers read it, and the bodies do nothing on
// a null object.
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "effects/effect.h"
#include "tests/support/abi_checks.h"
#include "tests/support/effects_abi.h"

namespace {

// GetModuleHandleA only finds a module that is already loaded into the process, so a null result
// fails the first assertion of each test instead of loading the library.
HMODULE Library() { return GetModuleHandleA("quarls.dll"); }

// MAKEINTRESOURCEA turns the ordinal into the form GetProcAddress takes for a lookup by number; an
// ordinal that is not exported yields null.
void* ByOrdinal(int ordinal) {
    return reinterpret_cast<void*>(GetProcAddress(Library(), MAKEINTRESOURCEA(ordinal)));
}

TEST(EffectExports, VirtualTableHoldsTheExportedBodies) {
    ASSERT_NE(Library(), nullptr);
    EXPECT_EQ(abi_check::VtableMismatches(Library(), effects_abi::kEffectTable,
                                          effects_abi::kEffectSlots,
                                          std::size(effects_abi::kEffectSlots)),
              std::vector<std::string>{});
    CEffectEx e;
    // The first pointer-sized word of a constructed object is its virtual table pointer, and it
    // must equal the table exported under its own ordinal.
    EXPECT_EQ(*reinterpret_cast<void**>(&e), ByOrdinal(effects_abi::kEffectTable));
}

TEST(EffectExports, Layout) {
    EXPECT_EQ(abi_check::LayoutMismatches(effects_abi::kLayout, std::size(effects_abi::kLayout)),
              std::vector<std::string>{});
}

// Construction, copying, assignment and destruction called by ordinal on
// raw storage, as a caller built with another compiler does.
TEST(EffectExports, LifecycleByOrdinal) {
    using Ctor = void(ABI_THISCALL*)(void*);
    using CopyCtor = void(ABI_THISCALL*)(void*, const void*);
    using Assign = void*(ABI_THISCALL*)(void*, const void*);
    using Dtor = void(ABI_THISCALL*)(void*);
    using Factory = CEffectEx* (*)();
    using Deleter = void (*)(CEffectEx*);
    auto ctor = reinterpret_cast<Ctor>(ByOrdinal(effects_abi::kDefaultConstructor));
    auto copy = reinterpret_cast<CopyCtor>(ByOrdinal(effects_abi::kCopyConstructor));
    auto assign = reinterpret_cast<Assign>(ByOrdinal(effects_abi::kAssignment));
    auto dtor = reinterpret_cast<Dtor>(ByOrdinal(effects_abi::kDestructor));
    auto factory = reinterpret_cast<Factory>(ByOrdinal(effects_abi::kNewEffect));
    auto deleter = reinterpret_cast<Deleter>(ByOrdinal(effects_abi::kDeleteEffect));
    // Every lookup is asserted before any call, because calling a null function pointer would
    // crash instead of failing the test.
    ASSERT_TRUE(ctor && copy && assign && dtor && factory && deleter);

    // Raw storage with no constructor run; the exported constructor is what turns each buffer into
    // an object.
    alignas(CEffectEx) unsigned char a[sizeof(CEffectEx)], b[sizeof(CEffectEx)],
        c[sizeof(CEffectEx)];
    ctor(a);
    auto* ea = reinterpret_cast<CEffectEx*>(a);
    EXPECT_EQ(ea->colorWord, -1);
    EXPECT_EQ(*reinterpret_cast<void**>(a), ByOrdinal(effects_abi::kEffectTable));
    const char names[] = "x\0";
    const uint8_t types[] = {1};
    ASSERT_EQ(ea->InitEffect("fx", 9, 0, 1, names, types), 1);
    // b is copy-constructed from a, so both hold the same parameter table.
    copy(b, a);
    auto* eb = reinterpret_cast<CEffectEx*>(b);
    EXPECT_EQ(eb->paramTable, ea->paramTable);
    ctor(c);
    // The exported assignment returns the address of the object assigned to.
    EXPECT_EQ(assign(c, a), c);
    EXPECT_EQ(reinterpret_cast<CEffectEx*>(c)->GetEffectValue(), 9);
    // a and c let go of the shared table first; b can still look up "x" afterwards, which shows
    // the table outlives them while b holds it.
    dtor(a);
    dtor(c);
    EXPECT_EQ(eb->FindParam("X"), 0);
    dtor(b);

    CEffectEx* made = factory();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetColorWord(), -1);
    deleter(made);
    // Passing null to the exported deleter must return without doing anything.
    deleter(nullptr);
}

// Every operation called through its exported body on a null object does
// nothing and reads 0 (FindParam: -1, not found).
TEST(EffectExports, NullObjectIsHarmless) {
    using IntOfIndex = int32_t(ABI_THISCALL*)(void*, int32_t);
    using IntOfVoid = int32_t(ABI_THISCALL*)(void*);
    using SetInt = void(ABI_THISCALL*)(void*, int32_t, int32_t);
    using SetPtr = void(ABI_THISCALL*)(void*, int32_t, void*);
    using Find = int32_t(ABI_THISCALL*)(void*, const char*);
    using Init = int32_t(ABI_THISCALL*)(void*, const char*, int32_t, uint32_t, int32_t,
                                        const char*, const uint8_t*);
    // Each of these getters, called with a null object, returns 0 instead of reading through the
    // pointer.
    const int getters[] = {878, 974, 882, 985, 976, 991};
    for (int ordinal : getters)
        EXPECT_EQ(reinterpret_cast<IntOfVoid>(ByOrdinal(ordinal))(nullptr), 0) << ordinal;
    for (int ordinal : {896, 895})
        EXPECT_EQ(reinterpret_cast<IntOfIndex>(ByOrdinal(ordinal))(nullptr, -2), 0) << ordinal;
    // The setters and the void call return nothing, so the check is that they return without
    // faulting.
    reinterpret_cast<SetInt>(ByOrdinal(954))(nullptr, 0, 1);
    reinterpret_cast<SetPtr>(ByOrdinal(1007))(nullptr, -1, reinterpret_cast<void*>(4));
    reinterpret_cast<void(ABI_THISCALL*)(void*)>(ByOrdinal(929))(nullptr);
    EXPECT_EQ(reinterpret_cast<Find>(ByOrdinal(894))(nullptr, "a"), -1);
    // On a null object, initialisation returns 0 as a failure, where a successful InitEffect
    // returns 1.
    EXPECT_EQ(reinterpret_cast<Init>(ByOrdinal(913))(nullptr, "fx", 0, 0, 1, "a\0", nullptr), 0);
}

}  // namespace
