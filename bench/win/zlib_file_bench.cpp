// The library's zlib file wrappers against direct zlib calls on the same
// 4 MiB: a compressed file inflated into memory and a file deflated into
// another, each through the generic stream entry points (every chunk copied
// through work buffers) and through the file wrappers. The direct side reads the whole file with one
// ReadFile and makes one zlib call, the best a caller can do. Prints MB/s of
// uncompressed data and the ratio (library / direct); every result is
// checked against the data first. Windows program: build it against
// quarls.dll (whose zlib the direct side calls too) and run it under wine64.
// Each figure is the best of three timed runs.
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/win/bench_clock.h"
#include "core/memory_blocks.h"
#include "io/compressed_stream.h"
#include "io/input_file.h"
#include "io/output_file.h"

namespace {

// 4 MiB of mixed text-like and noisy bytes: compressible, not trivially (as
// the native compression benchmark).
std::vector<uint8_t> Data() {
    std::vector<uint8_t> d(4u << 20);
    uint32_t seed = 12345;
    for (size_t i = 0; i < d.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        d[i] = (i / 64) % 3 == 0 ? uint8_t(seed >> 24) : uint8_t("quarls sample text "[i % 19]);
    }
    return d;
}

bool WriteWhole(const std::wstring& path, const void* data, uint32_t size) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    const bool ok = WriteFile(h, data, size, &n, nullptr) && n == size;
    CloseHandle(h);
    return ok;
}

HANDLE OpenRead(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE OpenWrite(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::vector<uint8_t> ReadWhole(const std::wstring& path) {
    std::vector<uint8_t> out;
    HANDLE h = OpenRead(path);
    if (h == INVALID_HANDLE_VALUE) return out;
    out.resize(GetFileSize(h, nullptr));
    DWORD n = 0;
    if (!ReadFile(h, out.data(), DWORD(out.size()), &n, nullptr) || n != out.size()) out.clear();
    CloseHandle(h);
    return out;
}

// One zlib call each way, through the functions the library exports.
// Room for any deflate output of `size` bytes: zlib's own bound, rounded up.
uint32_t DeflateBound(uint32_t size) { return size + size / 1024 + 64; }

bool DeflateOnce(const uint8_t* in, uint32_t size, std::vector<uint8_t>* out) {
    z_stream z{};
    if (deflateInit(&z, 6) != Z_OK) return false;
    out->resize(DeflateBound(size));
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = size;
    z.next_out = out->data();
    z.avail_out = uInt(out->size());
    const bool ok = deflate(&z, Z_FINISH) == Z_STREAM_END;
    out->resize(z.total_out);
    deflateEnd(&z);
    return ok;
}

bool InflateOnce(const uint8_t* in, uint32_t size, uint8_t* out, uint32_t capacity) {
    z_stream z{};
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = size;
    if (inflateInit(&z) != Z_OK) return false;
    z.next_out = out;
    z.avail_out = capacity;
    const bool ok = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_out == 0;
    inflateEnd(&z);
    return ok;
}

// One run: false when it fails or its result is wrong.
using Run = std::function<bool()>;

// MB/s of `bytes` (best of three, each at least 0.2 s), 0 when a run fails.
double BestMBs(const Run& run, uint32_t bytes) {
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        int rounds = 0;
        const double start = Seconds();
        double elapsed = 0;
        do {
            if (!run()) return 0;
            ++rounds;
            elapsed = Seconds() - start;
        } while (elapsed < 0.2);
        best = std::max(best, double(bytes) * rounds / elapsed / 1e6);
    }
    return best;
}

}  // namespace

