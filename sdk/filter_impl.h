// The image filter base class. An image plug-in's "CreateFilter" returns an
// object derived from CFilterImpl; the library talks to the plug-in only
// through the virtual slots below. The base class supplies the defaults, the
// picture fields a plug-in fills in after reading a header, and the row
// conversion a plug-in runs on each decoded row to give the library the
// depth and palette it asked for.
//
// Binary interface: slot 0 is a single scalar-deleting destructor taking a
// flags word (there is no C++ virtual destructor), the slots keep the order
// below, members are thiscall on i686. A plug-in destroys its object in its
// Release (slot 1), typically with `delete this`: ~CFilterImpl frees the
// palette and the conversion tables, which the library allocated.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "sdk/image_codes.h"

class CInputFile;
class COutputFile;

// The entry of a logical palette nearest to a colour by the sum of absolute
// differences (an exact match ends the search, the earliest entry wins
// ties); 0 for no palette.
int32_t FindNearestEntry(const LOGPALETTE* palette, uint8_t red, uint8_t green, uint8_t blue);

class CFilterImpl {
public:
    CFilterImpl();
    ~CFilterImpl();

    virtual CFilterImpl* ScalarDeletingDestructor(uint32_t deleteFlags);  // 0
    virtual void Release() = 0;                                            // 1
    virtual void Reserved2(intptr_t first, intptr_t second);               // 2
    virtual uint32_t GetFilterID() = 0;                                    // 3
    virtual int32_t Reserved4() = 0;                                       // 4
    // Depths WriteImage accepts: WRITE_DEPTH_* bits.
    virtual uint32_t GetWriteDepths();                                     // 5
    virtual int32_t Reserved6();                                           // 6
    virtual void SetOption7(intptr_t value);                               // 7
    virtual int32_t CanRead(CInputFile* input) = 0;                        // 8
    virtual int32_t CanReadImages();                                       // 9
    virtual int32_t CanReadAnimations();                                   // 10
    virtual int32_t CanWriteImages();                                      // 11
    virtual int32_t CanWriteAnimations();                                  // 12
    // Reads the header and fills the picture fields; an image result code.
    virtual int32_t Open(CInputFile* input) = 0;                           // 13
    // Decodes the next frame in the output format set through slot 26.
    virtual int32_t ReadFrame(CInputFile* input, uint8_t* rows, int32_t pitch, uint8_t* alpha,
                              int32_t alphaPitch) = 0;                     // 14
    virtual int32_t WriteImage(COutputFile* output, const uint8_t* pixels, int32_t width,
                               int32_t height, int32_t depth, int32_t pitch,
                               const LOGPALETTE* palette, const uint8_t* alpha,
                               int32_t alphaPitch);                        // 15
    virtual void EndRead(CInputFile* input);                               // 16
    virtual void EndWrite(COutputFile* output);                            // 17
    virtual int32_t GetWidth();                                            // 18
    virtual int32_t GetHeight();                                           // 19
    virtual int32_t GetPitch();                                            // 20
    virtual int32_t GetDepth();                                            // 21
    virtual uint32_t GetImageSize();                                       // 22
    virtual LOGPALETTE* GetPalette();                                      // 23
    virtual int32_t GetTransparentColor(uint32_t* colour);                 // 24
    virtual int32_t HasAlpha();                                            // 25
    // Output depth 8, 15, 16, 24 or 32; for 8 bits the target palette.
    virtual int32_t SetOutputFormat(int32_t depth, const LOGPALETTE* palette);  // 26
    virtual int32_t IsAnimation();                                         // 27
    virtual int32_t GetFrameCount();                                       // 28
    // -1 tells a writer to drop the previous frame it keeps.
    virtual int32_t GetCurrentFrame();                                     // 29
    virtual int32_t GetFrameRect(RECT* rect);                              // 30
    virtual int32_t Property31();                                          // 31
    virtual int32_t Property32();                                          // 32
    virtual int32_t Property33();                                          // 33
    virtual int32_t Property34(intptr_t value);                            // 34
    virtual int32_t Property35();                                          // 35
    virtual int32_t Property36();                                          // 36
    virtual void Rewind();                                                 // 37
    virtual int32_t BeginWrite(COutputFile* output, intptr_t v1, intptr_t v2, intptr_t v3,
                               intptr_t v4, intptr_t v5, intptr_t v6, intptr_t v7, intptr_t v8,
                               intptr_t v9);                               // 38
    virtual int32_t WriteFrame(COutputFile* output, const uint8_t* previous,
                               const uint8_t* frame, intptr_t v1, intptr_t v2, intptr_t v3,
                               intptr_t v4, intptr_t v5, intptr_t v6, intptr_t v7, intptr_t v8,
                               intptr_t v9, intptr_t v10);                 // 39
    virtual void SetOption40(COutputFile* output, intptr_t value);         // 40

    // A zero-filled 256-entry palette (allocated on first use, else
    // cleared) whose entry count is n (at most 256); 0 when memory is short.
    int32_t SetPaletteSize(int32_t count);
    // pixelBytes and rowBytes from width and depth; returns rowBytes.
    int32_t ComputeRowSize();
    int32_t SetHasAlpha(int32_t value);

    // Converts count pixels of a decoded row (the picture's depth and
    // palette) into the output format.
    void ConvertLine(uint8_t* dest, const uint8_t* src, int32_t count);
    // Brings the index map or colour cache up to date; 0 when memory is short.
    int32_t PrepareConversion();
    int32_t BuildIndexMap();

    // Picture fields, filled in by the plug-in.
    int32_t width;
    int32_t height;
    int32_t depth;       // 1, 4, 8, 15, 16, 24 or 32
    int32_t rowBytes;    // bytes per decoded row (ComputeRowSize)
    int32_t pitch;       // bytes per row as the plug-in stores the picture
    int32_t pixelBytes;  // (depth + 1) / 8
    int32_t hasAlpha;
    intptr_t pluginFields[3];  // the plug-in's own; zero after construction
    int32_t frameCount;
    int32_t currentFrame;
    int32_t property34;  // reported by slot 34
    int32_t property33;  // reported by slot 33
    // A 1028-byte logical palette (SetPaletteSize makes it), or null.
    LOGPALETTE* palette;

    // Conversion state, kept by the library.
    int32_t convert;
    int32_t paletteChanged;
    int32_t outDepth;
    int32_t outBytes;
    LOGPALETTE* outPalette;
    LOGPALETTE* lastPalette;
    uint8_t* remap;
    uint8_t* cache;
};

#if defined(__i386__)
static_assert(offsetof(CFilterImpl, width) == 4, "layout");
static_assert(offsetof(CFilterImpl, pixelBytes) == 24, "layout");
static_assert(offsetof(CFilterImpl, frameCount) == 44, "layout");
static_assert(offsetof(CFilterImpl, palette) == 60, "layout");
static_assert(offsetof(CFilterImpl, convert) == 64, "layout");
static_assert(offsetof(CFilterImpl, outPalette) == 80, "layout");
static_assert(offsetof(CFilterImpl, remap) == 88, "layout");
static_assert(offsetof(CFilterImpl, cache) == 92, "layout");
static_assert(sizeof(CFilterImpl) == 96, "layout");
#endif
