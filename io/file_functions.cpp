/*
 * Implements the plain file calls over Windows handles. Each ANSI-name entry converts the name to
 * UTF-16 through WideFromAnsiName, calls the wide form and frees the conversion. Every file
 * pointer move goes through one SetFilePointer wrapper. Reads and writes turn system errors and
 * short transfers into FILE_* codes. The length-prefixed readers allocate a block sized by the
 * prefix and fill it with one exact read.
 */
#include "io/file_functions.h"

#include "core/portable/file_errors.h"
#include "io/file_names.h"
#include "core/memory_blocks.h"
#include "core/portable/byte_order.h"

namespace {

// Runs the UTF-16 form of a name-taking function on an ANSI name.
template <class Result, class Call>
Result WithWideName(const char* name, Result failure, Call call) {
    // A null name or a failed conversion yields null, so the failure value is returned without
    // calling. The wide copy is freed right after the call, so the call must not keep the pointer.
    wchar_t* wide = quarls::WideFromAnsiName(name);
    if (!wide) return failure;
    Result result = call(wide);
    MemFree(&wide);
    return result;
}

// With no high-part pointer the distance is a signed 32-bit move, and the return is the low 32
// bits of the new offset.
uint32_t MoveFilePointer(HANDLE file, int32_t distance, DWORD method) {
    return SetFilePointer(file, distance, nullptr, method);
}

// A length-prefixed block: the length has `lengthBytes` little-endian bytes;
// the block gets `extra` zero bytes after the data.
uint32_t ReadCountedBlock(HANDLE file, uint32_t lengthBytes, uint32_t extra, void** out) {
    if (!out) return FILE_ERR_DATA;
    *out = nullptr;
    uint8_t raw[4] = {};
    uint32_t code = ReadFileExact(file, raw, lengthBytes);
    if (code) return code;
    uint64_t count = lengthBytes == 4 ? quarls::LoadLE32(raw) : quarls::LoadLE16(raw);
    // The count is 64-bit so the sum cannot wrap: a 32-bit length of 0xFFFFFFFF with one extra
    // byte gives 0x100000000 and is refused as out of memory.
    if (count + extra > UINT32_MAX) return FILE_ERR_NOMEM;
    void* block = nullptr;
    // MemAllocZero makes the extra bytes zero, so ReadString16 with a length of 5 gets a 6-byte
    // block whose last byte ends the string.
    if (!(extra ? MemAllocZero(uint32_t(count + extra), &block)
                : MemAlloc(uint32_t(count), &block)))
        return FILE_ERR_NOMEM;
    code = ReadFileExact(file, block, uint32_t(count));
    // On a short or failed data read the block is freed and *out stays null.
    if (code) {
        MemFree(&block);
        return code;
    }
    *out = block;
    return FILE_OK;
}

}  // namespace

void CloseFile(HANDLE file) {
    if (file && file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

HANDLE CreateFileForWrite(const wchar_t* name) {
    if (!name) return INVALID_HANDLE_VALUE;
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CreateFileForWrite(const char* name) {
    return WithWideName(name, INVALID_HANDLE_VALUE,
                        [](const wchar_t* w) { return CreateFileForWrite(w); });
}

int FileExists(const wchar_t* name) {
    if (!name) return 0;
    WIN32_FIND_DATAW found;
    // FindFirstFileW matches wildcards, so a pattern such as *.txt counts as existing when any
    // file matches it.
    HANDLE search = FindFirstFileW(name, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    return 1;
}

int FileExists(const char* name) {
    return WithWideName(name, 0, [](const wchar_t* w) { return FileExists(w); });
}

uint32_t GetFileLength(HANDLE file) {
    uint32_t here = MoveFilePointer(file, 0, FILE_CURRENT);
    uint32_t end = MoveFilePointer(file, 0, FILE_END);
    MoveFilePointer(file, static_cast<int32_t>(here), FILE_BEGIN);
    return end;
}

uint32_t GetFilePosition(HANDLE file) { return MoveFilePointer(file, 0, FILE_CURRENT); }

HANDLE OpenExistingFile(const wchar_t* name, uint32_t mode) {
    if (!name) return INVALID_HANDLE_VALUE;
    DWORD access = GENERIC_READ;
    // Access compares the whole mode, so a mode with sharing bits added, such as 0x42, is neither
    // 1 nor 2 and gets read access only.
    if (mode == OPEN_MODE_WRITE) access = GENERIC_WRITE;
    else if (mode == OPEN_MODE_READWRITE) access = GENERIC_READ | GENERIC_WRITE;
    DWORD share = 0;
    if (mode != OPEN_MODE_WRITE) {
        // The checks run in this order, so OPEN_SHARE_NONE wins over OPEN_SHARE_READWRITE and 0x50
        // opens without sharing; with no sharing bit, other readers are allowed.
        if (mode & OPEN_SHARE_NONE) share = 0;
        else if (mode & OPEN_SHARE_READWRITE) share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        else if (mode & OPEN_SHARE_NONE_ALT) share = 0;
        else share = FILE_SHARE_READ;
    }
    return CreateFileW(name, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

HANDLE OpenExistingFile(const char* name, uint32_t mode) {
    return WithWideName(name, INVALID_HANDLE_VALUE,
                        [mode](const wchar_t* w) { return OpenExistingFile(w, mode); });
}

uint32_t ReadFileExact(HANDLE file, void* buffer, uint32_t count) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, count, &got, nullptr)) return FileReadFailureCode(GetLastError());
    return got == count ? FILE_OK : FILE_ERR_EOF;
}

uint32_t ReadFileRaw(HANDLE file, void* buffer, uint32_t count) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, count, &got, nullptr)) return 0xFFFFFFFFu;
    return got;
}

uint32_t ReadBlock32(HANDLE file, void** block) { return ReadCountedBlock(file, 4, 0, block); }
uint32_t ReadBlock16(HANDLE file, void** block) { return ReadCountedBlock(file, 2, 0, block); }
uint32_t ReadString16(HANDLE file, char** text) {
    return ReadCountedBlock(file, 2, 1, reinterpret_cast<void**>(text));
}

uint32_t SeekFileBegin(HANDLE file, int32_t distance) {
    return MoveFilePointer(file, distance, FILE_BEGIN);
}
uint32_t SeekFileCurrent(HANDLE file, int32_t distance) {
    return MoveFilePointer(file, distance, FILE_CURRENT);
}
uint32_t SeekFileEnd(HANDLE file, int32_t distance) {
    return MoveFilePointer(file, distance, FILE_END);
}

uint32_t WriteFileExact(HANDLE file, const void* buffer, uint32_t count) {
    DWORD written = 0;
    if (!WriteFile(file, buffer, count, &written, nullptr))
        return FileWriteFailureCode(GetLastError());
    return written == count ? FILE_OK : FILE_ERR_DISKFULL;
}
