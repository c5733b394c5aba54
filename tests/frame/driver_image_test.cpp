// Bank images handed out as surfaces and copied into display drivers. A
// private library copy runs with the fake image driver of modules/ beside it
// under the three driver names; each test has one application whose image
// table it fills with 32-bit entries (plain, run-length, LZ4 bodies with
// alpha bytes) and calls the exported GetImageSurface, ReleaseImageSurface
// and GetDriverImage. The fake counts what it is asked and keeps what it is
// given; when the application is destroyed, every copy, atlas and atlas image
// must have been given back.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "frame/app_bank.h"
#include "frame/app_record.h"
#include "render/portable/image_entry.h"
#include "surface/surface.h"
#include "tests/frame/modules/image_driver_control.h"
#include "tests/support/library_copy.h"

namespace {

using quarls::ImageEntryHeader;

// ---- image entries ----

constexpr int32_t kDepthCode32 = 8;
// Entry writes it into every header as the transparent colour and RunLengthData skips it;
// RandomImage makes about one pixel in three equal to it.
constexpr uint32_t kKey = 0x00FF00FF;  // magenta: the same word as RGB value and native pixel

// A 32-bit image: native pixels (blue in the low byte), some equal to the
// key, and optionally an alpha plane (rows of the width rounded up to 4).
struct TestImage {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> alpha;
    // Pixels are row-major with no padding between rows.
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * w + x]; }
    // The width rounded up to a multiple of 4: 37 gives 40 and 13 gives 16.
    int32_t AlphaPitch() const { return (w + 3) & ~3; }
};

// The same seed always gives the same image. Colours keep their top byte 0, as the key does, so
// Shows can compare them with the low 24 bits of a surface pixel. The alpha plane's row padding
// stays 0.
TestImage RandomImage(int32_t w, int32_t h, uint32_t seed, bool withAlpha) {
    std::mt19937 random(seed);
    TestImage im;
    im.w = w, im.h = h;
    im.pixels.resize(size_t(w) * h);
    // Roughly one pixel in three is the key, so run-length rows get skips and runs of varying
    // length.
    for (uint32_t& p : im.pixels) p = random() % 3 == 0 ? kKey : random() & 0xFFFFFF;
    if (withAlpha) {
        im.alpha.assign(size_t(im.AlphaPitch()) * h, 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                im.alpha[size_t(y) * im.AlphaPitch() + x] = uint8_t(random());
    }
    return im;
}

// A large image cheap to make: a gradient without key pixels.
TestImage PatternImage(int32_t w, int32_t h) {
    TestImage im;
    im.w = w, im.h = h;
    im.pixels.resize(size_t(w) * h);
    for (size_t i = 0; i < im.pixels.size(); ++i)
        im.pixels[i] = uint32_t(i * 2654435761u) & 0x7FFFFF;
    return im;
}

void Append(std::vector<uint8_t>& out, const void* bytes, size_t n) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), b, b + n);
}
void AppendWord(std::vector<uint8_t>& out, uint32_t word) { Append(out, &word, 4); }

// The plain body: every pixel row after row, then the alpha plane when the image has one.
std::vector<uint8_t> PlainData(const TestImage& im) {
    std::vector<uint8_t> data;
    Append(data, im.pixels.data(), im.pixels.size() * 4);
    Append(data, im.alpha.data(), im.alpha.size());
    return data;
}

// The stored run-length form: per row (skip, run) pairs keyed by kKey, with
// counts above 255 split, then the alpha plane.
std::vector<uint8_t> RunLengthData(const TestImage& im) {
    std::vector<uint8_t> control;
    std::vector<uint32_t> stored;
    std::vector<uint32_t> rowTable;
    // A count of 256 or more goes out as 255, then a 0 for the other kind of count, then the rest.
    // For example, 600 is written as 255, 0, 255, 0, 90.
    auto count = [&control](uint32_t n) {
        for (; n >= 256; n -= 255) control.insert(control.end(), {255, 0});
        control.push_back(uint8_t(n));
    };
    for (int32_t y = 0; y < im.h; ++y) {
        // Each row's starting offsets into the control bytes and into the stored pixels; the loop
        // below turns them into offsets from the row table.
        rowTable.push_back(uint32_t(control.size()));
        rowTable.push_back(uint32_t(stored.size() * 4));
        int32_t x = 0;
        // A do-while, so a row that is all key pixels still gets one pair with a run of 0, and a
        // row that ends in key pixels ends with a run of 0.
        do {
            uint32_t skip = 0, run = 0;
            for (; x < im.w && im.At(x, y) == kKey; ++x) ++skip;
            count(skip);
            for (; x < im.w && im.At(x, y) != kKey; ++x, ++run) stored.push_back(im.At(x, y));
            count(run);
        } while (x < im.w);
    }
    // Two words per row, so an 11-row image has an 88-byte row table.
    const uint32_t tableBytes = 8 * uint32_t(im.h);
    const uint32_t controlBytes = uint32_t(control.size());
    std::vector<uint8_t> data;
    // The first word is the size of the whole run-length part, this word included and the alpha
    // plane left out.
    AppendWord(data, 4 + tableBytes + controlBytes + uint32_t(stored.size() * 4));
    for (size_t r = 0; r < rowTable.size(); r += 2) {
        // Offsets count from the start of the row table: the control bytes begin right after it
        // and the stored pixels after the control bytes. For 11 rows, row 0's control offset is
        // 88.
        AppendWord(data, tableBytes + rowTable[r]);
        AppendWord(data, tableBytes + controlBytes + rowTable[r + 1]);
    }
    Append(data, control.data(), control.size());
    Append(data, stored.data(), stored.size() * 4);
    Append(data, im.alpha.data(), im.alpha.size());
    return data;
}

