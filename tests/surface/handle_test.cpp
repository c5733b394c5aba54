// The handle's lifecycle: unattached handles, attachment, copies, heap
// handles and destruction notices.
#include <gtest/gtest.h>

#include "core/portable/file_errors.h"
#include "surface/surface.h"
#include "tests/support/test_surface.h"

namespace {

// An unattached handle points at the shared error surface, so every query gives zeros. GetInfo
// fails, yet it still writes 0 into the width and depth it is given. A depth of 0 still counts as
// paletted.
TEST(Handle, NewHandleIsUnattachedAndInert) {
    cSurface s;
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.GetWidth(), 0);
    EXPECT_EQ(s.GetHeight(), 0);
    EXPECT_EQ(s.GetDepth(), 0);
    EXPECT_TRUE(s.IsPaletted());
    EXPECT_EQ(s.GetType(), 0);
    EXPECT_EQ(s.GetDriver(), 0);
    EXPECT_EQ(s.GetErrorCode(), 0u);
    EXPECT_EQ(s.originX, 0);
    EXPECT_EQ(s.originY, 0);
    int32_t w = -1, h = -1, bpp = -1;
    EXPECT_FALSE(s.GetInfo(&w, &h, &bpp));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(bpp, 0);
    // Gives back the error surface, not null.
    EXPECT_EQ(cSurface::GetImplementation(s), s.impl);
}

TEST(Handle, EveryHandleSharesOneErrorSurface) {
    cSurface a, b;
    cSurface* heap = cSurface::NewSurface();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(a.impl, b.impl);
    EXPECT_EQ(a.impl, heap->impl);
    cSurface::DeleteSurface(heap);
}

// Passing the pointer already attached does nothing. A different pointer deletes the old one
// through its ScalarDeletingDestructor, and null deletes the current one, leaving the handle
// unattached.
TEST(Handle, SetImplementationDeletesTheReplacedOne) {
    TestSurfaceLog log;
    cSurface s;
    auto* first = new TestSurface(&log, 1, 16, 1);
    cSurface::SetImplementation(s, first);
    EXPECT_TRUE(s.IsValid());
    cSurface::SetImplementation(s, first);  // same one: nothing happens
    EXPECT_EQ(log.live, 1);
    cSurface::SetImplementation(s, new TestSurface(&log, 1, 16, 2));
    EXPECT_EQ(log.live, 1);
    EXPECT_EQ(log.calls.back(), "destroy 1");
    cSurface::SetImplementation(s, nullptr);
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(log.live, 0);
}

TEST(Handle, DestructionNotifiesThenDeletes) {
    TestSurfaceLog log;
    auto* impl = new TestSurface(&log, 1, 32, 7);
    cSurface* seen = nullptr;
    {
        cSurface s;
        cSurface::SetImplementation(s, impl);
        seen = &s;
    }
    // Exactly two calls: the notice, with code 0 and extra 0, comes before the deletion.
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0], "notify-destroyed 0 0");
    EXPECT_EQ(log.calls[1], "destroy 7");
    EXPECT_EQ(log.live, 0);
    (void)seen;
}

TEST(Handle, HeapHandlesNotifyAndFree) {
    TestSurfaceLog log;
    cSurface* a = cSurface::NewSurface();
    cSurface* b = cSurface::NewSurface();
    cSurface* c = cSurface::NewSurface();
    auto* ia = new TestSurface(&log, 1, 8, 1);
    cSurface::SetImplementation(*a, ia);
    cSurface::SetImplementation(*b, new TestSurface(&log, 1, 8, 2));
    cSurface::SetImplementation(*c, new TestSurface(&log, 1, 8, 3));

    cSurface::DeleteSurface(a);
    EXPECT_EQ(log.calls[0], "notify-destroyed 0 0");
    EXPECT_EQ(log.calls[1], "destroy 1");
    // Also deletes b's implementation, so only c's is left alive.
    cSurface::FreeSurface(b);
    EXPECT_EQ(log.live, 1);

    c->DisposeSurface(c);  // never disposes itself
    c->DisposeSurface(nullptr);
    EXPECT_EQ(log.live, 1);
    cSurface holder;
    // Disposing another handle deletes it together with its implementation.
    holder.DisposeSurface(c);
    EXPECT_EQ(log.live, 0);

    cSurface::DeleteSurface(nullptr);  // null is ignored
}

// Create from an unattached prototype fails and records FILE_ERR_NOMEM.
TEST(Handle, DeleteAndClearDetachWithoutNotice) {
    TestSurfaceLog log;
    cSurface s;
    cSurface proto;  // unattached: Create fails and records the error
    s.Create(4, 4, proto);
    EXPECT_EQ(s.GetErrorCode(), FILE_ERR_NOMEM);

    cSurface::SetImplementation(s, new TestSurface(&log, 1, 8, 1));
    // Delete only destroys; no notice is sent and the recorded error stays.
    s.Delete();
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(log.calls, std::vector<std::string>{"destroy 1"});
    EXPECT_EQ(s.GetErrorCode(), FILE_ERR_NOMEM);  // Delete keeps the error

    cSurface::SetImplementation(s, new TestSurface(&log, 1, 8, 2));
    // Clear also detaches, returns 0 and resets the error code.
    EXPECT_EQ(s.Clear(), 0);
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.GetErrorCode(), 0u);
    EXPECT_EQ(log.live, 0);
}

