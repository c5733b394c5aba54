// An image I/O object binds one image filter (made by an image filter
// manager) to an input stream for reading pictures or an output stream for
// writing them. Its members return image result codes (IMG_*; 0 is
// success; a filter's own codes pass through). The object owns the streams
// it opened by name and the copy of the last frame written; the filter
// stays selected across Close and is released when the object goes.
//
// An exported class without virtual operations; members are thiscall on
// i686.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "sdk/filter_impl.h"

class CImageFilterMgr;
class CInputFile;
class COutputFile;

class CImageIO {
public:
    CImageFilterMgr* manager;
    CInputFile* input;
    int32_t ownsInput;
    int32_t formatSet;  // the filter's output format is set for reading
    COutputFile* output;
    int32_t ownsOutput;
    uint8_t* lastFrame;  // copy of the last frame written, or null
    intptr_t reserved;   // zero
    CFilterImpl* filter;

    explicit CImageIO(CImageFilterMgr* manager);
    ~CImageIO();
    CImageIO(const CImageIO&) = delete;
    CImageIO& operator=(const CImageIO&) = delete;

    // ---- reading ----
    int32_t OpenFile(const wchar_t* name);
    int32_t OpenFile(const char* name);
    // The caller keeps the stream.
    int32_t OpenStream(CInputFile* stream);
    // Chooses a filter for the attached input and reads the header.
    int32_t OpenInput();
    void Close();
    int32_t SetReadFormat(int32_t width, int32_t height, int32_t depth, const LOGPALETTE* palette);
    int32_t ReadFrame(uint8_t* rows, int32_t width, int32_t height, int32_t pitch, int32_t depth,
                      const LOGPALETTE* palette, uint8_t* alpha, int32_t alphaPitch);
    // Reads frames (passing rows and pitch to each read) until frame n is
    // the next one; rewinds first when n lies behind.
    int32_t GoToFrame(uint8_t* rows, int32_t pitch, int32_t frame);

    // ---- the filter ----
    BOOL SelectFilterByID(uint32_t id);
    BOOL SelectFilterByIndex(int32_t index);
    int32_t GetFilterIndex();
    const char* GetFilterName();
    const wchar_t* GetFilterNameW();

    // ---- writing ----
    int32_t CreateOutputFile(const wchar_t* name, intptr_t v1, intptr_t v2, intptr_t v3,
                             intptr_t v4, intptr_t v5, intptr_t v6, intptr_t v7, intptr_t v8,
                             intptr_t v9);
    int32_t CreateOutputFile(const char* name, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                             intptr_t v5, intptr_t v6, intptr_t v7, intptr_t v8, intptr_t v9);
    int32_t CreateOutputStream(COutputFile* stream, intptr_t v1, intptr_t v2, intptr_t v3,
                               intptr_t v4, intptr_t v5, intptr_t v6, intptr_t v7, intptr_t v8,
                               intptr_t v9);
    // The filter receives the output, the previous frame, this frame, and
    // its width, height, pitch, depth, the five values and a zero; the frame
    // is then kept as the next call's previous frame.
    int32_t WriteFrame(const uint8_t* frame, int32_t width, int32_t height, int32_t pitch,
                       int32_t depth, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                       intptr_t v5);
    // The same checks on width, height and depth; the thirteen values go to
    // the filter's WriteFrame as they are, and no copy is kept.
    int32_t WriteFrameEx(COutputFile* stream, const uint8_t* previous, const uint8_t* frame,
                         intptr_t width, intptr_t height, intptr_t pitch, intptr_t depth,
                         intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
                         intptr_t v6);
    int32_t SaveFile(const wchar_t* name, const uint8_t* pixels, int32_t width, int32_t height,
                     int32_t depth, int32_t pitch, const LOGPALETTE* palette, const uint8_t* alpha,
                     int32_t alphaPitch);
    int32_t SaveFile(const char* name, const uint8_t* pixels, int32_t width, int32_t height,
                     int32_t depth, int32_t pitch, const LOGPALETTE* palette, const uint8_t* alpha,
                     int32_t alphaPitch);
    uint32_t GetOutputLength();

    // ---- forwarded to the filter (0 without one) ----
    int32_t CanWriteImages();
    int32_t CanWriteAnimations();
    int32_t GetWidth();
    int32_t GetHeight();
    int32_t GetPitch();
    int32_t GetDepth();
    uint32_t GetImageSize();
    LOGPALETTE* GetPalette();
    int32_t GetTransparentColor(uint32_t* colour);
    int32_t HasAlpha();
    int32_t IsAnimation();
    int32_t GetFrameCount();
    int32_t GetCurrentFrame();
    void GetFrameRect(RECT* rect);
    int32_t Property31();
    int32_t Property32();
    int32_t Property33();
    int32_t Property34(intptr_t value);
    int32_t Property35();
    int32_t Property36();
    uint32_t GetWriteDepths();
    uint32_t GetFilterID();
    void SetOption7(intptr_t value);
    void SetOption40(intptr_t value);
    // Rewinds an animation; 0 for a still picture.
    int32_t Rewind();

private:
    void ReleaseFilter();
    void DropLastFrame();
    int32_t OpenOutput(COutputFile* stream, bool owned, intptr_t v1, intptr_t v2, intptr_t v3,
                       intptr_t v4, intptr_t v5, intptr_t v6, intptr_t v7, intptr_t v8,
                       intptr_t v9);
    int32_t CheckFrame(int32_t width, int32_t height, int32_t depth);
    void KeepFrame(const uint8_t* frame, int32_t height, int32_t pitch);
    const uint8_t* PreviousFrame(int32_t pitch) const;
};

#if defined(__i386__)
static_assert(offsetof(CImageIO, input) == 4, "layout");
static_assert(offsetof(CImageIO, formatSet) == 12, "layout");
static_assert(offsetof(CImageIO, output) == 16, "layout");
static_assert(offsetof(CImageIO, lastFrame) == 24, "layout");
static_assert(offsetof(CImageIO, filter) == 32, "layout");
static_assert(sizeof(CImageIO) == 36, "layout");
#endif