// An LZ4 body (the unpacked size, then one block) holding the pixels with
// their alpha in the fourth byte, red first or blue first. The block is a
// single run of literals, which every LZ4 decoder reads.
std::vector<uint8_t> FourthByteAlphaData(const TestImage& im, bool redFirst) {
    // Reads the alpha plane for every pixel, so only images made with alpha may use this form.
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < im.h; ++y)
        for (int32_t x = 0; x < im.w; ++x) {
            const uint32_t p = im.At(x, y);
            const uint8_t r = uint8_t(p >> 16), g = uint8_t(p >> 8), b = uint8_t(p);
            const uint8_t a = im.alpha[size_t(y) * im.AlphaPitch() + x];
            // The two orders differ only in where red and blue go; green and alpha sit in the same
            // place in both.
            const uint8_t pixel[4] = {redFirst ? r : b, g, redFirst ? b : r, a};
            Append(bytes, pixel, 4);
        }
    std::vector<uint8_t> data;
    AppendWord(data, uint32_t(bytes.size()));
    size_t n = bytes.size();
    // An LZ4 token whose high nibble is the literal count, where 15 means more bytes follow. Each
    // extra byte adds its value, and a byte below 255 ends the count. 756 bytes give 0xF0, 255,
    // 255, 231 (15 + 255 + 255 + 231); an n - 15 of exactly 255 gives 255 and then 0.
    data.push_back(uint8_t(n < 15 ? n << 4 : 0xF0));
    if (n >= 15)
        for (n -= 15;; n -= 255) {
            data.push_back(uint8_t(n < 255 ? n : 255));
            if (n < 255) break;
        }
    // No match part follows the literals, which LZ4 allows for the last sequence of a block.
    Append(data, bytes.data(), bytes.size());
    return data;
}

// The header, then the body. The alpha flag is added whenever the image has an alpha plane, on top
// of the form's own flags.
std::vector<uint8_t> Entry(const TestImage& im, uint32_t flags, const std::vector<uint8_t>& data) {
    ImageEntryHeader header{};
    header.headerSize = quarls::kImageEntryHeaderSize;
    header.dataSize = int32_t(data.size());
    header.referenceCount = 1;
    header.width = im.w;
    header.height = im.h;
    header.depthCode = kDepthCode32;
    header.flags = flags | (im.alpha.empty() ? 0u : uint32_t(quarls::IMAGE_ALPHA));
    header.transparentColor = kKey;
    std::vector<uint8_t> entry;
    Append(entry, &header, sizeof header);
    Append(entry, data.data(), data.size());
    return entry;
}

enum class Form { kPlain, kRunLength, kRgba, kAlphaInPixels };

// kRgba and kAlphaInPixels read the alpha plane, so they need an image made with alpha.
std::vector<uint8_t> EntryOf(const TestImage& im, Form form) {
    switch (form) {
        case Form::kPlain: return Entry(im, 0, PlainData(im));
        case Form::kRunLength: return Entry(im, quarls::IMAGE_RUNLENGTH, RunLengthData(im));
        case Form::kRgba:
            return Entry(im, quarls::IMAGE_LZ4 | quarls::IMAGE_RGBA, FourthByteAlphaData(im, true));
        case Form::kAlphaInPixels:
            return Entry(im, quarls::IMAGE_LZ4 | quarls::IMAGE_ALPHA_IN_PIXELS,
                         FourthByteAlphaData(im, false));
    }
    return {};
}

// ---- what surfaces hold ----

// Pixels and alpha of a surface with addressable rows equal to the image
// (the colour without the fourth byte).
::testing::AssertionResult Shows(cSurfaceImplementation* s, const TestImage& im) {
    if (!s || !s->firstRow) return ::testing::AssertionFailure() << "no pixels";
    if (s->width != im.w || s->height != im.h)
        return ::testing::AssertionFailure() << "size " << s->width << " x " << s->height;
    for (int32_t y = 0; y < im.h; ++y)
        for (int32_t x = 0; x < im.w; ++x) {
            uint32_t p;
            std::memcpy(&p, s->firstRow + ptrdiff_t(y) * s->pitch + 4 * x, 4);
            if ((p & 0xFFFFFF) != im.At(x, y))
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << ": " << std::hex << p << " for "
                       << im.At(x, y) << std::dec << " (" << s->bitsPerPixel << " bits, pitch "
                       << s->pitch << ")";
        }
    if (im.alpha.empty()) return ::testing::AssertionSuccess();
    if (!s->alphaFirstRow) return ::testing::AssertionFailure() << "no alpha channel";
    for (int32_t y = 0; y < im.h; ++y)
        for (int32_t x = 0; x < im.w; ++x)
            if (s->alphaFirstRow[ptrdiff_t(y) * s->alphaPitch + x] !=
                im.alpha[size_t(y) * im.AlphaPitch() + x])
                return ::testing::AssertionFailure() << "alpha " << x << "," << y;
    return ::testing::AssertionSuccess();
}

FakeImageSurface* Fake(cSurfaceImplementation* s) { return FakeImageSurface::Of(s); }

// ---- the fixture ----

enum : uint16_t {
    // Depth code 8 with the driver bit, and for kMode6 and kMode7 a preference bit too. The tests
    // show these three giving copies of kinds kCopy5, kCopy6 and kCopy7, while kNoDriver gives
    // none.
    kMode5 = kDepthCode32 | APP_MODE_DRIVER,
    kMode6 = kDepthCode32 | APP_MODE_DRIVER | APP_MODE_PREFER_D3D8,
    kMode7 = kDepthCode32 | APP_MODE_DRIVER | APP_MODE_PREFER_D3D11,
    kNoDriver = kDepthCode32,
};
// Flags of GetDriverImage. kKeep stamps no use and keeps the item from expiring. kOwn asks for a
// copy of its own instead of an atlas place.
enum : uint32_t { kKeep = 1, kOwn = 2 };
// Kinds of the fake's surfaces: copies of their own (type 7) by driver,
// atlases, atlas images, and the library's image surfaces.
enum : int32_t { kCopy5 = 12, kCopy6 = 16, kCopy7 = 24, kAtlas = 25, kPlace = 26, kImage = 1 };

