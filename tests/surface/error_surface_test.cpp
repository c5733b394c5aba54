// The shared null implementation: every operation fails and nothing changes
// it.
#include <gtest/gtest.h>

#include "tests/support/abi_checks.h"

#include <cstring>
#include <vector>

#include "surface/surface.h"

namespace {

// Snapshot of the fields (everything after the virtual table pointer).
std::vector<uint8_t> Fields(cSurfaceImplementation* impl) {
    // The comparison is byte for byte, so a change to any byte after the table pointer fails the
    // test.
    auto* p = reinterpret_cast<uint8_t*>(impl) + sizeof(void*);
    return std::vector<uint8_t>(p, p + sizeof(cSurfaceImplementation) - sizeof(void*));
}

// Both handles are unattached, so s.impl and other.impl are the same shared error surface. Blit
// and Stretch therefore target that surface itself.
TEST(ErrorSurface, EveryOperationFailsAndChangesNothing) {
    cSurface s, other;
    cSurfaceImplementation* e = s.impl;
    // Taken before any call so every change made below would show.
    const auto before = Fields(e);
    uint32_t value = 77;
    uint8_t alpha[16] = {1, 2, 3};
    RECT r{};
    int32_t x = 5, y = 5, w = 5, h = 5;

    EXPECT_EQ(e->CreateCompatible(10, 10), nullptr);
    EXPECT_FALSE(e->Lock());
    EXPECT_EQ(e->GetDC(), nullptr);
    EXPECT_FALSE(e->GetPixelRGB(0, 0, &value));
    EXPECT_FALSE(e->GetPixelNative(0, 0, &value));
    EXPECT_FALSE(e->Blit(other.impl, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0));
    EXPECT_FALSE(e->Stretch(other.impl, 0, 0, 2, 2, 0, 0, 1, 1, 0, 0, 0, 0));
    EXPECT_FALSE(e->MoveRect(0, 0, 1, 1, 1, 1));
    EXPECT_FALSE(e->FillRectRGB(0, 0, 1, 1, 0xFFFFFF));
    EXPECT_FALSE(e->FillRectNative(0, 0, 1, 1, 1));
    EXPECT_FALSE(e->FillRectModulated(0, 0, 1, 1, 0xFFFFFF, 0, 0xFFFFFFFF));
    EXPECT_FALSE(e->ReverseX(0, 0, 1, 1));
    EXPECT_FALSE(e->ReverseY(0, 0, 1, 1));
    EXPECT_FALSE(e->Rotate90(other.impl, 0));
    EXPECT_FALSE(e->RotateAngle(other.impl, 45.0f, 0, 0, 0));
    EXPECT_FALSE(e->GetOpaqueRect(&r));
    EXPECT_FALSE(e->IsTransparent());
    EXPECT_FALSE(e->IsOpaque());
    EXPECT_FALSE(e->ReplaceColor(1, 2));
    EXPECT_FALSE(e->TextOutA("x", 1, 0, 0, 0, nullptr, 0, nullptr, 0, 0, 0, 0));
    EXPECT_FALSE(e->SetPalette(nullptr, 0));
    EXPECT_EQ(e->GetPalette(), nullptr);
    EXPECT_EQ(e->GetPaletteEntries(nullptr, 0, 256), 0);
    EXPECT_EQ(e->GetIndexColor(3), 0u);
    EXPECT_FALSE(e->AttachWindow(nullptr));
    EXPECT_FALSE(e->SetDisplayMode(nullptr, 640, 480, 16));
    // The error surface reports kind 1, even though it is not attached to anything real.
    EXPECT_EQ(e->GetKind(), 1);
    EXPECT_EQ(e->DriverOp10(), 0);
    EXPECT_FALSE(e->InitPrototype(16));
    EXPECT_FALSE(e->Reallocate(10, 10));
    EXPECT_EQ(e->CreateMask(nullptr, 0), 0u);

    // Operations that would change a real surface leave the shared one alone.
    e->SetTransparentColor(0x123456);
    e->SetClipRect(1, 2, 3, 4);
    e->SetDepth(32);
    e->SetPixelNative(0, 0, 9);
    e->SetOpaque(1);
    EXPECT_EQ(e->CreateAlpha(), nullptr);
    e->AttachAlpha(alpha, 4);
    EXPECT_EQ(e->SetAlpha(alpha, 4), 0);
    e->PremultiplyAlpha();
    // The outputs start at 5 and are not checked; only the surface's own fields matter here.
    e->GetClipRect(&x, &y, &w, &h);
    // Checked after all the setters above, so any one of them writing a field fails here.
    EXPECT_EQ(Fields(e), before);
    EXPECT_EQ(e->GetTransparentColor(), 0u);
    EXPECT_FALSE(e->HasAlpha());
}

// Destruction sends the notice even to the error surface: swap in a copy of
// its virtual table whose notification slot records the call.
int g_notices = 0;
// Last handle passed to the patched slot; the heap handle's notice comes last, so it is the one
// left here.
cSurface* g_noticeHandle = nullptr;
// Stands in for the member call: the object argument is ignored. It counts only notices with code
// 0 and extra 0, the values destruction sends.
void ABI_THISCALL RecordNotice(void*, int32_t code, cSurface* handle, int32_t extra) {
    if (code == 0 && extra == 0) ++g_notices;
    g_noticeHandle = handle;
}

TEST(ErrorSurface, DestroyingAnUnattachedHandleNotifiesIt) {
    cSurface probe;
    // probe is unattached, so this is the shared error surface. Swapping its table pointer
    // redirects calls made for every unattached handle.
    void** object = reinterpret_cast<void**>(probe.impl);
    void** table = static_cast<void**>(object[0]);
    // Copies 113 entries of the original table and replaces only slot 101, the notification slot,
    // so every other call still reaches the real bodies.
    std::vector<void*> patched(table, table + 113);
    patched[101] = reinterpret_cast<void*>(&RecordNotice);
    object[0] = patched.data();
    cSurface* address = nullptr;
    {
        cSurface s;
        address = &s;
    }
    cSurface* heap = cSurface::NewSurface();
    cSurface::DeleteSurface(heap);
    // Restored before probe goes out of scope, so probe's own notice reaches the real body. That
    // keeps the expected count at 2: the stack handle and the heap handle.
    object[0] = table;
    EXPECT_EQ(g_notices, 2);
    EXPECT_EQ(g_noticeHandle, heap);
    (void)address;
}

}  // namespace