int main() {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring packedPath = std::wstring(folder) + L"quarls_zlib_bench.z";
    const std::wstring rawPath = std::wstring(folder) + L"quarls_zlib_bench.raw";
    const std::wstring outPath = std::wstring(folder) + L"quarls_zlib_bench.out";

    const std::vector<uint8_t> data = Data();
    const uint32_t size = uint32_t(data.size());
    std::vector<uint8_t> packed;
    if (!DeflateOnce(data.data(), size, &packed)) return 1;
    if (!WriteWhole(packedPath, packed.data(), uint32_t(packed.size())) ||
        !WriteWhole(rawPath, data.data(), size)) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }

    // The output in a heap block of exactly the data's size: the wrappers
    // bound their output by it.
    uint8_t* dest = nullptr;
    if (!MemAlloc(size, &dest)) return 1;
    std::vector<uint8_t> whole(packed.size());
    auto same = [&]() { return std::equal(data.begin(), data.end(), dest); };
    auto inflateWith = [&](const std::wstring& path, auto call) {
        return [&, path, call]() {
            HANDLE in = OpenRead(path);
            if (in == INVALID_HANDLE_VALUE) return false;
            const bool ok = call(in) == FILE_OK;
            CloseHandle(in);
            return ok;
        };
    };
    const Run streams = inflateWith(packedPath, [&](HANDLE in) {
        CInputBufFile reader;
        if (uint32_t code = reader.Attach(in)) return code;
        COutputMemFile writer;
        writer.Attach(dest, size);
        return DecompressStream(&writer, &reader, uint32_t(packed.size()));
    });
    const Run toMemory = inflateWith(packedPath, [&](HANDLE in) {
        return DecompressFileToMemory(dest, in, uint32_t(packed.size()));
    });
    const Run directInflate = inflateWith(packedPath, [&](HANDLE in) -> uint32_t {
        DWORD n = 0;
        if (!ReadFile(in, whole.data(), DWORD(whole.size()), &n, nullptr) || n != whole.size())
            return FILE_ERR_READ;
        return InflateOnce(whole.data(), uint32_t(whole.size()), dest, size) ? FILE_OK
                                                                             : FILE_ERR_DATA;
    });

    std::vector<uint8_t> raw(size), deflated;
    const Run compressStreams = [&]() {
        HANDLE in = OpenRead(rawPath), to = OpenWrite(outPath);
        bool ok = in != INVALID_HANDLE_VALUE && to != INVALID_HANDLE_VALUE;
        if (ok) {
            CInputBufFile reader;
            COutputBufFile writer;
            writer.Create(to, 4096);
            ok = reader.Attach(in) == FILE_OK &&
                 CompressStream(&writer, &reader, size, 6) == FILE_OK && writer.Flush() == FILE_OK;
        }
        if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
        if (to != INVALID_HANDLE_VALUE) CloseHandle(to);
        return ok;
    };
    const Run compressFile = [&]() {
        HANDLE in = OpenRead(rawPath), to = OpenWrite(outPath);
        const bool ok = in != INVALID_HANDLE_VALUE && to != INVALID_HANDLE_VALUE &&
                        CompressFileToFile(to, in, size, 6) == FILE_OK;
        if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
        if (to != INVALID_HANDLE_VALUE) CloseHandle(to);
        return ok;
    };
    const Run directDeflate = [&]() {
        HANDLE in = OpenRead(rawPath), to = OpenWrite(outPath);
        bool ok = in != INVALID_HANDLE_VALUE && to != INVALID_HANDLE_VALUE;
        DWORD n = 0;
        ok = ok && ReadFile(in, raw.data(), size, &n, nullptr) && n == size &&
             DeflateOnce(raw.data(), size, &deflated) &&
             WriteFile(to, deflated.data(), DWORD(deflated.size()), &n, nullptr) &&
             n == deflated.size();
        if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
        if (to != INVALID_HANDLE_VALUE) CloseHandle(to);
        return ok;
    };
    // Checked once before timing: the data back in memory, or in the file
    // the stream zlib makes in one call.
    auto inflated = [&](const Run& run) {
        std::fill(dest, dest + size, 0);
        return run() && same();
    };
    auto deflatedFile = [&](const Run& run) { return run() && ReadWhole(outPath) == packed; };

    std::printf("%-34s %12s %12s %8s\n", "work (4 MiB)", "library MB/s", "direct MB/s", "ratio");
    int status = 0;
    const struct {
        const char* name;
        const Run& library;
        const Run& direct;
        bool deflates;
    } rows[] = {
        {"inflate file -> memory (streams)", streams, directInflate, false},
        {"inflate file -> memory", toMemory, directInflate, false},
        {"deflate file -> file (streams)", compressStreams, directDeflate, true},
        {"deflate file -> file", compressFile, directDeflate, true},
    };
    for (const auto& row : rows) {
        const auto check = [&](const Run& run) {
            return row.deflates ? deflatedFile(run) : inflated(run);
        };
        if (!check(row.library) || !check(row.direct)) {
            std::printf("%-34s wrong result\n", row.name);
            status = 1;
            continue;
        }
        const double library = BestMBs(row.library, size), direct = BestMBs(row.direct, size);
        if (library <= 0 || direct <= 0) status = 1;
        std::printf("%-34s %12.1f %12.1f %8.2f\n", row.name, library, direct,
                    direct > 0 ? library / direct : 0.0);
    }
    for (const auto& path : {packedPath, rawPath, outPath}) DeleteFileW(path.c_str());
    MemFree(&dest);
    return status;
}