class DriverImages : public ::testing::Test {
protected:
    void SetUp() override {
        char text[32];
        // The control block's address travels in hex through an environment variable, so the fake
        // modules can reach the counters and settings each test changes.
        std::snprintf(text, sizeof(text), "%llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&control)));
        SetEnvironmentVariableA(kFakeImageDriverVariable, text);
        // The same fake module is added under each of the three driver names.
        for (const wchar_t* name : {L"quarld3d9.dll", L"quarld3d8.dll", L"quarld3d11.dll"})
            ASSERT_TRUE(lib.AddModule(L"fake_image_driver.dll", name));
        ASSERT_TRUE(lib.Load());
        lib.Proc<void (*)()>(594)();  // InitSurfaceLibrary
        // Asking ordinal 172 for a 32-bit driver prototype of each driver checks that each name
        // loaded and answers with its own copy kind.
        auto prototype = lib.Proc<BOOL (*)(cSurface**, int32_t, int32_t, int32_t)>(172);
        for (int32_t driver : {5, 6, 7}) {
            cSurface* out = nullptr;
            prototype(&out, 32, SURFACE_TYPE_DRIVER_7, driver);
            ASSERT_EQ(out->impl->GetKind(), CopyKind(driver)) << "driver " << driver;
        }
        // Ordinal 2 makes the application; every test starts in kMode7 unless it sets another
        // mode.
        app = lib.Proc<AppRecord* (*)(HINSTANCE, SharedPalette*)>(2)(nullptr, nullptr);
        ASSERT_NE(app, nullptr);
        app->displayMode = kMode7;
        getImageSurface = lib.Proc<BOOL (*)(AppRecord*, int32_t, cSurface*, int32_t)>(169);
        releaseImageSurface = lib.Proc<void (*)(cSurface*)>(170);
        getDriverImage = lib.Proc<cSurfaceImplementation* (*)(AppRecord*, int32_t, uint32_t)>(981);
        ASSERT_TRUE(getImageSurface && releaseImageSurface && getDriverImage);
    }
    void TearDown() override {
        // The handles are deleted before the application is destroyed. Only after both must every
        // fake surface kind be back to 0 live.
        handles_.clear();
        if (app) lib.Proc<void (*)(AppRecord*)>(4)(app);
        for (int kind = 0; kind < kFakeKinds; ++kind)
            EXPECT_EQ(control.live[kind], 0) << "driver surfaces of kind " << kind << " left";
        EXPECT_EQ(control.atlasesDeletedBeforeTheirImages, 0);
        // Skipped when the library never loaded, since its ordinals cannot be looked up then.
        if (lib.module()) lib.Proc<void (*)()>(461)();  // FreeSurfaceLibrary
        lib.Unload();
        EXPECT_EQ(control.prototypesDeletedByLibrary, 0);
        SetEnvironmentVariableA(kFakeImageDriverVariable, nullptr);
    }
    // Driver 7, and any other number, maps to kCopy7.
    static int32_t CopyKind(int32_t driver) {
        return driver == 5 ? kCopy5 : driver == 6 ? kCopy6 : kCopy7;
    }

    // Puts an entry into table 0 as the image loaders do: blocks on the
    // process heap, which the library frees them from.
    void PutImage(int32_t id, const std::vector<uint8_t>& entry) {
        // Table 0 is made on first use with 256 zeroed slots, so ids run from 1 to 256.
        quarls::BankTable*& table = app->bank.tables[quarls::kBankImages];
        if (!table) {
            table = static_cast<quarls::BankTable*>(
                HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY,
                          quarls::kBankTableHeaderBytes + 256 * sizeof(void*)));
            table->capacity = 256;
        }
        // Ids are one-based: id 1 is slot 0.
        ASSERT_LT(id - 1, table->capacity);
        void* item = HeapAlloc(GetProcessHeap(), 0, entry.size() + 8);
        std::memcpy(item, entry.data(), entry.size());
        // Putting an image under the same id again frees the old block first.
        if (table->slots[id - 1]) HeapFree(GetProcessHeap(), 0, table->slots[id - 1]);
        table->slots[id - 1] = item;
        // count follows the highest id put, and slots below it that were never filled stay null.
        if (table->count < id) table->count = id;
    }
    int32_t PutImage(int32_t id, const TestImage& im, Form form) {
        PutImage(id, EntryOf(im, form));
        return id;
    }
    // The entry's body, just past its header. Raw driver operations and in-place surfaces are
    // checked to point exactly here.
    const uint8_t* EntryData(int32_t id) {
        return static_cast<const uint8_t*>(app->bank.tables[quarls::kBankImages]->slots[id - 1]) +
               quarls::kImageEntryHeaderSize;
    }

    // Calls the exported GetDriverImage; flags default to 0, which is neither kKeep nor kOwn.
    cSurfaceImplementation* Driver(int32_t id, uint32_t flags = 0) {
        return getDriverImage(app, id, flags);
    }
    // Ordinal 9 gives null for an id with no item, which is how the tests see expiry and failures.
    DriverSurfaceItem* Item(int32_t id) {
        auto get = lib.Proc<void* (*)(AppRecord*, int32_t, int32_t)>(9);
        return static_cast<DriverSurfaceItem*>(get(app, quarls::kBankDriverSurfaces, id));
    }
    // Walks every slot up to capacity, so items removed below the highest id are not counted.
    int Items() {
        const quarls::BankTable* t = app->bank.tables[quarls::kBankDriverSurfaces];
        int n = 0;
        for (int32_t i = 0; t && i < t->capacity; ++i) n += t->slots[i] != nullptr;
        return n;
    }
    int Atlases() {
        int n = 0;
        // Looks at every slot of driverObjects, filled or not.
        for (void* atlas : app->driverObjects) n += atlas != nullptr;
        return n;
    }
    // The expiry callback the fake was handed with a copy of its own.
    DriverImageExpiry Expiry(cSurfaceImplementation* copy) {
        // The fake keeps the callback as an integer. It is called with a code and the application,
        // and the tests show it acting only on code 0.
        return reinterpret_cast<DriverImageExpiry>(Fake(copy)->callback);
    }

    // A heap handle of the library copy, deleted with the test.
    cSurface* Handle() {
        // Ordinal 173 makes a handle and ordinal 174 deletes it; the pair is kept so that TearDown
        // deletes the handle.
        cSurface* h = lib.Proc<cSurface* (*)()>(173)();
        handles_.emplace_back(h, lib.Proc<void (*)(cSurface*)>(174));
        return h;
    }
    bool Valid(cSurface* h) { return lib.Proc<BOOL(ABI_THISCALL*)(cSurface*)>(610)(h) != 0; }

