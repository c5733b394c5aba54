// Output streams: the abstract COutputFile with its little- and big-endian
// helpers, a buffered writer over a Windows file handle and a writer into a
// growable or fixed block of memory.
//
// The virtual tables are part of the binary interface: slot 0 is a single
// scalar-deleting destructor taking a flags word, and the slots keep the
// order below. Every operation that can fail returns a FILE_* code.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/portable/file_errors.h"
#include "io/portable/memory_writer.h"
#include "io/portable/seek_math.h"

class COutputFile {
public:
    ~COutputFile();

    virtual COutputFile* ScalarDeletingDestructor(uint32_t deleteFlags);  // 0
    virtual uint32_t Write(const void* buffer, uint32_t count) = 0;        // 1
    virtual uint32_t Flush() = 0;                                          // 2
    virtual uint32_t GetLength() = 0;                                      // 3
    virtual uint32_t GetPosition() = 0;                                    // 4
    // Origins: FILE_SEEK_FROM_START, _CURRENT, _END. Returns the position.
    virtual uint32_t Seek(int32_t offset, int32_t origin) = 0;             // 5
    virtual const char* GetFileName() = 0;                                 // 6
    virtual const wchar_t* GetFileNameW() = 0;                             // 7

    // Each writes its value through Write.
    uint32_t WriteDWord(const uint32_t& value);
    uint32_t WriteLong(const int32_t& value);
    uint32_t WriteWord(const uint16_t& value);
    uint32_t WriteDWordBE(const uint32_t& value);
    uint32_t WriteWordBE(const uint16_t& value);
};

// Buffered writer over a Windows file handle. Appending at the end goes
// through the buffer; writing inside the file (after a seek back) is direct.
class COutputBufFile : public COutputFile {
public:
    HANDLE file;          // INVALID_HANDLE_VALUE when none
    wchar_t* nameW;       // the file's name when created by a UTF-16 name
    uint8_t* buffer;      // the write buffer
    uint8_t* cur;         // next free byte in buffer
    uint32_t count;       // bytes waiting in buffer
    uint32_t bufferSize;  // size of buffer in bytes
    int32_t buffering;    // 1 while writes go through buffer
    char* nameA;          // the file's name when created by an ANSI name

    COutputBufFile();
    // Writes what is still waiting (a failure cannot be reported here: call
    // Flush first) and closes the handle when the stream created the file.
    ~COutputBufFile();

    COutputFile* ScalarDeletingDestructor(uint32_t deleteFlags) override;
    uint32_t Write(const void* data, uint32_t count) override;
    uint32_t Flush() override;
    uint32_t GetLength() override;
    uint32_t GetPosition() override;
    uint32_t Seek(int32_t offset, int32_t origin) override;
    const char* GetFileName() override;
    const wchar_t* GetFileNameW() override;

    // Writes to a caller's open handle (never closed by the stream) from its
    // file pointer on. A buffer size of 0 writes unbuffered. Always 0.
    uint32_t Create(HANDLE file, uint32_t bufferSize);
    // Creates or truncates the file (read and write access, no sharing);
    // FILE_ERR_CREATE when that fails.
    uint32_t Create(const char* name, uint32_t bufferSize);
    uint32_t Create(const wchar_t* name, uint32_t bufferSize);

private:
    bool OwnsHandle() const { return nameA || nameW; }
    void Release();
    void TakeHandle(HANDLE handle, uint32_t size);
    uint32_t WriteBuffered(const uint8_t* data, uint32_t count);
};

// Writer into memory: a growable block of its own, or a caller's fixed one.
class COutputMemFile : public COutputFile, public quarls::MemoryWriter {
public:
    COutputMemFile();
    // Frees the block when it is the stream's own.
    ~COutputMemFile();

    COutputFile* ScalarDeletingDestructor(uint32_t deleteFlags) override;
    uint32_t Write(const void* data, uint32_t count) override;
    uint32_t Flush() override;  // nothing to do
    uint32_t GetLength() override;
    uint32_t GetPosition() override;
    uint32_t Seek(int32_t offset, int32_t origin) override;
    const char* GetFileName() override;
    const wchar_t* GetFileNameW() override;

    // A growable block of initialSize bytes, which is also the grow step
    // (0 keeps the default step of 512 and allocates on the first write).
    // FILE_ERR_NOMEM, with nothing allocated, past kSizeLimit (2 GiB - 1);
    // no write may end past it either.
    uint32_t Create(uint32_t initialSize);
    // Writes into the caller's fixed buffer; writes past its capacity, or
    // past kSizeLimit whatever the capacity, fail with FILE_ERR_BUFFERFULL.
    // Always 0.
    uint32_t Attach(void* buffer, uint32_t capacity);
    uint8_t* GetBuffer();
    // Hands the block to the caller (release it with MemFree) and leaves
    // the stream empty.
    uint8_t* DetachBuffer();

private:
    void FreeOwnedBlock();
};

#if defined(__i386__)
// The 32-bit layouts that callers and plug-ins read.
static_assert(offsetof(COutputBufFile, file) == 4, "layout");
static_assert(offsetof(COutputBufFile, nameW) == 8, "layout");
static_assert(offsetof(COutputBufFile, buffer) == 12, "layout");
static_assert(offsetof(COutputBufFile, count) == 20, "layout");
static_assert(offsetof(COutputBufFile, bufferSize) == 24, "layout");
static_assert(offsetof(COutputBufFile, buffering) == 28, "layout");
static_assert(offsetof(COutputBufFile, nameA) == 32, "layout");
static_assert(sizeof(COutputBufFile) == 36, "layout");
static_assert(offsetof(COutputMemFile, base) == 4, "layout");
static_assert(offsetof(COutputMemFile, cur) == 8, "layout");
static_assert(offsetof(COutputMemFile, capacity) == 12, "layout");
static_assert(offsetof(COutputMemFile, size) == 16, "layout");
static_assert(offsetof(COutputMemFile, growStep) == 20, "layout");
static_assert(offsetof(COutputMemFile, growable) == 24, "layout");
static_assert(sizeof(COutputMemFile) == 28, "layout");
#endif
