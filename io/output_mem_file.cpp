// COutputMemFile: a writer into a growable block of its own or a caller's
// fixed buffer.
#include "core/memory_blocks.h"
#include "core/portable/sizes.h"
#include "io/output_file.h"
#include "core/scalar_delete.h"
#include "core/vtable_exports.h"

COutputMemFile::COutputMemFile() { Init(); }

COutputMemFile::~COutputMemFile() { FreeOwnedBlock(); }

COutputFile* COutputMemFile::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

// A caller's fixed buffer is never freed.
void COutputMemFile::FreeOwnedBlock() {
    // Only a growable block belongs to the writer; Init then leaves an empty growable writer.
    if (growable) MemFreeBlock(base);
    Init();
}

uint32_t COutputMemFile::Write(const void* data, uint32_t n) {
    return WriteFrom(data, n, MemRealloc);
}

// Writes go straight into memory, so there is never anything to flush.
uint32_t COutputMemFile::Flush() { return FILE_OK; }
// The high-water mark, which can exceed the position after a backwards seek.
uint32_t COutputMemFile::GetLength() { return size; }
uint32_t COutputMemFile::GetPosition() { return Position(); }
uint32_t COutputMemFile::Seek(int32_t offset, int32_t origin) { return SeekTo(offset, origin); }
const char* COutputMemFile::GetFileName() { return nullptr; }
const wchar_t* COutputMemFile::GetFileNameW() { return nullptr; }

uint32_t COutputMemFile::Create(uint32_t initialSize) {
    // Any block owned from before is freed first, so calling Create again does not leak.
    FreeOwnedBlock();
    if (initialSize == 0) return FILE_OK;
    // No stream addresses more than kSizeLimit bytes.
    if (initialSize > quarls::kSizeLimit) return FILE_ERR_NOMEM;
    if (!MemAlloc(initialSize, &base)) return FILE_ERR_NOMEM;
    cur = base;
    // Growth then steps by initialSize: Create(1000) followed by a 1500-byte write grows the block
    // to 2000.
    capacity = growStep = initialSize;
    return FILE_OK;
}

uint32_t COutputMemFile::Attach(void* block, uint32_t blockCapacity) {
    // Frees an owned block before switching to the caller's buffer, which the writer will never
    // free.
    FreeOwnedBlock();
    AttachFixed(static_cast<uint8_t*>(block), blockCapacity);
    return FILE_OK;
}

uint8_t* COutputMemFile::GetBuffer() { return base; }

// A growable block is first shrunk to the written length. The writer is left empty and the caller
// takes the block.
uint8_t* COutputMemFile::DetachBuffer() { return Release(MemRealloc); }

QUARLS_EXPORT_VTABLE(quarls_vtable_COutputMemFile, _ZTV14COutputMemFile);
