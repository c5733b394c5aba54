// Bank images added, shared and deleted through the exported functions. An
// application of the test's thread takes images in every source depth and
// data form at every display depth; each entry is read back through
// GetBankItem and compared with a model of its header and data built here:
// source data is encoded from a small grid of colours that every depth shows
// exactly (components that are multiples of 8, each held by one entry of
// the application palette), and the expected entry is the same grid encoded
// at the display depth.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frame/app_bank.h"
#include "frame/application.h"
#include "images/bank_images.h"
#include "images/driver_images.h"
#include "images/image_info.h"
#include "io/compressed_stream.h"
#include "render/portable/image_entry.h"
#include "surface/shared_palette.h"
#include "surface/surface_impl.h"

namespace {

using quarls::ImageEntryHeader;
using Bytes = std::vector<uint8_t>;

// Depth codes as AddImage's flags and the display mode use them. The two 4-bit forms (2 packed, 5
// planar) are source codes only.
constexpr int32_t k4Packed = 2, k8 = 3, k24 = 4, k4Planar = 5, k15 = 6, k16 = 7, k32 = 8;
// The display codes that have a surface. The sources add the two 4-bit forms.
constexpr int32_t kDisplays[] = {k8, k24, k15, k16, k32};
constexpr int32_t kSources[] = {k4Packed, k8, k24, k4Planar, k15, k16, k32};

int BitsOf(int32_t code) { return quarls::ImageBitsOfDepthCode(code); }
bool FourBit(int32_t code) { return code == k4Packed || code == k4Planar; }

// Appends the word in the host's byte order, the order WordAt reads back.
void AppendWord(Bytes& out, uint32_t v) {
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + 4);
}
uint32_t WordAt(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Adds each byte, then rotates the 16-bit sum left by one. For example, bytes {1, 2}: 1 rotates to
// 2, then 2 + 2 = 4 rotates to 8. The tests run it over an entry from offset 16 for 40 header
// bytes plus the data.
uint16_t Checksum(const uint8_t* bytes, size_t n) {
    uint16_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum = uint16_t(sum + bytes[i]);
        sum = uint16_t(sum << 1 | sum >> 15);
    }
    return sum;
}

// ---- the image model ----

// A grid of colour numbers (0..7: application palette entries 0..7) with an
// alpha plane (rows of the width rounded up to 4).
struct Picture {
    int32_t w = 0, h = 0;
    std::vector<int> colour;
    Bytes alpha;
    int At(int32_t x, int32_t y) const { return colour[size_t(y) * w + x]; }
    // Width rounded up to a multiple of 4: 7 gives 8.
    int32_t AlphaPitch() const { return (w + 3) & ~3; }
    uint8_t AlphaAt(int32_t x, int32_t y) const { return alpha[size_t(y) * AlphaPitch() + x]; }
};

constexpr int kKeyNumber = 5;  // the transparent colour: entry 5

// 7 x 3 with runs of equal pixels, key pixels at both ends of rows, and
// alpha values 0, 255 and between.
Picture TestPicture() {
    // Row 0 starts with two key pixels, row 1 ends with three, and row 2 has one in the middle. (x
    // + 2y) mod 7 walks the seven alpha levels. The index uses 8, which is AlphaPitch for width 7,
    // and the padding column stays 0.
    Picture p;
    p.w = 7, p.h = 3;
    const int rows[3][7] = {{5, 5, 1, 1, 1, 2, 3}, {4, 6, 7, 0, 5, 5, 5}, {1, 2, 2, 5, 3, 3, 6}};
    for (auto& row : rows) p.colour.insert(p.colour.end(), row, row + 7);
    p.alpha.assign(size_t(p.AlphaPitch()) * p.h, 0);
    const uint8_t levels[] = {255, 0, 128, 17, 255, 200, 1};
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x) p.alpha[size_t(y) * 8 + x] = levels[(x + 2 * y) % 7];
    return p;
}

class Colours {
public:
    // Filled in SetUp from the application palette's entries 0..7.
    uint32_t rgb[8] = {};  // red in the low byte
    uint32_t Of(int n) const { return rgb[n]; }
};

// Pixels of one depth, from RGB values (exact for the test colours).
uint32_t Native(int bits, uint32_t rgb, int index) {
    const uint32_t r = rgb & 0xFF, g = rgb >> 8 & 0xFF, b = rgb >> 16 & 0xFF;
    switch (bits) {
        case 8: return uint32_t(index);
        case 15: return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        case 16: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
        default: return b | g << 8 | r << 16;
    }
}

// Writes the low `bytes` bytes of v, least significant first.
void Put(Bytes& out, size_t at, int bytes, uint32_t v) {
    for (int i = 0; i < bytes; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

// Uses the library's own row length for a depth and width, so that the model's padding matches the
// entry's.
size_t RowBytes(int bits, int32_t w) { return *quarls::ImageRowBytes(w, bits); }

// Rows at a surface depth with zero padding. `number` maps each colour
// number (the palette lookup of 8-bit indices goes through it).
Bytes Rows(int bits, const Picture& p, const Colours& c, const int* number = nullptr) {
    const size_t row = RowBytes(bits, p.w);
    const int bytes = (bits + 7) / 8;
    Bytes out(row * p.h, 0);
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x) {
            // The mapped number chooses both the colour and, at 8 bits, the index written.
            const int n = number ? number[p.At(x, y)] : p.At(x, y);
            Put(out, y * row + size_t(x) * bytes, bytes, Native(bits, c.Of(n), n));
        }
    return out;
}

// 4-bit sources: packed (left pixel in the high nibble, rows of (w + 3) / 4
// x 2 bytes) or planar (four planes of the width rounded up to 16 bits).
Bytes Packed4(const Picture& p, const std::vector<bool>* marks) {
    const size_t row = size_t((p.w + 3) / 4 * 2);
    Bytes out(row * p.h * (marks ? 2 : 1), 0);
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x) {
            const int shift = x % 2 ? 0 : 4;
            out[y * row + x / 2] |= uint8_t(p.At(x, y) << shift);
            if (marks && (*marks)[size_t(y) * p.w + x])
                out[row * p.h + y * row + x / 2] |= uint8_t(8 << shift);
        }
    return out;
}

// Each row holds four planes, bit 0 first, each (w + 15) / 16 x 2 bytes (2 for width 7). Pixel x
// is bit 0x80 >> (x mod 8). The mark plane follows all rows, one plane per row.
Bytes Planar4(const Picture& p, const std::vector<bool>* marks) {
    const size_t plane = size_t((p.w + 15) / 16 * 2);
    Bytes out(plane * 4 * p.h + (marks ? plane * p.h : 0), 0);
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x) {
            const uint8_t bit = uint8_t(0x80 >> (x % 8));
            for (int k = 0; k < 4; ++k)
                if (p.At(x, y) >> k & 1) out[(y * 4 + k) * plane + x / 8] |= bit;
            if (marks && (*marks)[size_t(y) * p.w + x])
                out[plane * 4 * p.h + y * plane + x / 8] |= bit;
        }
    return out;
}

