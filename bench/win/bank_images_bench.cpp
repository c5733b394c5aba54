// Adding images to an application's bank: AddImage in MB/s of source pixels
// for every source depth x display depth (plain entries), then per stored
// form at 32 bits (plain, run-length, LZ4, byte runs); adding with sharing
// into a bank that already holds 1000 images; and GetBankItem lookups per
// second. Windows program: build it against quarls.dll and run it under
// wine64. Each figure is the best of three runs.
#include <windows.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/win/bench_clock.h"
#include "frame/app_bank.h"
#include "frame/application.h"
#include "images/bank_images.h"
#include "render/portable/image_entry.h"

namespace {

constexpr int kSide = 128;
constexpr int kDepthCodes[] = {3, 6, 7, 4, 8};
const char* const kDepthNames[] = {"8", "15", "16", "24", "32"};

// Sprite-like pixels of a depth code: spans of the key colour (0) between
// spans of noise, in rows of the image row size.
std::vector<uint8_t> Pixels(int code, uint32_t seed) {
    const int bits = quarls::ImageBitsOfDepthCode(code);
    const uint32_t row = *quarls::ImageRowBytes(kSide, bits);
    std::vector<uint8_t> data(size_t(row) * kSide, 0);
    std::mt19937 random(seed);
    const int bytes = (bits + 7) / 8;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; x += 8)
            if (random() % 2)
                for (int i = x * bytes; i < (x + 8) * bytes && i < int(row); ++i)
                    data[size_t(y) * row + i] = uint8_t(random() | 1);
    return data;
}

// Best of three: seconds for `count` calls of add().
template <class Add>
double Best(int count, Add add) {
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const double start = Seconds();
        for (int i = 0; i < count; ++i) add(i);
        const double t = Seconds() - start;
        if (t < best) best = t;
    }
    return best;
}

// MB/s of source bytes for adding one image `count` times, each release
// right after so the bank stays small.
double AddRate(AppRecord* app, const std::vector<uint8_t>& data, uint32_t flags, int count) {
    bool failed = false;
    const double t = Best(count, [&](int) {
        const int32_t id =
            AddImage(app, kSide, kSide, 0, 0, 0, 0, RGB(255, 0, 255), flags, data.data(), nullptr);
        if (id <= 0) failed = true;
        DeleteImage(app, id);
    });
    return failed ? -1 : double(data.size()) * count / t / 1e6;
}

void Cell(double rate) {
    if (rate < 0)
        std::printf(" %9s", "failed");
    else
        std::printf(" %9.0f", rate);
}

}  // namespace

int main() {
    AppRecord* app = CreateApplication(GetModuleHandleA(nullptr), nullptr);
    if (!app) {
        std::printf("bank images: no application\n");
        return 1;
    }

    std::printf("AddImage, plain entries, MB/s of source pixels (%dx%d images)\n", kSide, kSide);
    std::printf("%-12s", "source\\disp");
    for (const char* name : kDepthNames) std::printf(" %9s", name);
    std::printf("\n");
    for (int s = 0; s < 5; ++s) {
        const std::vector<uint8_t> data = Pixels(kDepthCodes[s], 1 + s);
        std::printf("%-12s", kDepthNames[s]);
        for (int d = 0; d < 5; ++d) {
            SetAppDisplayMode(app, uint32_t(kDepthCodes[d]));
            Cell(AddRate(app, data, uint32_t(kDepthCodes[s]), 200));
        }
        std::printf("\n");
    }

    // Stored forms at 32 bits from 32-bit pixels.
    SetAppDisplayMode(app, 8);
    const std::vector<uint8_t> data = Pixels(8, 9);
    std::printf("\nAddImage at 32 bits by stored form, MB/s of source pixels\n");
    const struct {
        const char* name;
        uint32_t flags;
    } forms[] = {
        {"plain", 8},
        {"run-length", 8 | ADD_IMAGE_STORE_RUNLENGTH},
        {"LZ4", 8 | ADD_IMAGE_KEEP_COMPRESSED},
    };
    for (const auto& form : forms) {
        std::printf("%-12s", form.name);
        Cell(AddRate(app, data, form.flags, 200));
        std::printf("\n");
    }
    // Byte runs of 4-byte pixels are not a coding mode: code the 32-bit rows
    // as runs of 1-byte pixels, which decode to the same bytes.
    std::vector<uint8_t> coded;
    for (size_t i = 0; i < data.size();) {
        size_t run = 1;
        while (i + run < data.size() && run < 127 && data[i + run] == data[i]) ++run;
        if (run >= 2) {
            coded.push_back(uint8_t(run));
            coded.push_back(data[i]);
        } else {
            coded.push_back(129);
            coded.push_back(data[i]);
        }
        i += run;
    }
    coded.push_back(0);
    std::printf("%-12s", "byte runs");
    const double t = Best(200, [&](int) {
        DeleteImage(app,
                    AddImage(app, kSide, kSide, 0, 0, 0, 0, 0, 8 | 0x100, coded.data(), nullptr));
    });
    Cell(double(data.size()) * 200 / t / 1e6);
    std::printf("   (%zu coded bytes)\n", coded.size());

    // Sharing into a bank of 1000 other images.
    std::vector<int32_t> ids;
    for (int i = 0; i < 1000; ++i) {
        const std::vector<uint8_t> other = Pixels(8, 100 + i);
        ids.push_back(AddImage(app, kSide, kSide, 0, 0, 0, 0, 0, 8, other.data(), nullptr));
    }
    const int32_t shared =
        AddImage(app, kSide, kSide, 0, 0, 0, 0, 0, 8 | ADD_IMAGE_SHARE, data.data(), nullptr);
    const double shareTime = Best(200, [&](int) {
        const int32_t id =
            AddImage(app, kSide, kSide, 0, 0, 0, 0, 0, 8 | ADD_IMAGE_SHARE, data.data(), nullptr);
        if (id == shared) DeleteImage(app, id);  // drop the reference just taken
    });
    std::printf("\nAddImage with sharing into a bank of 1000 images: %.0f adds/s\n",
                200 / shareTime);

    volatile uintptr_t sink = 0;
    const int lookups = 1000000;
    const double lookupTime = Best(lookups, [&](int i) {
        sink = sink + uintptr_t(GetBankItem(app, 0, ids[size_t(i) % ids.size()]));
    });
    std::printf("GetBankItem: %.1f million lookups/s\n", lookups / lookupTime / 1e6);

    DestroyApplication(app);
    return 0;
}
