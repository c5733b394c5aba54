// CInputBufFile: a reader over a Windows file handle with a 16 KiB read
// buffer, optionally limited to a range of the file.
//
// The buffer always mirrors the file: its bytes [buffer, cur + left) are the
// file's bytes [pos - (cur - buffer), pos + left). Reads go to explicit file
// offsets, so the handle's own file pointer does not matter while the stream
// reads, and readers that share a handle (ranges of one file) do not disturb
// each other.
#include <cstring>

#include "io/file_functions.h"
#include "io/file_names.h"
#include "io/input_file.h"
#include "core/memory_blocks.h"
#include "core/scalar_delete.h"
#include "core/vtable_exports.h"

CInputBufFile::CInputBufFile()
    : file(INVALID_HANDLE_VALUE),
      pos(0),
      buffer(nullptr),
      cur(nullptr),
      left(0),
      nameW(nullptr),
      nameA(nullptr),
      start(0),
      length(0) {}

CInputBufFile::~CInputBufFile() {
    MemFree(&buffer);
    ReleaseHandle();
}

CInputFile* CInputBufFile::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

void CInputBufFile::EmptyBuffer() {
    cur = buffer;
    left = 0;
}

// Closes the handle when the stream opened it (it then holds its name) and
// forgets handle and names.
void CInputBufFile::ReleaseHandle() {
    if (OwnsHandle()) CloseFile(file);
    file = INVALID_HANDLE_VALUE;
    MemFree(&nameA);
    MemFree(&nameW);
}

// The end of the stream: the range end, or the file's real end when the
// range has no limit.
uint32_t CInputBufFile::EndOffset() {
    if (length) {
        uint64_t end = uint64_t(start) + length;
        return end > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(end);
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return start;
    uint64_t end = static_cast<uint64_t>(size.QuadPart);
    if (end > UINT32_MAX) end = UINT32_MAX;
    return end < start ? start : static_cast<uint32_t>(end);
}

// How much of `want` bytes from pos lies inside the range.
uint32_t CInputBufFile::LimitToRange(uint32_t want) const {
    if (length == 0) return want;
    uint64_t end = uint64_t(start) + length;
    if (pos >= end) return 0;
    uint64_t rest = end - pos;
    return rest < want ? static_cast<uint32_t>(rest) : want;
}

// Every system read first places the file pointer at its own offset, so
// whatever else moved the shared pointer in between does not matter.
// (A positioned read through OVERLAPPED would do the same in one call, but
// costs about ten times more per call under Wine, where the tests run.)
uint32_t CInputBufFile::ReadAt(uint32_t offset, void* out, uint32_t count, uint32_t* got) {
    *got = 0;
    if (SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) != offset)
        return FILE_ERR_READ;
    DWORD done = 0;
    if (!ReadFile(file, out, count, &done, nullptr)) return FileReadFailureCode(GetLastError());
    *got = done;
    return done == count ? FILE_OK : FILE_ERR_EOF;
}

uint32_t CInputBufFile::Read(void* dest, uint32_t count) {
    if (count == 0) return FILE_OK;
    auto* out = static_cast<uint8_t*>(dest);
    if (left >= count) {
        std::memcpy(out, cur, count);
        cur += count;
        pos += count;
        left -= count;
        return FILE_OK;
    }
    if (left) {
        std::memcpy(out, cur, left);
        out += left;
        pos += left;
        count -= left;
    }
    EmptyBuffer();
    // Whole chunks go straight into the caller's memory, in one system read.
    if (count >= kBufferSize) {
        uint32_t whole = count - count % kBufferSize;
        uint32_t want = LimitToRange(whole);
        if (want == 0) return FILE_ERR_EOF;
        uint32_t got;
        uint32_t code = ReadAt(pos, out, want, &got);
        pos += got;
        out += got;
        count -= got;
        if (code != FILE_OK) return code;
        if (got != whole) return FILE_ERR_EOF;
    }
    if (count == 0) return FILE_OK;
    if (!buffer) return FILE_ERR_DATA;
    uint32_t chunk = LimitToRange(kBufferSize);
    if (chunk == 0) return FILE_ERR_EOF;
    uint32_t got;
    uint32_t code = ReadAt(pos, buffer, chunk, &got);
    if (got >= count) {
        std::memcpy(out, buffer, count);
        cur = buffer + count;
        left = got - count;
        pos += count;
        return FILE_OK;
    }
    std::memcpy(out, buffer, got);
    pos += got;
    EmptyBuffer();
    return code != FILE_OK ? code : FILE_ERR_EOF;
}

uint32_t CInputBufFile::Read(void* dest, uint32_t count, uint32_t* bytesRead) {
    uint32_t before = pos;
    uint32_t code = Read(dest, count);
    if (bytesRead) *bytesRead = pos - before;
    return code;
}

uint32_t CInputBufFile::ReadByte(uint8_t* value) {
    if (left) {
        *value = *cur++;
        ++pos;
        --left;
        return FILE_OK;
    }
    uint8_t byte;
    uint32_t code = Read(&byte, 1);
    if (code == FILE_OK) *value = byte;
    return code;
}

uint32_t CInputBufFile::GetPosition() { return pos - start; }
uint32_t CInputBufFile::GetLength() { return length; }