Bytes SourceRows(int32_t code, const Picture& p, const Colours& c) {
    if (code == k4Packed) return Packed4(p, nullptr);
    if (code == k4Planar) return Planar4(p, nullptr);
    return Rows(BitsOf(code), p, c);
}

// The run-length form: per row (skip, run) pairs around the key pixels,
// counts above 255 split, then the stored pixels.
Bytes RunLength(int bits, const Bytes& rows, int32_t w, int32_t h, uint32_t key) {
    const int bytes = (bits + 7) / 8;
    const size_t row = RowBytes(bits, w);
    Bytes control, stored;
    std::vector<uint32_t> table;
    // Counts of 256 or more are split with (255, 0) pairs. For example, 300 gives 255, 0, 45: 255
    // + 45.
    auto count = [&control](uint32_t n) {
        for (; n >= 256; n -= 255) control.insert(control.end(), {255, 0});
        control.push_back(uint8_t(n));
    };
    auto pixel = [&](int32_t x, int32_t y) {
        uint32_t v = 0;
        std::memcpy(&v, &rows[y * row + size_t(x) * bytes], bytes);
        return v;
    };
    for (int32_t y = 0; y < h; ++y) {
        table.push_back(uint32_t(control.size()));
        table.push_back(uint32_t(stored.size()));
        int32_t x = 0;
        // Each pass adds a skip count and a run count, either of which may be 0. The row ends only
        // once x reaches w.
        do {
            uint32_t skip = 0, run = 0;
            for (; x < w && pixel(x, y) == key; ++x) ++skip;
            count(skip);
            for (; x < w && pixel(x, y) != key; ++x, ++run) {
                const uint8_t* at = &rows[y * row + size_t(x) * bytes];
                stored.insert(stored.end(), at, at + bytes);
            }
            count(run);
        } while (x < w);
    }
    // Two offset words per row: height 3 gives 24 bytes.
    const uint32_t tableBytes = 8 * uint32_t(h);
    Bytes out;
    AppendWord(out, 4 + tableBytes + uint32_t(control.size() + stored.size()));
    for (size_t r = 0; r < table.size(); r += 2) {
        AppendWord(out, tableBytes + table[r]);
        AppendWord(out, tableBytes + uint32_t(control.size()) + table[r + 1]);
    }
    out.insert(out.end(), control.begin(), control.end());
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

// Byte runs of 1, 2 or 3-byte pixels: repeats for equal neighbours, other
// pixels as literals; a remainder shorter than a pixel is padded with 0.
Bytes ByteRuns(Bytes data, int mode) {
    const size_t n = mode == 4 ? 3 : mode == 2 ? 2 : 1;
    while (data.size() % n) data.push_back(0);
    const size_t count = data.size() / n;
    auto same = [&](size_t a, size_t b) { return std::memcmp(&data[a * n], &data[b * n], n) == 0; };
    Bytes out;
    for (size_t i = 0; i < count;) {
        size_t run = 1;
        while (i + run < count && run < 127 && same(i, i + run)) ++run;
        if (run >= 2) {
            out.push_back(uint8_t(run));
            out.insert(out.end(), &data[i * n], &data[i * n] + n);
            i += run;
            continue;
        }
        size_t lit = 1;
        // A literal stops before two equal units so that they can start a repeat.
        while (i + lit < count && lit < 127 && !(i + lit + 1 < count && same(i + lit, i + lit + 1)))
            ++lit;
        out.push_back(uint8_t(128 + lit));
        out.insert(out.end(), &data[i * n], &data[i * n] + lit * n);
        i += lit;
    }
    out.push_back(0);
    return out;
}

// One LZ4 block of literals only, which every decoder reads.
Bytes Lz4Literals(const Bytes& plain) {
    Bytes out;
    size_t n = plain.size();
    out.push_back(uint8_t(n < 15 ? n << 4 : 0xF0));
    if (n >= 15)
        for (n -= 15;; n -= 255) {
            out.push_back(uint8_t(n < 255 ? n : 255));
            if (n < 255) break;
        }
    out.insert(out.end(), plain.begin(), plain.end());
    return out;
}

// A body length word, the unpacked size, then the block.
Bytes CompressedData(const Bytes& plain, uint32_t claimed) {
    const Bytes block = Lz4Literals(plain);
    Bytes out;
    AppendWord(out, uint32_t(block.size()) + 4);
    AppendWord(out, claimed);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}
Bytes CompressedData(const Bytes& plain) { return CompressedData(plain, uint32_t(plain.size())); }

// 32-bit words with alpha bytes, red first or blue first.
Bytes FourthByteAlpha(const Picture& p, const Colours& c, bool redFirst) {
    Bytes out;
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x) {
            const uint32_t rgb = c.Of(p.At(x, y));
            const uint8_t r = uint8_t(rgb), g = uint8_t(rgb >> 8), b = uint8_t(rgb >> 16);
            out.insert(out.end(), {redFirst ? r : b, g, redFirst ? b : r, p.AlphaAt(x, y)});
        }
    return out;
}

// Colour channels scaled by alpha in their own widths (above 8 bits).
void Premultiply(int bits, Bytes& rows, const Picture& p) {
    if (bits == 8) return;
    const size_t row = RowBytes(bits, p.w);
    const int bytes = (bits + 7) / 8;
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x) {
            const uint32_t a = p.AlphaAt(x, y);
            if (a == 255) continue;
            uint32_t v = 0;
            std::memcpy(&v, &rows[y * row + size_t(x) * bytes], bytes);
            auto scale = [a](uint32_t c) { return c * a / 255; };
            if (bits == 15)
                v = scale(v >> 10 & 31) << 10 | scale(v >> 5 & 31) << 5 | scale(v & 31);
            else if (bits == 16)
                v = scale(v >> 11 & 31) << 11 | scale(v >> 5 & 63) << 5 | scale(v & 31);
            else
                v = (v & 0xFF000000u) | scale(v >> 16 & 255) << 16 | scale(v >> 8 & 255) << 8 |
                    scale(v & 255);
            Put(rows, y * row + size_t(x) * bytes, bytes, v);
        }
}

// ---- the fixture ----

