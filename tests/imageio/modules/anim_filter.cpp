// A test image plug-in of a trivial multi-frame format, built with the SDK:
//
//   "QANM", width, height, depth (8, 15, 16, 24 or 32), frame count (32-bit
//   little-endian each); for 8 bits 256 palette entries (red, green, blue,
//   0); then the frames, each `height` top-down rows of width x bytes.
//
// It reads and writes animations and still pictures. The user value given
// to the manager shapes it: bits 0-7 the write-depth mask (0: all five),
// 0x100 report frame -1 while writing (the writer drops its previous
// frame), 0x200 a transparent colour 0x00FF00FF. What it saw is readable
// through "GetAnimStats".
#include <cstring>
#include <vector>

#include "sdk/plugin.h"

namespace {

// Counters that every AnimFilter instance adds to through the one global g_stats. They are never
// reset per filter, so they add up across opened and written files until ResetAnimStats zeroes
// them.
struct AnimStats {
    int32_t framesRead;
    int32_t rewinds;
    int32_t framesWritten;
    int32_t previousNull;      // frames written with no previous frame
    int32_t previousMatched;   // frames whose previous frame was the last one written
    int32_t previousMismatched;
    int32_t endWrites;
};
// One instance for the whole module. GetAnimStats hands out its address, so a caller sees later
// counts through the same pointer.
AnimStats g_stats;

// Compared with the first DWORD read from the input, so the four characters must sit in file order
// in a little-endian word.
constexpr uint32_t kMagic = 0x4D4E4151;  // "QANM"
// Five 32-bit words: magic, width, height, depth, frame count. The frame count is the word at
// offset 16, which EndWrite patches.
constexpr uint32_t kHeaderBytes = 20;
// 256 palette entries of four bytes each.
constexpr uint32_t kPaletteBytes = 1024;

// (depth + 1) / 8 gives 1 for 8 bits, 2 for 15 (16 / 8) and for 16 (17 / 8), 3 for 24 and 4 for
// 32.
uint32_t BytesPerPixel(int32_t depth) { return uint32_t(depth + 1) / 8; }

class AnimFilter final : public PluginFilter<AnimFilter> {
public:
    explicit AnimFilter(intptr_t user) : user_(user) {}

    uint32_t GetFilterID() override { return FourCC("QANM"); }
    int32_t Reserved4() override { return 0; }
    // The low byte of the user value is the mask. Zero falls back to 0x7C, which is the OR of
    // every bit DepthBit returns (0x04 | 0x08 | 0x10 | 0x20 | 0x40).
    uint32_t GetWriteDepths() override {
        const uint32_t mask = uint32_t(user_) & 0xFF;
        return mask ? mask : 0x7C;
    }
    // Only the first DWORD is checked. The header's sizes are left for Open.
    int32_t CanRead(CInputFile* input) override {
        uint32_t magic = 0;
        return input->ReadDWord(&magic) == FILE_OK && magic == kMagic;
    }
    int32_t CanReadImages() override { return 1; }
    int32_t CanReadAnimations() override { return 1; }
    int32_t CanWriteImages() override { return 1; }
    int32_t CanWriteAnimations() override { return 1; }
    // Follows whatever frameCount holds: the value Open read, or the number of frames WriteFrame
    // has written so far.
    int32_t IsAnimation() override { return frameCount > 1; }

    // The header is read with a single 20-byte read. Any short read or a wrong magic reports an
    // unknown format. The values are cast to signed, so a word above INT32_MAX turns negative and
    // the size check below refuses it.
    int32_t Open(CInputFile* input) override {
        uint32_t header[5];
        if (input->Read(header, sizeof header) != FILE_OK || header[0] != kMagic)
            return IMG_ERR_UNKNOWN_FORMAT;
        width = int32_t(header[1]);
        height = int32_t(header[2]);
        depth = int32_t(header[3]);
        frameCount = int32_t(header[4]);
        // Sizes are the file's business here: the library has to refuse
        // what its surfaces cannot hold.
        if (width <= 0 || height <= 0 || frameCount <= 0) return IMG_ERR_UNKNOWN_FORMAT;
        ComputeRowSize();
        pitch = rowBytes;
        // 8-bit files carry their palette straight after the header, read directly into the
        // palette's entries.
        if (depth == 8) {
            if (!SetPaletteSize(256)) return IMG_ERR_NOMEM;
            if (input->Read(palette->palPalEntry, kPaletteBytes) != FILE_OK)
                return IMG_ERR_UNKNOWN_FORMAT;
        }
        // Frame 0 starts here, after the header and any palette. ReadFrame seeks from this offset,
        // which is why Rewind only has to reset the frame counter.
        start_ = input->GetPosition();
        currentFrame = 0;
        return IMG_OK;
    }

