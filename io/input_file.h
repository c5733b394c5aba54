// Input streams: the abstract CInputFile and its two implementations, a
// buffered reader over a Windows file handle (optionally limited to a range
// of the file) and a reader over a block of memory.
//
// The virtual tables are part of the binary interface: slot 0 is a single
// scalar-deleting destructor taking a flags word, and the slots keep the
// order below. Every operation that can fail returns a FILE_* code (0 is
// success). Positions and lengths are 32-bit.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/portable/file_errors.h"
#include "io/portable/memory_reader.h"
#include "io/portable/seek_math.h"

class CInputFile {
public:
    ~CInputFile();

    virtual CInputFile* ScalarDeletingDestructor(uint32_t deleteFlags);  // 0
    // Destroys the object and frees its memory; nothing on null.
    virtual void Delete();                                                  // 1
    // Read, then report how far the position moved (also on failure).
    virtual uint32_t Read(void* buffer, uint32_t count, uint32_t* bytesRead) = 0;  // 2
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;                       // 3
    virtual uint32_t ReadByte(uint8_t* value) = 0;                                 // 4
    // Multi-byte values are built from ReadByte (ReadWord): they stop at the
    // first failing part and then leave *value untouched.
    virtual uint32_t ReadWord(uint16_t* value);                            // 5
    virtual uint32_t ReadDWord(uint32_t* value);                           // 6
    virtual uint32_t ReadWordBE(uint16_t* value);                          // 7
    virtual uint32_t ReadDWordBE(uint32_t* value);                         // 8
    virtual uint32_t ReadLong(int32_t* value);                             // 9
    virtual uint32_t ReadLongBE(int32_t* value);                           // 10
    // Arrays: one Read of count elements; the big-endian forms swap each
    // element afterwards, unless the read failed.
    virtual uint32_t ReadWords(uint16_t* values, uint32_t count);          // 11
    virtual uint32_t ReadDWords(uint32_t* values, uint32_t count);         // 12
    virtual uint32_t ReadLongs(int32_t* values, uint32_t count);           // 13
    virtual uint32_t ReadWordsBE(uint16_t* values, uint32_t count);        // 14
    virtual uint32_t ReadDWordsBE(uint32_t* values, uint32_t count);       // 15
    virtual uint32_t ReadLongsBE(int32_t* values, uint32_t count);         // 16
    virtual uint32_t GetPosition() = 0;                                    // 17
    virtual uint32_t GetLength() = 0;                                      // 18
    // Origins: FILE_SEEK_FROM_START, _CURRENT, _END. Returns the position.
    virtual uint32_t Seek(int32_t offset, int32_t origin) = 0;             // 19
    virtual uint32_t Attach(HANDLE file) = 0;                              // 20
    virtual HANDLE Detach() = 0;                                           // 21
    virtual uint8_t* ReadBlock(uint32_t count) = 0;                        // 22
    virtual void FreeBlock(void* block) = 0;                               // 23
    virtual const char* GetFileName() = 0;                                 // 24
    virtual const wchar_t* GetFileNameW() = 0;                             // 25

private:
    // count elements of `size` bytes through slot 2.
    uint32_t ReadArray(void* values, uint32_t count, uint32_t size);
};

// Buffered reader over a Windows file handle. Reads happen at explicit file
// offsets, so several readers may share one handle (ranges of one file).
class CInputBufFile : public CInputFile {
public:
    static constexpr uint32_t kBufferSize = 0x4000;

    HANDLE file;       // INVALID_HANDLE_VALUE when none
    uint32_t pos;      // absolute offset of the next byte a read delivers
    uint8_t* buffer;   // kBufferSize bytes, from the first attach on
    uint8_t* cur;      // next unread byte in buffer
    uint32_t left;     // unread bytes from cur on
    wchar_t* nameW;    // the file's name when opened by a UTF-16 name
    char* nameA;       // the ANSI name when opened by one (or built on request)
    uint32_t start;    // absolute offset at which the stream begins
    uint32_t length;   // length of the stream; 0: no limit

    CInputBufFile();
    ~CInputBufFile();

    CInputFile* ScalarDeletingDestructor(uint32_t deleteFlags) override;
    uint32_t Read(void* buffer, uint32_t count, uint32_t* bytesRead) override;
    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t ReadByte(uint8_t* value) override;
    uint32_t GetPosition() override;
    uint32_t GetLength() override;
    uint32_t Seek(int32_t offset, int32_t origin) override;
    // Takes a caller's handle from its current file pointer on; the stream's
    // length is the file's end offset.
    uint32_t Attach(HANDLE file) override;
    // Gives the handle back, its file pointer just after the last byte
    // delivered; the buffer is kept for a later attach.
    HANDLE Detach() override;
    // A new block (release it with FreeBlock); null for 0 or when the read
    // fails.
    uint8_t* ReadBlock(uint32_t count) override;
    void FreeBlock(void* block) override;
    const char* GetFileName() override;
    const wchar_t* GetFileNameW() override;

