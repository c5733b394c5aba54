// Plain file functions over Windows file handles. Exported; cdecl. Names
// come in a UTF-16 and an ANSI form; the ANSI form converts with the
// library's code page and calls the UTF-16 one.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/portable/file_errors.h"

// Closes the handle (null and the invalid-handle value are ignored).
void CloseFile(HANDLE file);
// Creates or truncates a file: read and write access, no sharing. Returns
// the handle or INVALID_HANDLE_VALUE.
HANDLE CreateFileForWrite(const char* name);
HANDLE CreateFileForWrite(const wchar_t* name);
// 1 when a find-first-file search for the name finds something.
int FileExists(const char* name);
int FileExists(const wchar_t* name);
// The end offset of the file; the file pointer is left where it was.
uint32_t GetFileLength(HANDLE file);
uint32_t GetFilePosition(HANDLE file);

// Modes of OpenExistingFile: the value as a whole picks the access, its bits
// the sharing.
enum : uint32_t {
    OPEN_MODE_READ = 0,
    OPEN_MODE_WRITE = 1,       // write access, never shared
    OPEN_MODE_READWRITE = 2,
    OPEN_SHARE_NONE = 0x10,
    OPEN_SHARE_NONE_ALT = 0x20,
    OPEN_SHARE_READWRITE = 0x40,
};
HANDLE OpenExistingFile(const char* name, uint32_t mode);
HANDLE OpenExistingFile(const wchar_t* name, uint32_t mode);

// 0 when exactly count bytes were read; FILE_ERR_EOF when fewer;
// FILE_ERR_READ when the system read failed for another reason than the end.
uint32_t ReadFileExact(HANDLE file, void* buffer, uint32_t count);
// Bytes read, or 0xFFFFFFFF when the system read failed.
uint32_t ReadFileRaw(HANDLE file, void* buffer, uint32_t count);
// A little-endian 32-bit (16-bit) length, then that many bytes into a new
// block (free it with MemFree). *block is null on failure.
uint32_t ReadBlock32(HANDLE file, void** block);
uint32_t ReadBlock16(HANDLE file, void** block);
// A 16-bit length, then that many bytes as a zero-terminated string.
uint32_t ReadString16(HANDLE file, char** text);
// Move the file pointer by a 32-bit distance; return the new offset.
uint32_t SeekFileBegin(HANDLE file, int32_t distance);
uint32_t SeekFileCurrent(HANDLE file, int32_t distance);
uint32_t SeekFileEnd(HANDLE file, int32_t distance);
// 0 on a complete write; FILE_ERR_DISKFULL on a full disk or a short write;
// FILE_ERR_WRITE on other failures.
uint32_t WriteFileExact(HANDLE file, const void* buffer, uint32_t count);
