// Run-length blocks of outside data: a block that passes the check is drawn
// with each run-length routine through a clipped rectangle. The first 12
// bytes choose the image (size, depth, alpha plane, key), the rectangle, the
// effect and the destination's flags; the rest is either the block itself or
// pixels that the library encodes first (which must pass the check and,
// drawn opaque, give the pixels back) before one byte of the block is
// changed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/portable/palette_match.h"
#include "render/portable/pixel_block.h"
#include "render/portable/routine_table.h"
#include "render/portable/run_length.h"

namespace {

using quarls::PixelBlock;

constexpr int kBytesOf[5] = {1, 2, 2, 3, 4};
constexpr int kBitsOf[5] = {8, 15, 16, 24, 32};

quarls::PaletteView* Palette() {
    static quarls::PaletteView palette;
    static std::vector<uint8_t> inverse(quarls::kInverseTableSize);
    static bool made = false;
    if (!made) {
        palette.version = 0x300;
        palette.entryCount = 256;
        for (int i = 0; i < 256; ++i)
            palette.entries[i] = {uint8_t(i * 7), uint8_t(i * 13), uint8_t(i * 29), 0};
        palette.entries[0] = {0, 0, 0, 0};
        quarls::FillInverseTable(inverse.data(), palette.entries);
        palette.inverseTable = inverse.data();
        made = true;
    }
    return &palette;
}

// A top-down block of w x h pixels in exactly sized memory.
struct Rows {
    std::vector<uint8_t> bytes;
    PixelBlock block{};
    Rows(int depth, int w, int h) : bytes(size_t(w) * h * kBytesOf[depth]) {
        block.width = block.clipRight = w;
        block.height = block.clipBottom = h;
        block.bitsPerPixel = kBitsOf[depth];
        block.depthIndex = depth;
        block.bytesPerPixel = kBytesOf[depth];
        block.pitchAbs = block.pitch = w * kBytesOf[depth];
        block.pixelMemory = block.firstRow = bytes.data();
        block.palette = Palette();
        block.pixelRoutines = quarls::PortablePixelRoutines(depth);
    }
};

struct Choice {
    int w, h, depth;
    bool alpha;
    uint32_t key;
    int sx, sy, dx, dy, rw, rh;
    int code;
    uint32_t flags;
};

// Every routine from the source onto a destination, the rectangle clipped
// to both surfaces as a blit clips it.
void DrawEach(const Choice& c, const PixelBlock& source) {
    const int dw = 1 + c.w / 2 + c.dx % 7, dh = 1 + c.h / 2 + c.dy % 5;
    int sx = c.sx % (c.w + 1), sy = c.sy % (c.h + 1), dx = c.dx % dw - 3, dy = c.dy % dh - 2;
    int rw = std::min(c.rw, c.w - sx), rh = std::min(c.rh, c.h - sy);
    if (dx < 0) {
        sx -= dx;
        rw += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        rh += dy;
        dy = 0;
    }
    rw = std::min(rw, dw - dx);
    rh = std::min(rh, dh - dy);
    if (rw <= 0 || rh <= 0) return;
    const PixelRoutines& r = *source.pixelRoutines;
    for (int routine = 0; routine < 4; ++routine) {
        Rows dest(c.depth, dw, dh);
        std::memset(dest.bytes.data(), 0x5A, dest.bytes.size());
        dest.block.flags = c.flags;
        PixelBlock* d = &dest.block;
        switch (routine) {
            case 0: r.CopyKeyed(d, dx, dy, &source, sx, sy, rw, rh); break;
            case 1: r.CopyOpaque(d, dx, dy, &source, sx, sy, rw, rh); break;
            case 2: r.CopyKeyedInk(d, dx, dy, &source, sx, sy, rw, rh, c.code, 0x40123456); break;
            case 3: r.CopyOpaqueInk(d, dx, dy, &source, sx, sy, rw, rh, c.code, 0x40123456); break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12 || size > (1u << 16)) return 0;
    Choice c;
    c.w = 1 + (data[0] | (data[1] & 1) << 8);
    c.h = 1 + data[2] % 16;
    c.depth = data[3] % 5;
    c.alpha = (data[3] & 0x80) != 0;
    const bool encodeFirst = (data[3] & 0x40) != 0;
    c.key = data[4] * 0x01010101u & (0xFFFFFFFFu >> (32 - 8 * kBytesOf[c.depth]));
    c.sx = data[5];
    c.sy = data[6] % 16;
    c.dx = data[7];
    c.dy = data[8];
    c.rw = 1 + data[9];
    c.rh = 1 + data[10] % 16;
    c.code = data[11] % 14;
    c.flags = (data[3] >> 5) & 1;
    const uint8_t* rest = data + 12;
    const size_t restSize = size - 12;
    const int bytes = kBytesOf[c.depth];

    std::vector<uint8_t> block;
    if (encodeFirst) {
        if (restSize < 3) return 0;
        // The pixels, repeated to fill the image; byte 0 of the rest says
        // where to change one byte of the encoded block, byte 1 how.
        Rows image(c.depth, c.w, c.h);
        for (size_t i = 0; i < image.bytes.size(); ++i)
            image.bytes[i] = rest[2 + i % (restSize - 2)];
        const PixelRoutines& r = *image.block.pixelRoutines;
        uint32_t sizes[3];
        const int32_t total =
            r.MeasureRuns(sizes, image.block.firstRow, c.w, c.h, image.block.pitch, c.key);
        if (total <= 0) __builtin_trap();
        block.resize(size_t(total));
        std::memcpy(block.data(), sizes, 12);
        if (r.EncodeRuns(block.data(), image.block.firstRow, c.w, c.h, image.block.pitch, c.key) !=
                1 ||
            !quarls::ValidateRunLengthBlock(block.data(), block.size(), c.w, c.h, bytes))
            __builtin_trap();
        // Drawn opaque, the block gives the pixels back.
        PixelBlock source = image.block;
        source.transparentNative = c.key;
        source.pixelMemory = source.firstRow = block.data();
        source.pixelRoutines = quarls::RunLengthPixelRoutines(c.depth);
        Rows back(c.depth, c.w, c.h);
        source.pixelRoutines->CopyOpaque(&back.block, 0, 0, &source, 0, 0, c.w, c.h);
        if (back.bytes != image.bytes) __builtin_trap();
        block[rest[0] * 7 % block.size()] ^= rest[1];
    } else {
        block.assign(rest, rest + restSize);
    }
    if (!quarls::ValidateRunLengthBlock(block.data(), block.size(), c.w, c.h, bytes)) return 0;

    Rows frame(c.depth, c.w, c.h);  // the image's fields; its rows are the block
    PixelBlock source = frame.block;
    source.transparentNative = c.key;
    source.pixelMemory = source.firstRow = block.data();
    source.pixelRoutines = quarls::RunLengthPixelRoutines(c.depth);
    std::vector<uint8_t> alpha;
    if (c.alpha) {
        alpha.resize(size_t(c.w) * c.h);
        for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = uint8_t(i * 37 + data[4]);
        source.alphaMemory = source.alphaFirstRow = alpha.data();
        source.alphaPitchAbs = source.alphaPitch = c.w;
    }
    DrawEach(c, source);
    return 0;
}
