// Caller data for a new bank image, from outside: the first eight bytes
// pick width and height (16-bit, any value), AddImage's flags (every bit may
// be set) and the display depth code; the rest is the data, copied into a
// block of its exact size so that any read past it is caught. A prepared
// source must hold what its sizes claim: every pixel, alpha and kept-body
// byte is read back. Blocks above 4 MiB are refused by the allocator, as
// an exhausted heap would refuse them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bank/portable/image_source.h"
#include "core/portable/sizes.h"

namespace {

constexpr size_t kBlockLimit = size_t(4) << 20;
int g_live = 0;

void* Allocate(size_t bytes, bool zeroed) {
    if (bytes > kBlockLimit) return nullptr;
    void* p = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
    if (p) ++g_live;
    return p;
}
void Release(void* p) {
    if (p) --g_live;
    std::free(p);
}
const quarls::BankAllocator kHeap{Allocate, Release};

uint32_t Sum(const uint8_t* bytes, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += bytes[i];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || size > (1u << 20)) return 0;
    const int32_t w = data[0] | data[1] << 8;
    const int32_t h = data[2] | data[3] << 8;
    // Flags: the low byte as given, then the source-form bits spread over
    // what the next two bytes pick.
    const uint32_t flags = data[4] | uint32_t(data[5]) << 8 | uint32_t(data[6] & 0x03) << 16;
    const int32_t display = data[7] & 0x0F;
    const bool palette = (data[7] & 0x10) != 0;
    const size_t dataSize = size - 8;
    auto copy = std::make_unique<uint8_t[]>(dataSize ? dataSize : 1);
    std::memcpy(copy.get(), data + 8, dataSize);

    const auto plan = quarls::PlanImageSource(w, h, flags, display, true, palette);
    if (!plan) return 0;
    if (uint64_t(plan->entryPixelBytes) + plan->alphaBytes > quarls::kSizeLimit) __builtin_trap();
    {
        quarls::PreparedImageSource source(kHeap);
        if (quarls::PrepareImageSource(*plan, flags, copy.get(), dataSize, 0x00FF00FF, 20,
                                       &source)) {
            volatile uint32_t seen = 0;
            if (source.keptBody) {
                seen = seen + Sum(source.keptBody, source.keptBodyBytes);
            } else {
                if (!source.pixels) __builtin_trap();
                seen = seen + Sum(source.pixels, source.pixelBytes);
                if (!source.runLength && plan->storedSourceCode == plan->sourceCode &&
                    source.pixelBytes != plan->sourcePixelBytes)
                    __builtin_trap();
                if (plan->alphaBytes && !source.alpha) __builtin_trap();
                if (source.alpha) seen = seen + Sum(source.alpha, plan->alphaBytes);
            }
            (void)seen;
        }
    }
    if (g_live != 0) __builtin_trap();
    return 0;
}
