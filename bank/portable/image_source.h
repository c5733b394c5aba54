// Caller data on its way into a bank image: the sizes an image of w x h
// needs, and the source pixels unpacked from the forms callers may pass
// them in (byte runs, 4-bit pixels, compressed bodies, the run-length form),
// each checked against the bytes it may use before anything is read or
// written. The entry writers then store or convert what comes out.
//
// Notation: D is the display depth code, S the source depth code (the low
// four bits of the flags, D when they are 0), Z the entry's pixel bytes at
// D, P the source pixel bytes at S, A the alpha plane bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "bank/portable/bank_tables.h"

namespace quarls {

// Flags of AddImage.
enum : uint32_t {
    ADD_IMAGE_SOURCE_CODE = 0x000F,       // 0: the display depth code
    ADD_IMAGE_MARKS = 0x0010,             // 4-bit sources: transparency marks follow the pixels
    ADD_IMAGE_SHARE = 0x0020,             // an identical image already there is used instead
    ADD_IMAGE_KEEP_COMPRESSED = 0x0040,   // the entry stays an LZ4 body
    ADD_IMAGE_STORE_RUNLENGTH = 0x0080,   // the entry is stored in the run-length form
    ADD_IMAGE_BYTE_RUNS = 0x0700,         // byte runs of 1, 2 or 3-byte pixels
    ADD_IMAGE_COMPRESSED = 0x0800,        // a length word, then a compressed body
    ADD_IMAGE_ALPHA = 0x1000,             // an alpha plane follows the source pixels
    ADD_IMAGE_RGBA = 0x2000,              // the body holds red, green, blue, alpha words
    ADD_IMAGE_RUNLENGTH_SOURCE = 0x4000,  // the data is a run-length block
    ADD_IMAGE_BGRA = 0x8000,              // the body holds blue, green, red, alpha words
    ADD_IMAGE_AFTER_LAST = 0x10000,       // the id after the highest one in use
    ADD_IMAGE_PREMULTIPLY = 0x20000,      // premultiply the alpha after converting
};

constexpr int32_t kPacked4SourceCode = 2;
constexpr int32_t kPlanar4SourceCode = 5;
constexpr int32_t kIndexedSourceCode = 3;

// What an AddImage call will do, from its arguments alone.
struct ImageSourcePlan {
    int32_t width = 0;
    int32_t height = 0;
    int32_t displayCode = 0;       // D
    int32_t sourceCode = 0;        // S as given (2 and 5 included)
    int32_t storedSourceCode = 0;  // S after a 4-bit source becomes 8-bit indices
    bool hasData = false;
    bool keepCompressed = false;    // K
    bool storeRunLength = false;    // U
    bool directStore = false;       // the data (or zeros) goes into the entry as it is
    uint32_t entryPixelBytes = 0;   // Z
    uint32_t alphaBytes = 0;        // A
    uint32_t sourcePixelBytes = 0;  // P
};

// Plans a call: none for a size of 0 or below, a display code without a
// surface depth, a source code outside 2 to 8 without a surface depth,
// combinations that mean nothing (byte runs with a compressed body, a
// run-length 4-bit source), or any size (Z + A, P + A) past 31 bits.
std::optional<ImageSourcePlan> PlanImageSource(int32_t width, int32_t height, uint32_t flags,
                                               int32_t displayCode, bool hasData, bool hasPalette);

// The source pixels ready for the entry writers. Blocks allocated on the way
// belong to it and go back to its allocator with it.
class PreparedImageSource {
public:
    explicit PreparedImageSource(const BankAllocator& memory) : memory_(memory) {}
    ~PreparedImageSource();
    PreparedImageSource(const PreparedImageSource&) = delete;
    PreparedImageSource& operator=(const PreparedImageSource&) = delete;

    const uint8_t* pixels = nullptr;    // rows at storedSourceCode, or the run-length block
    uint32_t pixelBytes = 0;            // P, or the run-length block's size
    bool runLength = false;             // pixels is a validated run-length block
    const uint8_t* alpha = nullptr;     // A bytes of alpha plane, or null
    const uint8_t* keptBody = nullptr;  // direct store of a compressed body: U, then LZ4
    uint32_t keptBodyBytes = 0;

    // A zeroed block of its own, or null.
    uint8_t* Allocate(size_t bytes);

private:
    static constexpr int kMaxBlocks = 2;
    const BankAllocator& memory_;
    void* blocks_[kMaxBlocks] = {};
};

// Prepares the data of a planned call. `dataBytes` is how many bytes the
// data holds (SIZE_MAX when the caller does not say); nothing is read past
// it, past a size word the data gives, or past a block made on the way.
// `transparentRgb` (already reduced to the display) keys pixels whose alpha
// byte is 0 in a body without alpha plane; `colourCountLowByte` is the index
// unmarked 0-valued 4-bit pixels take. False when the data does not hold
// what the flags say (a length or size word past the data or past 31 bits,
// byte runs or a body that do not fit their block, a body that does not
// cover the pixels, a run-length block that does not pass validation), or a
// block cannot be allocated.
bool PrepareImageSource(const ImageSourcePlan& plan, uint32_t flags, const uint8_t* data,
                        size_t dataBytes, uint32_t transparentRgb, uint8_t colourCountLowByte,
                        PreparedImageSource* out);

}  // namespace quarls
