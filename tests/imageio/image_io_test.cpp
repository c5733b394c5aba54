// Loading pictures into surfaces and saving them through the project's
// plug-ins and a test plug-in of a trivial multi-frame format: the load
// flags, recreation and resizing, transparency, premultiplication, the
// save depths and their fallbacks, the image I/O object's checks and the
// animation functions.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/scalar_delete.h"
#include "filters/filter_mgr.h"
#include "filters/image_files.h"
#include "filters/image_io.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "surface/surface_impl.h"
#include "tests/support/library_fixture.h"

namespace {

// Counters kept by the test animation plug-in and reached through Stats(); the plug-in hands out a
// pointer to its own copy, so this layout must match the plug-in's field for field.
struct AnimStats {
    int32_t framesRead, rewinds, framesWritten, previousNull, previousMatched, previousMismatched,
        endWrites;
};

// Format ID of the test animation plug-in, passed to SaveImageFile and SelectFilterByID; the same
// value opens the header written by the last test.
constexpr uint32_t kAnimID = 0x4D4E4151;  // "QANM"
// The ID LoadImageFile reports for the PNG file and the one passed to save in PNG.
constexpr uint32_t kPngID = 0x20474E50;

// With a null module, GetModuleFileNameW gives the running program's path; cutting after the last
// backslash keeps that backslash, so names can be appended directly.
std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// A folder of plug-ins: the project's, and the test animation format.
class ImageFiles : public LibraryTest {
protected:
    // Each process gets its own temporary folder. The two project plug-ins and the test DLL are
    // copied in, the DLL under an .ift name like the others, before manager_ is initialized over
    // the folder.
    void SetUp() override {
        LibraryTest::SetUp();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"quarls-imageio-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        const std::wstring bin = ProgramFolder();
        for (const wchar_t* name : {L"bmp.ift", L"png.ift"})
            ASSERT_TRUE(CopyFileW((bin + L"plugins\\" + name).c_str(), Path(name).c_str(), FALSE));
        ASSERT_TRUE(CopyFileW((bin + L"anim_filter.dll").c_str(), Path(L"anim.ift").c_str(), FALSE));
        manager_ = Manager(0);
    }
    // Managers are freed and deleted first, then every file in the folder is removed, because
    // RemoveDirectoryW only removes an empty folder.
    void TearDown() override {
        for (CImageFilterMgr* m : managers_) {
            m->Free();
            m->Delete();
        }
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder_ + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do DeleteFileW(Path(found.cFileName).c_str());
            while (FindNextFileW(find, &found));
            FindClose(find);
        }
        RemoveDirectoryW(folder_.c_str());
        LibraryTest::TearDown();
    }

    // A manager over the folder whose filters receive `user`.
    CImageFilterMgr* Manager(intptr_t user) {
        // Every manager is recorded for TearDown. The test plug-in reads `user` as switches: 0x200
        // reports a key, 0x100 drops previous frames, and in the fallback cases 0x04, 0x20 and
        // 0x40 allow saving at 8, 24 and 32 bits.
        CImageFilterMgr* m = NewImageFilterMgr();
        m->Initialize(folder_.c_str(), user);
        managers_.push_back(m);
        return m;
    }

    std::wstring Path(const std::wstring& name) const { return folder_ + L"\\" + name; }

    // Finds the test plug-in already loaded from the temporary folder and calls its exported
    // GetAnimStats. The reference points into the plug-in, so a manager must have loaded it before
    // this is called.
    AnimStats& Stats() {
        HMODULE anim = GetModuleHandleW(Path(L"anim.ift").c_str());
        auto get = reinterpret_cast<AnimStats*(__cdecl*)()>(GetProcAddress(anim, "GetAnimStats"));
        return *get();
    }
    // Assigning through the reference zeroes the plug-in's own counters, so later reads count only
    // what follows.
    void ResetStats() { Stats() = AnimStats{}; }

    // The manager made in SetUp, with user value 0.
    CImageFilterMgr* manager_ = nullptr;

private:
    std::wstring folder_;
    std::vector<CImageFilterMgr*> managers_;
};

// Returns null when no prototype exists for this depth and type; otherwise it returns whatever
// Create returns, which callers assert is non-null.
cSurfaceImplementation* Make(cSurface& s, int bits, int w, int h, int type = SURFACE_TYPE_MEMORY) {
    cSurface* prototype = nullptr;
    cSurface::GetSurfacePrototype(&prototype, bits, type, 0);
    return prototype ? s.Create(w, h, *prototype) : nullptr;
}

