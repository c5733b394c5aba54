#include "bank/portable/image_source.h"

#include <algorithm>
#include <cstring>

#include "bank/portable/four_bit_sources.h"
#include "core/portable/byte_order.h"
#include "core/portable/file_errors.h"
#include "core/portable/sizes.h"
#include "io/portable/lz4_blocks.h"
#include "render/portable/byte_runs.h"
#include "render/portable/image_entry.h"
#include "render/portable/run_length.h"

namespace quarls {
namespace {

// Bytes the decoders may spill past the pixels a block is made for.
constexpr uint64_t kBlockSlack = 32;
constexpr uint64_t kIndexedBlockSlack = 16;

bool FitsSize(uint64_t bytes) { return bytes <= kSizeLimit; }

std::optional<uint64_t> SourcePixelBytes(int32_t code, int32_t w, int32_t h, bool marks) {
    if (code == kPacked4SourceCode) return Packed4SourceBytes(w, h, marks);
    if (code == kPlanar4SourceCode) return Planar4SourceBytes(w, h, marks);
    return ImageDataSize(w, h, ImageBitsOfDepthCode(code));
}

bool IsFourBit(int32_t code) { return code == kPacked4SourceCode || code == kPlanar4SourceCode; }

// The current source: where it starts and how many bytes may be read there.
struct Source {
    const uint8_t* bytes;
    size_t size;
};

// Byte runs decoded into a zeroed block of the pixels (or the run-length
// block) plus the alpha plane plus slack; the prefix of a run-length block
// (size word, row table and control bytes) is copied as it is, the runs
// cover the stored pixels behind it. A stream that would write past the
// block, or ends before its end byte, is refused.
bool DecodeSourceRuns(const ImageSourcePlan& plan, uint32_t flags, Source* source,
                      PreparedImageSource* out) {
    const uint32_t mode = (flags >> 8) & 7;
    uint64_t prefix = 0;
    uint64_t covered = plan.sourcePixelBytes;
    if (flags & ADD_IMAGE_RUNLENGTH_SOURCE) {
        if (source->size < 12) return false;
        covered = LoadLE32(source->bytes);
        prefix = uint64_t(LoadLE32(source->bytes + 8)) + 4;
        if (prefix > covered || prefix > source->size) return false;
    }
    const uint64_t blockBytes = covered + plan.alphaBytes + kBlockSlack;
    if (!FitsSize(blockBytes)) return false;
    uint8_t* block = out->Allocate(blockBytes);
    if (!block) return false;
    std::memcpy(block, source->bytes, prefix);
    const ByteRunsDecoded decoded = DecodeByteRuns(
        block + prefix, blockBytes - prefix, source->bytes + prefix, source->size - prefix, mode);
    if (decoded.overrun || decoded.truncated) return false;
    *source = {block, size_t(blockBytes)};
    return true;
}

// A kept body must unpack to what a surface over the entry will read: the
// rows at the display depth, and the alpha plane unless it comes out of the
// fourth bytes of 32-bit pixels.
bool KeptBodyCoversImage(const ImageSourcePlan& plan, uint32_t flags, uint32_t unpacked) {
    const bool split =
        ImageBitsOfDepthCode(plan.displayCode) == 32 && (flags & (ADD_IMAGE_RGBA | ADD_IMAGE_BGRA));
    const uint64_t needed = uint64_t(plan.entryPixelBytes) + (split ? 0 : plan.alphaBytes);
    return unpacked >= needed && FitsSize(uint64_t(unpacked) + plan.alphaBytes);
}

// The body behind its length word: the unpacked size U, then one LZ4 block.
// Kept as given for a direct store; otherwise unpacked into a block of U
// bytes (plus room for the alpha plane that the fourth bytes of 32-bit
// pixels become), which must cover the pixels read from it.
bool UnpackSourceBody(const ImageSourcePlan& plan, uint32_t flags, uint32_t transparentRgb,
                      Source* source, PreparedImageSource* out) {
    if (source->size < 8) return false;
    const uint32_t bodyBytes = LoadLE32(source->bytes);
    if (bodyBytes < 4 || !FitsSize(bodyBytes) || bodyBytes > source->size - 4) return false;
    const uint8_t* body = source->bytes + 4;
    const uint32_t unpacked = LoadLE32(body);
    if (plan.directStore) {
        if (!KeptBodyCoversImage(plan, flags, unpacked)) return false;
        out->keptBody = body;
        out->keptBodyBytes = bodyBytes;
        return true;
    }
    const bool split = (flags & (ADD_IMAGE_RGBA | ADD_IMAGE_BGRA)) != 0;
    const uint64_t words = uint64_t(plan.width) * uint64_t(plan.height) * 4;
    const uint64_t needed = (flags & ADD_IMAGE_RUNLENGTH_SOURCE) ? 4
                            : split ? std::max<uint64_t>(plan.sourcePixelBytes, words)
                                    : plan.sourcePixelBytes;
    const uint64_t blockBytes = uint64_t(unpacked) + (split ? plan.alphaBytes : 0);
    if (unpacked < needed || !FitsSize(blockBytes)) return false;
    uint8_t* block = out->Allocate(blockBytes);
    if (!block) return false;
    if (Lz4DecodeBlock(block, body + 4, int32_t(unpacked), int32_t(bodyBytes - 4)) != FILE_OK)
        return false;
    if (split &&
        !SplitFourthByteAlpha(block, blockBytes, plan.width, plan.height, plan.alphaBytes != 0,
                              (flags & ADD_IMAGE_RGBA) != 0, transparentRgb))
        return false;
    *source = {block, size_t(blockBytes)};
    return true;
}

// 4-bit pixels become 8-bit indices in a zeroed block of 8-bit image rows.
bool ConvertFourBitSource(const ImageSourcePlan& plan, uint32_t flags, const Source& source,
                          uint8_t colourCountLowByte, PreparedImageSource* out) {
    if (plan.sourcePixelBytes > source.size) return false;
    const std::optional<uint64_t> rows = Indexed8DestBytes(plan.width, plan.height);
    if (!rows || !FitsSize(*rows + kIndexedBlockSlack)) return false;
    const size_t blockBytes = size_t(*rows + kIndexedBlockSlack);
    uint8_t* block = out->Allocate(blockBytes);
    if (!block) return false;
    const bool marks = (flags & ADD_IMAGE_MARKS) != 0;
    const auto convert =
        plan.sourceCode == kPacked4SourceCode ? ConvertPacked4To8 : ConvertPlanar4To8;
    if (!convert(block, blockBytes, source.bytes, source.size, plan.width, plan.height, marks,
                 colourCountLowByte))
        return false;
    out->pixels = block;
    out->pixelBytes = uint32_t(*rows);
    return true;
}

}  // namespace

std::optional<ImageSourcePlan> PlanImageSource(int32_t width, int32_t height, uint32_t flags,
                                               int32_t displayCode, bool hasData, bool hasPalette) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const int32_t displayBits = ImageBitsOfDepthCode(displayCode);
    if (displayBits == 0 || displayCode != (displayCode & 15)) return std::nullopt;
    ImageSourcePlan plan;
    plan.width = width;
    plan.height = height;
    plan.displayCode = displayCode;
    plan.sourceCode =
        (flags & ADD_IMAGE_SOURCE_CODE) ? int32_t(flags & ADD_IMAGE_SOURCE_CODE) : displayCode;
    const bool fourBit = IsFourBit(plan.sourceCode);
    if (!fourBit && ImageBitsOfDepthCode(plan.sourceCode) == 0) return std::nullopt;
    plan.storedSourceCode = fourBit ? kIndexedSourceCode : plan.sourceCode;
    plan.hasData = hasData;
    const bool compressed = hasData && (flags & ADD_IMAGE_COMPRESSED);
    if (compressed && (flags & ADD_IMAGE_BYTE_RUNS)) return std::nullopt;
    if (hasData && fourBit && (flags & ADD_IMAGE_RUNLENGTH_SOURCE)) return std::nullopt;

