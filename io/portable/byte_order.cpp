#include "io/portable/byte_order.h"

#include <cstring>

#include "core/portable/byte_order.h"

namespace quarls {

namespace {

constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;

// Eight bytes at a time: memcpy in and out keeps unaligned arrays legal and
// compiles to plain 64-bit loads and stores.
uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

}  // namespace

void SwapEach16(void* data, uint32_t count) {
    auto* p = static_cast<uint8_t*>(data);
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4, p += 8) {
        uint64_t v = Load64(p);
        Store64(p, ((v & kLowBytes) << 8) | ((v >> 8) & kLowBytes));
    }
    for (; i < count; ++i, p += 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        v = Swap16(v);
        std::memcpy(p, &v, 2);
    }
}

void SwapEach32(void* data, uint32_t count) {
    auto* p = static_cast<uint8_t*>(data);
    uint32_t i = 0;
    // Reversing all eight bytes swaps the two elements too; rotating by 32
    // puts them back in place.
    for (; i + 2 <= count; i += 2, p += 8) {
        uint64_t v = __builtin_bswap64(Load64(p));
        Store64(p, (v >> 32) | (v << 32));
    }
    for (; i < count; ++i, p += 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        v = Swap32(v);
        std::memcpy(p, &v, 4);
    }
}

}  // namespace quarls