// Colours every depth holds exactly: red and blue multiples of 8, green of
// 4, never black.
void FillExact(cSurface& s, std::mt19937& random) {
    // Masking with 0xF8F8F8 clears the low three bits of every channel, and OR-ing 0x080808 makes
    // each channel at least 8. For example, 0x12345678 becomes 0x305078 and then 0x385878.
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
            s.SetPixelRGB(x, y, (random() & 0xF8F8F8 & ~0x030000) | 0x080808);
}

uint32_t Pixel(cSurface& s, int x, int y) {
    // A pixel GetPixelRGB does not write reads back as 0xDEAD; the top byte is dropped so only the
    // colour is compared.
    uint32_t rgb = 0xDEAD;
    s.GetPixelRGB(x, y, &rgb);
    return rgb & 0xFFFFFF;
}

void ExpectSamePixels(cSurface& got, cSurface& want) {
    ASSERT_EQ(got.GetWidth(), want.GetWidth());
    ASSERT_EQ(got.GetHeight(), want.GetHeight());
    for (int y = 0; y < want.GetHeight(); ++y)
        for (int x = 0; x < want.GetWidth(); ++x)
            ASSERT_EQ(Pixel(got, x, y), Pixel(want, x, y)) << x << "," << y;
}

// The entry of the surface's palette a colour converts to: the nearest by
// the sum of absolute differences, except that deeper pictures go through
// a cache keyed by the 5-6-5 colour, seeded with the palette's own entries
// (the last entry of a key holds it).
uint32_t NearestInPalette(cSurface& s, uint32_t rgb, bool throughCache) {
    // n is the number of entries actually returned, at most 256.
    PALETTEENTRY entries[256];
    const int n = s.GetPaletteEntries(entries, 0, 256);
    // Packs the top 5, 6 and 5 bits. For example, r=0x38, g=0x58, b=0x78 gives (7<<11)|(22<<5)|15
    // = 15055.
    auto key = [](int r, int g, int b) { return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3; };
    // The colour is a COLORREF: red in the low byte, blue in bits 16 to 23.
    const int own = key(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    // Searching from the last entry down makes the last entry with a matching key the one
    // returned.
    for (int i = n - 1; throughCache && i >= 0; --i)
        if (key(entries[i].peRed, entries[i].peGreen, entries[i].peBlue) == own)
            return RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
    // Otherwise the smallest sum of channel differences wins; the strict comparison keeps the
    // first entry on a tie.
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < n && i < 256; ++i) {
        const int d = abs(entries[i].peRed - int(rgb & 0xFF)) +
                      abs(entries[i].peGreen - int((rgb >> 8) & 0xFF)) +
                      abs(entries[i].peBlue - int((rgb >> 16) & 0xFF));
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return RGB(entries[best].peRed, entries[best].peGreen, entries[best].peBlue);
}

TEST_F(ImageFiles, LoadsByDepthAndFlags) {
    // A fixed seed gives the same pictures on every run.
    std::mt19937 random(5);
    // The pictures: 24 bits, and 8 bits with a palette of its own.
    cSurface picture24, picture8;
    ASSERT_TRUE(Make(picture24, 24, 7, 5));
    FillExact(picture24, random);
    ASSERT_TRUE(Make(picture8, 8, 7, 5));
    {
        // Four bytes cover palVersion and palNumEntries, and each of the 256 PALETTEENTRYs takes
        // four more.
        std::vector<uint8_t> block(4 + 256 * 4, 0);
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        for (int i = 0; i < 256; ++i)
            lp->palPalEntry[i] = {BYTE(255 - i), BYTE(i * 7), BYTE(i * 13), 0};
        ASSERT_TRUE(picture8.SetPaletteFromLogPalette(lp, FALSE));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) picture8.SetPixelIndexFast(x, y, uint8_t(random() % 256));
    }
    const std::wstring file24 = Path(L"p24.bmp"), file8 = Path(L"p8.bmp");
    // Both pictures are saved with ID 0 and come back reporting 0x20504D42, the bitmap filter's
    // ID.
    ASSERT_TRUE(SaveImageFile(manager_, file24.c_str(), &picture24, 0));
    ASSERT_TRUE(SaveImageFile(manager_, file8.c_str(), &picture8, 0));

    // kExact expects each source pixel unchanged. kNearestInKept expects the entry
    // NearestInPalette picks from the surface's palette as it was before loading.
    enum Expect { kExact, kNearestInKept };
    // Read across: with no flags the surface takes the file's depth (8 recreated at 24, 32 loaded
    // at 24, 24 loaded at 8). LOAD_KEEP_DEPTH keeps the surface's depth, and LOAD_KEEP_PALETTE
    // keeps an 8-bit surface's own palette.
    const struct {
        const wchar_t* file;
        cSurface* picture;
        int surfaceBits;
        uint32_t flags;
        int wantBits;
        Expect pixels;
    } cases[] = {
        {L"p24.bmp", &picture24, 8, 0, 24, kExact},             // recreated at 24
        {L"p24.bmp", &picture24, 8, LOAD_KEEP_DEPTH, 8, kNearestInKept},
        {L"p24.bmp", &picture24, 16, LOAD_KEEP_DEPTH, 16, kExact},
        {L"p24.bmp", &picture24, 32, 0, 24, kExact},
        {L"p8.bmp", &picture8, 8, 0, 8, kExact},                // the picture's palette applied
        {L"p8.bmp", &picture8, 8, LOAD_KEEP_PALETTE, 8, kNearestInKept},
        {L"p8.bmp", &picture8, 24, 0, 8, kExact},
        {L"p8.bmp", &picture8, 24, LOAD_KEEP_DEPTH, 24, kExact},
    };
    for (const auto& c : cases) {
        // The character after 'p' is '2' for p24.bmp and '8' for p8.bmp.
        SCOPED_TRACE(testing::Message() << "file " << (c.file[1] == L'2' ? 24 : 8) << " into "
                                        << c.surfaceBits << " flags " << c.flags);
        cSurface surface;
        ASSERT_TRUE(Make(surface, c.surfaceBits, 3, 3));
        // The palette is copied aside because loading may replace the surface's own; only the
        // 24-bit file goes through the 5-6-5 cache path when compared.
        cSurface kept;  // the surface's palette before loading
        ASSERT_TRUE(Make(kept, c.surfaceBits, 1, 1));
        if (c.surfaceBits == 8) kept.SetPaletteFrom(surface, FALSE);
        uint32_t id = 0;
        ASSERT_TRUE(LoadImageFile(manager_, Path(c.file).c_str(), &surface, &id, c.flags));
        EXPECT_EQ(id, 0x20504D42u);
        EXPECT_EQ(surface.GetDepth(), c.wantBits);
        // The 3x3 surface always ends at the file's 7x5.
        ASSERT_EQ(surface.GetWidth(), 7);
        ASSERT_EQ(surface.GetHeight(), 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const uint32_t want = Pixel(*c.picture, x, y);
                ASSERT_EQ(Pixel(surface, x, y),
                          c.pixels == kExact ? want
                                             : NearestInPalette(kept, want, c.picture == &picture24))
                    << x << "," << y;
            }
    }
}

