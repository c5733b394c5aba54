// Image surfaces over bank entries in their three forms (plain rows, the
// run-length form, an LZ4 body), at every depth: every reading operation
// gives from a run-length or LZ4 entry what it gives from the plain entry,
// an indirect surface is never written, and entries whose data does not
// hold what their header claims leave a surface without pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "frame/app_bank.h"
#include "images/driver_images.h"
#include "render/portable/image_entry.h"
#include "render/portable/routine_table.h"
#include "surface/surface.h"
#include "tests/frame/frame_fixture.h"
#include "tests/support/library_fixture.h"

namespace {

using quarls::ImageEntryHeader;

// An LZ4 block that stores bytes as one run of literals.
std::vector<uint8_t> StoredLz4(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out;
    const size_t n = raw.size();
    if (n < 15) {
        out.push_back(uint8_t(n << 4));
    } else {
        out.push_back(0xF0);
        size_t rest = n - 15;
        for (; rest >= 255; rest -= 255) out.push_back(255);
        out.push_back(uint8_t(rest));
    }
    out.insert(out.end(), raw.begin(), raw.end());
    return out;
}

// U, then the stored block.
std::vector<uint8_t> Lz4Body(const std::vector<uint8_t>& raw, uint32_t unpacked) {
    std::vector<uint8_t> body(4);
    std::memcpy(body.data(), &unpacked, 4);
    const std::vector<uint8_t> block = StoredLz4(raw);
    body.insert(body.end(), block.begin(), block.end());
    return body;
}

struct Depth {
    int32_t code;
    int32_t bits;
};
constexpr Depth kDepths[] = {{3, 8}, {6, 15}, {7, 16}, {4, 24}, {8, 32}};

class ImageSurfaces : public frame_test::Frames {
protected:
    int32_t AddEntry(int32_t w, int32_t h, int32_t code, uint32_t flags, uint32_t colour,
                     const std::vector<uint8_t>& data) {
        std::vector<uint8_t> item(sizeof(ImageEntryHeader) + data.size());
        ImageEntryHeader header{};
        header.headerSize = sizeof(ImageEntryHeader);
        header.dataSize = int32_t(data.size());
        header.referenceCount = 1;
        header.width = w;
        header.height = h;
        header.depthCode = code;
        header.flags = flags;
        header.transparentColor = colour;
        std::memcpy(item.data(), &header, sizeof(header));
        if (!data.empty()) std::memcpy(item.data() + sizeof(header), data.data(), data.size());
        return quarls::AddBankItem(app, 0, sizeof(ImageEntryHeader), int32_t(data.size()), 0,
                                   item.data());
    }

    // A kind-0 surface of an entry; the handle is released by the fixture.
    cSurfaceImplementation* Open(int32_t id, int32_t kind = IMAGE_SURFACE_STORED) {
        handles_.emplace_back(new cSurface());
        EXPECT_EQ(GetImageSurface(app, id, handles_.back().get(), kind), 1);
        return handles_.back()->impl;
    }

    void TearDown() override {
        for (auto& h : handles_) ReleaseImageSurface(h.get());
        handles_.clear();
        Frames::TearDown();
    }

    // The run-length form of a plain surface, as its own routines encode it.
    static std::vector<uint8_t> RunLengthOf(cSurfaceImplementation* plain) {
        uint32_t sizes[3] = {};
        const PixelRoutines* r = plain->pixelRoutines;
        const int32_t total = r->MeasureRuns(sizes, plain->firstRow, plain->width, plain->height,
                                             plain->pitchAbs, plain->transparentNative);
        std::vector<uint8_t> block(size_t(total) + 16, 0);
        std::memcpy(block.data(), sizes, sizeof(sizes));
        r->EncodeRuns(block.data(), plain->firstRow, plain->width, plain->height, plain->pitchAbs,
                      plain->transparentNative);
        block.resize(size_t(total));
        return block;
    }