    ImageDriverControl control;  // outlives the library copy
    LibraryCopy lib;
    AppRecord* app = nullptr;
    BOOL (*getImageSurface)(AppRecord*, int32_t, cSurface*, int32_t) = nullptr;
    void (*releaseImageSurface)(cSurface*) = nullptr;
    cSurfaceImplementation* (*getDriverImage)(AppRecord*, int32_t, uint32_t) = nullptr;

private:
    // Owns one handle. The move constructor empties its source, so the moved-from copies delete
    // nothing when handles_ grows.
    struct OwnedHandle {
        OwnedHandle(cSurface* h, void (*del)(cSurface*)) : handle(h), deleteSurface(del) {}
        OwnedHandle(OwnedHandle&& o) noexcept : handle(o.handle), deleteSurface(o.deleteSurface) {
            o.handle = nullptr;
        }
        ~OwnedHandle() {
            if (handle) deleteSurface(handle);
        }
        cSurface* handle;
        void (*deleteSurface)(cSurface*);
    };
    std::vector<OwnedHandle> handles_;  // deleted before the application
};

// ---- reuse, atlases, own surfaces ----

TEST_F(DriverImages, TheSameIdTwiceGivesTheSameSurfaceAndOneItem) {
    // In kMode7, flags 0 or kKeep give an atlas place and kOwn gives a copy of its own; the other
    // drivers always make a copy.
    struct Case {
        uint16_t mode;
        uint32_t flags;
        int32_t kind;
        Form form;
    } cases[] = {
        {kMode7, 0, kPlace, Form::kPlain},
        {kMode7, kOwn, kCopy7, Form::kPlain},
        {kMode7, kKeep, kPlace, Form::kRunLength},
        {kMode7, kOwn, kCopy7, Form::kRunLength},
        {kMode6, 0, kCopy6, Form::kRunLength},
        {kMode5, 0, kCopy5, Form::kPlain},
        {kMode5, kKeep | kOwn, kCopy5, Form::kRunLength},
    };
    // Each case uses a new id and a new image, so after each case exactly id items exist.
    int32_t id = 0;
    for (const Case& c : cases) {
        ++id;
        SCOPED_TRACE(id);
        app->displayMode = c.mode;
        const TestImage im = RandomImage(37, 11, uint32_t(id), false);
        PutImage(id, im, c.form);
        const int madeBefore = control.made[c.kind];
        cSurfaceImplementation* first = Driver(id, c.flags);
        ASSERT_NE(first, nullptr);
        // Asking again, with the same flags or with none, finds the item and makes nothing new.
        EXPECT_EQ(Driver(id, c.flags), first);
        EXPECT_EQ(Driver(id, 0), first);
        EXPECT_EQ(first->GetKind(), c.kind);
        EXPECT_EQ(control.made[c.kind], madeBefore + 1);
        EXPECT_EQ(Items(), id);
        const DriverSurfaceItem* item = Item(id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->surface, first);
        EXPECT_EQ(item->flags, c.flags);
        EXPECT_EQ(item->header.referenceCount, 1);
        // The item's header size is the whole DriverSurfaceItem, and its reference count starts at
        // 1.
        EXPECT_EQ(item->header.headerSize, int32_t(sizeof(DriverSurfaceItem)));
        // The driver got the image: run-length images as an indirect surface.
        EXPECT_TRUE(Shows(first, im));
        EXPECT_EQ(Fake(first)->sourceIndirect, c.form == Form::kRunLength);
    }
}

TEST_F(DriverImages, AFullSetOfAtlasesFallsBackToASurfaceOfItsOwn) {
    // Two places per atlas: ids 1 and 2 go in the first atlas and ids 15 and 16 in the eighth,
    // which is (id - 1) / 2.
    control.atlasPlaces = 2;
    for (int32_t id = 1; id <= 17; ++id)
        PutImage(id, RandomImage(5, 4, uint32_t(id), false), Form::kPlain);
    for (int32_t id = 1; id <= 16; ++id) {
        cSurfaceImplementation* placed = Driver(id);
        ASSERT_NE(placed, nullptr) << id;
        EXPECT_EQ(placed->GetKind(), kPlace) << id;
        EXPECT_EQ(Fake(placed)->atlas, FakeImageSurface::Of(static_cast<cSurfaceImplementation*>(
                                           app->driverObjects[(id - 1) / 2])))
            << id;
        EXPECT_EQ(Fake(placed)->notifyCalls, 0) << id;
    }
    // driverObjects holds eight atlases, all 2048 by 2048, and all of them are full after 16
    // images.
    EXPECT_EQ(Atlases(), 8);
    EXPECT_EQ(control.made[kAtlas], 8);
    for (void* atlas : app->driverObjects) {
        EXPECT_EQ(static_cast<cSurfaceImplementation*>(atlas)->width, 2048);
        EXPECT_EQ(static_cast<cSurfaceImplementation*>(atlas)->height, 2048);
    }
    const int asked = control.op105Calls;
    // The 17th image is offered once to each atlas through op105 and no atlas is added. It gets a
    // copy of its own, which alone among these images is handed the expiry callback.
    cSurfaceImplementation* own = Driver(17);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetKind(), kCopy7);
    EXPECT_EQ(control.op105Calls - asked, 8);  // every atlas asked once, none made
    EXPECT_EQ(control.made[kAtlas], 8);
    EXPECT_EQ(Fake(own)->notifyCalls, 1);
    EXPECT_EQ(Items(), 17);
}

TEST_F(DriverImages, AnAtlasThatCannotBeMadeFallsBackToASurfaceOfItsOwn) {
    // With atlases refused, none is made and no placement is ever asked for.
    control.refuse = FAKE_REFUSE_ATLASES;
    const TestImage im = RandomImage(9, 9, 1, true);
    PutImage(1, im, Form::kRunLength);
    cSurfaceImplementation* own = Driver(1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetKind(), kCopy7);
    EXPECT_EQ(Atlases(), 0);
    EXPECT_EQ(control.op105Calls, 0);
    EXPECT_TRUE(Shows(own, im));
}