TEST_F(ImageFiles, ResizingKeepsTheSurfaceType) {
    // Loading a 100x50 picture into a 10x10 DIB section must give a DIB section of the new size,
    // not a memory surface.
    cSurface picture;
    ASSERT_TRUE(Make(picture, 24, 100, 50));
    std::mt19937 random(9);
    FillExact(picture, random);
    ASSERT_TRUE(SaveImageFile(manager_, Path(L"big.bmp").c_str(), &picture, 0));
    cSurface surface;
    ASSERT_TRUE(Make(surface, 24, 10, 10, SURFACE_TYPE_DIB_SECTION));
    ASSERT_TRUE(LoadImageFile(manager_, Path(L"big.bmp").c_str(), &surface, nullptr, 0));
    EXPECT_EQ(surface.GetType(), SURFACE_TYPE_DIB_SECTION);
    ExpectSamePixels(surface, picture);
}

// A surface of display driver 5 (type 5) without pixels of its own: it
// takes blits and keeps what they bring.
class DriverImage : public cSurfaceImplementation {
public:
    // No pixel storage is allocated; the clip rectangle is set to the full size and the depth
    // fixed at 24 bits.
    DriverImage(int32_t w, int32_t h) {
        width = w;
        height = h;
        clipRight = w;
        clipBottom = h;
        bitsPerPixel = 24;
    }
    // Deletion is routed through ScalarDelete with the flags it was given.
    cSurfaceImplementation* ScalarDeletingDestructor(uint32_t f) override {
        return quarls::ScalarDelete(this, f);
    }
    // Returns null, so no surface of this kind can be made from it.
    cSurfaceImplementation* CreateCompatible(int32_t, int32_t) override { return nullptr; }
    int32_t GetKind() override { return 10; }
    BOOL AcceptsBlit() override { return 1; }
    // Each blit first clears `received` to width*height zeros, so only the last blit's contents
    // remain. It then copies the w x h block at (sx, sy) of the source to (dx, dy), row by row; it
    // assumes the block fits inside width and height.
    BOOL ReceiveBlit(cSurfaceImplementation* source, int32_t dx, int32_t dy, int32_t sx,
                     int32_t sy, int32_t w, int32_t h, int32_t, int32_t, InkParameter,
                     uint32_t) override {
        ++blits;
        received.assign(size_t(width) * height, 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t rgb = 0;
                source->GetPixelRGB(sx + x, sy + y, &rgb);
                // Masked to 24 bits to match what Pixel returns.
                received[size_t(dy + y) * width + dx + x] = rgb & 0xFFFFFF;
            }
        return 1;
    }
    int blits = 0;
    std::vector<uint32_t> received;
};