    std::vector<std::unique_ptr<cSurface>> handles_;
};

// Random pixels at a depth where about half of them, in spans, hold the
// native key; rows of the image row size. 32-bit pixels have fourth byte 0.
std::vector<uint8_t> SpriteRows(int32_t w, int32_t h, int32_t bits, uint32_t key, uint32_t seed) {
    const int32_t bytes = (bits + 7) / 8;
    const uint32_t row = *quarls::ImageRowBytes(w, bits);
    std::vector<uint8_t> rows(size_t(row) * h, 0);
    std::mt19937 random(seed);
    for (int32_t y = 0; y < h; ++y) {
        int32_t x = 0;
        while (x < w) {
            const int32_t span = 1 + int32_t(random() % 7);
            const bool transparent = random() % 2 == 0;
            for (int32_t i = 0; i < span && x < w; ++i, ++x) {
                uint32_t v = transparent ? key : uint32_t(random());
                if (bits == 15) v &= 0x7FFF;
                if (bits == 32) v &= 0xFFFFFF;
                if (!transparent && v == key) v ^= 1;
                std::memcpy(&rows[size_t(y) * row + size_t(x) * bytes], &v, size_t(bytes));
            }
        }
    }
    return rows;
}

// What a reading operation gives from a source, as bytes to compare.
using Reading = std::function<std::vector<uint32_t>(cSurfaceImplementation*)>;

std::vector<uint32_t> PixelsOf(cSurfaceImplementation* s) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < s->height; ++y)
        for (int32_t x = 0; x < s->width; ++x) {
            uint32_t rgb = 0;
            s->GetPixelRGB(x, y, &rgb);
            out.push_back(rgb);
        }
    return out;
}

// Draws with `draw` onto a fresh surface of the source's depth filled with
// a marker colour, and reads the result back.
Reading Onto(int32_t w, int32_t h, std::function<BOOL(cSurfaceImplementation*, cSurfaceImplementation*)> draw) {
    return [=](cSurfaceImplementation* source) {
        cSurface dest;
        CreateMemorySurface(dest, source->bitsPerPixel, w, h);
        if (source->palette) dest.impl->SetPalette(source->palette, 0);
        dest.impl->FillRectRGB(0, 0, w, h, RGB(10, 200, 30));
        std::vector<uint32_t> out{uint32_t(draw(source, dest.impl))};
        const std::vector<uint32_t> pixels = PixelsOf(dest.impl);
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    };
}