TEST_F(DriverImages, FlagTwoReplacesAnAtlasImageByASurfaceOfItsOwn) {
    const TestImage im = RandomImage(20, 6, 3, false);
    PutImage(1, im, Form::kPlain);
    cSurfaceImplementation* placed = Driver(1);
    ASSERT_NE(placed, nullptr);
    ASSERT_EQ(placed->GetKind(), kPlace);
    ASSERT_EQ(control.live[kPlace], 1);
    // kOwn on an id that is already placed puts the new copy and the new flags into the same item.
    cSurfaceImplementation* own = Driver(1, kOwn);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetKind(), kCopy7);
    EXPECT_EQ(control.live[kPlace], 0);  // the atlas place was given back
    EXPECT_EQ(Items(), 1);
    EXPECT_EQ(Item(1)->surface, own);
    EXPECT_EQ(Item(1)->flags, kOwn);
    EXPECT_TRUE(Shows(own, im));
    // A copy of its own stays what it is, with or without the flag.
    EXPECT_EQ(Driver(1, kOwn), own);
    EXPECT_EQ(Driver(1), own);
}

TEST_F(DriverImages, AtlasPlacesGoToImagesOfThreeTo1533By1535Pixels) {
    // The boundaries: each side at least 3, the width at most 1533 and the height at most 1535. An
    // image 1534 wide or 1536 high gets a copy of its own.
    struct Case {
        int32_t w, h;
        bool atlas;
    } cases[] = {
        {2, 100, false},  {100, 2, false},  {3, 3, true},      {1534, 10, false},
        {1533, 10, true}, {10, 1535, true}, {10, 1536, false}, {1533, 1535, true},
    };
    int32_t id = 0;
    for (const Case& c : cases) {
        ++id;
        PutImage(id, PatternImage(c.w, c.h), Form::kPlain);
        cSurfaceImplementation* s = Driver(id);
        ASSERT_NE(s, nullptr) << c.w << " x " << c.h;
        EXPECT_EQ(s->GetKind(), c.atlas ? kPlace : kCopy7) << c.w << " x " << c.h;
        EXPECT_EQ(s->width, c.w);
        EXPECT_EQ(s->height, c.h);
    }
    // Not in an atlas without driver 7, whatever the size.
    app->displayMode = kMode6;
    // Driver 6 has no atlases, so even a 3 x 3 image gets a kCopy6 copy.
    PutImage(++id, PatternImage(3, 3), Form::kPlain);
    EXPECT_EQ(Driver(id)->GetKind(), kCopy6);
}

// ---- use and expiry ----

TEST_F(DriverImages, KeptItemsNeverRecordTheirUseNorExpire) {
    PutImage(1, RandomImage(8, 8, 1, false), Form::kPlain);
    PutImage(2, RandomImage(8, 8, 2, false), Form::kPlain);
    // A use is stamped from drawCounter and lastDrawTime when the item is made and again each time
    // it is asked for.
    app->drawCounter = 10;
    app->lastDrawTime = 1000;
    cSurfaceImplementation* kept = Driver(1, kKeep | kOwn);
    cSurfaceImplementation* used = Driver(2, kOwn);
    ASSERT_TRUE(kept && used);
    EXPECT_EQ(Item(1)->lastUse, 0u);
    EXPECT_EQ(Item(1)->drawCount, 0);
    EXPECT_EQ(Item(2)->lastUse, 1000u);
    EXPECT_EQ(Item(2)->drawCount, 10);

    app->drawCounter = 20;
    app->lastDrawTime = 2000;
    EXPECT_EQ(Driver(1), kept);
    EXPECT_EQ(Driver(2), used);
    // A kind-2 image surface also counts as a use of the item.
    cSurface* view = Handle();
    EXPECT_TRUE(getImageSurface(app, 1, view, 2));
    EXPECT_EQ(Item(1)->lastUse, 0u);
    EXPECT_EQ(Item(1)->drawCount, 0);
    EXPECT_EQ(Item(2)->lastUse, 2000u);
    EXPECT_EQ(Item(2)->drawCount, 20);

    // 980 draws have passed since item 2's last use, so expiry code 0 removes it while the kept
    // item stays.
    app->drawCounter = 1000;
    Expiry(used)(0, app);
    ASSERT_NE(Item(1), nullptr);
    EXPECT_EQ(Item(1)->surface, kept);
    EXPECT_EQ(Item(2), nullptr);
    EXPECT_EQ(control.live[kCopy7], 2);  // the kept copy and the view
}

TEST_F(DriverImages, ExpiryByDrawCountSparesAtlasImagesAndActsOnlyOnCodeZero) {
    // drawsSinceUse is the counter difference taken in 32-bit unsigned arithmetic. A difference of
    // 5 or more expires a copy of its own that is not kept; atlas places never expire by count.
    struct Case {
        uint32_t flags;
        int32_t drawsSinceUse;
        bool expires;
    } cases[] = {
        {kOwn, 0, false},
        {kOwn, 4, false},
        {kOwn, 5, true},
        {kOwn, 100000, true},
        {0, 100000, false},  // an atlas image
        {kOwn | kKeep, 100000, false},
        {kOwn, -3, false},  // used after the counter went back
    };
    // As unsigned, now is 0x80000002. A case 5 draws back sets the counter to 0x7FFFFFFD, and the
    // difference still comes out as 5.
    const int32_t now = INT32_MIN + 2;  // the counter has wrapped
    int32_t id = 0;
    cSurfaceImplementation* own = nullptr;
    for (const Case& c : cases) {
        ++id;
        PutImage(id, RandomImage(6, 6, uint32_t(id), false), Form::kPlain);
        app->drawCounter = int32_t(uint32_t(now) - uint32_t(c.drawsSinceUse));
        cSurfaceImplementation* s = Driver(id, c.flags);
        ASSERT_NE(s, nullptr);
        // Every copy of its own carries the same callback, so the last one's serves for all the
        // items.
        if (c.flags & kOwn) own = s;
    }
    app->drawCounter = now;
    DriverImageExpiry expire = Expiry(own);
    ASSERT_NE(expire, nullptr);
    // Any code other than 0 leaves every item in place.
    for (int32_t code : {1, -1, 7}) expire(code, app);
    EXPECT_EQ(Items(), id);
    expire(0, app);
    id = 0;
    for (const Case& c : cases) {
        ++id;
        EXPECT_EQ(Item(id) == nullptr, c.expires) << "case " << id;
    }
    // Case 5 is the only atlas image, and it survives.
    EXPECT_EQ(control.live[kPlace], 1);
    // An expired image gets a new copy when it is drawn again.
    const int made = control.made[kCopy7];
    // Id 3 expired at 5 draws, so asking for it again makes a new copy.
    EXPECT_NE(Driver(3, kOwn), nullptr);
    EXPECT_EQ(control.made[kCopy7], made + 1);
}

