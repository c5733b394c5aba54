// The sound filter base class: its fields' lifetime, the output format and
// the conversion Read runs on the way out, which the platform-free layer
// does on the object's fields.
#include "sdk/sound_filter.h"

#include <cstring>

#include "core/memory_blocks.h"
#include "core/vtable_exports.h"
#include "sound/portable/pcm_convert.h"

namespace {

// Portable copies the record byte for byte, which holds only while both records have the same
// size.
static_assert(sizeof(quarls::WaveFormat) == sizeof(WAVEFORMATEX), "one record");

quarls::WaveFormat Portable(const WAVEFORMATEX& format) {
    quarls::WaveFormat out;
    std::memcpy(&out, &format, sizeof out);
    return out;
}

// Handed to ReadConverted with the filter as its context, so the converter pulls unconverted
// source data through the derived class's ReadData.
int32_t ReadSource(void* context, uint8_t* buffer, uint32_t count, uint32_t* delivered) {
    return static_cast<CSoundFilter*>(context)->ReadData(buffer, count, delivered);
}

}  // namespace

CSoundFilter::CSoundFilter()
    : outputFormat{},
      sourceFormat{},
      converting(0),
      ratio(1.0f),
      convertBuffer(nullptr),
      convertRoutine(nullptr),
      down(1),
      up(1) {}

CSoundFilter::~CSoundFilter() {
    MemFreeBlock(convertBuffer);
    convertBuffer = nullptr;
}

// Runs the destructor, then frees the object's storage only when bit 0 of deleteFlags is set; in
// both cases the same pointer comes back.
CSoundFilter* CSoundFilter::ScalarDeletingDestructor(uint32_t deleteFlags) {
    this->~CSoundFilter();
    if (deleteFlags & 1) ::operator delete(this);
    return this;
}

// Any previous buffer is freed first. sourceFormat is read as it stands now, so it must be filled
// before this call.
int32_t CSoundFilter::SetOutputFormat(const WAVEFORMATEX* format) {
    MemFreeBlock(convertBuffer);
    convertBuffer = nullptr;
    if (!format) return 0;
    outputFormat = *format;
    const quarls::WaveFormat source = Portable(sourceFormat), output = Portable(outputFormat);
    down = up = 1;
    // Identical layouts need no converter, and Read then hands calls straight to ReadData.
    if (quarls::SamePcmLayout(source, output)) {
        converting = 0;
        ratio = 1.0f;
        convertRoutine = nullptr;
        return 1;
    }
    // Until a converter and its buffer exist, Read refuses to deliver
    // samples in the wrong format.
    converting = 1;
    convertRoutine = nullptr;
    quarls::PcmConversion plan;
    // On a failed plan or allocation this returns 0 with converting set and no routine.
    if (!quarls::PlanPcmConversion(source, output, &plan) ||
        !MemAlloc(plan.bufferBytes, &convertBuffer))
        return 0;
    convertRoutine = reinterpret_cast<SoundConvertRoutine>(plan.routine);
    down = plan.down;
    up = plan.up;
    ratio = plan.ratio;
    return 1;
}

// A null written is pointed at a local, so the layers below can always store the count.
int32_t CSoundFilter::Read(void* buffer, uint32_t count, uint32_t* written) {
    uint32_t ignored;
    if (!written) written = &ignored;
    if (!converting) return ReadData(buffer, count, written);
    // The reader is rebuilt on each call from the current fields, and the buffer's size is taken
    // from the block itself.
    const quarls::PcmReader reader = {
        reinterpret_cast<quarls::PcmConvertRoutine>(convertRoutine),
        down,
        up,
        quarls::PcmFrameBytes(Portable(sourceFormat)),
        quarls::PcmFrameBytes(Portable(outputFormat)),
        convertBuffer,
        MemSize(convertBuffer),
    };
    return quarls::ReadConverted(reader, static_cast<uint8_t*>(buffer), count, written, ReadSource,
                                 this);
}

WAVEFORMATEX* CSoundFilter::GetSourceFormat() { return &sourceFormat; }
WAVEFORMATEX* CSoundFilter::GetOutputFormat() { return &outputFormat; }

QUARLS_EXPORT_VTABLE(quarls_vtable_CSoundFilter, _ZTV12CSoundFilter);
