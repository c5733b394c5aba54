/*
 * Reads pictures and animations through an image filter, and writes animation frames or single
 * pictures with one. OpenFile or OpenStream attaches an input, and OpenInput picks the filter and
 * reads the header. The first ReadFrame fixes the output format through SetReadFormat, and
 * formatSet records this until the next open or Close. CreateOutputFile or CreateOutputStream
 * closes the object, attaches an output and starts writing. Each WriteFrame then passes the filter
 * the copy of the previous frame and keeps a copy of the new one. SaveFile writes one picture to a
 * file of its own and leaves the attached streams alone.
 */
#include "filters/image_io.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/memory_blocks.h"
#include "filters/filter_mgr.h"
#include "io/file_functions.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "text/text_conversion.h"

namespace {

// Buffer size in bytes for every buffered writer made here, by CreateOutputFile and by SaveFile.
constexpr uint32_t kWriterBuffer = 4096;

// The manager makes filters of every kind; an image manager's are image
// filters.
CFilterImpl* AsImageFilter(void* object) { return static_cast<CFilterImpl*>(object); }

// Only these depths can be saved; SaveFile rejects any other depth before it consults the filter's
// write-depth mask.
bool IsImageDepth(int32_t depth) {
    return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

// Maps a depth to its bit in the filter's write-depth mask, so 24 gives WRITE_DEPTH_24 and 12
// gives 0, which no mask can match.
uint32_t DepthBit(int32_t depth) {
    switch (depth) {
        case 8: return WRITE_DEPTH_8;
        case 15: return WRITE_DEPTH_15;
        case 16: return WRITE_DEPTH_16;
        case 24: return WRITE_DEPTH_24;
        case 32: return WRITE_DEPTH_32;
    }
    return 0;
}

// A null stream is ignored; flag 1 destroys the stream and frees its memory.
void DeleteOutput(COutputFile* stream) {
    if (stream) stream->ScalarDeletingDestructor(1);
}

// An ANSI name in the library's code page as UTF-16, freed on scope exit.
class WideName {
public:
    // A null name stays null, so Failed can tell "no name given" apart from "conversion failed".
    explicit WideName(const char* name)
        : text_(name ? ToWide(name, TEXT_LIBRARY_CODE_PAGE) : nullptr) {}
    ~WideName() { FreeText(text_); }
    WideName(const WideName&) = delete;
    WideName& operator=(const WideName&) = delete;
    const wchar_t* get() const { return text_; }
    // A name given but not convertible is a failure of its own.
    bool Failed(const char* name) const { return name && !text_; }

private:
    // The converted text, owned by this object, or null.
    wchar_t* text_;
};

}  // namespace

// Starts with no streams, no filter and no kept frame; with a null manager, OpenInput and the
// filter selectors cannot make a filter.
CImageIO::CImageIO(CImageFilterMgr* owner)
    : manager(owner), input(nullptr), ownsInput(0), formatSet(0), output(nullptr), ownsOutput(0),
      lastFrame(nullptr), reserved(0), filter(nullptr) {}

// Streams are deleted only when this object opened them; streams the caller supplied are left as
// they are.
CImageIO::~CImageIO() {
    DropLastFrame();
    ReleaseFilter();
    if (ownsOutput) DeleteOutput(output);
    if (ownsInput && input) input->Delete();
}

// Nulling after Release makes a repeat call harmless, as in OpenInput's failure path.
void CImageIO::ReleaseFilter() {
    if (filter) filter->Release();
    filter = nullptr;
}

void CImageIO::DropLastFrame() {
    MemFreeBlock(lastFrame);
    lastFrame = nullptr;
}

// ---- reading ----

int32_t CImageIO::OpenFile(const wchar_t* name) {
    // One input at a time: a second open fails until Close or a failed OpenInput clears input.
    if (input) return IMG_ERR_BUSY;
    CInputBufFile* reader = NewInputBufFile();
    if (!reader) return IMG_ERR_NOMEM;
    // A null name still costs a reader, which is deleted here before the result IMG_ERR_OPEN.
    if (!name || reader->Open(name) != FILE_OK) {
        reader->Delete();
        return IMG_ERR_OPEN;
    }
    input = reader;
    ownsInput = 1;
    // From here the reader is owned; if OpenInput fails, it deletes the reader and detaches it.
    return OpenInput();
}

int32_t CImageIO::OpenFile(const char* name) {
    WideName wide(name);
    // Mirrors the wide overload: a null or unconvertible name gives IMG_ERR_BUSY while an input is
    // attached, otherwise IMG_ERR_OPEN.
    if (!name || wide.Failed(name)) return input ? IMG_ERR_BUSY : IMG_ERR_OPEN;
    return OpenFile(wide.get());
}

int32_t CImageIO::OpenStream(CInputFile* stream) {
    if (input) return IMG_ERR_BUSY;
    if (!stream) return IMG_ERR_NO_STREAM;
    input = stream;
    // The caller keeps the stream, so neither a failed open nor Close deletes it.
    ownsInput = 0;
    return OpenInput();
}

int32_t CImageIO::OpenInput() {
    if (!input) return IMG_ERR_NO_STREAM;
    if (filter) {
        // A selected filter keeps the job only when it reads this data.
        const uint32_t at = input->GetPosition();
        const int32_t reads = filter->CanRead(input);
        // CanRead may move the stream, so the saved position is restored before the filter's Open
        // or the manager's probing starts.
        if (input->GetPosition() != at) input->Seek(int32_t(at), FILE_SEEK_FROM_START);
        if (!reads) ReleaseFilter();
    }
    int32_t result = IMG_OK;
    // With no kept filter, the manager chooses one from the data; with a null manager none is
    // chosen, giving IMG_ERR_UNKNOWN_FORMAT.
    if (!filter && manager) filter = AsImageFilter(manager->CreateFilterForFile(input));
    if (!filter) {
        result = IMG_ERR_UNKNOWN_FORMAT;
    } else {
        result = filter->Open(input);
        // A header that opens is still refused below 8 bits, so a 1-bit or 4-bit picture gives
        // IMG_ERR_SOURCE_DEPTH.
        if (result == IMG_OK && filter->GetDepth() < 8) result = IMG_ERR_SOURCE_DEPTH;
    }
    if (result == IMG_OK) {
        // A new input needs SetReadFormat again before its first read.
        formatSet = 0;
        return IMG_OK;
    }
    // On any failure, the object is left with neither a filter nor an input; the input is deleted
    // only when owned.
    ReleaseFilter();
    if (ownsInput) input->Delete();
    input = nullptr;
    ownsInput = 0;
    return result;
}

// The filter ends both directions with whichever streams are attached, possibly null, and stays
// selected for later opens.
void CImageIO::Close() {
    formatSet = 0;
    DropLastFrame();
    if (filter) {
        filter->EndWrite(output);
        filter->EndRead(input);
    }
    if (ownsOutput) DeleteOutput(output);  // writes what is still buffered
    // The output goes first, then the input; after this, neither stream is attached and neither is
    // marked owned.
    if (ownsInput && input) input->Delete();
    output = nullptr;
    input = nullptr;
    ownsOutput = ownsInput = 0;
}

int32_t CImageIO::SetReadFormat(int32_t width, int32_t height, int32_t depth,
                                const LOGPALETTE* palette) {
    if (!filter || !input) return IMG_ERR_NOT_READY;
    // The size must match the header exactly: for a 100x50 picture, only 100 and 50 pass.
    if (width != filter->GetWidth() || height != filter->GetHeight()) return IMG_ERR_SIZE;
    // A depth of 0 means the picture's own depth, and an 8-bit target with no palette gets the
    // picture's palette.
    if (depth == 0) depth = filter->GetDepth();
    if (depth == 8 && !palette) palette = filter->GetPalette();
    const int32_t result = filter->SetOutputFormat(depth, palette);
    if (result == IMG_OK) formatSet = 1;
    return result;
}

int32_t CImageIO::ReadFrame(uint8_t* rows, int32_t width, int32_t height, int32_t pitch,
                            int32_t depth, const LOGPALETTE* palette, uint8_t* alpha,
                            int32_t alphaPitch) {
    if (!filter || !input) return IMG_ERR_NOT_READY;
    // Only the first read after opening sets the format; later calls ignore width, height, depth
    // and palette until the next OpenInput or Close.
    if (!formatSet) {
        const int32_t result = SetReadFormat(width, height, depth, palette);
        if (result != IMG_OK) return result;
    }
    return filter->ReadFrame(input, rows, pitch, alpha, alphaPitch);
}

int32_t CImageIO::GoToFrame(uint8_t* rows, int32_t pitch, int32_t frame) {
    // Needs a format set by a prior ReadFrame or SetReadFormat.
    if (!formatSet || !filter) return IMG_ERR_NO_FILTER;
    if (!filter->IsAnimation()) return IMG_ERR_NOT_SUPPORTED;
    const int32_t last = filter->GetFrameCount() - 1;
    // The target is clamped to the valid frames: with 10 frames, a request for frame 12 becomes 9.
    if (frame > last) frame = last;
    if (frame < 0) frame = 0;
    int32_t next = filter->GetCurrentFrame();
    // The current frame is treated as the next one to read. With 10 frames, current 7 and target
    // 3, this rewinds and reads frames 0 to 3; with target 9, it reads 7, 8 and 9.
    if (frame < next) {
        filter->Rewind();
        next = 0;
    }
    // Reads up to and including frame n, as a caller seeking it expects.
    for (; next <= frame; ++next) {
        // Alpha is never requested while seeking.
        const int32_t result = filter->ReadFrame(input, rows, pitch, nullptr, 0);
        if (result != IMG_OK) return result;
    }
    return IMG_OK;
}

// ---- the filter ----

BOOL CImageIO::SelectFilterByID(uint32_t id) {
    // The new filter is made before the old one is released, so a failed request leaves the
    // current filter selected.
    CFilterImpl* chosen = manager ? AsImageFilter(manager->CreateFilterByID(id)) : nullptr;
    if (!chosen) return 0;
    ReleaseFilter();
    filter = chosen;
    return 1;
}

BOOL CImageIO::SelectFilterByIndex(int32_t index) {
    // The index must lie within the manager's filter count.
    if (!manager || index < 0 || index >= manager->GetFilterCount()) return 0;
    CFilterImpl* chosen = AsImageFilter(manager->CreateFilter(index));
    if (!chosen) return 0;
    ReleaseFilter();
    filter = chosen;
    return 1;
}

int32_t CImageIO::GetFilterIndex() {
    if (!filter || !manager) return -1;
    return manager->GetFilterIndex(filter->GetFilterID());
}

const char* CImageIO::GetFilterName() {
    const int32_t index = GetFilterIndex();
    // An empty string stands for no filter, no manager or an ID the manager does not list.
    return index < 0 ? "" : manager->GetFilterName(index);
}

const wchar_t* CImageIO::GetFilterNameW() {
    const int32_t index = GetFilterIndex();
    return index < 0 ? L"" : manager->GetFilterNameW(index);
}

// ---- writing ----

int32_t CImageIO::OpenOutput(COutputFile* stream, bool owned, intptr_t v1, intptr_t v2,
                             intptr_t v3, intptr_t v4, intptr_t v5, intptr_t v6, intptr_t v7,
                             intptr_t v8, intptr_t v9) {
    output = stream;
    // Ownership is recorded here so that Close and the destructor delete only owned outputs. The
    // stream stays attached even if BeginWrite fails. Callers must have checked that a filter
    // exists.
    ownsOutput = owned;
    return filter->BeginWrite(output, v1, v2, v3, v4, v5, v6, v7, v8, v9);
}

int32_t CImageIO::CreateOutputFile(const wchar_t* name, intptr_t v1, intptr_t v2, intptr_t v3,
                                   intptr_t v4, intptr_t v5, intptr_t v6, intptr_t v7,
                                   intptr_t v8, intptr_t v9) {
    if (!filter) return IMG_ERR_NO_FILTER;
    if (!filter->CanWriteAnimations()) return IMG_ERR_NOT_SUPPORTED;
    // A null name restarts writing on an already attached output without closing it.
    if (!name) {
        if (!output) return IMG_ERR_NO_STREAM;
        return filter->BeginWrite(output, v1, v2, v3, v4, v5, v6, v7, v8, v9);
    }
    // Also ends any reading, because Close drops the input; the filter itself stays selected.
    Close();
    auto* writer = new (std::nothrow) COutputBufFile;
    if (!writer) return IMG_ERR_NOMEM;
    // On failure the writer is destroyed and the object is left closed, with no output.
    if (writer->Create(name, kWriterBuffer) != FILE_OK) {
        DeleteOutput(writer);
        return IMG_ERR_CREATE;
    }
    return OpenOutput(writer, true, v1, v2, v3, v4, v5, v6, v7, v8, v9);
}

int32_t CImageIO::CreateOutputFile(const char* name, intptr_t v1, intptr_t v2, intptr_t v3,
                                   intptr_t v4, intptr_t v5, intptr_t v6, intptr_t v7,
                                   intptr_t v8, intptr_t v9) {
    WideName wide(name);
    if (wide.Failed(name)) return IMG_ERR_CREATE;
    return CreateOutputFile(wide.get(), v1, v2, v3, v4, v5, v6, v7, v8, v9);
}

int32_t CImageIO::CreateOutputStream(COutputFile* stream, intptr_t v1, intptr_t v2, intptr_t v3,
                                     intptr_t v4, intptr_t v5, intptr_t v6, intptr_t v7,
                                     intptr_t v8, intptr_t v9) {
    if (!filter) return IMG_ERR_NO_FILTER;
    if (!filter->CanWriteAnimations()) return IMG_ERR_NOT_SUPPORTED;
    if (!stream) {
        if (!output) return IMG_ERR_NO_STREAM;
        return filter->BeginWrite(output, v1, v2, v3, v4, v5, v6, v7, v8, v9);
    }
    // A stream the caller supplies is attached unowned, so Close leaves it open.
    Close();
    return OpenOutput(stream, false, v1, v2, v3, v4, v5, v6, v7, v8, v9);
}

int32_t CImageIO::CheckFrame(int32_t width, int32_t height, int32_t depth) {
    if (!filter || !output) return IMG_ERR_NOT_READY;
    if (!filter->CanWriteAnimations()) return IMG_ERR_NOT_SUPPORTED;
    if (width != filter->GetWidth() || height != filter->GetHeight()) return IMG_ERR_SIZE;
    // Frames must match the filter's width, height and depth exactly.
    if (depth != filter->GetDepth()) return IMG_ERR_DEPTH;
    return IMG_OK;
}

// The previous frame as the filter reads it: for bottom-up rows (negative
// pitch) the copy's last row, whence the rows run backwards.
const uint8_t* CImageIO::PreviousFrame(int32_t pitch) const {
    if (!lastFrame || pitch >= 0) return lastFrame;
    const int32_t rows = filter->GetHeight();
    // For example, with a height of 4 and a pitch of -100, this returns lastFrame + 300, matching
    // the caller's layout.
    return rows > 0 ? lastFrame + size_t(rows - 1) * size_t(-int64_t(pitch)) : lastFrame;
}

// Copies height rows of |pitch| bytes from the frame's first row in memory
// order (its last row for a negative pitch). A copy that cannot be made
// leaves none, so the filter sees no previous frame rather than a stale one.
void CImageIO::KeepFrame(const uint8_t* frame, int32_t height, int32_t pitch) {
    DropLastFrame();
    const uint64_t rowBytes = pitch < 0 ? uint64_t(-int64_t(pitch)) : uint64_t(pitch);
    const uint64_t bytes = rowBytes * uint64_t(height > 0 ? height : 0);
    // Nothing is kept for an empty frame or one above 0x7FFFFFFF bytes, since MemAlloc takes a
    // 32-bit size.
    if (bytes == 0 || bytes > 0x7FFFFFFF) return;
    // With a negative pitch, the frame's lowest address is its last row: for a height of 4 and a
    // pitch of -100, the copy starts at frame - 300 and covers 400 bytes.
    const uint8_t* first = pitch < 0 ? frame - (uint64_t(height) - 1) * rowBytes : frame;
    if (MemAlloc(uint32_t(bytes), &lastFrame)) std::memcpy(lastFrame, first, size_t(bytes));
}

int32_t CImageIO::WriteFrame(const uint8_t* frame, int32_t width, int32_t height, int32_t pitch,
                             int32_t depth, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                             intptr_t v5) {
    const int32_t check = CheckFrame(width, height, depth);
    if (check != IMG_OK) return check;
    // A current frame of -1 is taken to mean nothing has been written to this output yet, so a
    // copy kept from an earlier output is not passed as the previous frame.
    if (filter->GetCurrentFrame() == -1) DropLastFrame();
    const int32_t result = filter->WriteFrame(output, PreviousFrame(pitch), frame, width, height,
                                              pitch, depth, v1, v2, v3, v4, v5, 0);
    // A failed write, or one with no frame, leaves the earlier copy in place.
    if (result == IMG_OK && frame) KeepFrame(frame, height, pitch);
    return result;
}

int32_t CImageIO::WriteFrameEx(COutputFile* stream, const uint8_t* previous, const uint8_t* frame,
                               intptr_t width, intptr_t height, intptr_t pitch, intptr_t depth,
                               intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
                               intptr_t v6) {
    // CheckFrame still requires an attached output, even though the write goes to the stream
    // passed in.
    const int32_t check = CheckFrame(int32_t(width), int32_t(height), int32_t(depth));
    if (check != IMG_OK) return check;
    return filter->WriteFrame(stream, previous, frame, width, height, pitch, depth, v1, v2, v3, v4,
                              v5, v6);
}

int32_t CImageIO::SaveFile(const wchar_t* name, const uint8_t* pixels, int32_t width,
                           int32_t height, int32_t depth, int32_t pitch, const LOGPALETTE* palette,
                           const uint8_t* alpha, int32_t alphaPitch) {
    if (!filter) return IMG_ERR_NO_FILTER;
    if (!name || !pixels || width < 1 || height < 1) return IMG_ERR_PARAM;
    // The depth must be one of the five image depths and also set in the filter's write-depth
    // mask.
    if (!IsImageDepth(depth) || !(filter->GetWriteDepths() & DepthBit(depth))) return IMG_ERR_DEPTH;
    // SaveFile makes its own file and writer, independent of any attached input or output.
    HANDLE file = CreateFileForWrite(name);
    if (file == INVALID_HANDLE_VALUE) return IMG_ERR_CREATE;
    auto* writer = new (std::nothrow) COutputBufFile;
    if (!writer) {
        CloseHandle(file);
        return IMG_ERR_NOMEM;
    }
    writer->Create(file, kWriterBuffer);
    int32_t result =
        filter->WriteImage(writer, pixels, width, height, depth, pitch, palette, alpha, alphaPitch);
    // What the writer still holds must reach the file before it is closed;
    // a save whose bytes did not all arrive is not a save.
    if (result == IMG_OK && writer->Flush() != FILE_OK) result = IMG_ERR_CREATE;
    // The writer is destroyed before the handle it wrote through is closed.
    DeleteOutput(writer);
    CloseHandle(file);
    return result;
}

int32_t CImageIO::SaveFile(const char* name, const uint8_t* pixels, int32_t width, int32_t height,
                           int32_t depth, int32_t pitch, const LOGPALETTE* palette,
                           const uint8_t* alpha, int32_t alphaPitch) {
    WideName wide(name);
    if (wide.Failed(name)) return IMG_ERR_CREATE;
    return SaveFile(wide.get(), pixels, width, height, depth, pitch, palette, alpha, alphaPitch);
}

uint32_t CImageIO::GetOutputLength() {
    if (!filter || !output) return IMG_ERR_NOT_READY;
    return output->GetLength();
}

// ---- forwarded to the filter ----

int32_t CImageIO::CanWriteImages() { return filter ? filter->CanWriteImages() : 0; }
// Each forwarder gives 0, null or does nothing when no filter is selected.
int32_t CImageIO::CanWriteAnimations() { return filter ? filter->CanWriteAnimations() : 0; }
int32_t CImageIO::GetWidth() { return filter ? filter->GetWidth() : 0; }
int32_t CImageIO::GetHeight() { return filter ? filter->GetHeight() : 0; }
int32_t CImageIO::GetPitch() { return filter ? filter->GetPitch() : 0; }
int32_t CImageIO::GetDepth() { return filter ? filter->GetDepth() : 0; }
uint32_t CImageIO::GetImageSize() { return filter ? filter->GetImageSize() : 0; }
LOGPALETTE* CImageIO::GetPalette() { return filter ? filter->GetPalette() : nullptr; }
int32_t CImageIO::GetTransparentColor(uint32_t* colour) {
    return filter ? filter->GetTransparentColor(colour) : 0;
}
int32_t CImageIO::HasAlpha() { return filter ? filter->HasAlpha() : 0; }
int32_t CImageIO::IsAnimation() { return filter ? filter->IsAnimation() : 0; }
int32_t CImageIO::GetFrameCount() { return filter ? filter->GetFrameCount() : 0; }
int32_t CImageIO::GetCurrentFrame() { return filter ? filter->GetCurrentFrame() : 0; }
void CImageIO::GetFrameRect(RECT* rect) {
    if (filter) filter->GetFrameRect(rect);
}
int32_t CImageIO::Property31() { return filter ? filter->Property31() : 0; }
int32_t CImageIO::Property32() { return filter ? filter->Property32() : 0; }
int32_t CImageIO::Property33() { return filter ? filter->Property33() : 0; }
int32_t CImageIO::Property34(intptr_t value) { return filter ? filter->Property34(value) : 0; }
int32_t CImageIO::Property35() { return filter ? filter->Property35() : 0; }
int32_t CImageIO::Property36() { return filter ? filter->Property36() : 0; }
uint32_t CImageIO::GetWriteDepths() { return filter ? filter->GetWriteDepths() : 0; }
uint32_t CImageIO::GetFilterID() { return filter ? filter->GetFilterID() : 0; }
void CImageIO::SetOption7(intptr_t value) {
    if (filter) filter->SetOption7(value);
}
void CImageIO::SetOption40(intptr_t value) {
    // Needs an attached output as well as a filter, since the option is applied to that output.
    if (filter && output) filter->SetOption40(output, value);
}
// Returns 1 only when a filter is selected and reports an animation.
int32_t CImageIO::Rewind() {
    if (!filter || !filter->IsAnimation()) return 0;
    filter->Rewind();
    return 1;
}
