// 4-bit sources from outside: the first nine bytes pick the width and
// height (any 32-bit values, folded to small ones most of the time), the
// marks, the colour count and how many bytes the destination falls short;
// the rest is the source, in a block of exactly its size. Each converter
// must accept exactly when both blocks hold the image, then write the 8-bit
// rows and nothing else, and otherwise write nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bank/portable/four_bit_sources.h"
#include "core/portable/byte_order.h"

namespace {

constexpr size_t kGuard = 8;
constexpr uint8_t kUnwritten = 0xCD;

void Convert(bool planar, int32_t w, int32_t h, bool marks, uint8_t count, size_t shortBy,
             const uint8_t* source, size_t sourceBytes) {
    const auto needed = quarls::Indexed8DestBytes(w, h);
    const auto sourceNeeded =
        planar ? quarls::Planar4SourceBytes(w, h, marks) : quarls::Packed4SourceBytes(w, h, marks);
    // Destinations past 64 KiB say nothing new; keep runs fast.
    const size_t destBytes = needed && *needed <= (1u << 16) ? size_t(*needed) : 64;
    const size_t given = destBytes - (shortBy < destBytes ? shortBy : destBytes);
    auto dest = std::make_unique<uint8_t[]>(destBytes + kGuard);
    std::memset(dest.get(), kUnwritten, destBytes + kGuard);

    const auto convert = planar ? quarls::ConvertPlanar4To8 : quarls::ConvertPacked4To8;
    const bool ok = convert(dest.get(), given, source, sourceBytes, w, h, marks, count);
    const bool fits = needed && sourceNeeded && *needed <= given && *sourceNeeded <= sourceBytes;
    if (ok != fits) __builtin_trap();
    for (size_t i = ok ? size_t(*needed) : 0; i < destBytes + kGuard; ++i)
        if (dest[i] != kUnwritten) __builtin_trap();
    if (!ok || *needed == 0) return;  // no rows to look at (a zero width may have many)
    // Every pixel is 0, the colour count, or an index of the first or last eight.
    const size_t row = size_t(w + 1) & ~size_t(1);
    for (int32_t y = 0; y < h; ++y)
        for (size_t x = 0; x < row; ++x) {
            const uint8_t v = dest[y * row + x];
            if (x >= size_t(w) ? v != 0 : (v >= 8 && v < 248 && v != count)) __builtin_trap();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    int32_t w = int32_t(quarls::LoadLE32(data));
    int32_t h = int32_t(quarls::LoadLE32(data + 4));
    const uint8_t options = data[8];
    const uint8_t count = data[9];
    if (!(options & 0x80)) {  // mostly small sizes, so the pixels are converted
        w = int32_t(uint32_t(w) % 67);
        h = int32_t(uint32_t(h) % 9);
    }
    const bool marks = options & 1;
    const size_t shortBy = (options >> 1) & 3;  // 0 to 3 bytes too few

    const size_t sourceBytes = size - 10;
    auto source = std::make_unique<uint8_t[]>(sourceBytes);
    std::memcpy(source.get(), data + 10, sourceBytes);
    Convert(false, w, h, marks, count, shortBy, source.get(), sourceBytes);
    Convert(true, w, h, marks, count, shortBy, source.get(), sourceBytes);
    return 0;
}
