// The sound filter base class. A sound plug-in's "CreateFilter" returns an
// object derived from CSoundFilter: a decoder that turns an input stream
// into PCM samples. The plug-in implements slots 1 to 7 and fills
// `sourceFormat` in Open; the base class keeps the output format and, when
// a reader asks for a different one, converts the samples on the way out
// (Read).
//
// Binary interface: slot 0 is a single scalar-deleting destructor taking a
// flags word (there is no C++ virtual destructor), the slots keep the order
// below, members are thiscall on i686. A plug-in destroys its object in
// Release (slot 1); ~CSoundFilter frees the conversion buffer, which the
// library allocated. PluginFilter<Class, CSoundFilter> (sdk/plugin.h)
// supplies both.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

class CInputFile;

// A sample converter: `frames` source frames from `source` into `dest`,
// every `down`-th frame kept or each frame written `up` times; returns the
// frames written.
using SoundConvertRoutine = uint32_t(__cdecl*)(uint8_t* dest, const uint8_t* source,
                                               uint32_t frames, uint32_t down, uint32_t up);

class CSoundFilter {
public:
    CSoundFilter();
    ~CSoundFilter();

    virtual CSoundFilter* ScalarDeletingDestructor(uint32_t deleteFlags);  // 0
    virtual void Release() = 0;                                            // 1
    // Reads the stream's header; 0 on success, with sourceFormat filled.
    virtual int32_t Open(CInputFile* input) = 0;  // 2
    // Lets go of the stream; called before Release.
    virtual void Close() = 0;  // 3
    // The decoded length in bytes; `flags` is the sound's load flags.
    virtual uint32_t GetLength(uint32_t flags) = 0;  // 4
    virtual int32_t Reserved5() = 0;                 // 5
    // Moves to a byte offset of the decoded data; 0 on success.
    virtual int32_t Seek(uint32_t offset) = 0;  // 6
    // Decodes up to `count` bytes; 0 on success, fewer bytes than asked
    // meaning the end of the data.
    virtual int32_t ReadData(void* buffer, uint32_t count, uint32_t* delivered) = 0;  // 7
    // Sets the format Read delivers; nonzero on success, 0 when there is no
    // converter between the two formats or its buffer cannot be made.
    virtual int32_t SetOutputFormat(const WAVEFORMATEX* format);  // 8

    // Decodes `count` bytes of the output format: straight from ReadData,
    // or through the converter in pieces that fit its buffer. `written`
    // receives the bytes written into `buffer`; the result is ReadData's,
    // or nonzero without reading when SetOutputFormat found no converter.
    int32_t Read(void* buffer, uint32_t count, uint32_t* written);
    WAVEFORMATEX* GetSourceFormat();
    WAVEFORMATEX* GetOutputFormat();

    // Windows' wave format record is packed (18 bytes), so the source
    // format follows the output format without a gap.
    WAVEFORMATEX outputFormat;  // what Read delivers
    WAVEFORMATEX sourceFormat;  // what ReadData delivers; filled by Open
    int32_t converting;         // 1 when the two formats differ
    float ratio;                // output bytes per source byte
    uint8_t* convertBuffer;     // 1.2 seconds of source samples, or null
    SoundConvertRoutine convertRoutine;
    uint32_t down;  // source frames per kept frame
    uint32_t up;    // copies of each source frame
};

static_assert(sizeof(WAVEFORMATEX) == 18, "the wave format record is packed");
#if defined(__i386__)
static_assert(offsetof(CSoundFilter, outputFormat) == 4, "layout");
static_assert(offsetof(CSoundFilter, sourceFormat) == 22, "layout");
static_assert(offsetof(CSoundFilter, converting) == 40, "layout");
static_assert(offsetof(CSoundFilter, ratio) == 44, "layout");
static_assert(offsetof(CSoundFilter, convertBuffer) == 48, "layout");
static_assert(offsetof(CSoundFilter, convertRoutine) == 52, "layout");
static_assert(offsetof(CSoundFilter, down) == 56, "layout");
static_assert(offsetof(CSoundFilter, up) == 60, "layout");
static_assert(sizeof(CSoundFilter) == 64, "layout");
#endif

