// Buffered file reads against a plain ReadFile loop on the same file, for
// requests of 1 B, 4 B, 4 KiB and 64 KiB. Prints a table of MB/s and the
// ratio (buffered / ReadFile). Windows program: build it against quarls.dll
// and run it under wine64. The file is read once first so both sides read
// from the system's cache; each figure is the best of three runs.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "io/input_file.h"
#include "bench/win/bench_clock.h"

namespace {

constexpr uint32_t kFileSize = 64u << 20;

// Small requests cost one system call each with ReadFile: read less of the
// file for them so a run stays short.
uint32_t VolumeFor(uint32_t request) {
    if (request == 1) return 2u << 20;
    if (request == 4) return 8u << 20;
    return kFileSize;
}

uint32_t Checksum(const std::vector<uint8_t>& chunk, uint32_t n) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; i += 64) sum += chunk[i];
    return sum;
}

double BufferedRun(const std::wstring& path, uint32_t request, uint32_t volume, uint32_t* sum) {
    std::vector<uint8_t> chunk(request);
    CInputBufFile f;
    if (f.Open(path.c_str()) != FILE_OK) return 0;
    double start = Seconds();
    for (uint32_t done = 0; done < volume; done += request) {
        if (f.Read(chunk.data(), request) != FILE_OK) return 0;
        *sum += Checksum(chunk, request);
    }
    return Seconds() - start;
}

double ReadFileRun(const std::wstring& path, uint32_t request, uint32_t volume, uint32_t* sum) {
    std::vector<uint8_t> chunk(request);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    double start = Seconds();
    for (uint32_t done = 0; done < volume; done += request) {
        DWORD got = 0;
        if (!ReadFile(h, chunk.data(), request, &got, nullptr) || got != request) {
            CloseHandle(h);
            return 0;
        }
        *sum += Checksum(chunk, request);
    }
    double elapsed = Seconds() - start;
    CloseHandle(h);
    return elapsed;
}

template <class Run>
double BestMBs(Run run, const std::wstring& path, uint32_t request, uint32_t* sum) {
    uint32_t volume = VolumeFor(request);
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        double t = run(path, request, volume, sum);
        if (t <= 0) return 0;
        double mbs = volume / t / 1e6;
        if (mbs > best) best = mbs;
    }
    return best;
}

}  // namespace

int main() {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + L"quarls_io_read_bench.bin";
    {
        std::vector<uint8_t> block(1u << 20);
        for (uint32_t i = 0; i < block.size(); ++i) block[i] = uint8_t(7 * i + 3);
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "cannot create %ls\n", path.c_str());
            return 1;
        }
        for (uint32_t done = 0; done < kFileSize; done += uint32_t(block.size())) {
            DWORD n = 0;
            WriteFile(h, block.data(), DWORD(block.size()), &n, nullptr);
        }
        CloseHandle(h);
    }
    uint32_t sum = 0;
    BestMBs(ReadFileRun, path, 65536, &sum);  // warm the cache

    std::printf("%-10s %16s %16s %8s\n", "request", "buffered MB/s", "ReadFile MB/s", "ratio");
    int status = 0;
    for (uint32_t request : {1u, 4u, 4096u, 65536u}) {
        double buffered = BestMBs(BufferedRun, path, request, &sum);
        double plain = BestMBs(ReadFileRun, path, request, &sum);
        if (buffered <= 0 || plain <= 0) status = 1;
        std::printf("%-10u %16.1f %16.1f %8.2f\n", request, buffered, plain,
                    plain > 0 ? buffered / plain : 0.0);
    }
    std::printf("(checksum %08x)\n", sum);
    DeleteFileW(path.c_str());
    return status;
}
