// The WAV plug-in's chunk walk on arbitrary bytes: every read it makes lies
// inside the file, and a layout it accepts describes whole frames of data
// inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "plugins/wav/portable/wav_format.h"

namespace {

struct Block {
    const uint8_t* data;
    size_t size;
};

size_t ReadAt(void* context, uint64_t offset, uint8_t* buffer, size_t count) {
    const auto& b = *static_cast<Block*>(context);
    if (offset > b.size || count > b.size - offset) abort();
    std::memcpy(buffer, b.data + offset, count);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Block block = {data, size};
    wav::PcmLayout layout;
    if (wav::ParseWave(ReadAt, &block, size, &layout) != wav::WaveError::None) return 0;
    if (layout.blockAlign != layout.channels * layout.bitsPerSample / 8 ||
        layout.dataBytes % layout.blockAlign != 0 || layout.dataOffset > size ||
        layout.dataBytes > size - layout.dataOffset)
        abort();
    // Touch the samples so that a wrong range shows as a bad read.
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < layout.dataBytes; ++i) sum = sum + data[layout.dataOffset + i];
    return 0;
}