    const std::optional<uint32_t> z = ImageDataSize(width, height, displayBits);
    const std::optional<uint32_t> a =
        (flags & ADD_IMAGE_ALPHA) ? AlphaPlaneSize(width, height) : std::optional<uint32_t>(0);
    const std::optional<uint64_t> p =
        SourcePixelBytes(plan.sourceCode, width, height, (flags & ADD_IMAGE_MARKS) != 0);
    if (!z || !a || !p) return std::nullopt;
    if (!FitsSize(uint64_t(*z) + *a) || !FitsSize(*p + *a)) return std::nullopt;
    plan.entryPixelBytes = *z;
    plan.alphaBytes = *a;
    plan.sourcePixelBytes = uint32_t(*p);

    plan.keepCompressed = hasData && (flags & ADD_IMAGE_KEEP_COMPRESSED);
    plan.storeRunLength = hasData && (flags & ADD_IMAGE_STORE_RUNLENGTH) &&
                          !(flags & ADD_IMAGE_ALPHA) && !plan.keepCompressed;
    // A 4-bit body is unpacked and converted, never kept as it is.
    plan.directStore =
        !hasData || (plan.storedSourceCode == displayCode &&
                     plan.storeRunLength == ((flags & ADD_IMAGE_RUNLENGTH_SOURCE) != 0) &&
                     !hasPalette && plan.keepCompressed == compressed && !(fourBit && compressed));
    return plan;
}

