// Result codes shared by files, memory blocks, compression and surfaces.
// 0 is success everywhere; failures live in the 0x40000000 family.
#pragma once
#include <cstdint>

enum : uint32_t {
    FILE_OK = 0,
    FILE_ERR_NOMEM = 0x40000000,
    FILE_ERR_READ = 0x40000001,
    FILE_ERR_EOF = 0x40000002,
    FILE_ERR_WRITE = 0x40000003,
    FILE_ERR_DISKFULL = 0x40000004,
    FILE_ERR_OPEN = 0x40000005,
    FILE_ERR_CREATE = 0x40000006,
    FILE_ERR_BUFFERFULL = 0x40000007,
    FILE_ERR_DATA = 0x40000009,
};

// Windows error codes that have a file code of their own.
constexpr uint32_t WIN_ERROR_HANDLE_EOF = 38;
constexpr uint32_t WIN_ERROR_DISK_FULL = 112;

// The file code of a failed system read or write, from its Windows error.
inline uint32_t FileReadFailureCode(uint32_t winError) {
    return winError == WIN_ERROR_HANDLE_EOF ? FILE_ERR_EOF : FILE_ERR_READ;
}
inline uint32_t FileWriteFailureCode(uint32_t winError) {
    return winError == WIN_ERROR_DISK_FULL ? FILE_ERR_DISKFULL : FILE_ERR_WRITE;
}