TEST_F(ImageFiles, DriverSurfacesAreFilledThroughAPlainSurface) {
    cSurface picture;
    ASSERT_TRUE(Make(picture, 24, 6, 4));
    std::mt19937 random(5);
    FillExact(picture, random);
    ASSERT_TRUE(SaveImageFile(manager_, Path(L"d.bmp").c_str(), &picture, 0));

    cSurface surface;
    auto* driver = new DriverImage(6, 4);
    // The surface now reports the driver type, which the next line asserts before loading.
    cSurface::SetImplementation(surface, driver);
    ASSERT_EQ(surface.GetType(), SURFACE_TYPE_DRIVER_5);
    ASSERT_TRUE(LoadImageFile(manager_, Path(L"d.bmp").c_str(), &surface, nullptr,
                              LOAD_TOP_LEFT_KEY));
    // The load must neither swap the implementation nor recreate the surface, and all pixels must
    // arrive in one blit.
    EXPECT_EQ(surface.impl, driver);  // the driver's surface itself, not a replacement
    EXPECT_EQ(driver->blits, 1);
    // Row-major, the same order ReceiveBlit stores them.
    std::vector<uint32_t> expected;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) expected.push_back(Pixel(picture, x, y));
    EXPECT_EQ(driver->received, expected);
    EXPECT_EQ(surface.GetTransparentColor() & 0xFFFFFF, Pixel(picture, 0, 0));
}

TEST_F(ImageFiles, TransparentColourFromTheFilterThePixelOrKept) {
    cSurface picture;
    ASSERT_TRUE(Make(picture, 24, 4, 3));
    // Only the top-left pixel differs, so a key taken from it is 0x405060 and cannot be confused
    // with the fill.
    picture.FillRectRGB(0, 0, 4, 3, 0x102030);
    picture.SetPixelRGB(0, 0, 0x405060);
    ASSERT_TRUE(SaveImageFile(manager_, Path(L"k.bmp").c_str(), &picture, 0));
    // A second manager whose test filter reports its own key.
    CImageFilterMgr* keyed = Manager(0x200);  // the test format reports a key
    ASSERT_TRUE(SaveImageFile(keyed, Path(L"k.qan").c_str(), &picture, kAnimID));

    const struct {
        CImageFilterMgr* manager;
        const wchar_t* file;
        uint32_t flags;
        uint32_t key;
    } cases[] = {
        {manager_, L"k.bmp", 0, 0x0A0B0C},                  // kept
        {manager_, L"k.bmp", LOAD_TOP_LEFT_KEY, 0x405060},  // top-left pixel
        {keyed, L"k.qan", LOAD_TOP_LEFT_KEY, 0xFF00FF},     // the filter's wins
        // Opaque: memory surfaces keep the colour and have no opaque state.
        {manager_, L"k.bmp", LOAD_OPAQUE, 0x0A0B0C},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        cSurface surface;
        ASSERT_TRUE(Make(surface, 24, 4, 3));
        // Set before loading so that a key left untouched reads back as 0x0A0B0C.
        surface.SetTransparentColor(0x0A0B0C);
        ASSERT_TRUE(LoadImageFile(c.manager, Path(c.file).c_str(), &surface, nullptr, c.flags));
        EXPECT_EQ(surface.GetTransparentColor() & 0xFFFFFF, c.key);
    }
}