PreparedImageSource::~PreparedImageSource() {
    for (void* block : blocks_)
        if (block) memory_.release(block);
}

uint8_t* PreparedImageSource::Allocate(size_t bytes) {
    for (void*& block : blocks_) {
        if (block) continue;
        block = memory_.allocate(bytes, true);
        return static_cast<uint8_t*>(block);
    }
    return nullptr;
}

bool PrepareImageSource(const ImageSourcePlan& plan, uint32_t flags, const uint8_t* data,
                        size_t dataBytes, uint32_t transparentRgb, uint8_t colourCountLowByte,
                        PreparedImageSource* out) {
    if (!out || !plan.hasData || !data) return false;
    Source source{data, dataBytes};
    if ((flags & ADD_IMAGE_BYTE_RUNS) && !DecodeSourceRuns(plan, flags, &source, out)) return false;
    if (flags & ADD_IMAGE_COMPRESSED) {
        if (!UnpackSourceBody(plan, flags, transparentRgb, &source, out)) return false;
        if (out->keptBody) return true;
    }

    // Where the alpha plane sits: behind the source pixels, or behind the
    // 32-bit words whose fourth bytes it came out of.
    uint64_t alphaOffset = plan.sourcePixelBytes;
    if ((flags & ADD_IMAGE_COMPRESSED) && (flags & (ADD_IMAGE_RGBA | ADD_IMAGE_BGRA)))
        alphaOffset = uint64_t(plan.width) * uint64_t(plan.height) * 4;
    if (flags & ADD_IMAGE_RUNLENGTH_SOURCE) {
        if (source.size < 4) return false;
        const uint32_t total = LoadLE32(source.bytes);
        const int32_t bytesPerPixel = (ImageBitsOfDepthCode(plan.sourceCode) + 7) / 8;
        if (!ValidateRunLengthBlock(source.bytes, std::min<size_t>(total, source.size), plan.width,
                                    plan.height, bytesPerPixel))
            return false;
        out->pixels = source.bytes;
        out->pixelBytes = total;
        out->runLength = true;
        alphaOffset = total;
    } else if (IsFourBit(plan.sourceCode)) {
        if (!ConvertFourBitSource(plan, flags, source, colourCountLowByte, out)) return false;
    } else {
        if (plan.sourcePixelBytes > source.size) return false;
        out->pixels = source.bytes;
        out->pixelBytes = plan.sourcePixelBytes;
    }
    if (plan.alphaBytes) {
        if (alphaOffset > source.size || plan.alphaBytes > source.size - alphaOffset) return false;
        out->alpha = source.bytes + alphaOffset;
    }
    return true;
}

}  // namespace quarls