class AddImageTest : public ::testing::Test {
protected:
    // The model colours are read back from app->palette rather than from testColours. The asserts
    // check that each has no low three bits, so it is exact at 15 and 16 bits, and that no other
    // entry reduces to its 15-bit key.
    void SetUp() override {
        // Entries 0..7 are the test colours: multiples of 8, and each the
        // only entry of its 15-bit key, so that every depth shows it exactly
        // and the nearest index of its colour is itself. The other entries
        // have a blue of 72, which none of them has.
        struct {
            WORD version, count;
            PALETTEENTRY entries[256];
        } logical{0x300, 256, {}};
        const uint8_t testColours[8][3] = {{0, 0, 0},     {128, 0, 0},    {0, 128, 0},
                                           {128, 128, 0}, {0, 0, 128},    {128, 0, 128},
                                           {0, 128, 128}, {192, 192, 192}};
        for (int i = 0; i < 256; ++i)
            logical.entries[i] =
                i < 8 ? PALETTEENTRY{testColours[i][0], testColours[i][1], testColours[i][2], 0}
                      : PALETTEENTRY{uint8_t(i), uint8_t(255 - i), 72, 0};
        // The test drops its palette handle once the application exists and reads app->palette
        // from then on.
        SharedPalette* palette = GetSharedPalette(reinterpret_cast<const LOGPALETTE*>(&logical));
        ASSERT_NE(palette, nullptr);
        app = CreateApplication(GetModuleHandleA(nullptr), palette);
        ReleasePalette(palette);
        ASSERT_NE(app, nullptr);
        ASSERT_NE(app->palette, nullptr);
        for (int n = 0; n < 8; ++n) {
            const PALETTEENTRY& e = app->palette->entries[n];
            colours.rgb[n] = uint32_t(e.peRed) | e.peGreen << 8 | e.peBlue << 16;
            ASSERT_EQ(colours.rgb[n] & 0x070707, 0u) << "entry " << n;
            for (int other = 0; other < 256; ++other) {
                const PALETTEENTRY& o = app->palette->entries[other];
                const uint32_t rgb = uint32_t(o.peRed) | o.peGreen << 8 | o.peBlue << 16;
                if (other != n) ASSERT_NE(rgb & 0xF8F8F8, colours.rgb[n]) << n << " " << other;
            }
        }
        // The transparent colour used throughout is the RGB of entry 5.
        key = colours.Of(kKeyNumber);
    }
    void TearDown() override {
        if (app) DestroyApplication(app);
    }

    // AddImage converts to whatever display code the application holds at the time of the call.
    void SetDisplay(int32_t code) { app->displayMode = uint16_t(code); }

    const ImageEntryHeader* Entry(int32_t id) {
        return static_cast<const ImageEntryHeader*>(GetBankItem(app, quarls::kBankImages, id));
    }
    // The data begins right after the fixed header and runs for dataSize bytes.
    static Bytes DataOf(const ImageEntryHeader* e) {
        const auto* d = reinterpret_cast<const uint8_t*>(e) + quarls::kImageEntryHeaderSize;
        return Bytes(d, d + e->dataSize);
    }
    // Every item of a table, to show that a refused call added nothing.
    std::vector<Bytes> Snapshot() {
        std::vector<Bytes> items;
        const int32_t count = GetBankCount(app, quarls::kBankImages);
        for (int32_t id = 1; id <= count; ++id) {
            const ImageEntryHeader* e = Entry(id);
            items.push_back(e ? Bytes(reinterpret_cast<const uint8_t*>(e),
                                      reinterpret_cast<const uint8_t*>(e) + 56 + e->dataSize)
                              : Bytes());
        }
        return items;
    }

    // Hot spot and action point are both 0.
    int32_t Add(int32_t w, int32_t h, uint32_t colour, uint32_t flags, const void* data,
                const void* palette = nullptr) {
        return AddImage(app, w, h, 0, 0, 0, 0, colour, flags, data, palette);
    }

    AppRecord* app = nullptr;
    Colours colours;
    uint32_t key = 0;
};

// ---- the table of forms ----

enum class Form {
    kPlain,
    kSourceCode0,  // flags without a source code: the display's
    kByteRuns1,
    kByteRuns2,
    kByteRuns4,
    kByteRunsAlpha,
    kRunLengthIn,
    kRunLengthInByteRuns,
    kRunLengthOut,
    kRunLengthInOut,
    kCompressedKept,  // kept as given at the display depth, converted and packed again otherwise
    kCompressedUnpacked,
    kKeepPlain,  // plain data, kept compressed
    kRgba,
    kBgra,
    kRgbaAlpha,
    kBgraAlpha,
    kAlphaPlane,
    kPremultiplied,
    kMarks,
    kLogicalPalette,  // an 8-bit source read with the caller's palette
    kIgnoredPalette,  // a palette argument that is not a full logical palette
    kRemapTable,      // an 8-bit source at display code 3, remapped
};

// Indexed by the enum's value, so the names must stay in the enum's order.
const char* Name(Form f) {
    static const char* names[] = {"plain",
                                  "source code 0",
                                  "byte runs 1",
                                  "byte runs 2",
                                  "byte runs 4",
                                  "byte runs with alpha",
                                  "run-length in",
                                  "run-length in byte runs",
                                  "run-length out",
                                  "run-length in and out",
                                  "compressed kept",
                                  "compressed unpacked",
                                  "plain kept compressed",
                                  "RGBA",
                                  "BGRA",
                                  "RGBA with alpha",
                                  "BGRA with alpha",
                                  "alpha plane",
                                  "premultiplied",
                                  "4-bit marks",
                                  "logical palette",
                                  "ignored palette",
                                  "remap table"};
    return names[int(f)];
}

// Leaves out pairs a form cannot express. Flags with no source code mean the display's own depth.
// Run-length and byte-run modes 2 and 4 are not used with 4-bit sources. The RGBA forms need a
// 32-bit source, marks need a 4-bit one, and the palette forms need 8-bit indices.
bool Applies(Form f, int32_t source, int32_t display) {
    const bool fourBit = FourBit(source);
    switch (f) {
        case Form::kSourceCode0: return source == display;
        case Form::kRunLengthIn:
        case Form::kRunLengthInByteRuns:
        case Form::kRunLengthInOut: return !fourBit;
        case Form::kByteRuns2:
        case Form::kByteRuns4: return !fourBit;
        case Form::kRgba:
        case Form::kBgra:
        case Form::kRgbaAlpha:
        case Form::kBgraAlpha: return source == k32;
        case Form::kMarks: return fourBit;
        case Form::kLogicalPalette:
        case Form::kIgnoredPalette: return source == k8 && display != k8;
        case Form::kRemapTable: return source == k8 && display == k8;
        default: return true;
    }
}

// What one call is given and what its entry must hold.
struct Expected {
    uint32_t flags = 0;
    Bytes data;
    Bytes palette;  // the palette argument, when there is one
    uint32_t entryFlags = 0;
    Bytes entryData;   // exact entry data, or for LZ4 entries the unpacked data
    bool lz4 = false;  // entryData is what the entry's LZ4 body unpacks to
};

