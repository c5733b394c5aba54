// Base bodies of CInputFile: destruction and the typed reads, all built on
// the implementation's byte and block reads.
#include "io/input_file.h"

#include "io/portable/byte_order.h"
#include "core/scalar_delete.h"
#include "core/vtable_exports.h"

CInputFile::~CInputFile() {}

CInputFile* CInputFile::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

// May be called on null through the exported body: does nothing then.
void CInputFile::Delete() {
    if (this == nullptr) return;
    // Flags 1 asks the scalar-deleting destructor to free the memory after destroying the object.
    ScalarDeletingDestructor(1);
}

uint32_t CInputFile::ReadWord(uint16_t* value) {
    uint8_t lo, hi;
    uint32_t code = ReadByte(&lo);
    if (code == FILE_OK) code = ReadByte(&hi);
    // Little-endian: the first byte is the low one, so bytes 0x34 then 0x12 give 0x1234.
    if (code == FILE_OK) *value = static_cast<uint16_t>(lo | (hi << 8));
    return code;
}

uint32_t CInputFile::ReadDWord(uint32_t* value) {
    uint16_t lo, hi;
    uint32_t code = ReadWord(&lo);
    if (code == FILE_OK) code = ReadWord(&hi);
    // Low word first: bytes 78 56 34 12 give the words 0x5678 and 0x1234, so 0x12345678.
    if (code == FILE_OK) *value = lo | (uint32_t(hi) << 16);
    return code;
}

uint32_t CInputFile::ReadWordBE(uint16_t* value) {
    uint8_t hi, lo;
    uint32_t code = ReadByte(&hi);
    if (code == FILE_OK) code = ReadByte(&lo);
    // Big-endian: the first byte is the high one, so bytes 0x12 then 0x34 give 0x1234.
    if (code == FILE_OK) *value = static_cast<uint16_t>((hi << 8) | lo);
    return code;
}

uint32_t CInputFile::ReadDWordBE(uint32_t* value) {
    uint16_t hi, lo;
    uint32_t code = ReadWordBE(&hi);
    if (code == FILE_OK) code = ReadWordBE(&lo);
    // High word first: bytes 12 34 56 78 give 0x12345678.
    if (code == FILE_OK) *value = (uint32_t(hi) << 16) | lo;
    return code;
}

uint32_t CInputFile::ReadLong(int32_t* value) {
    // The signed reads reuse the unsigned bits unchanged, so 0xFFFFFFFF reads as -1.
    return ReadDWord(reinterpret_cast<uint32_t*>(value));
}

uint32_t CInputFile::ReadLongBE(int32_t* value) {
    return ReadDWordBE(reinterpret_cast<uint32_t*>(value));
}

uint32_t CInputFile::ReadArray(void* values, uint32_t count, uint32_t size) {
    // The product is taken in 64 bits so it cannot wrap: 0x80000000 elements of 4 bytes make
    // 0x200000000, not 0.
    uint64_t bytes = uint64_t(count) * size;
    // More than a stream can ever hold: nothing is read.
    if (bytes > UINT32_MAX) return FILE_ERR_EOF;
    uint32_t got = 0;
    // Only the code comes back; the byte count from slot 2 is dropped.
    return Read(values, static_cast<uint32_t>(bytes), &got);
}

uint32_t CInputFile::ReadWords(uint16_t* values, uint32_t count) {
    return ReadArray(values, count, 2);
}

uint32_t CInputFile::ReadDWords(uint32_t* values, uint32_t count) {
    return ReadArray(values, count, 4);
}

uint32_t CInputFile::ReadLongs(int32_t* values, uint32_t count) {
    return ReadArray(values, count, 4);
}

uint32_t CInputFile::ReadWordsBE(uint16_t* values, uint32_t count) {
    uint32_t code = ReadArray(values, count, 2);
    // The swap takes the element count, not the byte count.
    if (code == FILE_OK) quarls::SwapEach16(values, count);
    return code;
}

uint32_t CInputFile::ReadDWordsBE(uint32_t* values, uint32_t count) {
    uint32_t code = ReadArray(values, count, 4);
    if (code == FILE_OK) quarls::SwapEach32(values, count);
    return code;
}

uint32_t CInputFile::ReadLongsBE(int32_t* values, uint32_t count) {
    // Reuses the unsigned path; the swapped bits are then read as signed.
    return ReadDWordsBE(reinterpret_cast<uint32_t*>(values), count);
}

QUARLS_EXPORT_VTABLE(quarls_vtable_CInputFile, _ZTV10CInputFile);