uint32_t CInputBufFile::Seek(int32_t offset, int32_t origin) {
    int64_t target;
    uint32_t end;
    switch (origin) {
        case FILE_SEEK_FROM_START:
            target = int64_t(start) + offset;
            end = EndOffset();
            break;
        case FILE_SEEK_FROM_CURRENT:
            if (offset == 0) return pos - start;
            // Moves that stay inside the buffered bytes need no system call.
            if (offset > 0 && left >= uint32_t(offset)) {
                cur += offset;
                pos += offset;
                left -= offset;
                return pos - start;
            }
            if (offset < 0 && -int64_t(offset) <= cur - buffer) {
                uint32_t back = static_cast<uint32_t>(-int64_t(offset));
                cur -= back;
                pos -= back;
                left += back;
                return pos - start;
            }
            target = int64_t(pos) + offset;
            end = EndOffset();
            break;
        case FILE_SEEK_FROM_END:
            end = EndOffset();
            target = int64_t(end) + offset;
            break;
        default: return pos - start;
    }
    EmptyBuffer();
    pos = quarls::ClampSeek(target, start, end);
    return pos - start;
}

uint32_t CInputBufFile::Create(HANDLE handle, uint32_t rangeStart, uint32_t rangeLength) {
    start = rangeStart;
    length = rangeLength;
    if (handle == INVALID_HANDLE_VALUE) return FILE_OK;
    if (!buffer && !MemAlloc(kBufferSize, &buffer)) return FILE_ERR_NOMEM;
    if (handle != file) ReleaseHandle();
    file = handle;
    pos = rangeStart;
    SetFilePointer(handle, static_cast<LONG>(rangeStart), nullptr, FILE_BEGIN);
    EmptyBuffer();
    return FILE_OK;
}

uint32_t CInputBufFile::Create(HANDLE handle, int32_t rangeStart, int32_t rangeLength) {
    return Create(handle, static_cast<uint32_t>(rangeStart), static_cast<uint32_t>(rangeLength));
}

uint32_t CInputBufFile::Create(HANDLE handle) { return Attach(handle); }

uint32_t CInputBufFile::Attach(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return FILE_OK;
    uint32_t here = GetFilePosition(handle);
    return Create(handle, here, GetFileLength(handle));
}

HANDLE CInputBufFile::Detach() {
    if (file == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    HANDLE handle = file;
    SetFilePointer(handle, static_cast<LONG>(pos), nullptr, FILE_BEGIN);
    EmptyBuffer();
    file = INVALID_HANDLE_VALUE;
    MemFree(&nameA);
    MemFree(&nameW);
    return handle;
}

uint8_t* CInputBufFile::ReadBlock(uint32_t count) {
    if (count == 0) return nullptr;
    uint8_t* block = nullptr;
    if (!MemAlloc(count, &block)) return nullptr;
    if (Read(block, count) != FILE_OK) MemFree(&block);
    return block;
}

void CInputBufFile::FreeBlock(void* block) { MemFreeBlock(block); }

const char* CInputBufFile::GetFileName() { return quarls::AnsiNameOf(nameA, nameW); }
const wchar_t* CInputBufFile::GetFileNameW() { return quarls::WideNameOf(nameW, nameA); }

// Opens the file and attaches to it (to the range when asked). On failure
// the stream is left without a handle.
uint32_t CInputBufFile::OpenWide(const wchar_t* name, bool ranged, uint32_t rangeStart,
                                 uint32_t rangeLength) {
    HANDLE handle = name ? CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                         : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) {
        ReleaseHandle();
        return FILE_ERR_OPEN;
    }
    uint32_t code = ranged ? Create(handle, rangeStart, rangeLength) : Attach(handle);
    if (code != FILE_OK) {
        CloseFile(handle);
        ReleaseHandle();
    }
    return code;
}

// Stores the name copy that marks the handle as the stream's own; without
// one the handle could never be closed, so it is closed at once.
template <class Char>
uint32_t CInputBufFile::KeepName(uint32_t openCode, Char*& slot, const Char* name,
                                 Char* (*copy)(const Char*)) {
    if (openCode != FILE_OK) return openCode;
    slot = copy(name);
    if (slot) return FILE_OK;
    CloseFile(Detach());
    return FILE_ERR_NOMEM;
}

uint32_t CInputBufFile::Open(const wchar_t* name) {
    return KeepName(OpenWide(name, false, 0, 0), nameW, name, quarls::CopyWideName);
}

uint32_t CInputBufFile::Open(const wchar_t* name, uint32_t rangeStart, uint32_t rangeLength) {
    return KeepName(OpenWide(name, true, rangeStart, rangeLength), nameW, name,
                    quarls::CopyWideName);
}

uint32_t CInputBufFile::Open(const char* name) {
    wchar_t* wide = quarls::WideFromAnsiName(name);
    uint32_t code = OpenWide(wide, false, 0, 0);
    MemFree(&wide);
    return KeepName(code, nameA, name, quarls::CopyAnsiName);
}

uint32_t CInputBufFile::Open(const char* name, uint32_t rangeStart, uint32_t rangeLength) {
    wchar_t* wide = quarls::WideFromAnsiName(name);
    uint32_t code = OpenWide(wide, true, rangeStart, rangeLength);
    MemFree(&wide);
    return KeepName(code, nameA, name, quarls::CopyAnsiName);
}

CInputBufFile* NewInputBufFile() { return new (std::nothrow) CInputBufFile(); }

QUARLS_EXPORT_VTABLE(quarls_vtable_CInputBufFile, _ZTV13CInputBufFile);
