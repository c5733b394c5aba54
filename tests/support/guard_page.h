// Caller buffers that end exactly at a no-access page, so that a read or
// write one byte past the end faults at once instead of passing unseen.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

class GuardedBlock {
public:
    // A block of `size` bytes (0 allowed) whose last byte is followed by a
    // no-access page; filled with `fill`.
    explicit GuardedBlock(size_t size, uint8_t fill = 0) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
        const size_t dataPages = (size + page - 1) / page;
        total_ = (dataPages + 1) * page;
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, total_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (!base_) return;
        DWORD old = 0;
        VirtualProtect(base_ + dataPages * page, page, PAGE_NOACCESS, &old);
        data_ = base_ + dataPages * page - size;
        std::memset(data_, fill, size);
    }
    ~GuardedBlock() {
        if (base_) VirtualFree(base_, 0, MEM_RELEASE);
    }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    uint8_t* data() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t total_ = 0;
};