// Colour numbers the logical palette gives 8-bit source indices, and the
// remap table's targets.
constexpr int kShifted[8] = {0, 2, 3, 4, 5, 6, 7, 1};  // black stays at entry 0
// The remap table sends index n to entry kRemapped[n]: 0 stays, and 1..7 are reversed.
constexpr int kRemapped[8] = {0, 7, 6, 5, 4, 3, 2, 1};

class AddImageForms : public AddImageTest {
protected:
    // Starts from the plain case: flags are the source code, data is the picture at the source
    // depth, and the entry is the picture at the display depth with flags 0. Each form then
    // changes what it affects.
    Expected Build(Form form, int32_t source, int32_t display) {
        const Picture p = TestPicture();
        Expected e;
        // 4-bit sources count as 8 bits here, so their key is index 5.
        const int sourceBits = FourBit(source) ? 8 : BitsOf(source);
        const int displayBits = BitsOf(display);
        e.flags = uint32_t(source);
        e.data = SourceRows(source, p, colours);
        Bytes pixels = Rows(displayBits, p, colours);
        const uint32_t displayKey = Native(displayBits, key, kKeyNumber);
        const uint32_t sourceKey = Native(sourceBits, key, kKeyNumber);
        // True when the source needs no depth conversion: the same code, or 4-bit indices widened
        // to 8 bits.
        const bool direct = source == display || (FourBit(source) && display == k8);
        auto withAlpha = [&](Bytes rows) {
            rows.insert(rows.end(), p.alpha.begin(), p.alpha.end());
            return rows;
        };
        const uint32_t alpha = quarls::IMAGE_ALPHA;
        e.entryData = pixels;
        switch (form) {
            case Form::kPlain: break;
            case Form::kSourceCode0: e.flags = 0; break;
            case Form::kByteRuns1:
            case Form::kByteRuns2:
            case Form::kByteRuns4: {
                // The mode sits at bit 8 of the flags: 0x100, 0x200 or 0x400. Mode 4 works on
                // 3-byte units.
                const int mode = form == Form::kByteRuns1 ? 1 : form == Form::kByteRuns2 ? 2 : 4;
                e.flags |= uint32_t(mode) << 8;
                e.data = ByteRuns(e.data, mode);
                break;
            }
            case Form::kByteRunsAlpha:
                // Byte-run mode 1 over the rows and the alpha plane as one stream.
                e.flags |= 0x100 | ADD_IMAGE_ALPHA;
                e.data = ByteRuns(withAlpha(e.data), 1);
                e.entryData = withAlpha(pixels);
                e.entryFlags = alpha;
                break;
            case Form::kRunLengthIn:
                e.flags |= ADD_IMAGE_RUNLENGTH_SOURCE;
                e.data = RunLength(sourceBits, e.data, p.w, p.h, sourceKey);
                break;
            case Form::kRunLengthInByteRuns: {
                e.flags |= ADD_IMAGE_RUNLENGTH_SOURCE | 0x100;
                const Bytes block = RunLength(sourceBits, e.data, p.w, p.h, sourceKey);
                // The block's third word is row 0's stored-pixel offset, which equals the table
                // plus the control bytes. Adding 4 for the length word keeps everything before the
                // pixels plain, and only the pixels get byte runs.
                const size_t prefix = WordAt(&block[8]) + 4;
                e.data.assign(block.begin(), block.begin() + prefix);
                const Bytes runs = ByteRuns(Bytes(block.begin() + prefix, block.end()), 1);
                e.data.insert(e.data.end(), runs.begin(), runs.end());
                break;
            }
            case Form::kRunLengthOut:
            case Form::kRunLengthInOut:
                e.flags |= ADD_IMAGE_STORE_RUNLENGTH;
                if (form == Form::kRunLengthInOut) {
                    e.flags |= ADD_IMAGE_RUNLENGTH_SOURCE;
                    e.data = RunLength(sourceBits, e.data, p.w, p.h, sourceKey);
                }
                // The stored entry is run-length coded from the display pixels with the display's
                // key.
                e.entryData = RunLength(displayBits, pixels, p.w, p.h, displayKey);
                e.entryFlags = quarls::IMAGE_RUNLENGTH;
                break;
            case Form::kCompressedKept:
                e.flags |= ADD_IMAGE_COMPRESSED | ADD_IMAGE_KEEP_COMPRESSED;
                e.data = CompressedData(e.data);
                e.entryFlags = quarls::IMAGE_LZ4;
                // Kept byte for byte only without a conversion and for a non-4-bit source. The
                // entry is then the body after its length word: the size word and the block. Every
                // other case is compared after unpacking.
                if (direct && !FourBit(source)) {
                    e.entryData.assign(e.data.begin() + 4, e.data.end());
                } else {
                    e.lz4 = true;
                }
                break;
            case Form::kCompressedUnpacked:
                e.flags |= ADD_IMAGE_COMPRESSED;
                e.data = CompressedData(e.data);
                break;
            // Plain data with the keep flag: the library packs it, so only the unpacked result is
            // compared.
            case Form::kKeepPlain:
                e.flags |= ADD_IMAGE_KEEP_COMPRESSED;
                e.entryFlags = quarls::IMAGE_LZ4;
                e.lz4 = true;
                break;
            case Form::kRgba:
            case Form::kBgra:
            case Form::kRgbaAlpha:
            case Form::kBgraAlpha: {
                const bool red = form == Form::kRgba || form == Form::kRgbaAlpha;
                const bool plane = form == Form::kRgbaAlpha || form == Form::kBgraAlpha;
                e.flags |= ADD_IMAGE_COMPRESSED | (red ? ADD_IMAGE_RGBA : ADD_IMAGE_BGRA);
                e.data = CompressedData(FourthByteAlpha(p, colours, red));
                if (plane) {
                    e.flags |= ADD_IMAGE_ALPHA;
                    e.entryData = withAlpha(pixels);
                    e.entryFlags = alpha;
                } else {
                    // Pixels whose alpha byte is 0 take the transparent colour.
                    Picture keyed = p;
                    for (int32_t y = 0; y < p.h; ++y)
                        for (int32_t x = 0; x < p.w; ++x)
                            if (p.AlphaAt(x, y) == 0)
                                keyed.colour[size_t(y) * p.w + x] = kKeyNumber;
                    e.entryData = Rows(displayBits, keyed, colours);
                }
                break;
            }
            case Form::kAlphaPlane:
                e.flags |= ADD_IMAGE_ALPHA;
                e.data = withAlpha(e.data);
                e.entryData = withAlpha(pixels);
                e.entryFlags = alpha;
                break;
            case Form::kPremultiplied:
                e.flags |= ADD_IMAGE_ALPHA | ADD_IMAGE_PREMULTIPLY;
                e.data = withAlpha(e.data);
                // Premultiplied after a conversion only: data stored as it is
                // stays as given.
                if (!direct) Premultiply(displayBits, pixels, p);
                e.entryData = withAlpha(pixels);
                e.entryFlags = alpha;
                break;
            case Form::kMarks: {
                // Marked pixels and unmarked pixels of value 0 both become
                // index 0 here: the palette's 256 colours have a low byte of 0.
                std::vector<bool> marks(size_t(p.w) * p.h);
                Picture shown = p;
                for (size_t i = 0; i < marks.size(); ++i) {
                    // Pixels 1, 5, 9 and so on, counted across rows, are marked.
                    marks[i] = i % 4 == 1;
                    if (marks[i]) shown.colour[i] = 0;
                }
                e.flags |= ADD_IMAGE_MARKS;
                e.data = source == k4Packed ? Packed4(p, &marks) : Planar4(p, &marks);
                e.entryData = Rows(displayBits, shown, colours);
                break;
            }
            case Form::kLogicalPalette:
            case Form::kIgnoredPalette: {
                // A 4-byte header (version 0x300, 256 entries), then 256 entries of which only the
                // first eight are set. The rest stay zero.
                e.palette.assign(4 + 256 * 4, 0);
                const uint16_t header[2] = {0x300, 256};
                std::memcpy(e.palette.data(), header, 4);
                for (int n = 0; n < 8; ++n) {
                    const uint32_t rgb = colours.Of(kShifted[n]);
                    const uint8_t entry[4] = {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16),
                                              0};
                    std::memcpy(&e.palette[4 + 4 * n], entry, 4);
                }
                if (form == Form::kLogicalPalette) {
                    e.entryData = Rows(displayBits, p, colours, kShifted);
                } else {
                    e.palette[1] = 2;  // version 0x200: the application palette is used
                }
                break;
            }
            case Form::kRemapTable:
                // A 256-byte table, one target entry per source index.
                e.palette.assign(256, 0);
                for (int n = 0; n < 8; ++n) e.palette[n] = uint8_t(kRemapped[n]);
                e.entryData = Rows(displayBits, p, colours, kRemapped);
                break;
        }
        return e;
    }
};