TEST_F(ImageFiles, AlphaIsPremultipliedOnlyWhenTheManagerSaysSo) {
    cSurface picture;
    ASSERT_TRUE(Make(picture, 32, 2, 1));
    ASSERT_NE(picture.CreateAlpha(), nullptr);
    // As a COLORREF the low byte, red, is 0xC8; pixel 0 gets alpha 128 and pixel 1 alpha 255.
    picture.SetPixelRGB(0, 0, 0x3264C8);
    picture.SetPixelRGB(1, 0, 0x3264C8);
    picture.GetAlphaBuffer()[0] = 128;
    picture.GetAlphaBuffer()[1] = 255;
    ASSERT_TRUE(SaveImageFile(manager_, Path(L"a.png").c_str(), &picture, kPngID));

    const struct {
        int option;
        uint32_t flags;
        bool premultiplied;
    } cases[] = {{0, 0, false}, {1, 0, true}, {1, LOAD_NO_PREMULTIPLY, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << " flags " << c.flags);
        // manager_ is shared across cases, so the option is set anew each time and read back.
        manager_->SetAlphaOption(c.option);
        EXPECT_EQ(manager_->GetAlphaOption(), c.option);
        cSurface surface;
        ASSERT_TRUE(Make(surface, 32, 2, 1));
        uint32_t id = 0;
        ASSERT_TRUE(LoadImageFile(manager_, Path(L"a.png").c_str(), &surface, &id, c.flags));
        EXPECT_EQ(id, kPngID);
        ASSERT_TRUE(surface.HasAlpha());
        EXPECT_EQ(surface.GetAlphaBuffer()[0], 128);
        // Premultiplied red is 0xC8*128/255 = 25600/255, about 100, allowed to be off by one.
        // Pixel 1 has full alpha, so it reads 0x3264C8 in every case.
        const uint32_t half = Pixel(surface, 0, 0);
        if (c.premultiplied)
            EXPECT_NEAR(int(half & 0xFF), 0xC8 * 128 / 255, 1);
        else
            EXPECT_EQ(half, 0x3264C8u);
        EXPECT_EQ(Pixel(surface, 1, 0), 0x3264C8u);
    }
}

TEST_F(ImageFiles, SavingFallsBackThroughTheDepthsTheFilterWrites) {
    // The test format reports the depth it was given in its header.
    auto savedDepth = [&](const std::wstring& file) {
        // The fourth word of the header is the depth, as in the header written by the last test.
        // If the file cannot be read, the zeroed array gives 0.
        HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        uint32_t header[5] = {};
        DWORD got = 0;
        ReadFile(h, header, sizeof header, &got, nullptr);
        CloseHandle(h);
        return int(header[3]);
    };
    // From the cases: 16 bits with only 8 allowed saves at 8, and with 8 and 24 allowed picks 24.
    // 8 bits with only 32 saves at 32. 32 bits with alpha drops to 24 or 8, and 24 bits with mask
    // 0x18 is refused.
    const struct {
        int surfaceBits;
        bool alpha;
        intptr_t mask;
        int savedAt;  // 0: refused
    } cases[] = {
        {16, false, 0x04, 8},  {16, false, 0x24, 24}, {8, false, 0x04, 8},  {8, false, 0x40, 32},
        {32, true, 0x20, 24},  {32, true, 0x04, 8},   {24, false, 0x18, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.surfaceBits << " bits, mask " << c.mask);
        // One manager per mask, each kept alive until TearDown.
        CImageFilterMgr* m = Manager(c.mask);
        cSurface surface;
        ASSERT_TRUE(Make(surface, c.surfaceBits, 3, 2));
        if (c.alpha) ASSERT_NE(surface.CreateAlpha(), nullptr);
        const std::wstring file = Path(L"fallback.qan");
        // Removing the previous case's file means the header read below comes from this save.
        DeleteFileW(file.c_str());
        EXPECT_EQ(SaveImageFile(m, file.c_str(), &surface, kAnimID), c.savedAt != 0);
        if (c.savedAt) EXPECT_EQ(savedDepth(file), c.savedAt);
    }
}

