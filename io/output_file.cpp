// Base bodies of COutputFile: destruction and the typed writes.
#include "io/output_file.h"

#include "core/portable/byte_order.h"
#include "core/scalar_delete.h"
#include "core/vtable_exports.h"

COutputFile::~COutputFile() {}

COutputFile* COutputFile::ScalarDeletingDestructor(uint32_t deleteFlags) {
    return quarls::ScalarDelete(this, deleteFlags);
}

uint32_t COutputFile::WriteDWord(const uint32_t& value) {
    uint8_t bytes[4];
    // The bytes are laid out explicitly, so the output does not depend on host byte order:
    // 0x12345678 writes 78 56 34 12.
    quarls::StoreLE32(bytes, value);
    // All bytes go in one Write, so a failure is reported once for the whole value.
    return Write(bytes, 4);
}

uint32_t COutputFile::WriteLong(const int32_t& value) {
    // The signed value's bits go out unchanged: -1 writes FF FF FF FF.
    return WriteDWord(static_cast<uint32_t>(value));
}

uint32_t COutputFile::WriteWord(const uint16_t& value) {
    uint8_t bytes[2];
    quarls::StoreLE16(bytes, value);
    return Write(bytes, 2);
}

uint32_t COutputFile::WriteDWordBE(const uint32_t& value) {
    uint8_t bytes[4];
    // Big-endian: 0x12345678 writes 12 34 56 78.
    quarls::StoreBE32(bytes, value);
    return Write(bytes, 4);
}

uint32_t COutputFile::WriteWordBE(const uint16_t& value) {
    uint8_t bytes[2];
    quarls::StoreBE16(bytes, value);
    return Write(bytes, 2);
}

QUARLS_EXPORT_VTABLE(quarls_vtable_COutputFile, _ZTV11COutputFile);