TEST_F(DriverImages, EveryCopyOfItsOwnIsHandedTheExpiryCallback) {
    struct Case {
        uint16_t mode;
        uint32_t flags;
        bool notified;
    } cases[] = {
        {kMode5, 0, true},
        {kMode6, kKeep, true},
        {kMode7, kOwn, true},
        {kMode7, 0, false},
    };
    // Every notified copy must carry the same callback value, whichever driver made it.
    intptr_t callback = 0;
    int32_t id = 0;
    for (const Case& c : cases) {
        app->displayMode = c.mode;
        ++id;
        PutImage(id, RandomImage(7, 7, uint32_t(id), false), Form::kPlain);
        FakeImageSurface* s = Fake(Driver(id, c.flags));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->notifyCalls, c.notified ? 1 : 0) << id;
        if (!c.notified) continue;
        EXPECT_NE(s->callback, 0);
        if (callback) {
            EXPECT_EQ(s->callback, callback);
        }
        callback = s->callback;
        // The fake records the arguments it was handed: no handle, and the application record.
        EXPECT_EQ(s->notifiedHandle, nullptr);
        EXPECT_EQ(s->notifiedRecord, app);
    }
    // The kind-2 image surface path registers nothing.
    app->displayMode = kMode7;
    PutImage(++id, RandomImage(7, 7, 9, false), Form::kPlain);
    const int notified = control.notifyCalls;
    cSurface* view = Handle();
    ASSERT_TRUE(getImageSurface(app, id, view, 2));
    EXPECT_EQ(control.notifyCalls, notified);
}

// ---- what the driver is given ----

TEST_F(DriverImages, StoredAlphaBytesGoToDriverSevenUnchanged) {
    // The one fake operation that makes the copy: raw operation 94 for a copy of its own, 104 for
    // an atlas place, CopyFrom with pixels the library unpacked, or 105 to place an unpacked
    // image.
    enum class Op { kRaw94, kRaw104, kCopyFrom, kPlace105 };
    struct Case {
        uint16_t mode;
        Form form;
        uint32_t flags;
        Op op;
    } cases[] = {
        {kMode7, Form::kRgba, kOwn, Op::kRaw94},
        {kMode7, Form::kAlphaInPixels, kOwn, Op::kRaw94},
        {kMode7, Form::kRgba, 0, Op::kRaw104},
        {kMode7, Form::kAlphaInPixels, 0, Op::kRaw104},
        {kMode7, Form::kPlain, kOwn, Op::kCopyFrom},
        {kMode7, Form::kRunLength, 0, Op::kPlace105},
        // Other drivers get the pixels unpacked by the library.
        {kMode5, Form::kRgba, 0, Op::kCopyFrom},
        {kMode6, Form::kAlphaInPixels, 0, Op::kCopyFrom},
    };
    int32_t id = 0;
    for (const Case& c : cases) {
        ++id;
        SCOPED_TRACE(id);
        app->displayMode = c.mode;
        const TestImage im = RandomImage(13, 5, uint32_t(id), true);
        PutImage(id, im, c.form);
        // A snapshot, so each count below is the change made by this one call, in which exactly
        // one operation runs once.
        const ImageDriverControl before = control;
        cSurfaceImplementation* s = Driver(id, c.flags);
        ASSERT_NE(s, nullptr);
        FakeImageSurface* fake = Fake(s);
        EXPECT_EQ(control.op94Calls - before.op94Calls, c.op == Op::kRaw94);
        EXPECT_EQ(control.op104Calls - before.op104Calls, c.op == Op::kRaw104);
        EXPECT_EQ(control.copyFromCalls - before.copyFromCalls, c.op == Op::kCopyFrom);
        EXPECT_EQ(control.op105Calls - before.op105Calls, c.op == Op::kPlace105);
        const auto* header = reinterpret_cast<const ImageEntryHeader*>(EntryData(id) - 56);
        // Raw operations receive the address and byte count of the entry's body, and the fake's
        // copy of those bytes must match the stored body byte for byte.
        if (c.op == Op::kRaw94 || c.op == Op::kRaw104) {
            EXPECT_EQ(fake->rawAddress, EntryData(id));
            ASSERT_EQ(fake->rawBytes, header->dataSize);
            EXPECT_EQ(std::memcmp(fake->rawCopy, EntryData(id), size_t(header->dataSize)), 0);
        } else {
            EXPECT_TRUE(Shows(s, im));
        }
        if (c.op == Op::kRaw104) {
            EXPECT_EQ(fake->rawWidth, im.w);
            EXPECT_EQ(fake->rawHeight, im.h);
        }
    }
}

// ---- GetImageSurface and ReleaseImageSurface ----