TEST_F(ImageFiles, QuestionsAboutFiles) {
    cSurface picture8, picture24;
    ASSERT_TRUE(Make(picture8, 8, 2, 2));
    ASSERT_TRUE(Make(picture24, 24, 2, 2));
    ASSERT_TRUE(SaveImageFile(manager_, Path(L"q8.bmp").c_str(), &picture8, 0));
    ASSERT_TRUE(SaveImageFile(manager_, Path(L"q24.bmp").c_str(), &picture24, 0));
    // A 13-byte text file, exactly the length of the string written, that no filter should accept.
    HANDLE h = CreateFileW(Path(L"text.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                           nullptr);
    DWORD written = 0;
    WriteFile(h, "not a picture", 13, &written, nullptr);
    CloseHandle(h);

    EXPECT_TRUE(CanReadImageFile(manager_, Path(L"q8.bmp").c_str()));
    EXPECT_FALSE(CanReadImageFile(manager_, Path(L"text.txt").c_str()));
    EXPECT_FALSE(CanReadImageFile(manager_, Path(L"missing.bmp").c_str()));
    int32_t still = -1;
    // A single bitmap is reported with 1 written through the pointer; the three-frame animation
    // later reports 0.
    EXPECT_TRUE(GetImageFileKind(manager_, Path(L"q24.bmp").c_str(), &still));
    EXPECT_EQ(still, 1);

    // 1028 = 4 + 256*4 bytes, a full LOGPALETTE filled with 0xCC so entries the call does not
    // write stand out.
    std::vector<uint8_t> block(1028, 0xCC);
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    EXPECT_TRUE(GetImageFilePalette(manager_, Path(L"q8.bmp").c_str(), palette));
    PALETTEENTRY own[256];
    const int n = picture8.GetPaletteEntries(own, 0, 256);
    // Only as many entries as the picture's own palette are compared, and only their red values.
    ASSERT_EQ(palette->palNumEntries, n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(palette->palPalEntry[i].peRed, own[i].peRed) << i;
    // A 24-bit bitmap has no palette, so the call fails.
    EXPECT_FALSE(GetImageFilePalette(manager_, Path(L"q24.bmp").c_str(), palette));

    // The ANSI forms take the same names.
    char ansi[MAX_PATH];
    // The ANSI overloads need the path in the active code page, converted here with its terminator
    // included.
    WideCharToMultiByte(CP_ACP, 0, Path(L"q24.bmp").c_str(), -1, ansi, MAX_PATH, nullptr, nullptr);
    EXPECT_TRUE(CanReadImageFile(manager_, ansi));
    cSurface loaded;
    EXPECT_TRUE(LoadImageFile(manager_, ansi, &loaded, nullptr, 0));
    EXPECT_EQ(loaded.GetDepth(), 24);
}

// A 4-bit bitmap: 2 x 1 pixels, 16 colours.
std::vector<uint8_t> FourBitBitmap() {
    // 14 bytes of file header, a 40-byte info header, 16 four-byte colours (64 bytes), then one
    // row padded to 4 bytes: 122 bytes in all, with pixels at 118.
    std::vector<uint8_t> file(14 + 40 + 64 + 4, 0);
    file[0] = 'B';
    file[1] = 'M';
    const uint32_t size = uint32_t(file.size()), offset = 14 + 40 + 64;
    std::memcpy(&file[2], &size, 4);
    std::memcpy(&file[10], &offset, 4);
    // Header size 40, width 2, height 1, copied little-endian.
    const int32_t header[] = {40, 2, 1};
    std::memcpy(&file[14], header, sizeof header);
    file[26] = 1;   // planes
    file[28] = 4;   // bits
    file[46] = 16;  // colours used
    // Two 4-bit pixels share one byte, high nibble first: indices 1 and 2.
    file[offset] = 0x12;
    return file;
}

TEST_F(ImageFiles, ImageObjectChecksItsArguments) {
    // Before a filter is selected there are no names, the index is -1, and output length, save,
    // read and seek all return errors.
    CImageIO io(manager_);
    EXPECT_STREQ(io.GetFilterName(), "");
    EXPECT_STREQ(io.GetFilterNameW(), L"");
    EXPECT_EQ(io.GetFilterIndex(), -1);
    EXPECT_EQ(io.GetOutputLength(), uint32_t(IMG_ERR_NOT_READY));
    EXPECT_EQ(io.GetWidth(), 0);
    const uint8_t pixels[16] = {};
    EXPECT_EQ(io.SaveFile(Path(L"x.bmp").c_str(), pixels, 2, 2, 24, 8, nullptr, nullptr, 0),
              IMG_ERR_NO_FILTER);
    EXPECT_EQ(io.ReadFrame(nullptr, 1, 1, 4, 32, nullptr, nullptr, 0), IMG_ERR_NOT_READY);
    EXPECT_EQ(io.GoToFrame(nullptr, 0, 1), IMG_ERR_NO_FILTER);
    EXPECT_EQ(io.OpenStream(nullptr), IMG_ERR_NO_STREAM);
    EXPECT_EQ(io.OpenFile(Path(L"missing.bmp").c_str()), IMG_ERR_OPEN);
    // Valid indices run from 0 to GetFilterCount()-1, so both ends just outside are refused.
    EXPECT_FALSE(io.SelectFilterByIndex(-1));
    EXPECT_FALSE(io.SelectFilterByIndex(manager_->GetFilterCount()));
    EXPECT_FALSE(io.SelectFilterByID(0x5A5A5A5A));

    // From here the bitmap filter is selected, so the save table below tests its checks.
    ASSERT_TRUE(io.SelectFilterByID(0x20504D42));
    EXPECT_STREQ(io.GetFilterName(), manager_->GetFilterName(io.GetFilterIndex()));
    const struct {
        const wchar_t* name;
        const uint8_t* pixels;
        int w, h, depth;
        int32_t result;
    } saves[] = {
        {nullptr, pixels, 2, 2, 24, IMG_ERR_PARAM},
        {L"x.bmp", nullptr, 2, 2, 24, IMG_ERR_PARAM},
        {L"x.bmp", pixels, 0, 2, 24, IMG_ERR_PARAM},
        {L"x.bmp", pixels, 2, 2, 12, IMG_ERR_DEPTH},
        {L"x.bmp", pixels, 2, 2, 16, IMG_ERR_DEPTH},  // the bitmap filter writes 8, 24, 32
        {L"no-such-folder\\x.bmp", pixels, 2, 2, 24, IMG_ERR_CREATE},
        {L"x.bmp", pixels, 2, 2, 24, IMG_OK},
    };
    for (const auto& s : saves) {
        // A name is turned into a full path only when present; otherwise nullptr is passed.
        const std::wstring name = s.name ? Path(s.name) : L"";
        EXPECT_EQ(io.SaveFile(s.name ? name.c_str() : nullptr, s.pixels, s.w, s.h, s.depth, 8,
                              nullptr, nullptr, 0),
                  s.result)
            << (s.name ? "named" : "no name") << " depth " << s.depth;
    }

    // A picture below 8 bits is refused after its filter read the header.
    const std::vector<uint8_t> bitmap = FourBitBitmap();
    // The stream reads the vector's bytes, which must outlive it until Delete below.
    CInputMemFile* stream = NewInputMemFile();
    stream->Attach(bitmap.data(), uint32_t(bitmap.size()));
    CImageIO reader(manager_);
    // The filter recognises the bitmap but its 4-bit depth is refused, and the reader is left with
    // no input attached.
    EXPECT_EQ(reader.OpenStream(stream), IMG_ERR_SOURCE_DEPTH);
    EXPECT_EQ(reader.input, nullptr);
    cSurface surface;
    // OpenStream moved the position past the header, so it is rewound before LoadImageStream tries
    // the same data.
    stream->Seek(0, 0);
    EXPECT_FALSE(LoadImageStream(manager_, stream, &surface, nullptr, 0));
    stream->Delete();
}

TEST_F(ImageFiles, AnimationsWriteReadAndRewind) {
    // A fresh manager is made before ResetStats so the plug-in is surely loaded.
    CImageFilterMgr* m = Manager(0);
    ResetStats();
    cSurface frame;
    ASSERT_TRUE(Make(frame, 24, 5, 4));
    const uint32_t colours[3] = {0x102030, 0x405060, 0x708090};
    CImageIO writer(m);
    ASSERT_TRUE(writer.SelectFilterByID(kAnimID));
    const std::wstring file = Path(L"three.qan");
    frame.FillRectRGB(0, 0, 5, 4, colours[0]);
    ASSERT_TRUE(CreateAnimation(0, file.c_str(), &frame, &writer, 1, 2, 3, 4));
    for (int i = 1; i < 3; ++i) {
        frame.FillRectRGB(0, 0, 5, 4, colours[i]);
        ASSERT_TRUE(WriteAnimationFrame(0, &frame, &writer, 7));
    }
    CloseAnimation(0, &writer);
    // Three frames were written: only the first arrived without a previous frame, and the end was
    // written once by CloseAnimation.
    EXPECT_EQ(Stats().framesWritten, 3);
    EXPECT_EQ(Stats().previousNull, 1);
    EXPECT_EQ(Stats().previousMatched, 2);
    EXPECT_EQ(Stats().endWrites, 1);

    int32_t still = -1;
    ASSERT_TRUE(GetImageFileKind(m, file.c_str(), &still));
    EXPECT_EQ(still, 0);

    CImageIO reader(m);
    cSurface shown;
    // OpenAnimation leaves the first frame in `shown`.
    ASSERT_TRUE(OpenAnimation(0, file.c_str(), &shown, &reader, 0));
    EXPECT_EQ(Pixel(shown, 2, 2), colours[0]);
    ASSERT_TRUE(ReadAnimationFrame(&shown, &reader));
    EXPECT_EQ(Pixel(shown, 2, 2), colours[1]);
    ASSERT_TRUE(ReadAnimationFrame(&shown, &reader));
    EXPECT_EQ(Pixel(shown, 4, 3), colours[2]);
    // After the third frame there is nothing left to read, so ReadAnimationFrame returns false.
    EXPECT_FALSE(ReadAnimationFrame(&shown, &reader));  // no fourth frame

    // Back to frame 1: rewound, frames 0 and 1 read again.
    ResetStats();
    uint8_t* rows = shown.LockBuffer();
    // Going back from past the end needs one rewind, then frames 0 and 1 are read into the locked
    // rows.
    EXPECT_EQ(reader.GoToFrame(rows, shown.GetPitch(), 1), IMG_OK);
    shown.UnlockBuffer(rows);
    EXPECT_EQ(Stats().rewinds, 1);
    EXPECT_EQ(Stats().framesRead, 2);
    EXPECT_EQ(Pixel(shown, 0, 0), colours[1]);
    CloseAnimation(0, &reader);
    // Closing detaches the reader's input.
    EXPECT_EQ(reader.input, nullptr);
}

TEST_F(ImageFiles, PreviousFrameOfBottomUpRowsStartsAtTheCopysLastRow) {
    // User 0 keeps previous frames; 0x100 makes the test filter drop them.
    for (intptr_t user : {intptr_t(0), intptr_t(0x100)}) {
        SCOPED_TRACE(user ? "filter drops previous frames" : "previous frames kept");
        CImageFilterMgr* m = Manager(user);
        ResetStats();
        CImageIO io(m);
        ASSERT_TRUE(io.SelectFilterByID(kAnimID));
        COutputMemFile out;
        out.Create(0);
        // The stream is fixed at 3x4 pixels and 24 bits; frames of another size or depth are
        // refused below.
        ASSERT_EQ(io.CreateOutputStream(&out, 3, 4, 24, 0, 0, 0, 0, 0, 0), IMG_OK);
        // Four rows of 9 bytes stored bottom-up: row 0 is the last in memory.
        std::vector<uint8_t> memory(36);
        for (int frame = 0; frame < 3; ++frame) {
            // Each frame differs: byte i is i*5+frame*40 modulo 256. For example, frame 1 byte 27
            // is 175.
            for (size_t i = 0; i < memory.size(); ++i) memory[i] = uint8_t(i * 5 + frame * 40);
            // Offset 27 = 3*9 is the last row in memory, which is row 0; a pitch of -9 steps back
            // towards the start.
            ASSERT_EQ(io.WriteFrame(memory.data() + 27, 3, 4, -9, 24, 0, 0, 0, 0, 0), IMG_OK);
        }
        EXPECT_EQ(io.WriteFrame(memory.data(), 3, 5, 9, 24, 0, 0, 0, 0, 0), IMG_ERR_SIZE);
        EXPECT_EQ(io.WriteFrame(memory.data(), 3, 4, 9, 32, 0, 0, 0, 0, 0), IMG_ERR_DEPTH);
        EXPECT_GT(io.GetOutputLength(), 20u);
        io.Close();
        // No previous frame the filter received differed from the frame written before it. With
        // user 0x100 every frame, 3 of them, comes with no previous frame.
        EXPECT_EQ(Stats().previousMismatched, 0);
        EXPECT_EQ(Stats().previousMatched, user ? 0 : 2);
        EXPECT_EQ(Stats().previousNull, user ? 3 : 1);
    }
}

// A filter already chosen keeps the job only when it reads the data; the
// manager then picks the one that does.
TEST_F(ImageFiles, SelectedFilterIsAskedBeforeItReads) {
    cSurface picture;
    ASSERT_TRUE(Make(picture, 24, 3, 2));
    ASSERT_TRUE(SaveImageFile(manager_, Path(L"p.png").c_str(), &picture, kPngID));
    CImageIO io(manager_);
    // The bitmap filter is chosen first; it does not read a PNG, so opening hands the job to the
    // PNG filter.
    ASSERT_TRUE(io.SelectFilterByID(0x20504D42));
    ASSERT_EQ(io.OpenFile(Path(L"p.png").c_str()), IMG_OK);
    EXPECT_EQ(io.GetFilterID(), kPngID);
    EXPECT_EQ(io.GetWidth(), 3);
    io.Close();
    // Kept when it reads the data: the same filter object goes on.
    CFilterImpl* kept = io.filter;
    ASSERT_EQ(io.OpenFile(Path(L"p.png").c_str()), IMG_OK);
    EXPECT_EQ(io.filter, kept);
}

// Picture sizes come from the file: one no surface can hold fails the load
// without writing anywhere.
TEST_F(ImageFiles, PictureTooLargeForASurfaceFailsCleanly) {
    // Width and height of 0x40000 each give 2^36 pixels, more than a 32-bit count holds, at 32
    // bits per pixel.
    const uint32_t header[5] = {0x4D4E4151, 0x40000, 0x40000, 32, 1};
    HANDLE h = CreateFileW(Path(L"huge.qan").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                           nullptr);
    DWORD written = 0;
    WriteFile(h, header, sizeof header, &written, nullptr);
    CloseHandle(h);
    // 0 loads into a surface never created; 32 loads into a 4x4 surface that must still hold 16
    // pixels after the failure.
    for (int bits : {0, 32}) {
        cSurface surface;
        if (bits) ASSERT_TRUE(Make(surface, bits, 4, 4));
        EXPECT_FALSE(LoadImageFile(manager_, Path(L"huge.qan").c_str(), &surface, nullptr, 0));
        if (bits) EXPECT_EQ(surface.GetWidth() * surface.GetHeight(), 16);
    }
}

}  // namespace
