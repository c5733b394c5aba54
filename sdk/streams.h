// The library's input and output streams as plug-ins see them. A plug-in
// receives a CInputFile or COutputFile from the library and calls it only
// through its virtual table; it never creates, copies or destroys one.
//
// The classes keep the library's names, slot order and signatures exactly,
// so that the slots and the linker names agree: slot 0 is a single
// scalar-deleting destructor taking a flags word, members are thiscall on
// i686. Every operation that can fail returns a FILE_* code (0 is success);
// positions and lengths are 32-bit.
#pragma once

#include <windows.h>

#include <cstdint>

// Result codes of the stream operations.
enum FileResult : uint32_t {
    FILE_OK = 0,
    FILE_ERR_NOMEM = 0x40000000,
    FILE_ERR_READ = 0x40000001,
    FILE_ERR_EOF = 0x40000002,  // fewer bytes than requested were available
    FILE_ERR_WRITE = 0x40000003,
    FILE_ERR_DISKFULL = 0x40000004,
    FILE_ERR_OPEN = 0x40000005,
    FILE_ERR_CREATE = 0x40000006,
    FILE_ERR_BUFFERFULL = 0x40000007,
    FILE_ERR_DATA = 0x40000009,
};

// Origins of Seek.
enum SeekOrigin : int32_t {
    FILE_SEEK_FROM_START = 0,
    FILE_SEEK_FROM_CURRENT = 1,
    FILE_SEEK_FROM_END = 2,
};

class CInputFile {
public:
    virtual CInputFile* ScalarDeletingDestructor(uint32_t deleteFlags);  // 0
    virtual void Delete();                                                  // 1
    // Reads, then reports how far the position moved (also on failure).
    virtual uint32_t Read(void* buffer, uint32_t count, uint32_t* bytesRead) = 0;  // 2
    // FILE_ERR_EOF after delivering what was left when count bytes were not.
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;                       // 3
    virtual uint32_t ReadByte(uint8_t* value) = 0;                                 // 4
    // Little-endian (and, with BE, big-endian) values; on failure *value is
    // left as it was.
    virtual uint32_t ReadWord(uint16_t* value);                            // 5
    virtual uint32_t ReadDWord(uint32_t* value);                           // 6
    virtual uint32_t ReadWordBE(uint16_t* value);                          // 7
    virtual uint32_t ReadDWordBE(uint32_t* value);                         // 8
    virtual uint32_t ReadLong(int32_t* value);                             // 9
    virtual uint32_t ReadLongBE(int32_t* value);                           // 10
    virtual uint32_t ReadWords(uint16_t* values, uint32_t count);          // 11
    virtual uint32_t ReadDWords(uint32_t* values, uint32_t count);         // 12
    virtual uint32_t ReadLongs(int32_t* values, uint32_t count);           // 13
    virtual uint32_t ReadWordsBE(uint16_t* values, uint32_t count);        // 14
    virtual uint32_t ReadDWordsBE(uint32_t* values, uint32_t count);       // 15
    virtual uint32_t ReadLongsBE(int32_t* values, uint32_t count);         // 16
    virtual uint32_t GetPosition() = 0;                                    // 17
    virtual uint32_t GetLength() = 0;                                      // 18
    // Returns the new position, clamped to the stream.
    virtual uint32_t Seek(int32_t offset, int32_t origin) = 0;             // 19
    virtual uint32_t Attach(HANDLE file) = 0;                              // 20
    virtual HANDLE Detach() = 0;                                           // 21
    // The next count bytes (release with FreeBlock); null when short.
    virtual uint8_t* ReadBlock(uint32_t count) = 0;                        // 22
    virtual void FreeBlock(void* block) = 0;                               // 23
    virtual const char* GetFileName() = 0;                                 // 24
    virtual const wchar_t* GetFileNameW() = 0;                             // 25

protected:
    // Only the library makes and destroys streams.
    ~CInputFile();
};

class COutputFile {
public:
    virtual COutputFile* ScalarDeletingDestructor(uint32_t deleteFlags);  // 0
    virtual uint32_t Write(const void* buffer, uint32_t count) = 0;        // 1
    virtual uint32_t Flush() = 0;                                          // 2
    virtual uint32_t GetLength() = 0;                                      // 3
    virtual uint32_t GetPosition() = 0;                                    // 4
    virtual uint32_t Seek(int32_t offset, int32_t origin) = 0;             // 5
    virtual const char* GetFileName() = 0;                                 // 6
    virtual const wchar_t* GetFileNameW() = 0;                             // 7

    // Each writes its value through Write (exported by the library).
    uint32_t WriteDWord(const uint32_t& value);
    uint32_t WriteLong(const int32_t& value);
    uint32_t WriteWord(const uint16_t& value);
    uint32_t WriteDWordBE(const uint32_t& value);
    uint32_t WriteWordBE(const uint16_t& value);

protected:
    ~COutputFile();
};