    // Frame n is read from start_ + n x rowBytes x height. For example, rowBytes 12 and height 3
    // put frame 2 at start_ + 72. A null destination still reads the frame, advances and counts
    // it, which lets the caller skip frames. Reading past the last frame is refused.
    int32_t ReadFrame(CInputFile* input, uint8_t* rows, int32_t destPitch, uint8_t*,
                      int32_t) override {
        if (currentFrame >= frameCount) return IMG_ERR_NOT_SUPPORTED;
        const uint32_t frameBytes = uint32_t(rowBytes) * uint32_t(height);
        input->Seek(int32_t(start_ + uint32_t(currentFrame) * frameBytes), FILE_SEEK_FROM_START);
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
        for (int32_t y = 0; y < height; ++y) {
            // A short row read means the file ends inside a frame, reported as IMG_ERR_SIZE.
            // currentFrame is left unchanged in that case.
            if (input->Read(row.data(), uint32_t(rowBytes)) != FILE_OK) return IMG_ERR_SIZE;
            // Rows are placed at the caller's destPitch, which may differ from the file's
            // rowBytes.
            if (rows) ConvertLine(rows + intptr_t(y) * destPitch, row.data(), width);
        }
        ++currentFrame;
        ++g_stats.framesRead;
        return IMG_OK;
    }

    // Only the counter goes back to 0. The next ReadFrame seeks to start_ itself.
    void Rewind() override {
        currentFrame = 0;
        ++g_stats.rewinds;
    }

    // Offers a transparent colour only when user bit 0x200 is set. Otherwise it returns 0 and
    // leaves *colour untouched.
    int32_t GetTransparentColor(uint32_t* colour) override {
        if (!(user_ & 0x200)) return 0;
        *colour = 0x00FF00FF;
        return 1;
    }

    // Writes a still picture: a depth outside the write mask, or one DepthBit does not know (bit
    // 0), is refused. Then comes a header with frame count 1 and, at 8 bits, the palette, followed
    // by the rows.
    int32_t WriteImage(COutputFile* output, const uint8_t* pixels, int32_t w, int32_t h,
                       int32_t d, int32_t rowPitch, const LOGPALETTE* pal, const uint8_t*,
                       int32_t) override {
        if (!(GetWriteDepths() & DepthBit(d))) return IMG_ERR_DEPTH;
        const int32_t r = WriteHeader(output, w, h, d, 1, pal);
        return r != IMG_OK ? r : WriteRows(output, pixels, rowPitch);
    }

    // Starts an animation with a frame count of 0 and no palette. The first WriteFrame adds the
    // palette and EndWrite writes the real count. User bit 0x100 starts currentFrame at -1.
    int32_t BeginWrite(COutputFile* output, intptr_t w, intptr_t h, intptr_t d, intptr_t,
                       intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) override {
        width = int32_t(w);
        height = int32_t(h);
        depth = int32_t(d);
        frameCount = 0;
        currentFrame = (user_ & 0x100) ? -1 : 0;
        // With last_ empty, a first frame that is given a non-null previous frame counts as
        // mismatched.
        last_.clear();
        // Kept so that EndWrite can find the count word even when the header does not start at
        // offset 0.
        headerAt_ = output->GetPosition();
        return WriteHeader(output, width, height, depth, 0, nullptr);
    }

    int32_t WriteFrame(COutputFile* output, const uint8_t* previous, const uint8_t* frame,
                       intptr_t w, intptr_t h, intptr_t rowPitch, intptr_t d, intptr_t pal,
                       intptr_t, intptr_t, intptr_t, intptr_t first, intptr_t) override {
        // Every frame must have the size and depth that BeginWrite was given.
        if (w != width || h != height || d != depth) return IMG_ERR_SIZE;
        // frameCount 0 marks the first frame, and the palette must come before its rows. A null
        // palette leaves all 1024 bytes zero. More than 256 entries are cut to 256.
        if (frameCount == 0 && depth == 8) {
            // The palette goes after the header, written with the first frame.
            const auto* p = reinterpret_cast<const LOGPALETTE*>(pal);
            uint8_t entries[kPaletteBytes] = {};
            if (p) std::memcpy(entries, p->palPalEntry, 4u * (p->palNumEntries > 256 ? 256 : p->palNumEntries));
            if (output->Write(entries, kPaletteBytes) != FILE_OK) return IMG_ERR_CREATE;
        }
        (void)first;
        // Must run before WriteRows, which replaces last_ with this frame's rows.
        NotePrevious(previous, int32_t(rowPitch));
        const int32_t r = WriteRows(output, frame, int32_t(rowPitch));
        if (r != IMG_OK) return r;
        // Counted only after the rows were written, so a failed frame is not in the count that
        // EndWrite stores.
        ++frameCount;
        ++g_stats.framesWritten;
        return IMG_OK;
    }