TEST_F(DriverImages, ImageSurfacesByKind) {
    // Kind 0 leaves run-length images indirect inside the entry and kind 1 unpacks them. Kind 2
    // with a driver gives a view of the driver copy; without a driver it acts as kind 0.
    struct Case {
        Form form;
        uint16_t mode;
        int32_t kind;
        bool indirect;
        int32_t surfaceKind;
        bool inPlace;  // the pixels are those of the entry
    } cases[] = {
        {Form::kRunLength, kNoDriver, 0, true, kImage, true},
        {Form::kRunLength, kNoDriver, 1, false, kImage, false},
        {Form::kPlain, kNoDriver, 0, false, kImage, true},
        {Form::kPlain, kNoDriver, 1, false, kImage, true},
        {Form::kRgba, kNoDriver, 1, false, kImage, false},
        {Form::kRunLength, kNoDriver, 2, true, kImage, true},  // no driver: as kind 0
        {Form::kRunLength, kMode7, 0, true, kImage, true},
        {Form::kRunLength, kMode7, 1, false, kImage, false},
        {Form::kRunLength, kMode7, 2, false, kCopy7, false},
        {Form::kPlain, kMode6, 2, false, kCopy6, false},
        {Form::kPlain, kMode5, 2, false, kCopy5, false},
    };
    int32_t id = 0;
    for (const Case& c : cases) {
        ++id;
        SCOPED_TRACE(id);
        app->displayMode = c.mode;
        const TestImage im = RandomImage(21, 9, uint32_t(id), true);
        PutImage(id, im, c.form);
        cSurface* h = Handle();
        ASSERT_TRUE(getImageSurface(app, id, h, c.kind));
        cSurfaceImplementation* s = h->impl;
        EXPECT_EQ(s->GetKind(), c.surfaceKind);
        EXPECT_EQ(s->IsIndirect() != 0, c.indirect);
        // In-place surfaces point at the entry's body itself.
        if (c.inPlace) {
            EXPECT_EQ(s->pixelMemory, EntryData(id));
        }
        // Indirect surfaces have no rows to compare, and kind 2 is checked through its item below.
        if (!c.indirect && c.kind != 2) {
            EXPECT_TRUE(Shows(s, im));
        }
        if (c.kind == 2 && c.surfaceKind != kImage) {
            // A view made from the driver copy, which table 4 keeps.
            ASSERT_NE(Item(id), nullptr);
            // The handle holds a view, not the copy that table 4 keeps, and that copy was handed
            // no expiry callback.
            EXPECT_NE(Item(id)->surface, s);
            EXPECT_TRUE(Shows(Item(id)->surface, im));
            EXPECT_EQ(Fake(Item(id)->surface)->notifyCalls, 0);
            const int made = control.made[c.surfaceKind];
            cSurface* again = Handle();
            ASSERT_TRUE(getImageSurface(app, id, again, 2));
            EXPECT_EQ(control.made[c.surfaceKind], made + 1);  // one more view, no new copy
        }
        // After release, ordinal 610 reports the handle as no longer valid.
        releaseImageSurface(h);
        EXPECT_FALSE(Valid(h));
    }
    // A null handle is accepted.
    releaseImageSurface(nullptr);
}

TEST_F(DriverImages, AHandleGivesUpWhatItHeldForTheImage) {
    const TestImage a = RandomImage(4, 4, 1, false), b = RandomImage(6, 3, 2, false);
    PutImage(1, a, Form::kPlain);
    PutImage(2, b, Form::kRunLength);
    app->displayMode = kNoDriver;
    // One handle is reused, so the second call replaces what the first call put in it.
    cSurface* h = Handle();
    ASSERT_TRUE(getImageSurface(app, 1, h, 0));
    ASSERT_TRUE(getImageSurface(app, 2, h, 1));
    EXPECT_TRUE(Shows(h->impl, b));
    // No such image: the handle keeps what it shows.
    EXPECT_FALSE(getImageSurface(app, 3, h, 0));
    EXPECT_TRUE(Valid(h));
}

// ---- failures ----

TEST_F(DriverImages, FailuresGiveNothingAndLeaveNothingBehind) {
    // refuse, copyFromResult and rawResult steer the fake: which surfaces it declines to make, and
    // what CopyFrom and the raw operations return.
    struct Case {
        const char* what;
        uint16_t mode;
        uint32_t refuse;
        int32_t copyFromResult, rawResult;
        Form form;
        uint32_t flags;
        bool stored;  // an image is in table 0
        bool kind2;   // GetImageSurface of kind 2 still succeeds
    } cases[] = {
        {"no image", kMode7, 0, 1, 1, Form::kPlain, 0, false, false},
        {"driver 5 makes no copy", kMode5, FAKE_REFUSE_COPIES, 1, 1, Form::kPlain, 0, true, false},
        {"driver 7 makes neither", kMode7, FAKE_REFUSE_COPIES | FAKE_REFUSE_ATLASES, 1, 1,
         Form::kPlain, 0, true, false},
        {"CopyFrom fails", kMode6, 0, 0, 1, Form::kRunLength, 0, true, false},
        {"CopyFrom fails, no atlas", kMode7, 0, 0, 1, Form::kPlain, kOwn, true, false},
        // Kind 2 hands the driver an image surface, never the stored data.
        {"DriverOp94 fails", kMode7, 0, 1, 0, Form::kRgba, kOwn, true, true},
        {"no driver in use", kNoDriver, 0, 1, 1, Form::kPlain, 0, true, true},
    };
    int32_t id = 0;
    for (const Case& c : cases) {
        ++id;
        SCOPED_TRACE(c.what);
        app->displayMode = c.mode;
        control.refuse = c.refuse;
        control.copyFromResult = c.copyFromResult;
        control.rawResult = c.rawResult;
        if (c.stored) PutImage(id, RandomImage(10, 10, uint32_t(id), true), c.form);
        // After a failure every live count must equal its value before the call, so whatever was
        // made on the way has been given back.
        const ImageDriverControl before = control;
        EXPECT_EQ(Driver(id, c.flags), nullptr);
        EXPECT_EQ(Item(id), nullptr);
        for (int kind = 0; kind < kFakeKinds; ++kind)
            EXPECT_EQ(control.live[kind], before.live[kind]) << kind;
        cSurface* h = Handle();
        // Kind 2 succeeds only in the last two cases: with no driver in use, and when only raw
        // operation 94 fails.
        EXPECT_EQ(getImageSurface(app, id, h, 2), c.kind2);
        if (!c.kind2) {
            EXPECT_EQ(Item(id), nullptr);
            for (int kind = 0; kind < kFakeKinds; ++kind)
                EXPECT_EQ(control.live[kind], before.live[kind]) << kind;
        }
        // With no entry stored, kinds 0 and 1 fail too.
        if (!c.stored) {
            for (int32_t kind : {0, 1}) EXPECT_FALSE(getImageSurface(app, id, h, kind));
        }
    }
}

TEST_F(DriverImages, AViewThatCannotBeMadeIsAFailure) {
    PutImage(1, RandomImage(10, 10, 1, false), Form::kPlain);
    PutImage(2, RandomImage(10, 10, 2, false), Form::kPlain);
    cSurfaceImplementation* stored = Driver(1, kOwn);
    ASSERT_NE(stored, nullptr);
    control.refuse = FAKE_REFUSE_VIEWS;
    cSurface* h = Handle();
    // The stored copy exists but no view can be made from it. The call fails, the handle is left
    // invalid, and the item keeps its copy.
    EXPECT_FALSE(getImageSurface(app, 1, h, 2));  // from the stored copy
    EXPECT_FALSE(Valid(h));
    EXPECT_EQ(Item(1)->surface, stored);
    // Id 2 has no copy yet. The copy made for the view is given back along with its item, so only
    // id 1's copy stays live.
    EXPECT_FALSE(getImageSurface(app, 2, h, 2));  // a new copy: given back
    EXPECT_EQ(Item(2), nullptr);
    EXPECT_EQ(control.live[kCopy7], 1);
}