    // Reads the range [start, start + length) of an open file (length 0: up
    // to the end of the file).
    uint32_t Create(HANDLE file, uint32_t start, uint32_t length);
    uint32_t Create(HANDLE file, int32_t start, int32_t length);  // forwards
    uint32_t Create(HANDLE file);                                 // Attach
    // Open an existing file for reading (read sharing); FILE_ERR_OPEN when it
    // cannot be opened. The stream closes what it opened.
    uint32_t Open(const char* name);
    uint32_t Open(const wchar_t* name);
    uint32_t Open(const char* name, uint32_t start, uint32_t length);
    uint32_t Open(const wchar_t* name, uint32_t start, uint32_t length);

private:
    bool OwnsHandle() const { return nameA || nameW; }
    void EmptyBuffer();
    void ReleaseHandle();
    uint32_t EndOffset();
    uint32_t LimitToRange(uint32_t want) const;
    uint32_t ReadAt(uint32_t offset, void* out, uint32_t count, uint32_t* got);
    uint32_t OpenWide(const wchar_t* name, bool ranged, uint32_t rangeStart, uint32_t rangeLength);
    template <class Char>
    uint32_t KeepName(uint32_t openCode, Char*& slot, const Char* name,
                      Char* (*copy)(const Char*));
};

// Reader over a block of memory: the caller's, or one it allocates.
class CInputMemFile : public CInputFile, public quarls::MemoryReader {
public:
    int32_t owned;  // 1: the stream allocated the block and frees it

    CInputMemFile();
    ~CInputMemFile();

    CInputFile* ScalarDeletingDestructor(uint32_t deleteFlags) override;
    uint32_t Read(void* buffer, uint32_t count, uint32_t* bytesRead) override;
    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t ReadByte(uint8_t* value) override;
    uint32_t GetPosition() override;
    uint32_t GetLength() override;
    uint32_t Seek(int32_t offset, int32_t origin) override;
    uint32_t Attach(HANDLE file) override;  // no files: does nothing
    HANDLE Detach() override;               // INVALID_HANDLE_VALUE
    // A pointer to the next count bytes inside the block, which stays valid
    // while the stream and its block live; null for 0 or when fewer remain.
    uint8_t* ReadBlock(uint32_t count) override;
    void FreeBlock(void* block) override;  // nothing to free
    const char* GetFileName() override;
    const wchar_t* GetFileNameW() override;

    // Allocates an owned block of size bytes to be filled through GetBuffer;
    // FILE_ERR_NOMEM, with nothing allocated, past kSizeLimit (2 GiB - 1).
    uint32_t Create(uint32_t size);
    // Reads the caller's block, which the stream never frees.
    uint32_t Attach(const void* data, uint32_t size);
    uint8_t* GetBuffer();

private:
    void FreeOwnedBlock();
};

// Factories; null when memory is short. Destroy the objects with Delete.
CInputBufFile* NewInputBufFile();
CInputMemFile* NewInputMemFile();

#if defined(__i386__)
// The 32-bit layouts that callers and plug-ins read.
static_assert(offsetof(CInputBufFile, file) == 4, "layout");
static_assert(offsetof(CInputBufFile, pos) == 8, "layout");
static_assert(offsetof(CInputBufFile, buffer) == 12, "layout");
static_assert(offsetof(CInputBufFile, left) == 20, "layout");
static_assert(offsetof(CInputBufFile, nameW) == 24, "layout");
static_assert(offsetof(CInputBufFile, nameA) == 28, "layout");
static_assert(offsetof(CInputBufFile, start) == 32, "layout");
static_assert(offsetof(CInputBufFile, length) == 36, "layout");
static_assert(sizeof(CInputBufFile) == 40, "layout");
static_assert(offsetof(CInputMemFile, base) == 4, "layout");
static_assert(offsetof(CInputMemFile, cur) == 8, "layout");
static_assert(offsetof(CInputMemFile, pos) == 12, "layout");
static_assert(offsetof(CInputMemFile, left) == 16, "layout");
static_assert(offsetof(CInputMemFile, owned) == 20, "layout");
static_assert(sizeof(CInputMemFile) == 24, "layout");
#endif
