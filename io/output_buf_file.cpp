// COutputBufFile: a writer over a Windows file handle. Bytes wait in the
// buffer until it is full, a flush, a seek or the end; the waiting bytes
// belong at the handle's file pointer, so they are written before the
// pointer moves anywhere else.
#include <cstring>

#include "io/file_functions.h"
#include "io/file_names.h"
#include "core/memory_blocks.h"
#include "io/output_file.h"
#include "core/scalar_delete.h"
#include "core/vtable_exports.h"

namespace {

// The file pointer, or 0 when there is no usable handle.
uint32_t FilePointerOf(HANDLE file) {
    DWORD at = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    return at == INVALID_SET_FILE_POINTER ? 0 : at;
}

uint32_t FileSizeOf(HANDLE file) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return 0;
    return size.QuadPart > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size.QuadPart);
}

}  // namespace

COutputBufFile::COutputBufFile()
    : file(INVALID_HANDLE_VALUE),
      nameW(nullptr),
      buffer(nullptr),
      cur(nullptr),
      count(0),
      bufferSize(0),
      buffering(1),
      nameA(nullptr) {}

COutputBufFile::~COutputBufFile() {
    Release();
    MemFree(&buffer);
}

COutputFile* COutputBufFile::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

// Ends the work on the current handle: writes what waits (a failure cannot
// be reported), closes the handle when the stream created the file, forgets
// handle and names. The buffer stays.
void COutputBufFile::Release() {
    COutputBufFile::Flush();
    if (OwnsHandle()) CloseFile(file);
    file = INVALID_HANDLE_VALUE;
    cur = buffer;
    count = 0;
    MemFree(&nameA);
    MemFree(&nameW);
}

void COutputBufFile::TakeHandle(HANDLE handle, uint32_t size) {
    file = handle;
    if (buffer && bufferSize != size) MemFree(&buffer);
    bufferSize = size;
    // Without a buffer (size 0, or no memory) every write goes straight out.
    if (!buffer && size > 0) MemAlloc(size, &buffer);
    buffering = buffer != nullptr;
    cur = buffer;
    count = 0;
}

uint32_t COutputBufFile::WriteBuffered(const uint8_t* data, uint32_t n) {
    while (n > bufferSize - count) {
        uint32_t room = bufferSize - count;
        std::memcpy(cur, data, room);
        cur += room;
        count += room;
        data += room;
        n -= room;
        // On failure the full buffer stays as it is.
        uint32_t code = WriteFileExact(file, buffer, bufferSize);
        if (code != FILE_OK) return code;
        cur = buffer;
        count = 0;
    }
    std::memcpy(cur, data, n);
    cur += n;
    count += n;
    return FILE_OK;
}

uint32_t COutputBufFile::Write(const void* data, uint32_t n) {
    if (n == 0) return FILE_OK;
    if (buffering && buffer && bufferSize > 0)
        return WriteBuffered(static_cast<const uint8_t*>(data), n);
    return WriteFileExact(file, data, n);
}

uint32_t COutputBufFile::Flush() {
    if (count == 0) return FILE_OK;
    uint32_t code = WriteFileExact(file, buffer, count);
    if (code != FILE_OK) return code;
    cur = buffer;
    count = 0;
    return FILE_OK;
}

// The waiting bytes land at the file pointer and may overwrite existing
// bytes there, so the length is the larger of the file size and their end.
uint32_t COutputBufFile::GetLength() {
    if (file == INVALID_HANDLE_VALUE) return count;
    uint64_t end = uint64_t(FilePointerOf(file)) + count;
    uint32_t size = FileSizeOf(file);
    return end > size ? static_cast<uint32_t>(end > UINT32_MAX ? UINT32_MAX : end) : size;
}

uint32_t COutputBufFile::GetPosition() {
    if (file == INVALID_HANDLE_VALUE) return count;
    return FilePointerOf(file) + count;
}

uint32_t COutputBufFile::Seek(int32_t offset, int32_t origin) {
    // When the waiting bytes cannot be written the position stays.
    if (COutputBufFile::Flush() != FILE_OK) return COutputBufFile::GetPosition();
    uint32_t current = COutputBufFile::GetPosition();
    uint32_t end = COutputBufFile::GetLength();
    int64_t target;
    switch (origin) {
        case FILE_SEEK_FROM_START: target = offset; break;
        case FILE_SEEK_FROM_CURRENT: target = int64_t(current) + offset; break;
        case FILE_SEEK_FROM_END: target = int64_t(end) + offset; break;
        default: target = current; break;
    }
    uint32_t to = quarls::ClampSeek(target, 0, end);
    // Writing inside the file is direct; appending is buffered again.
    if (to < end) buffering = 0;
    else if (buffer && bufferSize > 0) buffering = 1;
    SetFilePointer(file, static_cast<LONG>(to), nullptr, FILE_BEGIN);
    return to;
}

const char* COutputBufFile::GetFileName() { return quarls::AnsiNameOf(nameA, nameW); }
const wchar_t* COutputBufFile::GetFileNameW() { return quarls::WideNameOf(nameW, nameA); }

uint32_t COutputBufFile::Create(HANDLE handle, uint32_t size) {
    if (handle != file) Release();
    else COutputBufFile::Flush();
    TakeHandle(handle, size);
    return FILE_OK;
}

uint32_t COutputBufFile::Create(const wchar_t* name, uint32_t size) {
    Release();
    HANDLE handle = CreateFileForWrite(name);
    if (handle == INVALID_HANDLE_VALUE) return FILE_ERR_CREATE;
    nameW = quarls::CopyWideName(name);
    if (!nameW) {
        // Without its name the stream would never close the handle.
        CloseFile(handle);
        return FILE_ERR_NOMEM;
    }
    TakeHandle(handle, size);
    return FILE_OK;
}

uint32_t COutputBufFile::Create(const char* name, uint32_t size) {
    Release();
    wchar_t* wide = quarls::WideFromAnsiName(name);
    HANDLE handle = CreateFileForWrite(wide);
    MemFree(&wide);
    if (handle == INVALID_HANDLE_VALUE) return FILE_ERR_CREATE;
    nameA = quarls::CopyAnsiName(name);
    if (!nameA) {
        CloseFile(handle);
        return FILE_ERR_NOMEM;
    }
    TakeHandle(handle, size);
    return FILE_OK;
}

QUARLS_EXPORT_VTABLE(quarls_vtable_COutputBufFile, _ZTV14COutputBufFile);