// The hot spot and action point arguments check 16-bit truncation: 0x1FFFF is stored as -1, and
// 0x8000 as -32768.
TEST_F(AddImageForms, EveryFormAtEverySourceAndDisplayDepthMatchesTheModel) {
    const Picture p = TestPicture();
    for (int32_t display : kDisplays)
        for (int32_t source : kSources)
            for (int f = 0; f <= int(Form::kRemapTable); ++f) {
                const Form form = Form(f);
                if (!Applies(form, source, display)) continue;
                SCOPED_TRACE(testing::Message()
                             << Name(form) << ", source " << source << ", display " << display);
                SetDisplay(display);
                const Expected e = Build(form, source, display);
                const int32_t id =
                    AddImage(app, p.w, p.h, -3, 0x1FFFF, 0x8000, 7, key, e.flags, e.data.data(),
                             e.palette.empty() ? nullptr : e.palette.data());
                ASSERT_GT(id, 0);
                const ImageEntryHeader* entry = Entry(id);
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->headerSize, 56);
                EXPECT_EQ(entry->referenceCount, 1);
                EXPECT_EQ(entry->width, p.w);
                EXPECT_EQ(entry->height, p.h);
                EXPECT_EQ(entry->depthCode, display);
                EXPECT_EQ(entry->flags, e.entryFlags);
                EXPECT_EQ(entry->hotSpotX, -3);
                EXPECT_EQ(entry->hotSpotY, -1);
                EXPECT_EQ(entry->actionPointX, -32768);
                EXPECT_EQ(entry->actionPointY, 7);
                EXPECT_EQ(entry->transparentColor, key);
                EXPECT_EQ(entry->reserved, 0u);
                const Bytes data = DataOf(entry);
                // The sum starts at offset 16 and covers the last 40 header bytes (56 - 16) plus
                // the data.
                EXPECT_EQ(entry->checksum,
                          Checksum(reinterpret_cast<const uint8_t*>(entry) + 16, data.size() + 40));
                // An LZ4 entry begins with its unpacked size, and the block follows.
                if (e.lz4) {
                    ASSERT_GE(data.size(), 4u);
                    ASSERT_EQ(WordAt(data.data()), e.entryData.size());
                    Bytes unpacked(e.entryData.size());
                    ASSERT_EQ(
                        Lz4DecompressMemory(unpacked.data(), data.data() + 4,
                                            int32_t(unpacked.size()), int32_t(data.size() - 4)),
                        0u);
                    EXPECT_EQ(unpacked, e.entryData);
                } else {
                    EXPECT_EQ(data, e.entryData);
                }
                // Deleting the only reference returns 0, so each form starts without the previous
                // entry.
                EXPECT_EQ(DeleteImage(app, id), 0);
            }
}

// ---- edge cases of the arguments ----

TEST_F(AddImageTest, ByteRunsAtDisplayCode3) {
    SetDisplay(k8);
    const uint8_t runs[] = {3, 5, 130, 1, 2, 0};
    const int32_t id = AddImage(app, 5, 1, 0, 0, 0, 0, 0, 0x100, runs, nullptr);
    ASSERT_GT(id, 0);
    const ImageEntryHeader* entry = Entry(id);
    EXPECT_EQ(DataOf(entry), (Bytes{5, 5, 5, 1, 2, 0}));
    EXPECT_EQ(entry->checksum, 0x4701u);
    EXPECT_EQ(entry->flags, 0u);

    // A stream that decodes to 64 bytes for the same 5 x 1 image.
    const auto before = Snapshot();
    // A single repeat of 64 decodes past the 5 x 1 image, and the call is refused.
    const uint8_t tooLong[] = {64, 9, 0};
    EXPECT_EQ(AddImage(app, 5, 1, 0, 0, 0, 0, 0, 0x100, tooLong, nullptr), 0);
    EXPECT_EQ(Snapshot(), before);
}