TEST_F(ImageSurfaces, EveryFormReadsLikeThePlainEntry) {
    constexpr int32_t w = 37, h = 11;
    const std::vector<std::pair<const char*, Reading>> readings = {
        {"pixels", PixelsOf},
        {"opaque blit", Onto(w + 4, h + 4, [](auto* s, auto* d) {
             return s->Blit(d, 2, 3, 0, 0, s->width, s->height, BLIT_OPAQUE, 0, 0, 0);
         })},
        {"keyed blit, clipped", Onto(w, h, [](auto* s, auto* d) {
             return s->Blit(d, -3, 2, 1, 0, s->width - 2, s->height, BLIT_TRANSPARENT, 0, 0, 0);
         })},
        {"keyed blend", Onto(w, h, [](auto* s, auto* d) {
             return s->Blit(d, 0, 0, 0, 0, s->width, s->height, BLIT_TRANSPARENT, 1, 64, 0);
         })},
        {"stretch", Onto(2 * w, h / 2, [](auto* s, auto* d) {
             return s->Stretch(d, 0, 0, 2 * s->width, s->height / 2, 0, 0, s->width, s->height,
                               BLIT_TRANSPARENT, 0, 0, 0);
         })},
        {"rotate", Onto(h, w, [](auto* s, auto* d) { return s->Rotate90(d, 1); })},
        {"rotate by an angle", Onto(w + h, w + h, [](auto* s, auto* d) {
             return s->RotateAngle(d, 30.0f, 1, RGB(0, 0, 255), 1);
         })},
        {"resample", Onto(w + 9, h + 5, [](auto* s, auto* d) {
             return s->Stretch(d, 0, 0, s->width + 9, s->height + 5, 0, 0, s->width, s->height,
                               BLIT_OPAQUE, 0, 0, STRETCH_RESAMPLE);
         })},
        {"kernel", Onto(w, h, [](auto* s, auto* d) {
             return s->BlitKernel(d, 0, 0, 0, 0, s->width, s->height, 3, 3, 1, 1, 1, 1,
                                  [](const uint32_t*, const uint32_t* src, uintptr_t) {
                                      return src[0] ^ src[4] ^ src[8];
                                  },
                                  0);
         })},
        {"smoothed keyed blit", Onto(w + 2, h + 2, [](auto* s, auto* d) {
             return s->Blit(d, 1, 1, 0, 0, s->width, s->height, BLIT_TRANSPARENT, 0, 0,
                            BLIT_SMOOTH_EDGES);
         })},
        {"scans", [](cSurfaceImplementation* s) {
             RECT box{};
             const BOOL found = s->GetOpaqueRect(&box);
             std::vector<uint32_t> block(6 * 4), keyed(5 * 3);
             s->ReadBlockClamped(-2, 3, 6, 4, block.data());
             s->ReadBlockKeyed(s->width - 3, -1, 5, 3, keyed.data());
             block.insert(block.end(), keyed.begin(), keyed.end());
             uint32_t native = 0;
             block.push_back(uint32_t(s->GetPixelNative(4, 2, &native)));
             block.push_back(native);
             block.insert(block.end(), {uint32_t(found), uint32_t(box.left), uint32_t(box.top),
                                        uint32_t(box.right), uint32_t(box.bottom),
                                        uint32_t(s->IsTransparent()), uint32_t(s->IsOpaque())});
             return block;
         }},
    };
    for (const Depth& depth : kDepths) {
        SCOPED_TRACE(depth.bits);
        ASSERT_EQ(SetAppDisplayMode(app, depth.code), depth.code);
        const uint32_t colour = RGB(0x40, 0x80, 0xC0);
        // The key as the surface encodes it, from a plain surface of the entry.
        const int32_t probe = AddEntry(1, 1, depth.code, 0, colour, std::vector<uint8_t>(8, 0));
        const uint32_t key = Open(probe)->transparentNative;
        const std::vector<uint8_t> rows = SpriteRows(w, h, depth.bits, key, 7u + depth.code);

        const int32_t plainId = AddEntry(w, h, depth.code, 0, colour, rows);
        cSurfaceImplementation* plain = Open(plainId);
        ASSERT_TRUE(plain->HasPixelMemory());
        EXPECT_FALSE(plain->IsIndirect());
        const int32_t runId = AddEntry(w, h, depth.code, quarls::IMAGE_RUNLENGTH, colour,
                                       RunLengthOf(plain));
        const int32_t lz4Id = AddEntry(w, h, depth.code, quarls::IMAGE_LZ4, colour,
                                       Lz4Body(rows, uint32_t(rows.size())));
        cSurfaceImplementation* runs = Open(runId);
        cSurfaceImplementation* unpacked = Open(lz4Id);
        EXPECT_TRUE(runs->IsIndirect());
        EXPECT_FALSE(unpacked->IsIndirect());
        for (const auto& [name, read] : readings) {
            SCOPED_TRACE(name);
            const std::vector<uint32_t> expected = read(plain);
            EXPECT_EQ(read(runs), expected);
            EXPECT_EQ(read(unpacked), expected);
        }
        // The plain copy of kind 1 is directly addressable and equal.
        cSurfaceImplementation* copy = Open(runId, IMAGE_SURFACE_PLAIN);
        EXPECT_FALSE(copy->IsIndirect());
        EXPECT_EQ(PixelsOf(copy), PixelsOf(plain));
    }
}

