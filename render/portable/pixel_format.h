// Pixel encodings of the five depths, as compile-time descriptions that the
// kernels and row converters are instantiated over. All multi-byte values
// are little-endian; an RGB value has red in bits 0-7, green 8-15, blue
// 16-23.
#pragma once
#include <cstdint>
#include <cstring>

namespace quarls {

inline uint32_t RedOf(uint32_t rgb) { return rgb & 0xFF; }
inline uint32_t GreenOf(uint32_t rgb) { return (rgb >> 8) & 0xFF; }
inline uint32_t BlueOf(uint32_t rgb) { return (rgb >> 16) & 0xFF; }
inline uint32_t MakeRgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

inline uint16_t Load16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void Store16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline uint32_t Load24(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }
inline void Store24(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
}
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// 15 bits: bit 15 unused, red 14-10, green 9-5, blue 4-0.
struct Format15 {
    static constexpr int kBits = 15, kBytes = 2, kDepthIndex = 1;
    static uint32_t Load(const uint8_t* p) { return Load16(p); }
    static void StoreColor(uint8_t* p, uint32_t native) { Store16(p, native); }
    static void StoreWhole(uint8_t* p, uint32_t native) { Store16(p, native); }
    static uint32_t FromRgb(uint32_t rgb) {
        return ((RedOf(rgb) >> 3) << 10) | ((GreenOf(rgb) >> 3) << 5) | (BlueOf(rgb) >> 3);
    }
    static uint32_t ToRgb(uint32_t w) {
        return MakeRgb(((w >> 10) & 0x1F) << 3, ((w >> 5) & 0x1F) << 3, (w & 0x1F) << 3);
    }
    // Whether a stored value counts as black for the rule that conversions
    // never turn an opaque pixel into the transparent word 0.
    static bool IsBlack(uint32_t native) { return (native & 0x7FFF) == 0; }
};

// 16 bits: red 15-11, green 10-5, blue 4-0.
struct Format16 {
    static constexpr int kBits = 16, kBytes = 2, kDepthIndex = 2;
    static uint32_t Load(const uint8_t* p) { return Load16(p); }
    static void StoreColor(uint8_t* p, uint32_t native) { Store16(p, native); }
    static void StoreWhole(uint8_t* p, uint32_t native) { Store16(p, native); }
    static uint32_t FromRgb(uint32_t rgb) {
        return ((RedOf(rgb) >> 3) << 11) | ((GreenOf(rgb) >> 2) << 5) | (BlueOf(rgb) >> 3);
    }
    static uint32_t ToRgb(uint32_t w) {
        return MakeRgb(((w >> 11) & 0x1F) << 3, ((w >> 5) & 0x3F) << 2, (w & 0x1F) << 3);
    }
    static bool IsBlack(uint32_t native) { return native == 0; }
};

// 24 bits: bytes blue, green, red; native value blue + green*256 + red*65536.
struct Format24 {
    static constexpr int kBits = 24, kBytes = 3, kDepthIndex = 3;
    static uint32_t Load(const uint8_t* p) { return Load24(p); }
    static void StoreColor(uint8_t* p, uint32_t native) { Store24(p, native); }
    static void StoreWhole(uint8_t* p, uint32_t native) { Store24(p, native); }
    static uint32_t FromRgb(uint32_t rgb) { return BlueOf(rgb) | (GreenOf(rgb) << 8) | (RedOf(rgb) << 16); }
    static uint32_t ToRgb(uint32_t n) { return MakeRgb((n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF); }
    static bool IsBlack(uint32_t native) { return (native & 0xFFFFFF) == 0; }
};

// 32 bits: bytes blue, green, red, fourth byte. Single-pixel writes keep the
// fourth byte; conversions and fills write it as 0.
struct Format32 {
    static constexpr int kBits = 32, kBytes = 4, kDepthIndex = 4;
    static uint32_t Load(const uint8_t* p) { return Load32(p); }
    static void StoreColor(uint8_t* p, uint32_t native) { Store24(p, native); }
    static void StoreWhole(uint8_t* p, uint32_t native) { Store32(p, native & 0xFFFFFF); }
    static uint32_t FromRgb(uint32_t rgb) { return Format24::FromRgb(rgb); }
    static uint32_t ToRgb(uint32_t n) { return Format24::ToRgb(n); }
    // The whole word: a pixel with a non-zero fourth byte is not black.
    static bool IsBlack(uint32_t native) { return native == 0; }
};

}  // namespace quarls
