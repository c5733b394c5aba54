/*
 * Makes MemAlloc copies of file names and converts between the ANSI and UTF-16 forms with the
 * library's code page. AnsiNameOf and WideNameOf fill the caller's empty slot on first request and
 * return the stored form afterwards.
 */
#include "io/file_names.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "core/memory_blocks.h"
#include "core/text_settings.h"

namespace quarls {

// The library's code page (0 is the system's ANSI code page).
uint32_t NameCodePage() { return LibraryCodePage(); }

char* CopyAnsiName(const char* name) {
    if (!name) return nullptr;
    size_t bytes = std::strlen(name) + 1;
    char* copy = nullptr;
    if (bytes > UINT32_MAX || !MemAlloc(static_cast<uint32_t>(bytes), &copy)) return nullptr;
    std::memcpy(copy, name, bytes);
    return copy;
}

wchar_t* CopyWideName(const wchar_t* name) {
    if (!name) return nullptr;
    size_t units = std::wcslen(name) + 1;
    wchar_t* copy = nullptr;
    if (units > UINT32_MAX / sizeof(wchar_t) ||
        !MemAlloc(static_cast<uint32_t>(units * sizeof(wchar_t)), &copy))
        return nullptr;
    std::memcpy(copy, name, units * sizeof(wchar_t));
    return copy;
}

wchar_t* WideFromAnsiName(const char* name) {
    if (!name) return nullptr;
    // Passing -1 as the length makes the measured count include the terminating zero. The second
    // call must fill exactly that many units or the block is dropped.
    int units = MultiByteToWideChar(NameCodePage(), 0, name, -1, nullptr, 0);
    if (units <= 0 || uint32_t(units) > UINT32_MAX / sizeof(wchar_t)) return nullptr;
    wchar_t* wide = nullptr;
    if (!MemAlloc(uint32_t(units) * uint32_t(sizeof(wchar_t)), &wide)) return nullptr;
    if (MultiByteToWideChar(NameCodePage(), 0, name, -1, wide, units) != units) {
        MemFree(&wide);
        return nullptr;
    }
    return wide;
}

const char* AnsiNameOf(char*& nameA, const wchar_t* nameW) {
    if (nameA || !nameW) return nameA;
    int ansiBytes = WideCharToMultiByte(NameCodePage(), 0, nameW, -1, nullptr, 0, nullptr, nullptr);
    if (ansiBytes <= 0) return nullptr;
    // Sizes are summed in 64 bits so they cannot wrap before the 32-bit check. For the name "ab"
    // in a single-byte code page, the block holds 3 ANSI bytes, then 6 wide bytes starting at
    // offset 3.
    uint64_t wideBytes = (uint64_t(std::wcslen(nameW)) + 1) * sizeof(wchar_t);
    uint64_t total = uint64_t(ansiBytes) + wideBytes;
    char* block = nullptr;
    if (total > UINT32_MAX || !MemAlloc(static_cast<uint32_t>(total), &block)) return nullptr;
    WideCharToMultiByte(NameCodePage(), 0, nameW, -1, block, ansiBytes, nullptr, nullptr);
    std::memcpy(block + ansiBytes, nameW, static_cast<size_t>(wideBytes));
    nameA = block;
    return nameA;
}

const wchar_t* WideNameOf(wchar_t*& nameW, const char* nameA) {
    if (!nameW && nameA) nameW = WideFromAnsiName(nameA);
    return nameW;
}

}  // namespace quarls
