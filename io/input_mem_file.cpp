// CInputMemFile: a reader over a block of memory, the caller's or its own.
#include "io/input_file.h"
#include "core/memory_blocks.h"
#include "core/portable/sizes.h"
#include "core/scalar_delete.h"
#include "core/vtable_exports.h"

// Starts with no block and not owning one, so nothing is freed until Create succeeds.
CInputMemFile::CInputMemFile() : owned(0) { Reset(nullptr, 0); }

CInputMemFile::~CInputMemFile() { FreeOwnedBlock(); }

CInputFile* CInputMemFile::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

void CInputMemFile::FreeOwnedBlock() {
    // Only a block the stream allocated is freed; a caller's block from Attach is left alone. The
    // reset after it leaves an empty stream, which Create and Attach then refill.
    if (owned) MemFreeBlock(base);
    owned = 0;
    Reset(nullptr, 0);
}

uint32_t CInputMemFile::Read(void* dest, uint32_t count) { return ReadInto(dest, count); }

uint32_t CInputMemFile::Read(void* dest, uint32_t count, uint32_t* bytesRead) {
    uint32_t before = pos;
    uint32_t code = Read(dest, count);
    // The count is how far pos moved, so a read that stops early still reports its bytes: from pos
    // 10 to 14 gives 4.
    if (bytesRead) *bytesRead = pos - before;
    return code;
}

uint32_t CInputMemFile::ReadByte(uint8_t* value) {
    if (left == 0) return FILE_ERR_EOF;
    *value = *cur++;
    ++pos;
    // cur, pos and left move together so the reader's three fields stay in step.
    --left;
    return FILE_OK;
}

uint32_t CInputMemFile::GetPosition() { return pos; }
uint32_t CInputMemFile::GetLength() { return Length(); }
uint32_t CInputMemFile::Seek(int32_t offset, int32_t origin) { return SeekTo(offset, origin); }
uint32_t CInputMemFile::Attach(HANDLE) { return FILE_OK; }
HANDLE CInputMemFile::Detach() { return INVALID_HANDLE_VALUE; }
uint8_t* CInputMemFile::ReadBlock(uint32_t count) { return Take(count); }
void CInputMemFile::FreeBlock(void*) {}
const char* CInputMemFile::GetFileName() { return nullptr; }
const wchar_t* CInputMemFile::GetFileNameW() { return nullptr; }

uint32_t CInputMemFile::Create(uint32_t size) {
    // The old block goes first, so a failing Create leaves the stream empty rather than on its
    // previous data.
    FreeOwnedBlock();
    // No stream addresses more than kSizeLimit bytes.
    if (size > quarls::kSizeLimit) return FILE_ERR_NOMEM;
    uint8_t* block = nullptr;
    if (!MemAlloc(size, &block)) return FILE_ERR_NOMEM;
    Reset(block, size);
    // owned is set only once the allocation succeeded.
    owned = 1;
    return FILE_OK;
}

uint32_t CInputMemFile::Attach(const void* data, uint32_t size) {
    FreeOwnedBlock();
    Reset(static_cast<uint8_t*>(const_cast<void*>(data)), size);
    return FILE_OK;
}

uint8_t* CInputMemFile::GetBuffer() { return base; }

CInputMemFile* NewInputMemFile() { return new (std::nothrow) CInputMemFile(); }

QUARLS_EXPORT_VTABLE(quarls_vtable_CInputMemFile, _ZTV13CInputMemFile);
