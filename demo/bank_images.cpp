// The demo's bank images: generated sprites enter an application's bank in
// every stored form (plain rows, the run-length form, an LZ4 body, with and
// without an alpha plane) and as a packed bitmap; shared copies are counted;
// every image is drawn through an image surface onto the frame's surface,
// keyed and opaque, with ink effects; one goes back out as a packed bitmap.
#include "demo/bank_images.h"

#include <cstdio>
#include <vector>

#include "frame/app_bank.h"
#include "images/bank_images.h"
#include "images/driver_images.h"
#include "images/image_info.h"
#include "images/packed_dibs.h"
#include "surface/surface.h"

namespace demo {

namespace {

constexpr int kSprite = 40;
constexpr uint32_t kKey = 0xFF00FF;  // magenta, red in the low byte

// A round sprite at 32 bits (blue, green, red, 0) on the key colour, and an
// alpha plane that fades it out towards the rim.
std::vector<uint8_t> SpritePixels(uint32_t tint, std::vector<uint8_t>* alpha) {
    std::vector<uint8_t> pixels(size_t(kSprite) * kSprite * 4);
    if (alpha) alpha->assign(size_t(kSprite) * kSprite, 0);
    const int r = kSprite / 2;
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kSprite + x) * 4];
            const int dx = x - r, dy = y - r, d2 = dx * dx + dy * dy;
            const bool inside = d2 < r * r;
            const uint32_t rgb = inside ? (tint ^ uint32_t((x * 5) << 8 | y * 5)) & 0xFFFFFF : kKey;
            p[0] = uint8_t(rgb >> 16);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb);
            if (alpha && inside)
                (*alpha)[size_t(y) * kSprite + x] = uint8_t(255 - d2 * 255 / (r * r));
        }
    return pixels;
}

struct Added {
    const char* what;
    int32_t id;
};

}  // namespace

int ShowBankImages(AppRecord* app, cSurface& target) {
    int failed = 0;
    auto report = [&](const char* what, bool ok) {
        std::printf("  %-58s %s\n", what, ok ? "yes" : "FAILED");
        failed += ok ? 0 : 1;
    };
    constexpr uint32_t kSource32 = 8;  // depth code of the generated pixels
    constexpr uint32_t kShare = ADD_IMAGE_SHARE, kLz4 = ADD_IMAGE_KEEP_COMPRESSED;
    constexpr uint32_t kRunLength = ADD_IMAGE_STORE_RUNLENGTH, kAlpha = ADD_IMAGE_ALPHA;

    std::vector<uint8_t> alpha;
    const std::vector<uint8_t> plain = SpritePixels(0x3080C0, nullptr);
    std::vector<uint8_t> withAlpha = SpritePixels(0xC04020, &alpha);
    withAlpha.insert(withAlpha.end(), alpha.begin(), alpha.end());

    const Added added[] = {
        {"plain",
         AddImage(app, kSprite, kSprite, 20, 20, 0, 0, kKey, kSource32, plain.data(), nullptr)},
        {"run-length", AddImage(app, kSprite, kSprite, 20, 20, 0, 0, kKey, kSource32 | kRunLength,
                                plain.data(), nullptr)},
        {"LZ4", AddImage(app, kSprite, kSprite, 20, 20, 0, 0, kKey, kSource32 | kLz4, plain.data(),
                         nullptr)},
        {"alpha plane", AddImage(app, kSprite, kSprite, 20, 20, 0, 0, kKey, kSource32 | kAlpha,
                                 withAlpha.data(), nullptr)},
        {"alpha plane, LZ4", AddImage(app, kSprite, kSprite, 20, 20, 0, 0, kKey,
                                      kSource32 | kAlpha | kLz4, withAlpha.data(), nullptr)},
    };
    std::printf("Bank images (display depth code %d):\n", int(app->displayMode & 0xF));
    for (const Added& a : added) {
        ImageInfo stored{};
        GetImageInfo(app, a.id, &stored);
        char line[96];
        std::snprintf(line, sizeof(line), "added %s as image %d (entry flags 0x%02X)", a.what,
                      int(a.id), unsigned(stored.imageFlags));
        report(line, a.id > 0);
    }

    // The same pixels added twice with sharing give one image counted twice.
    const int32_t first = AddImage(app, kSprite, kSprite, 0, 0, 0, 0, kKey, kSource32 | kShare,
                                   plain.data(), nullptr);
    const int32_t second = AddImage(app, kSprite, kSprite, 0, 0, 0, 0, kKey, kSource32 | kShare,
                                    plain.data(), nullptr);
    ImageInfo info{};
    GetImageInfo(app, first, &info);
    report("shared copy: one image, two references",
           first > 0 && second == first && info.referenceCount == 2);

    // The scene, the picture the demo saves, taken in as a packed bitmap
    // before the images are drawn over it.
    const int32_t sceneBytes = target.GetDIBSize();
    std::vector<uint8_t> sceneDib(sceneBytes > 0 ? size_t(sceneBytes) : 0);
    auto* sceneInfo = reinterpret_cast<BITMAPINFO*>(sceneDib.data());
    const bool packedScene =
        sceneBytes > 0 &&
        target.ToDIB(sceneInfo,
                     sceneDib.data() + cSurface::GetDIBHeaderSize(target.impl->bitsPerPixel), 0);
    const int32_t sceneId = packedScene ? AddImageFromDIB(app, nullptr, sceneInfo, 0, 0) : 0;
    ImageInfo sceneInfoRecord{};
    GetImageInfo(app, sceneId, &sceneInfoRecord);
    char sceneLine[96];
    std::snprintf(sceneLine, sizeof(sceneLine), "the scene's bitmap added as image %d (%dx%d)",
                  int(sceneId), int(sceneInfoRecord.width), int(sceneInfoRecord.height));
    report(sceneLine, sceneId > 0 && sceneInfoRecord.width == target.impl->width);

    // Each image drawn through its image surface, keyed, opaque and blended.
    int x = 4;
    for (const Added& a : added) {
        cSurface image;
        bool drawn = GetImageSurface(app, a.id, &image, 0) != 0;
        if (drawn) {
            cSurfaceImplementation* s = image.impl;
            drawn = s->Blit(target.impl, x, 4, 0, 0, kSprite, kSprite, BLIT_TRANSPARENT, 0, 0, 0) &&
                    s->Blit(target.impl, x, 48, 0, 0, kSprite, kSprite, BLIT_OPAQUE, 0, 0, 0) &&
                    s->Blit(target.impl, x, 92, 0, 0, kSprite, kSprite, BLIT_TRANSPARENT, 1, 64, 0);
            ReleaseImageSurface(&image);
        }
        char line[96];
        std::snprintf(line, sizeof(line), "%s image drawn keyed, opaque and blended", a.what);
        report(line, drawn);
        x += kSprite + 4;
    }

    // One image out as a packed bitmap and back in.
    const int32_t dibSize = ExportImageToDIB(app, added[0].id, 0, nullptr);
    std::vector<uint8_t> dib(dibSize > 0 ? size_t(dibSize) : 0);
    auto* packed = reinterpret_cast<BITMAPINFO*>(dib.data());
    const bool exported = dibSize > 0 && ExportImageToDIB(app, added[0].id, 0, packed) != 0;
    ImageInfo hotSpot{};
    const int32_t back = exported ? AddImageFromDIB(app, &hotSpot, packed, kKey, 0) : 0;
    char line[96];
    std::snprintf(line, sizeof(line), "image out as a %d-byte packed bitmap and back as image %d",
                  int(dibSize), int(back));
    report(line, exported && back > 0);
    return failed;
}

}  // namespace demo