// Red is the low byte, so 0x123456 has red 0x56, green 0x34 and blue 0x12. At 16 bits, red and
// blue keep their top 5 bits and green its top 6: 0x50, 0x34, 0x10 gives 0x103450. At 15 bits
// green keeps 5 bits as well: 0x30 gives 0x103050.
TEST_F(AddImageTest, TheTransparentColourIsReducedToWhatTheDisplayShows) {
    struct Case {
        int32_t display;
        uint32_t colour, stored;
    } cases[] = {
        {k16, 0x123456, 0x103450},
        {k15, 0x123456, 0x103050},
        {k24, 0x123456, 0x123456},
        {k32, 0x123456, 0x123456},
        {k16, 0, 0},
    };
    for (const Case& c : cases) {
        SetDisplay(c.display);
        const int32_t id = Add(3, 2, c.colour, 0, nullptr);
        ASSERT_GT(id, 0);
        EXPECT_EQ(Entry(id)->transparentColor, c.stored) << c.display;
    }
    // At 8 bits: the colour of the palette entry it is drawn with.
    SetDisplay(k8);
    EXPECT_EQ(Entry(Add(3, 2, key, 0, nullptr))->transparentColor, key);
    const uint32_t nearKey = key + 0x010203;
    const PALETTEENTRY& e = app->palette->entries[GetPaletteIndex(app->palette, nearKey)];
    EXPECT_EQ(Entry(Add(3, 2, nearKey, 0, nullptr))->transparentColor,
              uint32_t(e.peRed) | e.peGreen << 8 | e.peBlue << 16);
}

TEST_F(AddImageTest, EntriesWithoutDataAreZeroFilledWithChecksum0) {
    struct Case {
        int32_t display;
        uint32_t flags;
        int32_t dataSize;
        uint32_t entryFlags;
    } cases[] = {
        {k8, 0, 8, 0},    // 3 x 2: rows of 4
        {k24, 0, 24, 0},  // rows of 12
        {k8, ADD_IMAGE_ALPHA, 16, quarls::IMAGE_ALPHA},
        {k32, ADD_IMAGE_STORE_RUNLENGTH | ADD_IMAGE_KEEP_COMPRESSED, 24, 0},
        {k16, k32, 12, 0},  // the source code means nothing without data
    };
    for (const Case& c : cases) {
        SetDisplay(c.display);
        const int32_t id = Add(3, 2, 0, c.flags, nullptr);
        ASSERT_GT(id, 0);
        const ImageEntryHeader* entry = Entry(id);
        EXPECT_EQ(entry->dataSize, c.dataSize);
        EXPECT_EQ(entry->flags, c.entryFlags);
        EXPECT_EQ(entry->checksum, 0u);
        EXPECT_EQ(DataOf(entry), Bytes(c.dataSize, 0));
    }
}

TEST_F(AddImageTest, FourBitValuesMapToTheEndsOfThePalette) {
    SetDisplay(k8);
    // The unmarked value 0 is expected to become 20, the palette colour count set here.
    app->paletteColorCount = 20;
    // Packed 4 x 1: values 9, 7, 0, 0; the fourth pixel marked.
    const uint8_t packed[] = {0x97, 0x00, 0x00, 0x08};
    // Source code 2 (packed 4-bit). The mark plane byte 0x08 is the low nibble of byte 1, pixel 3.
    // Values 8..15 become 240 + value (9 gives 249), 7 stays, and the marked pixel becomes 0.
    const int32_t id = Add(4, 1, 0, 2 | ADD_IMAGE_MARKS, packed);
    ASSERT_GT(id, 0);
    EXPECT_EQ(DataOf(Entry(id)), (Bytes{249, 7, 20, 0}));
    // Planar 3 x 1 (planes of 2 bytes): values 15, 8, 1.
    const uint8_t planar[] = {0xA0, 0, 0x80, 0, 0x80, 0, 0xC0, 0};
    const int32_t id2 = Add(3, 1, 0, 5, planar);
    ASSERT_GT(id2, 0);
    EXPECT_EQ(DataOf(Entry(id2)), (Bytes{255, 248, 1, 0}));
}

TEST_F(AddImageTest, TheAllocationFlagTakesTheIdAfterTheHighest) {
    SetDisplay(k8);
    const uint8_t pixels[4] = {1, 2, 3, 0};
    for (int32_t i = 1; i <= 3; ++i) ASSERT_EQ(Add(3, 1, 0, 0, pixels), i);
    EXPECT_EQ(DeleteImage(app, 1), 0);
    // With id 1 free, the flag still takes 4, one past the highest. The plain call after it reuses
    // 1.
    EXPECT_EQ(Add(3, 1, 0, ADD_IMAGE_AFTER_LAST, pixels), 4);
    EXPECT_EQ(Add(3, 1, 0, 0, pixels), 1);
    // A run-length entry made anew after the conversion keeps the rule.
    EXPECT_EQ(DeleteImage(app, 2), 0);
    // A 24-bit source converted to 8 bits and stored run-length also takes the id after the
    // highest, 5.
    EXPECT_EQ(Add(3, 1, 0, k24 | ADD_IMAGE_STORE_RUNLENGTH | ADD_IMAGE_AFTER_LAST,
                  Bytes(12, 0x80).data()),
              5);
    EXPECT_EQ(Entry(5)->flags, uint32_t(quarls::IMAGE_RUNLENGTH));
}

// ---- refusals: nothing is added ----

TEST_F(AddImageTest, HostileArgumentsAddNothing) {
    SetDisplay(k32);
    const Picture p = TestPicture();
    ASSERT_GT(Add(3, 2, 0, 0, nullptr), 0);  // something that must stay as it is
    const Bytes rows = Rows(32, p, colours);
    const Bytes body = CompressedData(rows);
    Bytes cut = body;
    cut.resize(cut.size() - 5);
    // The length word is rewritten to match the shortened body, so only the block's literals run
    // out.
    const uint32_t cutLength = uint32_t(cut.size()) - 4;
    std::memcpy(cut.data(), &cutLength, 4);
    Bytes badRuns = RunLength(32, rows, p.w, p.h, Native(32, key, kKeyNumber));
    // Byte 20 is the control offset of row 2: 4 for the length word plus 8 per row for rows 0 and
    // 1.
    badRuns[4 + 8 * 2] += 1;  // the last row's control bytes start one byte late
    const Bytes big(16, 0);
    // One 32-bit pixel short of the rows, and one byte short of w x h words.
    const Bytes shortRows = CompressedData(Bytes(rows.begin(), rows.end() - 4));
    const Bytes shortWords = CompressedData(Bytes(rows.begin(), rows.end() - 1));

    struct Case {
        const char* what;
        int32_t w, h;
        uint32_t flags;
        const Bytes* data;
    } cases[] = {
        {"width 0", 0, 5, 0, nullptr},
        {"height 0", 5, 0, 0, &big},
        {"width 65536 is 0", 65536, 5, 0, nullptr},
        {"65535 x 65535 at 32 bits", 65535, 65535, 0, nullptr},
        {"65535 x 65535 with data", 65535, 65535, 0, &big},
        {"32768 x 16385 at 32 bits: one row past 2^31", 32768, 16385, 0, nullptr},
        {"an alpha plane past 2^31", 65535, 8192, ADD_IMAGE_ALPHA, nullptr},
        {"a 32-bit source past 2^31", 65535, 32768, k32, &big},
        {"a truncated compressed body", p.w, p.h, k32 | ADD_IMAGE_COMPRESSED, &cut},
        {"a truncated compressed body kept", p.w, p.h,
         k24 | ADD_IMAGE_COMPRESSED | ADD_IMAGE_KEEP_COMPRESSED, &cut},
        {"a body that does not cover the rows", p.w, p.h, k32 | ADD_IMAGE_COMPRESSED, &shortRows},
        {"a kept body that does not cover the rows", p.w, p.h,
         k32 | ADD_IMAGE_COMPRESSED | ADD_IMAGE_KEEP_COMPRESSED, &shortRows},
        {"an RGBA body short of w x h words", p.w, p.h, k32 | ADD_IMAGE_COMPRESSED | ADD_IMAGE_RGBA,
         &shortWords},
        {"run-length data stored as it is", p.w, p.h,
         k32 | ADD_IMAGE_RUNLENGTH_SOURCE | ADD_IMAGE_STORE_RUNLENGTH, &badRuns},
        {"run-length data converted", p.w, p.h, k32 | ADD_IMAGE_RUNLENGTH_SOURCE, &badRuns},
        {"byte runs with a compressed body", p.w, p.h, k32 | 0x100 | ADD_IMAGE_COMPRESSED, &body},
        {"source code 1", 3, 2, 1, &big},
        {"source code 9", 3, 2, 9, &big},
    };
    const auto before = Snapshot();
    for (const Case& c : cases) {
        EXPECT_EQ(Add(c.w, c.h, key, c.flags, c.data ? c.data->data() : nullptr), 0) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
    }
    EXPECT_EQ(AddImage(nullptr, 3, 2, 0, 0, 0, 0, 0, 0, big.data(), nullptr), 0);
    // A display depth without a surface.
    SetDisplay(5);
    EXPECT_EQ(Add(3, 2, 0, 0, nullptr), 0);
    EXPECT_EQ(Snapshot(), before);
}