TEST_F(DriverImages, AnEntryWhoseDataDoesNotHoldTheImageGivesNoSurface) {
    std::vector<uint8_t> entry = EntryOf(RandomImage(16, 16, 1, false), Form::kRunLength);
    // Both the body and the header's dataSize lose 40 bytes, so the two sizes agree but the row
    // table points past the end of the data.
    entry.resize(entry.size() - 40);  // the stored pixels cut short
    auto* header = reinterpret_cast<ImageEntryHeader*>(entry.data());
    header->dataSize -= 40;
    PutImage(1, entry);
    cSurface* h = Handle();
    for (int32_t kind : {0, 1, 2}) EXPECT_FALSE(getImageSurface(app, 1, h, kind)) << kind;
    EXPECT_EQ(Driver(1), nullptr);
    EXPECT_EQ(Driver(1, kOwn), nullptr);
    EXPECT_EQ(Items(), 0);
}

// An image table holding an id too large for any table-4 block, so that the
// table-4 item of its copy cannot be made: the slots of table 0 up to it are
// reserved address space, with only the header and the image's slot in use.
// It stands in for the application's table 0 while it lives.
class HugeIdImageTable {
public:
    // kId * sizeof(void*) exceeds 0x7FFFFFFF - 16, so a slot array reaching this id would be
    // larger than that many bytes.
    static constexpr int32_t kId = int32_t((0x7FFFFFFF - 16) / sizeof(void*)) + 1;

    HugeIdImageTable(AppRecord* app, const std::vector<uint8_t>& entry) : app_(app) {
        const size_t slotOffset = quarls::kBankTableHeaderBytes + size_t(kId - 1) * sizeof(void*);
        base_ = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, slotOffset + sizeof(void*), MEM_RESERVE, PAGE_NOACCESS));
        // Commits the first page for the header and the page holding the image's slot. If any step
        // fails, item_ stays null and Ok reports it.
        if (!base_ || !VirtualAlloc(base_, 4096, MEM_COMMIT, PAGE_READWRITE) ||
            !VirtualAlloc(base_ + slotOffset, sizeof(void*), MEM_COMMIT, PAGE_READWRITE))
            return;
        auto* table = reinterpret_cast<quarls::BankTable*>(base_);
        // count and capacity both reach kId, so a lookup of id kId is in range.
        table->count = table->capacity = kId;
        item_ = HeapAlloc(GetProcessHeap(), 0, entry.size());
        std::memcpy(item_, entry.data(), entry.size());
        std::memcpy(base_ + slotOffset, &item_, sizeof(void*));
        app_->bank.tables[quarls::kBankImages] = table;
    }
    ~HugeIdImageTable() {
        // The table is detached before its memory is freed, and only if it was installed, so the
        // application never holds a table whose memory is gone.
        if (item_) app_->bank.tables[quarls::kBankImages] = nullptr;
        if (item_) HeapFree(GetProcessHeap(), 0, item_);
        if (base_) VirtualFree(base_, 0, MEM_RELEASE);
    }
    bool Ok() const { return item_ != nullptr; }

private:
    AppRecord* app_;
    uint8_t* base_ = nullptr;
    void* item_ = nullptr;
};

TEST_F(DriverImages, ACopyWhoseItemCannotBeMadeIsGivenBack) {
    const TestImage im = RandomImage(12, 12, 5, false);
    HugeIdImageTable images(app, EntryOf(im, Form::kPlain));
    ASSERT_TRUE(images.Ok());
    constexpr int32_t id = HugeIdImageTable::kId;
    struct Case {
        uint16_t mode;
        uint32_t flags;
    } cases[] = {{kMode7, 0}, {kMode7, kOwn}, {kMode5, 0}};
    for (const Case& c : cases) {
        app->displayMode = c.mode;
        EXPECT_EQ(Driver(id, c.flags), nullptr) << c.mode << ", " << c.flags;
        cSurface* h = Handle();
        EXPECT_FALSE(getImageSurface(app, id, h, 2));
        for (int kind : {kCopy5, kCopy7, kPlace}) EXPECT_EQ(control.live[kind], 0) << kind;
    }
    EXPECT_GT(control.made[kPlace], 0);  // the atlas did take the image
    EXPECT_EQ(Items(), 0);
    // The image surfaces themselves need no item.
    cSurface* h = Handle();
    EXPECT_TRUE(getImageSurface(app, id, h, 1));
    EXPECT_TRUE(Shows(h->impl, im));
    releaseImageSurface(h);
}

// ---- driver resources ----

TEST_F(DriverImages, ReleasingDriverResourcesDropsAtlasesAndTheirImagesOnly) {
    for (int32_t id = 1; id <= 3; ++id)
        PutImage(id, RandomImage(8, 8, uint32_t(id), false), Form::kPlain);
    ASSERT_EQ(Driver(1)->GetKind(), kPlace);
    ASSERT_EQ(Driver(2, kKeep)->GetKind(), kPlace);
    cSurfaceImplementation* own = Driver(3, kOwn);
    ASSERT_EQ(Atlases(), 1);
    // Ordinal 8 with table 4 releases driver resources. The fake's op106 is called once, the
    // atlases and every atlas place go, the kept place included, and the copy of its own stays
    // with its item.
    EXPECT_EQ(lib.Proc<int32_t (*)(AppRecord*, int32_t)>(8)(app, 4), 0);
    EXPECT_EQ(control.op106Calls, 1);
    EXPECT_EQ(Atlases(), 0);
    EXPECT_EQ(control.live[kAtlas], 0);
    EXPECT_EQ(control.live[kPlace], 0);
    EXPECT_EQ(Item(1), nullptr);
    EXPECT_EQ(Item(2), nullptr);
    EXPECT_EQ(Item(3)->surface, own);
    // The next image makes a new atlas.
    EXPECT_EQ(Driver(1)->GetKind(), kPlace);
    // A second atlas is made for id 1's new place.
    EXPECT_EQ(control.made[kAtlas], 2);
}

}  // namespace