    // A null output is ignored and not counted. The filter seeks back to the count word at
    // headerAt_ + 16, writes it, and returns to the end so that the file position is where it was.
    void EndWrite(COutputFile* output) override {
        if (!output) return;
        ++g_stats.endWrites;
        // The frame count goes into the header.
        const uint32_t end = output->GetPosition();
        output->Seek(int32_t(headerAt_ + 16), FILE_SEEK_FROM_START);
        const uint32_t count = uint32_t(frameCount);
        output->Write(&count, 4);
        output->Seek(int32_t(end), FILE_SEEK_FROM_START);
    }

private:
    // Maps a depth to its bit in the write-depth mask. Any other depth gives 0, which no mask test
    // passes.
    static uint32_t DepthBit(int32_t d) {
        switch (d) {
            case 8: return 0x04;
            case 15: return 0x08;
            case 16: return 0x10;
            case 24: return 0x20;
            case 32: return 0x40;
        }
        return 0;
    }

    // Also sets width, height, depth and the row size, which WriteRows then uses. The palette is
    // written here only when frames is non-zero, so BeginWrite (frames 0) leaves it to the first
    // WriteFrame.
    int32_t WriteHeader(COutputFile* output, int32_t w, int32_t h, int32_t d, uint32_t frames,
                        const LOGPALETTE* pal) {
        width = w;
        height = h;
        depth = d;
        ComputeRowSize();
        const uint32_t header[5] = {kMagic, uint32_t(w), uint32_t(h), uint32_t(d), frames};
        if (output->Write(header, kHeaderBytes) != FILE_OK) return IMG_ERR_CREATE;
        if (d == 8 && frames) {
            uint8_t entries[kPaletteBytes] = {};
            if (pal) std::memcpy(entries, pal->palPalEntry, 4u * (pal->palNumEntries > 256 ? 256 : pal->palNumEntries));
            if (output->Write(entries, kPaletteBytes) != FILE_OK) return IMG_ERR_CREATE;
        }
        return IMG_OK;
    }

    // Writes width x BytesPerPixel bytes of each row, with no padding. For example, width 7 at 24
    // bits gives 21 bytes, while rowPitch steps through the source. A copy of the rows goes into
    // last_, but only when every row was written.
    int32_t WriteRows(COutputFile* output, const uint8_t* rows, int32_t rowPitch) {
        const size_t bytes = size_t(width) * BytesPerPixel(depth);
        std::vector<uint8_t> frame;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = rows + intptr_t(y) * rowPitch;
            frame.insert(frame.end(), row, row + bytes);
            if (output->Write(row, uint32_t(bytes)) != FILE_OK) return IMG_ERR_CREATE;
        }
        last_ = frame;
        return IMG_OK;
    }

    // Compares the previous frame the library hands over, read with this
    // frame's pitch, with the rows written last.
    void NotePrevious(const uint8_t* previous, int32_t rowPitch) {
        if (!previous) {
            ++g_stats.previousNull;
            return;
        }
        const size_t bytes = size_t(width) * BytesPerPixel(depth);
        // The size check runs first, so an empty or differently sized last_ is a mismatch and is
        // never indexed.
        bool same = last_.size() == bytes * size_t(height);
        for (int32_t y = 0; same && y < height; ++y)
            same = std::memcmp(previous + intptr_t(y) * rowPitch, &last_[size_t(y) * bytes], bytes) == 0;
        // Exactly one of the two counters grows for a non-null previous frame.
        ++(same ? g_stats.previousMatched : g_stats.previousMismatched);
    }

    // The value given to CreateFilter. Its bits choose the write mask (0-7), frame -1 (0x100) and
    // the transparent colour (0x200).
    intptr_t user_;
    // File offset of frame 0, set by Open.
    uint32_t start_ = 0;
    // Output offset of the header written by BeginWrite.
    uint32_t headerAt_ = 0;
    // Unpadded rows of the frame written last, for NotePrevious.
    std::vector<uint8_t> last_;
};

}  // namespace

// Each call makes a new filter with its own user value. All of them share g_stats.
QUARLS_PLUGIN_EXPORT void* __cdecl CreateFilter(intptr_t user) {
    return static_cast<CFilterImpl*>(new AnimFilter(user));
}
QUARLS_PLUGIN_EXPORT uint32_t __cdecl GetFilterID() { return FourCC("QANM"); }
QUARLS_PLUGIN_EXPORT const char* __cdecl GetFilterName() { return "Test animation"; }
// The same magic test as AnimFilter::CanRead, available without creating a filter.
QUARLS_PLUGIN_EXPORT int32_t __cdecl CanReadFile(CInputFile* input) {
    uint32_t magic = 0;
    return input->ReadDWord(&magic) == FILE_OK && magic == kMagic;
}
// A null-terminated list kept in static storage, so the returned pointer stays valid.
QUARLS_PLUGIN_EXPORT const char* const* __cdecl GetFilterExts() {
    static const char* const exts[] = {"qan", nullptr};
    return exts;
}
QUARLS_PLUGIN_EXPORT AnimStats* __cdecl GetAnimStats() { return &g_stats; }
// Zeroes every counter at once by assigning a value-initialised AnimStats.
QUARLS_PLUGIN_EXPORT void __cdecl ResetAnimStats() { g_stats = AnimStats{}; }