// The opaque form of a run-length blit writes the transparent colour where
// pixels were skipped; the keyed form leaves those pixels.
TEST_F(ImageSurfaces, RunLengthSkipsAreKeyOrUntouched) {
    ASSERT_EQ(SetAppDisplayMode(app, 8), 8);
    const uint32_t colour = RGB(1, 2, 3);
    std::vector<uint8_t> rows(4 * 4);
    const uint32_t red = 0x00FF0000;  // native 32-bit: blue, green, red
    std::memcpy(&rows[4], &red, 4);  // only pixel 1 is opaque
    const uint32_t key = 0x00010203;  // the colour, red and blue exchanged
    for (int i : {0, 2, 3}) std::memcpy(&rows[4 * i], &key, 4);
    cSurfaceImplementation* plain = Open(AddEntry(4, 1, 8, 0, colour, rows));
    cSurfaceImplementation* runs =
        Open(AddEntry(4, 1, 8, quarls::IMAGE_RUNLENGTH, colour, RunLengthOf(plain)));
    ASSERT_TRUE(runs->IsIndirect());
    for (int32_t mode : {BLIT_OPAQUE, BLIT_TRANSPARENT}) {
        cSurface dest;
        CreateMemorySurface(dest, 32, 4, 1);
        dest.impl->FillRectRGB(0, 0, 4, 1, RGB(9, 9, 9));
        ASSERT_EQ(runs->Blit(dest.impl, 0, 0, 0, 0, 4, 1, mode, 0, 0, 0), 1);
        const std::vector<uint32_t> pixels = PixelsOf(dest.impl);
        const uint32_t skipped = mode == BLIT_OPAQUE ? colour : RGB(9, 9, 9);
        EXPECT_EQ(pixels, (std::vector<uint32_t>{skipped, RGB(255, 0, 0), skipped, skipped}))
            << mode;
    }
}

// Nothing writes into an indirect surface: its block holds runs, not rows.
TEST_F(ImageSurfaces, IndirectSurfacesRefuseWrites) {
    ASSERT_EQ(SetAppDisplayMode(app, 7), 7);
    const std::vector<uint8_t> rows = SpriteRows(9, 5, 16, 0, 3);
    cSurfaceImplementation* plain = Open(AddEntry(9, 5, 7, 0, 0, rows));
    const int32_t id = AddEntry(9, 5, 7, quarls::IMAGE_RUNLENGTH, 0, RunLengthOf(plain));
    cSurfaceImplementation* runs = Open(id);
    const auto* entry = static_cast<const uint8_t*>(GetBankItem(app, 0, id));
    const int32_t size = reinterpret_cast<const ImageEntryHeader*>(entry)->dataSize;
    const std::vector<uint8_t> before(entry, entry + 56 + size);

    EXPECT_EQ(runs->FillRectRGB(0, 0, 9, 5, RGB(255, 255, 255)), 0);
    EXPECT_EQ(runs->FillRectNative(0, 0, 9, 5, 0xFF), 0);
    EXPECT_EQ(plain->Blit(runs, 0, 0, 0, 0, 9, 5, BLIT_OPAQUE, 0, 0, 0), 0);
    EXPECT_EQ(runs->Blit(runs, 1, 0, 0, 0, 8, 5, BLIT_OPAQUE, 0, 0, 0), 0);
    EXPECT_EQ(runs->MoveRect(1, 1, 0, 0, 4, 4), 0);
    EXPECT_EQ(runs->ReplaceColor(RGB(255, 0, 0), 0), 0);
    EXPECT_EQ(runs->ReverseX(0, 0, 9, 5), 0);
    runs->SetPixelRGB(0, 0, RGB(255, 255, 255));
    runs->PremultiplyAlpha();
    EXPECT_EQ(std::vector<uint8_t>(entry, entry + 56 + size), before);
}