// ---- sharing, references and deletion ----

TEST_F(AddImageTest, IdenticalImagesAreShared) {
    SetDisplay(k16);
    const Picture p = TestPicture();
    const Bytes rows = Rows(16, p, colours);
    const int32_t first = Add(p.w, p.h, key, k16 | ADD_IMAGE_SHARE, rows.data());
    ASSERT_GT(first, 0);
    // Sharing returns the id already made and adds a reference instead of a new entry.
    EXPECT_EQ(Add(p.w, p.h, key, k16 | ADD_IMAGE_SHARE, rows.data()), first);
    EXPECT_EQ(Entry(first)->referenceCount, 2);
    EXPECT_EQ(Entry(first + 1), nullptr) << "the second entry went again";
    // Converted from another depth into the same pixels: shared too.
    EXPECT_EQ(Add(p.w, p.h, key, k32 | ADD_IMAGE_SHARE, Rows(32, p, colours).data()), first);
    EXPECT_EQ(Entry(first)->referenceCount, 3);
    // Without the flag, or with another hot spot, a new image.
    const int32_t unshared = Add(p.w, p.h, key, k16, rows.data());
    EXPECT_NE(unshared, first);
    const int32_t moved =
        AddImage(app, p.w, p.h, 1, 0, 0, 0, key, k16 | ADD_IMAGE_SHARE, rows.data(), nullptr);
    EXPECT_NE(moved, first);
    EXPECT_NE(moved, unshared);

    // Each DeleteImage returns the references left. The entry stays until the count reaches 0.
    EXPECT_EQ(DeleteImage(app, first), 2);
    EXPECT_EQ(DeleteImage(app, first), 1);
    EXPECT_NE(Entry(first), nullptr);
    EXPECT_EQ(DeleteImage(app, first), 0);
    EXPECT_EQ(Entry(first), nullptr);
}

// A driver's copy of an image: counts its release and is never freed by it.
class DriverCopy : public cSurfaceImplementation {
public:
    explicit DriverCopy(int* deleted) : deleted_(deleted) {}
    cSurfaceImplementation* ScalarDeletingDestructor(uint32_t) override { return this; }
    cSurfaceImplementation* CreateCompatible(int32_t, int32_t) override { return nullptr; }
    void Delete() override { ++*deleted_; }

private:
    int* deleted_;
};

class ImageDerivedItems : public AddImageTest {
protected:
    // Puts an item into a table the way the mask and driver code do: a
    // block of the process heap, which the library frees.
    void* Put(int32_t table, int32_t id, int32_t headerSize) {
        quarls::BankTable*& t = app->bank.tables[table];
        if (!t) {
            t = static_cast<quarls::BankTable*>(
                HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY,
                          quarls::kBankTableHeaderBytes + 256 * sizeof(void*)));
            t->capacity = 256;
        }
        auto* item = static_cast<quarls::BankItemHeader*>(
            HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size_t(headerSize) + 8));
        item->headerSize = headerSize;
        item->referenceCount = 1;
        t->slots[id - 1] = item;
        if (t->count < id) t->count = id;
        return item;
    }
    // Puts one item at the image's id into each of the three derived tables. The driver item
    // points at driverCopy.
    void PutDerived(int32_t id) {
        Put(quarls::kBankFullMasks, id, 60);
        Put(quarls::kBankPlatformMasks, id, 60);
        auto* copy = static_cast<DriverSurfaceItem*>(
            Put(quarls::kBankDriverSurfaces, id, kDriverSurfaceHeaderBytes));
        copy->surface = &driverCopy;
    }
    bool Has(int32_t table, int32_t id) { return GetBankItem(app, table, id) != nullptr; }

    int deleted = 0;
    DriverCopy driverCopy{&deleted};
};

TEST_F(ImageDerivedItems, DeletingTheLastReferenceFreesMasksAndDriverCopy) {
    SetDisplay(k24);
    const int32_t id = Add(4, 4, 0, 0, nullptr);
    ASSERT_GT(id, 0);
    PutDerived(id);
    // With a second reference, the first DeleteImage must leave the image and its derived items in
    // place.
    EXPECT_EQ(AddImageReference(app, id), 2);
    EXPECT_EQ(DeleteImage(app, id), 1);
    EXPECT_TRUE(Has(quarls::kBankFullMasks, id) && Has(quarls::kBankPlatformMasks, id) &&
                Has(quarls::kBankDriverSurfaces, id))
        << "derived items stay while the image does";
    EXPECT_EQ(deleted, 0);

    EXPECT_EQ(DeleteImage(app, id), 0);
    EXPECT_FALSE(Has(quarls::kBankImages, id));
    EXPECT_FALSE(Has(quarls::kBankFullMasks, id));
    EXPECT_FALSE(Has(quarls::kBankPlatformMasks, id));
    EXPECT_FALSE(Has(quarls::kBankDriverSurfaces, id));
    EXPECT_EQ(deleted, 1);
}

