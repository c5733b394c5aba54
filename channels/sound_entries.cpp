/*
 * Keeps the application's sound table, the bank's sounds table. Store builds an entry at a new or
 * existing handle, and FillEntry lays out its flags, zero-padded name, data and checksum. The
 * exported Add and Set forms all go through Store, and their ANSI variants convert names through
 * the system code page. Lookups go by handle through SoundEntryOf, or by scanning handles from 1
 * for a name that matches without regard to case. LoadDescribedSound turns an entry that describes
 * a block of an open file into a plain sound by reading (and, when compressed, unpacking) that
 * block and storing it back at the same handle. Replacing an entry, or releasing its last
 * reference, first stops the channels playing it.
 */
#include "channels/sound_entries.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "channels/sound_channels.h"
#include "core/portable/file_errors.h"
#include "frame/app_bank.h"

namespace quarls {

namespace {

constexpr int32_t kTable = kBankSounds;

size_t NameLength(const wchar_t* name) { return name ? std::wcslen(name) : 0; }

// The ANSI names of the sound table are in the system code page.
std::wstring WideName(const char* name) {
    if (!name) return std::wstring();
    // A -1 length makes the count include the terminator: "abc" gives 4 units, so the string is
    // sized 4 for the conversion and then cut back to 3.
    const int units = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring out(size_t(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name, -1, &out[0], units);
    out.resize(size_t(units - 1));
    return out;
}

std::string AnsiName(const wchar_t* name) {
    const int bytes = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
    // The same sizing in the other direction; a name that cannot be converted gives an empty
    // string, so its ANSI length reads as 0.
    if (bytes <= 0) return std::string();
    std::string out(size_t(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, name, -1, &out[0], bytes, nullptr, nullptr);
    out.resize(size_t(bytes - 1));
    return out;
}

// Writes the entry's header and data into a fresh block.
void FillEntry(SoundEntry* entry, uint32_t flags, const wchar_t* name, size_t nameLength,
               const void* data, int32_t size) {
    // Only the low 16 bits are kept, so ADD_SOUND_SHARE and ADD_SOUND_SKIP_CHECKSUM steer this
    // call but never appear in a stored entry.
    entry->flags = flags & 0xFFFF;
    entry->reserved = 0;
    entry->nameCapacity = int32_t(SoundNameCapacity(int64_t(nameLength)));
    // The whole capacity is zeroed, not just the tail, so the name is terminated and the padding
    // the checksum covers holds no stray bytes.
    std::memset(entry->name, 0, size_t(entry->nameCapacity) * sizeof(wchar_t));
    if (nameLength) std::memcpy(entry->name, name, nameLength * sizeof(wchar_t));
    uint8_t* out = SoundDataOf(entry);
    // Null data with a positive size gives a zero-filled sound of that size.
    if (size > 0) {
        if (data)
            std::memcpy(out, data, size_t(size));
        else
            std::memset(out, 0, size_t(size));
    }
    // Cleared first so an entry stored with ADD_SOUND_SKIP_CHECKSUM reads 0; the field sits in
    // BankItemHeader, and the summed range starts after it.
    entry->header.checksum = 0;
    if (!(flags & ADD_SOUND_SKIP_CHECKSUM)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(entry) + sizeof(BankItemHeader);
        // The range runs over flags, reserved, capacity, name and data: headerSize plus dataSize,
        // less the common header.
        const size_t count = size_t(entry->header.headerSize) + size_t(entry->header.dataSize) -
                             sizeof(BankItemHeader);
        entry->header.checksum = BankChecksum(bytes, count);
    }
}

int32_t Store(AppRecord* app, int32_t handle, uint32_t flags, const wchar_t* name, const void* data,
              int32_t size) {
    // A negative size is refused; size 0 makes an entry with no data.
    if (!app || size < 0) return 0;
    const size_t nameLength = NameLength(name);
    const auto headerBytes = SoundEntryHeaderBytes(int64_t(nameLength));
    if (!headerBytes || !BankItemBlockBytes(*headerBytes, size)) return 0;
    // The name and data may live in the entry being replaced: copy them out.
    std::wstring nameCopy(name ? name : L"", nameLength);
    std::vector<uint8_t> dataCopy;
    // Only a replacement can alias the block, so the data is copied only then.
    if (handle && data && size > 0) {
        dataCopy.assign(static_cast<const uint8_t*>(data),
                        static_cast<const uint8_t*>(data) + size);
        data = dataCopy.data();
    }
    if (handle) {
        // Stopped before SetBankItem rewrites the block, since the channels' sounds may still read
        // the old data.
        StopEntryChannels(app, handle);
        handle = SetBankItem(app, kTable, handle, *headerBytes, size, BANK_ALLOC_ZEROED, nullptr);
    } else {
        handle = AddBankItem(app, kTable, *headerBytes, size, BANK_ALLOC_ZEROED, nullptr);
    }
    SoundEntry* entry = handle ? SoundEntryOf(app, handle) : nullptr;
    if (!entry) return 0;
    // A count of 0 or less is raised to 1 so the entry holds one reference; a positive count, as a
    // replaced entry may keep, is left alone.
    if (entry->header.referenceCount <= 0) entry->header.referenceCount = 1;
    FillEntry(entry, flags, nameCopy.c_str(), nameLength, data, size);
    return handle;
}

int32_t Add(AppRecord* app, uint32_t flags, const wchar_t* name, const void* data, int32_t size) {
    // Stored first because FindBankDuplicate compares against a filled entry; on a match the older
    // entry gains a reference, the new one is released, and the caller gets the older handle.
    const int32_t handle = Store(app, 0, flags, name, data, size);
    if (!handle || !(flags & ADD_SOUND_SHARE)) return handle;
    const int32_t existing = FindBankDuplicate(app, kTable, SoundEntryOf(app, handle));
    if (!existing) return handle;
    AddBankReference(app, kTable, existing);
    ReleaseBankItem(app, kTable, handle);
    return existing;
}

int32_t Find(AppRecord* app, int32_t kind, const wchar_t* name) {
    if (!app || !name) return 0;
    const int32_t count = GetBankCount(app, kTable);
    // Handles run from 1 to the table's count; gaps are skipped and the lowest matching handle
    // wins. Kind 0 accepts any kind, otherwise the kind bits must equal it.
    for (int32_t handle = 1; handle <= count; ++handle) {
        SoundEntry* entry = SoundEntryOf(app, handle);
        if (!entry) continue;
        if (kind && int32_t(entry->flags & SOUND_KIND_MASK) != kind) continue;
        if (SoundNamesMatch(entry->name, name)) return handle;
    }
    return 0;
}

int32_t Describe(AppRecord* app, int32_t handle, SoundInfo* out, bool wide) {
    if (!out) return 0;
    // Cleared before the lookup so a missing entry leaves a zeroed description.
    std::memset(out, 0, sizeof *out);
    SoundEntry* entry = SoundEntryOf(app, handle);
    if (!entry) return 0;
    const int32_t length =
        wide ? int32_t(NameLength(entry->name)) : int32_t(AnsiName(entry->name).size());
    out->checksum = entry->header.checksum;
    // The entry's first reference is not counted: a count of 3 reports 2.
    out->extraReferences = entry->header.referenceCount > 0 ? entry->header.referenceCount - 1 : 0;
    // Example: 100 data bytes and the name "abc" give 106 in the wide form and 103 in the ANSI
    // form.
    out->storedSize = entry->header.dataSize + length * (wide ? 2 : 1);
    out->flags = entry->flags;
    out->nameLength = length;
    return 1;
}

template <class Char>
int32_t CopyName(const std::basic_string<Char>& name, Char* buffer, int32_t capacity) {
    // At most capacity - 1 characters plus a terminator are written, but the full length is
    // returned: a 10-character name into capacity 4 writes 3 and returns 10. A null buffer or
    // capacity of 0 or less just measures.
    if (buffer && capacity > 0) {
        const size_t n = std::min(name.size(), size_t(capacity - 1));
        std::memcpy(buffer, name.data(), n * sizeof(Char));
        buffer[n] = 0;
    }
    return int32_t(name.size());
}

// Reads count bytes at a file offset; the handle's file pointer moves.
bool ReadAt(HANDLE file, uint64_t offset, void* out, uint32_t count) {
    OVERLAPPED at{};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD got = 0;
    // Zero bytes succeed without a call; a short read counts as failure.
    return count == 0 || (ReadFile(file, out, count, &got, &at) && got == count);
}

}  // namespace

SoundEntry* SoundEntryOf(AppRecord* app, int32_t handle) {
    return app ? static_cast<SoundEntry*>(::GetBankItem(app, kTable, handle)) : nullptr;
}

bool SoundNamesMatch(const wchar_t* a, const wchar_t* b) {
    if (!a || !b) return false;
    // Ordinal comparison with case folding, so no locale rules apply; a null on either side never
    // matches.
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

bool LoadDescribedSound(AppRecord* app, int32_t handle) {
    SoundEntry* entry = SoundEntryOf(app, handle);
    if (!entry) return false;
    // An entry without the descriptor flag already holds its sound.
    if (!(entry->flags & SOUND_FILE_DESCRIPTOR)) return true;
    SoundFileDescriptor d{};
    if (!ParseSoundFileDescriptor(SoundDataOf(entry), size_t(entry->header.dataSize),
                                  sizeof(HANDLE), &d))
        return false;
    // The descriptor holds an open file handle, used as is and not closed here.
    const HANDLE file = reinterpret_cast<HANDLE>(uintptr_t(d.handle));
    LARGE_INTEGER fileLength{};
    if (!GetFileSizeEx(file, &fileLength) || fileLength.QuadPart < 0) return false;
    uint32_t storedLength = 0;
    // A compressed block starts with a 4-byte little-endian length, read only after checking it
    // lies inside the file; uncompressed blocks leave it 0.
    if (d.compressed) {
        uint8_t prefix[4];
        if (uint64_t(d.offset) + 4 > uint64_t(fileLength.QuadPart) ||
            !ReadAt(file, d.offset, prefix, 4))
            return false;
        storedLength = uint32_t(prefix[0]) | uint32_t(prefix[1]) << 8 | uint32_t(prefix[2]) << 16 |
                       uint32_t(prefix[3]) << 24;
    }
    StoredBlockPlan plan{};
    if (!PlanStoredBlock(d, uint64_t(fileLength.QuadPart), storedLength, &plan)) return false;
    std::vector<uint8_t> stored, block;
    // A throwing resize of a huge planned size becomes a failed load instead of an exception
    // leaving the exported functions.
    try {
        stored.resize(plan.readBytes);
        block.resize(d.compressed ? d.size : 0);
    } catch (...) {
        return false;
    }
    if (!ReadAt(file, plan.readOffset, stored.data(), plan.readBytes)) return false;
    uint8_t* unpacked = stored.data();
    if (d.compressed) {
        // Any unpack result but FILE_OK fails the load before the entry is touched.
        if (UnpackStoredBlock(d, stored.data(), plan.readBytes, block.data()) != FILE_OK)
            return false;
        unpacked = block.data();
    }
    // Name and flags are read before Store rewrites the block `entry` points into; dropping the
    // descriptor flag makes the new entry a plain sound, so a second call returns early.
    const std::wstring name(entry->name);
    const uint32_t flags = entry->flags & ~uint32_t(SOUND_FILE_DESCRIPTOR);
    // The descriptor's prefixLength bytes are skipped: size 1000 with a 44-byte prefix stores 956
    // bytes.
    return Store(app, handle, flags, name.c_str(), unpacked + d.prefixLength,
                 int32_t(d.size - d.prefixLength)) == handle;
}

}  // namespace quarls

using quarls::SoundEntryOf;

int32_t AddSound(AppRecord* app, uint32_t flags, const wchar_t* name, const void* data,
                 int32_t size) {
    return quarls::Add(app, flags, name, data, size);
}

int32_t AddSoundA(AppRecord* app, uint32_t flags, const char* name, const void* data,
                  int32_t size) {
    // A null name converts to an empty string, so the entry gets an empty name.
    return app ? quarls::Add(app, flags, quarls::WideName(name).c_str(), data, size) : 0;
}

int32_t SetSound(AppRecord* app, int32_t handle, uint32_t flags, const wchar_t* name,
                 const void* data, int32_t size) {
    // Handle 0 is refused here because Store would take it as a request for a new entry.
    return handle > 0 ? quarls::Store(app, handle, flags, name, data, size) : 0;
}

int32_t SetSoundA(AppRecord* app, int32_t handle, uint32_t flags, const char* name,
                  const void* data, int32_t size) {
    return app ? SetSound(app, handle, flags, quarls::WideName(name).c_str(), data, size) : 0;
}

int32_t ReleaseSoundEntry(AppRecord* app, int32_t handle) {
    SoundEntry* entry = SoundEntryOf(app, handle);
    if (!entry) return 0;
    // Channels are stopped only when this release drops the last reference, before the bank frees
    // the data they may read.
    if (entry->header.referenceCount <= 1) quarls::StopEntryChannels(app, handle);
    const int32_t left = quarls::ReleaseBankItem(app, quarls::kBankSounds, handle);
    return left > 0 ? left : 0;
}

int32_t FindSound(AppRecord* app, int32_t kind, const wchar_t* name) {
    return quarls::Find(app, kind, name);
}

int32_t FindSoundA(AppRecord* app, int32_t kind, const char* name) {
    // Refused here because WideName would turn a null name into an empty one.
    return name ? quarls::Find(app, kind, quarls::WideName(name).c_str()) : 0;
}

int32_t GetSoundData(AppRecord* app, int32_t handle, void* out) {
    SoundEntry* entry = SoundEntryOf(app, handle);
    if (!entry) return 0;
    // The buffer must hold the whole data size; a null `out` only measures.
    if (out && entry->header.dataSize > 0)
        std::memcpy(out, quarls::SoundDataOf(entry), size_t(entry->header.dataSize));
    return entry->header.dataSize;
}

void* GetSoundDataPointer(AppRecord* app, int32_t handle) {
    SoundEntry* entry = SoundEntryOf(app, handle);
    return entry ? quarls::SoundDataOf(entry) : nullptr;
}

int32_t GetSoundInfo(AppRecord* app, int32_t handle, SoundInfo* out) {
    return quarls::Describe(app, handle, out, false);
}

int32_t GetSoundInfoW(AppRecord* app, int32_t handle, SoundInfo* out) {
    return quarls::Describe(app, handle, out, true);
}

int32_t GetSoundName(AppRecord* app, int32_t handle, char* buffer, int32_t capacity) {
    SoundEntry* entry = SoundEntryOf(app, handle);
    // With no entry the buffer still gets an empty string when it has room, and the result is 0.
    if (!entry) return quarls::CopyName(std::string(), buffer, capacity), 0;
    return quarls::CopyName(quarls::AnsiName(entry->name), buffer, capacity);
}

int32_t GetSoundNameW(AppRecord* app, int32_t handle, wchar_t* buffer, int32_t capacity) {
    SoundEntry* entry = SoundEntryOf(app, handle);
    if (!entry) return quarls::CopyName(std::wstring(), buffer, capacity), 0;
    return quarls::CopyName(std::wstring(entry->name), buffer, capacity);
}

int32_t AddSoundReference(AppRecord* app, int32_t handle) {
    return app ? quarls::AddBankReference(app, quarls::kBankSounds, handle) : 0;
}

int32_t SetSoundKind(AppRecord* app, int32_t handle, int32_t kind) {
    SoundEntry* entry = SoundEntryOf(app, handle);
    if (!entry) return 0;
    // Only the kind bits change; the kind is masked, so bits outside SOUND_KIND_MASK are dropped
    // rather than refused.
    entry->flags = (entry->flags & ~uint32_t(quarls::SOUND_KIND_MASK)) |
                   (uint32_t(kind) & quarls::SOUND_KIND_MASK);
    return 1;
}