// Entries whose data does not hold what the header claims are not handed
// out: the handle stays on the error surface and nothing is read outside the
// entry.
TEST_F(ImageSurfaces, EntriesThatDoNotHoldTheirHeaderGiveNoPixels) {
    ASSERT_EQ(SetAppDisplayMode(app, 7), 7);
    const std::vector<uint8_t> rows = SpriteRows(6, 4, 16, 0, 5);
    cSurfaceImplementation* plain = Open(AddEntry(6, 4, 7, 0, 0, rows));
    std::vector<uint8_t> runs = RunLengthOf(plain);
    std::vector<uint8_t> badRow = runs;
    const uint32_t outside = 0x7FFFFFF0;
    std::memcpy(&badRow[4 + 8 * 2], &outside, 4);
    std::vector<uint8_t> shortTotal = runs;
    const uint32_t tooBig = uint32_t(runs.size() + 1);
    std::memcpy(&shortTotal[0], &tooBig, 4);

    struct Case {
        const char* name;
        int32_t w, h, code;
        uint32_t flags;
        std::vector<uint8_t> data;
    } cases[] = {
        {"plain rows cut short", 6, 4, 7, 0, std::vector<uint8_t>(rows.begin(), rows.end() - 1)},
        {"alpha plane missing", 6, 4, 7, quarls::IMAGE_ALPHA, rows},
        {"row offset outside the block", 6, 4, 7, quarls::IMAGE_RUNLENGTH, badRow},
        {"total past the data", 6, 4, 7, quarls::IMAGE_RUNLENGTH, shortTotal},
        {"LZ4 body one byte short of U", 6, 4, 7, quarls::IMAGE_LZ4,
         Lz4Body(std::vector<uint8_t>(rows.begin(), rows.end() - 1), uint32_t(rows.size()))},
        {"LZ4 U short of the rows", 6, 4, 7, quarls::IMAGE_LZ4,
         Lz4Body(std::vector<uint8_t>(rows.begin(), rows.end() - 2), uint32_t(rows.size() - 2))},
        {"no surface depth", 6, 4, 5, 0, rows},
        {"negative width", -6, 4, 7, 0, rows},
    };
    for (const Case& c : cases) {
        cSurface handle;
        EXPECT_EQ(GetImageSurface(app, AddEntry(c.w, c.h, c.code, c.flags, 0, c.data), &handle,
                                  IMAGE_SURFACE_STORED),
                  0)
            << c.name;
        EXPECT_FALSE(handle.impl->HasPixelMemory()) << c.name;
        cSurface dest;
        CreateMemorySurface(dest, 16, 8, 8);
        EXPECT_EQ(handle.impl->Blit(dest.impl, 0, 0, 0, 0, 6, 4, BLIT_OPAQUE, 0, 0, 0), 0)
            << c.name;
    }
}

// An entry is read at its own depth: one made at 8 bits stays an 8-bit image
// after the application moved to 16 bits.
TEST_F(ImageSurfaces, EntriesKeepTheirOwnDepth) {
    const std::vector<uint8_t> rows(4 * 3, 5);  // 3 x 3 at 8 bits: rows of 4
    const int32_t id = AddEntry(3, 3, 3, 0, 0, rows);
    ASSERT_EQ(SetAppDisplayMode(app, 7), 7);
    cSurfaceImplementation* s = Open(id);
    ASSERT_TRUE(s->HasPixelMemory());
    EXPECT_EQ(s->bitsPerPixel, 8);
    EXPECT_EQ(s->pitch, 4);
}

// The transparent colour as each depth keeps it: reduced to what the depth
// shows, in the surface's encoding.
TEST_F(ImageSurfaces, TransparentColourPerDepth) {
    struct Case {
        int32_t code;
        uint32_t colour, native;
    } cases[] = {
        {6, 0x103050, 0x28C2}, {7, 0x103450, 0x51A2}, {4, 0x123456, 0x563412},
        {8, 0x123456, 0x563412},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetAppDisplayMode(app, c.code), c.code);
        cSurfaceImplementation* s = Open(AddEntry(2, 1, c.code, 0, 0x123456, std::vector<uint8_t>(8)));
        EXPECT_EQ(s->transparentColor, c.colour) << c.code;
        EXPECT_EQ(s->transparentNative, c.native) << c.code;
    }
}

// An LZ4 body of 32-bit pixels with their alpha in the fourth byte gives
// pixels with fourth byte 0 and an alpha plane of the former fourth bytes.
TEST_F(ImageSurfaces, Lz4FourthByteAlphaIsSplitOut) {
    ASSERT_EQ(SetAppDisplayMode(app, 8), 8);
    const std::vector<uint8_t> pixels = {1, 2, 3, 200, 4, 5, 6, 0, 7, 8, 9, 255};
    cSurfaceImplementation* s =
        Open(AddEntry(3, 1, 8, quarls::IMAGE_LZ4 | quarls::IMAGE_ALPHA | quarls::IMAGE_ALPHA_IN_PIXELS,
                      0, Lz4Body(pixels, uint32_t(pixels.size()))));
    ASSERT_TRUE(s->HasPixelMemory());
    ASSERT_TRUE(s->HasAlpha());
    EXPECT_EQ(std::vector<uint8_t>(s->firstRow, s->firstRow + 12),
              (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}));
    EXPECT_EQ(std::vector<uint8_t>(s->alphaFirstRow, s->alphaFirstRow + 3),
              (std::vector<uint8_t>{200, 0, 255}));
}

}  // namespace
