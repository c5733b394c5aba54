#include "render/portable/row_convert.h"

#include <cstring>

#include "render/portable/pixel_format.h"

namespace quarls {

namespace {

// 8 bits: an index into a palette, read and written through the context.
struct Format8 {
    static constexpr int kBytes = 1;
};

template <class F>
struct Reader {
    static uint32_t Native(const uint8_t* p) { return F::Load(p); }
    static uint32_t Rgb(uint32_t native, const RowConvertContext&) { return F::ToRgb(native); }
    static bool IsBlack(uint32_t native, uint32_t) { return F::IsBlack(native); }
};
template <>
struct Reader<Format8> {
    static uint32_t Native(const uint8_t* p) { return *p; }
    static uint32_t Rgb(uint32_t index, const RowConvertContext& c) {
        return RgbOf(c.sourcePalette[index]);
    }
    static bool IsBlack(uint32_t, uint32_t rgb) { return rgb == 0; }
};

template <class F>
struct Writer {
    static constexpr bool kNeverZero = F::kBytes == 2;
    static uint32_t FromRgb(uint32_t rgb, const RowConvertContext&) { return F::FromRgb(rgb); }
    static void Store(uint8_t* p, uint32_t native) { F::StoreWhole(p, native); }
};
template <>
struct Writer<Format8> {
    static constexpr bool kNeverZero = false;
    static uint32_t FromRgb(uint32_t rgb, const RowConvertContext& c) {
        return uint32_t(MatchPaletteIndex(c.destPalette, rgb, c.capabilities));
    }
    static void Store(uint8_t* p, uint32_t index) { *p = uint8_t(index); }
};

template <class S, class D>
void ConvertRow(uint8_t* dest, const uint8_t* src, int32_t count, const RowConvertContext& c) {
    for (int32_t i = 0; i < count; ++i, src += S::kBytes, dest += D::kBytes) {
        const uint32_t native = Reader<S>::Native(src);
        const uint32_t rgb = Reader<S>::Rgb(native, c);
        uint32_t out = Writer<D>::FromRgb(rgb, c);
        if (Writer<D>::kNeverZero && out == 0 && !Reader<S>::IsBlack(native, rgb)) out = 1;
        Writer<D>::Store(dest, out);
    }
}

template <int Bytes>
void CopyRow(uint8_t* dest, const uint8_t* src, int32_t count, const RowConvertContext&) {
    std::memmove(dest, src, static_cast<size_t>(count) * Bytes);
}


const RowConverter kConverters[5][5] = {
    {CopyRow<1>, ConvertRow<Format8, Format15>, ConvertRow<Format8, Format16>,
     ConvertRow<Format8, Format24>, ConvertRow<Format8, Format32>},
    {ConvertRow<Format15, Format8>, CopyRow<2>, ConvertRow<Format15, Format16>,
     ConvertRow<Format15, Format24>, ConvertRow<Format15, Format32>},
    {ConvertRow<Format16, Format8>, ConvertRow<Format16, Format15>, CopyRow<2>,
     ConvertRow<Format16, Format24>, ConvertRow<Format16, Format32>},
    {ConvertRow<Format24, Format8>, ConvertRow<Format24, Format15>, ConvertRow<Format24, Format16>,
     CopyRow<3>, ConvertRow<Format24, Format32>},
    {ConvertRow<Format32, Format8>, ConvertRow<Format32, Format15>, ConvertRow<Format32, Format16>,
     ConvertRow<Format32, Format24>, CopyRow<4>},
};

}  // namespace

RowConverter RowConverterFor(int sourceDepthIndex, int destDepthIndex) {
    if (sourceDepthIndex < 0 || sourceDepthIndex > 4 || destDepthIndex < 0 || destDepthIndex > 4)
        return nullptr;
    return kConverters[sourceDepthIndex][destDepthIndex];
}

int MatchPaletteIndex(PaletteView* palette, uint32_t rgb, uint32_t capabilities) {
    if (!palette) return 0;
    rgb &= 0xFFFFFF;
    if (rgb == 0) return 0;
    const uint32_t red = rgb & 0xFF;
    if (RgbOf(palette->entries[red]) == rgb) return int(red);
    if (!palette->inverseTable) return NearestPaletteIndex(palette->entries, 256, rgb, capabilities);
    return CachedPaletteIndex(palette->inverseTable, palette->entries, rgb, capabilities);
}

}  // namespace quarls
