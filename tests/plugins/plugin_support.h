// Loading the project's image plug-ins from bin/plugins beside the test
// program and driving their filters through the slots, the way the library
// does: CanRead, Open, SetOutputFormat, ReadFrame, WriteImage, Release, on
// the library's memory streams.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "io/input_file.h"
#include "io/output_file.h"
#include "sdk/filter_impl.h"

namespace plugin_test {

using CreateFilterFn = CFilterImpl*(__cdecl*)(intptr_t);

inline std::wstring PluginPath(const wchar_t* file) {
    wchar_t exe[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe, n);
    path.resize(path.find_last_of(L"\\/") + 1);
    return path + L"plugins\\" + file;
}

// One loaded plug-in module; unloaded with the object.
class Plugin {
public:
    explicit Plugin(const wchar_t* file) : module_(LoadLibraryW(PluginPath(file).c_str())) {}
    ~Plugin() {
        if (module_) FreeLibrary(module_);
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    HMODULE module() const { return module_; }
    template <class Fn>
    Fn Export(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    CFilterImpl* Create() const {
        const auto create = Export<CreateFilterFn>("CreateFilter");
        return create ? create(0) : nullptr;
    }

private:
    HMODULE module_;
};

// A filter object released (slot 1) at the end of the scope.
struct FilterDeleter {
    void operator()(CFilterImpl* f) const { f->Release(); }
};
using FilterPtr = std::unique_ptr<CFilterImpl, FilterDeleter>;

// A picture in the library's row formats: pixels rows of `pitch` bytes,
// alpha rows of `width` bytes (empty without alpha), a palette at 8 bits.
struct Picture {
    int32_t width = 0, height = 0, depth = 0;
    int32_t pitch = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> alpha;
    std::vector<uint8_t> paletteBlock;  // a 1028-byte logical palette, or empty

    const LOGPALETTE* palette() const {
        return paletteBlock.empty() ? nullptr
                                    : reinterpret_cast<const LOGPALETTE*>(paletteBlock.data());
    }
    const uint8_t* Row(int32_t y) const { return pixels.data() + size_t(y) * size_t(pitch); }
};

inline int32_t RowBytes(int32_t width, int32_t depth) { return width * ((depth + 1) / 8); }

inline std::vector<uint8_t> MakePalette(const std::vector<uint32_t>& rgb) {
    std::vector<uint8_t> block(sizeof(WORD) * 2 + 256 * sizeof(PALETTEENTRY));
    auto* p = reinterpret_cast<LOGPALETTE*>(block.data());
    p->palVersion = 0x300;
    p->palNumEntries = WORD(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i)
        p->palPalEntry[i] = PALETTEENTRY{BYTE(rgb[i]), BYTE(rgb[i] >> 8), BYTE(rgb[i] >> 16), 0};
    return block;
}

// Bytes a filter writes for `picture` (WriteImage into a memory stream),
// given from rows stored bottom-up (a negative pitch) when `bottomUp`; the
// result code in *code.
inline std::vector<uint8_t> Write(const Plugin& plugin, const Picture& picture, int32_t* code,
                                  bool bottomUp = false) {
    FilterPtr filter(plugin.Create());
    COutputMemFile out;
    const int32_t last = picture.height - 1;
    std::vector<uint8_t> pixels = picture.pixels, alpha = picture.alpha;
    if (bottomUp) {
        for (int32_t y = 0; y <= last; ++y) {
            std::memcpy(&pixels[size_t(last - y) * picture.pitch], picture.Row(y),
                        size_t(picture.pitch));
            if (!alpha.empty())
                std::memcpy(&alpha[size_t(last - y) * picture.width],
                            &picture.alpha[size_t(y) * picture.width], size_t(picture.width));
        }
    }
    const size_t first = bottomUp ? size_t(last) : 0;
    const int32_t sign = bottomUp ? -1 : 1;
    *code =
        filter->WriteImage(&out, pixels.data() + first * picture.pitch, picture.width,
                           picture.height, picture.depth, sign * picture.pitch, picture.palette(),
                           alpha.empty() ? nullptr : alpha.data() + first * picture.width,
                           alpha.empty() ? 0 : sign * picture.width);
    const uint8_t* bytes = out.GetBuffer();
    return bytes ? std::vector<uint8_t>(bytes, bytes + out.GetLength()) : std::vector<uint8_t>();
}

// What a filter reports after Open on a file's bytes.
struct Opened {
    int32_t code = -1;
    int32_t width = 0, height = 0, depth = 0, hasAlpha = 0;
    std::vector<uint8_t> paletteBlock;  // empty when the filter has none
    bool hasTransparent = false;
    uint32_t transparent = 0;
};

// Opens `file` with the plug-in's filter and reads it at `depth` (0: the
// picture's own; for 8 bits `target` or else the picture's palette) into
// rows stored bottom-up when `bottomUp` (a negative pitch, as DIBs are).
inline Picture Read(const Plugin& plugin, const std::vector<uint8_t>& file, int32_t depth,
                    const LOGPALETTE* target, Opened* opened, bool bottomUp = false) {
    FilterPtr filter(plugin.Create());
    CInputMemFile in;
    in.Attach(file.data(), uint32_t(file.size()));
    Picture picture;
    opened->code = filter->Open(&in);
    if (opened->code != IMG_OK) return picture;
    opened->width = filter->GetWidth();
    opened->height = filter->GetHeight();
    opened->depth = filter->GetDepth();
    opened->hasAlpha = filter->HasAlpha();
    if (const LOGPALETTE* p = filter->GetPalette()) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(p);
        opened->paletteBlock.assign(bytes, bytes + 4 + 256 * 4);
    }
    opened->hasTransparent = filter->GetTransparentColor(&opened->transparent) != 0;

    picture.width = opened->width;
    picture.height = opened->height;
    picture.depth = depth ? depth : opened->depth;
    if (picture.depth == 8) {
        const LOGPALETTE* own = filter->GetPalette();
        const auto* p = reinterpret_cast<const uint8_t*>(target ? target : own);
        if (p) picture.paletteBlock.assign(p, p + 4 + 256 * 4);
    }
    picture.pitch = RowBytes(picture.width, picture.depth);
    picture.pixels.assign(size_t(picture.pitch) * size_t(picture.height), 0xCD);
    if (opened->hasAlpha) picture.alpha.assign(size_t(picture.width) * picture.height, 0xCD);
    const int32_t format = filter->SetOutputFormat(picture.depth, picture.palette());
    EXPECT_EQ(format, IMG_OK);
    if (format != IMG_OK) return picture;
    // Bottom-up rows: the first row at the end of the block, a negative pitch.
    const int32_t last = picture.height - 1;
    uint8_t* rows = picture.pixels.data() + (bottomUp ? size_t(last) * picture.pitch : 0);
    uint8_t* alphaRows = picture.alpha.empty()
                             ? nullptr
                             : picture.alpha.data() + (bottomUp ? size_t(last) * picture.width : 0);
    opened->code = filter->ReadFrame(&in, rows, bottomUp ? -picture.pitch : picture.pitch,
                                     alphaRows, bottomUp ? -picture.width : picture.width);
    if (bottomUp) {
        // Back to top-down for the comparisons.
        Picture flipped = picture;
        for (int32_t y = 0; y < picture.height; ++y) {
            std::memcpy(flipped.pixels.data() + size_t(y) * picture.pitch, picture.Row(last - y),
                        size_t(picture.pitch));
            if (!picture.alpha.empty())
                std::memcpy(flipped.alpha.data() + size_t(y) * picture.width,
                            picture.alpha.data() + size_t(last - y) * picture.width,
                            size_t(picture.width));
        }
        return flipped;
    }
    return picture;
}

// Seeded pseudo-random bytes.
inline std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    return bytes;
}

}  // namespace plugin_test