TEST_F(ImageDerivedItems, OperationsByIdWithBadArguments) {
    SetDisplay(k8);
    const int32_t id = Add(2, 2, 0, 0, nullptr);
    EXPECT_EQ(DeleteImage(nullptr, id), 0);
    // Id 0 and ids above the count give -1. A null application and an id that is gone give 0.
    EXPECT_EQ(DeleteImage(app, 0), -1);
    EXPECT_EQ(DeleteImage(app, id + 1), -1) << "above the count";
    EXPECT_EQ(AddImageReference(nullptr, id), 0);
    EXPECT_EQ(AddImageReference(app, id + 1), 0);
    EXPECT_EQ(ReleaseImageMasks(nullptr, id), 0);
    EXPECT_EQ(ReleaseImageDriverSurface(nullptr, id), 0);
    EXPECT_EQ(ReleaseImageDriverSurface(app, id), 0) << "no driver copy";
    EXPECT_EQ(DeleteImage(app, id), 0);
    EXPECT_EQ(DeleteImage(app, id), 0) << "no longer there";
}

TEST_F(ImageDerivedItems, MasksAndDriverCopiesCanBeDroppedEarly) {
    SetDisplay(k8);
    const int32_t id = Add(2, 2, 0, 0, nullptr);
    PutDerived(id);
    // The full mask's result, after the platform mask.
    static_cast<quarls::BankItemHeader*>(GetBankItem(app, quarls::kBankFullMasks, id))
        ->referenceCount = 2;
    EXPECT_EQ(ReleaseImageMasks(app, id), 1);
    EXPECT_FALSE(Has(quarls::kBankPlatformMasks, id));
    EXPECT_TRUE(Has(quarls::kBankFullMasks, id));
    EXPECT_EQ(ReleaseImageMasks(app, id), 0);
    EXPECT_FALSE(Has(quarls::kBankFullMasks, id));

    // The driver copy's Delete runs once here. The later DeleteImage finds no driver item and does
    // not call it again.
    EXPECT_EQ(ReleaseImageDriverSurface(app, id), 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(Has(quarls::kBankDriverSurfaces, id));
    EXPECT_TRUE(Has(quarls::kBankImages, id));
    EXPECT_EQ(DeleteImage(app, id), 0);
    EXPECT_EQ(deleted, 1);
}

// ---- packed DIBs ----

// A 24-bit DIB of the picture, bottom-up or top-down, optionally followed
// by the alpha plane.
Bytes Dib24(const Picture& p, const Colours& c, bool topDown, bool alphaBehind) {
    const size_t row = size_t((p.w * 3 + 3) & ~3);
    Bytes dib(40 + row * p.h, 0);
    const int32_t header[] = {40, p.w, topDown ? -p.h : p.h};
    std::memcpy(dib.data(), header, sizeof header);
    const uint16_t planesBits[] = {1, 24};
    std::memcpy(&dib[12], planesBits, 4);
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x) {
            const int32_t stored = topDown ? y : p.h - 1 - y;
            Put(dib, 40 + stored * row + size_t(x) * 3, 3, Native(24, c.Of(p.At(x, y)), 0));
        }
    if (alphaBehind) dib.insert(dib.end(), p.alpha.begin(), p.alpha.end());
    return dib;
}

TEST_F(AddImageTest, PackedDibsEnterAtTheDisplayDepth) {
    const Picture p = TestPicture();
    ImageInfo info{};
    info.hotSpotX = -2;
    info.hotSpotY = 3;
    info.actionPointX = 4;
    info.actionPointY = -5;
    for (int32_t display : kDisplays) {
        SCOPED_TRACE(display);
        SetDisplay(display);
        // The same model rows whatever the orientation, because the entry is always top-down at
        // the display depth.
        const Bytes expected = Rows(BitsOf(display), p, colours);
        for (bool topDown : {false, true}) {
            const Bytes dib = Dib24(p, colours, topDown, false);
            const int32_t id = AddImageFromDIB(
                app, &info, reinterpret_cast<const BITMAPINFO*>(dib.data()), key, 0);
            ASSERT_GT(id, 0) << topDown;
            const ImageEntryHeader* entry = Entry(id);
            EXPECT_EQ(entry->width, p.w);
            EXPECT_EQ(entry->height, p.h) << "top-down DIBs have a negative height";
            EXPECT_EQ(entry->hotSpotX, -2);
            EXPECT_EQ(entry->actionPointY, -5);
            EXPECT_EQ(entry->flags, 0u);
            EXPECT_EQ(DataOf(entry), expected) << topDown;
            EXPECT_EQ(entry->checksum, Checksum(reinterpret_cast<const uint8_t*>(entry) + 16,
                                                size_t(entry->dataSize) + 40));
            EXPECT_EQ(DeleteImage(app, id), 0);
        }
        // The alpha plane behind the DIB.
        const Bytes dib = Dib24(p, colours, false, true);
        // No ImageInfo and a transparent colour of 0. The alpha plane is read from behind the
        // pixels.
        const int32_t id = AddImageFromDIB(
            app, nullptr, reinterpret_cast<const BITMAPINFO*>(dib.data()), 0, ADD_IMAGE_ALPHA);
        ASSERT_GT(id, 0);
        Bytes withAlpha = expected;
        withAlpha.insert(withAlpha.end(), p.alpha.begin(), p.alpha.end());
        EXPECT_EQ(Entry(id)->flags, uint32_t(quarls::IMAGE_ALPHA));
        EXPECT_EQ(DataOf(Entry(id)), withAlpha);
        EXPECT_EQ(Entry(id)->checksum, Checksum(reinterpret_cast<const uint8_t*>(Entry(id)) + 16,
                                                size_t(Entry(id)->dataSize) + 40));
        EXPECT_EQ(DeleteImage(app, id), 0);
    }
}

TEST_F(AddImageTest, SharedDibsCountReferences) {
    SetDisplay(k32);
    const Bytes dib = Dib24(TestPicture(), colours, false, false);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    // The shared variant is given no colour or flags. The entry's transparent colour is expected
    // to be 0, and a second call adds a reference.
    const int32_t first = AddSharedImageFromDIB(app, nullptr, info);
    ASSERT_GT(first, 0);
    EXPECT_EQ(AddSharedImageFromDIB(app, nullptr, info), first);
    EXPECT_EQ(Entry(first)->referenceCount, 2);
    EXPECT_EQ(Entry(first)->transparentColor, 0u);
    EXPECT_EQ(AddImageFromDIB(nullptr, nullptr, info, 0, 0), 0);
    EXPECT_EQ(AddImageFromDIB(app, nullptr, nullptr, 0, 0), 0);
}

}  // namespace
