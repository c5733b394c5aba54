// Shared fixtures of the stream tests: a private temporary folder and
// generated files whose byte i is (7i + 3) & 0xFF.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace iotest {

// The uint8_t cast keeps only the low byte of 7i + 3, so the pattern repeats every 256 bytes; for
// i = 37, 7·37 + 3 = 262 gives 6.
inline uint8_t PatternByte(uint32_t i) { return static_cast<uint8_t>(7 * i + 3); }

// from shifts the pattern so a slice starting at file offset from matches a whole pattern file
// there; Pattern(3, 1) gives 10, 17, 24.
inline std::vector<uint8_t> Pattern(uint32_t size, uint32_t from = 0) {
    std::vector<uint8_t> v(size);
    for (uint32_t i = 0; i < size; ++i) v[i] = PatternByte(from + i);
    return v;
}

// A folder of its own under the system's temporary folder, removed with
// everything in it at the end of each test.
class TempDir {
public:
    TempDir() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        // The static counter is shared by every TempDir in the process and the process id differs
        // between processes, so each instance gets its own folder name.
        static int serial = 0;
        path_ = std::wstring(base) + L"quarls_io_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(++serial);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TempDir() {
        WIN32_FIND_DATAW found;
        // Only entries directly in the folder are deleted; the wildcard also matches the . and ..
        // entries, which are skipped.
        HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = found.cFileName;
                if (name != L"." && name != L"..") DeleteFileW((path_ + L"\\" + name).c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(path_.c_str());
    }
    std::wstring File(const wchar_t* name) const { return path_ + L"\\" + name; }
    std::string FileA(const char* name) const {
        std::string narrow(path_.begin(), path_.end());  // the folder name is plain ASCII
        return narrow + "\\" + name;
    }

private:
    std::wstring path_;
};

// CREATE_ALWAYS truncates an existing file, so afterwards the file holds exactly bytes. ASSERT_*
// in a void helper returns from the helper only, not from the calling test.
inline void WriteWholeFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // An empty vector skips WriteFile, so written stays 0 and the final check still passes for an
    // empty file.
    if (!bytes.empty()) WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(h);
    // Checked after CloseHandle, so a short write does not leave the handle open when the
    // assertion returns.
    ASSERT_EQ(written, bytes.size());
}

inline std::vector<uint8_t> ReadWholeFile(const std::wstring& path) {
    // The share flags let this open a file that another handle still holds open for writing.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<uint8_t> bytes;
    // A file that cannot be opened reads as empty.
    if (h == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size;
    GetFileSizeEx(h, &size);
    bytes.resize(size_t(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty()) ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    CloseHandle(h);
    // Trimmed to the count ReadFile reported, so a short or failed read returns only the bytes
    // actually read.
    bytes.resize(got);
    return bytes;
}

inline HANDLE OpenForReading(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Moving by 0 from FILE_CURRENT returns the current position; with no high-part pointer only the
// low 32 bits come back.
inline uint32_t FilePointer(HANDLE h) { return SetFilePointer(h, 0, nullptr, FILE_CURRENT); }

}  // namespace iotest