TEST(Handle, CloneFromUnattachedKeepsStateAndError) {
    cSurface unattached, s, proto;
    // Cloning from an unattached source returns null and keeps whatever error was already
    // recorded; here there is none.
    EXPECT_EQ(s.Clone(unattached, -1, -1), nullptr);
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.GetErrorCode(), 0u);  // no error recorded

    s.Create(1, 1, proto);  // records FILE_ERR_NOMEM
    EXPECT_EQ(s.Clone(unattached, 10, 10), nullptr);
    EXPECT_EQ(s.GetErrorCode(), FILE_ERR_NOMEM);
}

TEST(Handle, CloneCopiesOrStretchesBySize) {
    struct Case {
        int32_t w, h;
        const char* create;
        const char* transfer;
    };
    // If either size is -1, the source's own size is used and its pixels are blitted with flags 2.
    // Otherwise a surface of the given size is made, each side clamped to at least 1, and the
    // source is stretched into it with flags 4. For example, {0, -3} gives 1x1. The new surface
    // always comes from the source's CreateCompatible (tag 5).
    const Case cases[] = {
        {-1, -1, "create 5 30x20", "blit 0,0,0,0,30,20,0,0,0,2"},
        {100, -1, "create 5 30x20", "blit 0,0,0,0,30,20,0,0,0,2"},  // one size given: a copy
        {-1, 7, "create 5 30x20", "blit 0,0,0,0,30,20,0,0,0,2"},
        {60, 10, "create 5 60x10", "stretch 0,0,60,10,0,0,30,20,0,0,0,4"},
        {0, -3, "create 5 1x1", "stretch 0,0,1,1,0,0,30,20,0,0,0,4"},  // sizes below 1 clamp
    };
    for (const Case& c : cases) {
        TestSurfaceLog log;
        cSurface src, dst;
        auto* impl = new TestSurface(&log, 1, 24, 5);
        impl->width = 30;
        impl->height = 20;
        cSurface::SetImplementation(src, impl);
        cSurface::SetImplementation(dst, new TestSurface(&log, 1, 24, 9));
        cSurfaceImplementation* made = dst.Clone(src, c.w, c.h);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(dst.impl, made);
        ASSERT_EQ(log.calls.size(), 3u);
        EXPECT_EQ(log.calls[0], c.create);
        EXPECT_EQ(log.calls[1], c.transfer);
        // dst's old implementation is deleted only after the copy has been made.
        EXPECT_EQ(log.calls[2], "destroy 9");  // the old one goes last
    }
}

TEST(Handle, CloneFailureRecordsNoMemory) {
    TestSurfaceLog log;
    cSurface src, dst;
    auto* impl = new TestSurface(&log, 1, 24, 5);
    impl->failCreate = true;
    cSurface::SetImplementation(src, impl);
    cSurface::SetImplementation(dst, new TestSurface(&log, 1, 24, 9));
    // When the source cannot create, dst loses its old implementation anyway: only the source's
    // stays alive, and NOMEM is recorded.
    EXPECT_EQ(dst.Clone(src, -1, -1), nullptr);
    EXPECT_FALSE(dst.IsValid());
    EXPECT_EQ(dst.GetErrorCode(), FILE_ERR_NOMEM);
    EXPECT_EQ(log.live, 1);
}

TEST(Handle, AssignmentFromItselfMakesAValidCopy) {
    TestSurfaceLog log;
    cSurface s;
    auto* impl = new TestSurface(&log, 1, 16, 3);
    impl->width = 12;
    impl->height = 5;
    cSurface::SetImplementation(s, impl);
    s.originX = 4;
    cSurface& self = s;
    // Assigning a handle to itself still makes a fresh copy through CreateCompatible and deletes
    // the old implementation, so live stays at 1.
    s = self;
    EXPECT_TRUE(s.IsValid());
    EXPECT_NE(s.impl, impl);
    EXPECT_EQ(s.GetWidth(), 12);
    EXPECT_EQ(s.GetHeight(), 5);
    EXPECT_EQ(s.originX, 4);  // the origin is the handle's own, not copied
    EXPECT_EQ(log.live, 1);
}

TEST(Handle, UnderlyingSurfaceIsThisOrANewOwningHandle) {
    TestSurfaceLog log;
    cSurface s;
    auto* impl = new TestSurface(&log, 1, 16, 1);
    cSurface::SetImplementation(s, impl);
    // When GetUnderlying returns the implementation itself, the handle itself is returned.
    EXPECT_EQ(s.GetUnderlyingSurface(), &s);

    impl->underlying = new TestSurface(&log, 1, 16, 2);
    // Otherwise the result is a new handle holding the underlying implementation. Disposing that
    // handle deletes the underlying implementation, bringing live back to 1.
    cSurface* under = s.GetUnderlyingSurface();
    ASSERT_NE(under, &s);
    EXPECT_EQ(under->impl, impl->underlying);
    s.DisposeSurface(under);
    EXPECT_EQ(log.live, 1);
}

TEST(Handle, AlphaSurfaceNeedsAnAlphaChannel) {
    cSurface s;
    // The unattached handle's error surface has no alpha, so no alpha surface is made.
    EXPECT_EQ(s.CreateAlphaSurface(), nullptr);
}

TEST(Handle, NotifyForwardsWithThisHandle) {
    TestSurfaceLog log;
    cSurface s;
    auto* impl = new TestSurface(&log, 1, 16, 1);
    cSurface::SetImplementation(s, impl);
    // The handle forwards its own address along with the code and extra values.
    s.NotifyHandleDestroyed(3, 4);
    EXPECT_EQ(log.calls.back(), "notify-destroyed 3 4");
    EXPECT_EQ(impl->lastNotifiedHandle, &s);
}

}  // namespace
