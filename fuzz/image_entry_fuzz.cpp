// Image entries from outside: the first 56 bytes are the header, the rest its
// data (a data size past the input is clipped to it). What DescribeImageEntry
// accepts must lie inside the data: every byte of the rows and plane it
// points at is read here, and an LZ4 body is unpacked into a block of exactly
// the described capacity.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "render/portable/image_entry.h"

namespace {

// Reads a range so that the sanitizers see any byte outside the entry.
uint32_t Touch(const uint8_t* p, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += p[i];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarls;
    if (size < sizeof(ImageEntryHeader) || size > (1u << 20)) return 0;
    const size_t dataBytes = size - sizeof(ImageEntryHeader);
    auto entry = std::make_unique<uint8_t[]>(size);
    std::memcpy(entry.get(), data, size);
    auto* header = reinterpret_cast<ImageEntryHeader*>(entry.get());
    if (header->dataSize > 0 && size_t(header->dataSize) > dataBytes)
        header->dataSize = int32_t(dataBytes);

    ImageEntryLayout d{};
    if (!DescribeImageEntry(header, dataBytes, &d)) return 0;
    if (d.data != entry.get() + sizeof(ImageEntryHeader) || d.width <= 0 || d.height <= 0)
        __builtin_trap();
    if (uint64_t(d.rowBytes) * uint64_t(d.height) != d.pixelBytes) __builtin_trap();
    volatile uint32_t sink = 0;
    switch (d.form) {
        case ImageDataForm::kPlain:
            sink = Touch(d.data, d.pixelBytes) + Touch(d.data + d.alphaOffset, d.alphaBytes);
            return 0;
        case ImageDataForm::kRunLength:
            sink = Touch(d.data, d.runLengthBytes) + Touch(d.data + d.alphaOffset, d.alphaBytes);
            return 0;
        case ImageDataForm::kLz4: break;
    }
    if (d.unpackCapacity > (1u << 22)) return 0;
    std::unique_ptr<uint8_t[]> block(new uint8_t[d.unpackCapacity]);  // left unset: cheap
    if (!UnpackImageBody(d, block.get(), d.unpackCapacity)) return 0;
    sink = Touch(block.get(), d.pixelBytes) + Touch(block.get() + d.alphaOffset, d.alphaBytes);
    if (d.splitFourthByte) {
        // Every fourth byte of the pixels is 0 after the split.
        for (uint32_t i = 3; i < d.pixelBytes; i += 4)
            if (block[i] != 0) __builtin_trap();
    }
    (void)sink;
    return 0;
}
