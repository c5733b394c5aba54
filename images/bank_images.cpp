#include "images/bank_images.h"

#include <cstring>
#include <new>

#include "core/memory_blocks.h"
#include "frame/app_bank.h"
#include "images/driver_images.h"
#include "images/image_info.h"
#include "io/portable/lz4_blocks.h"
#include "render/image_surface.h"
#include "render/portable/bitmap_format.h"
#include "render/portable/image_entry.h"
#include "surface/shared_palette.h"
#include "surface/surface.h"
#include "surface/surface_impl.h"

namespace {

using quarls::ImageEntryHeader;
using quarls::ImageSourcePlan;
using quarls::PreparedImageSource;

constexpr int32_t kDisplayCode8 = 3;
constexpr int32_t kDisplayCode15 = 6;
constexpr int32_t kDisplayCode16 = 7;
constexpr int kCompressionLevel = 1;

const quarls::BankAllocator kProcessHeap{quarls::HeapBlock, MemFreeBlock};

int32_t DisplayCodeOf(const AppRecord* app) { return app->displayMode & APP_MODE_DEPTH_MASK; }

ImageEntryHeader* EntryOf(AppRecord* app, int32_t id) {
    return const_cast<ImageEntryHeader*>(quarls::FindImageEntry(app, id));
}

uint8_t* DataOf(ImageEntryHeader* entry) {
    return reinterpret_cast<uint8_t*>(entry) + quarls::kImageEntryHeaderSize;
}

// The transparent colour as the display shows it: at 8 bits the colour of
// the palette entry it is drawn with, at 15 and 16 bits without the bits
// those depths drop.
uint32_t ReduceToDisplay(const AppRecord* app, uint32_t rgb) {
    if (rgb == 0) return 0;
    switch (DisplayCodeOf(app)) {
        case kDisplayCode8: {
            if (!app->palette) return rgb;
            const int32_t index = GetPaletteIndex(app->palette, rgb);
            const PALETTEENTRY& e = app->palette->entries[index & 0xFF];
            return uint32_t(e.peRed) | uint32_t(e.peGreen) << 8 | uint32_t(e.peBlue) << 16;
        }
        case kDisplayCode15: return rgb & 0xF8F8F8;
        case kDisplayCode16: return rgb & 0xF8FCF8;
        default: return rgb;
    }
}

// A new zero-filled entry of dataSize bytes with its header written; the
// hot spot, action point and checksum come last.
int32_t NewEntry(AppRecord* app, const ImageSourcePlan& plan, uint32_t dataSize,
                 uint32_t imageFlags, uint32_t addFlags, uint32_t transparentRgb) {
    uint32_t allocFlags = quarls::BANK_ALLOC_ZEROED;
    if (addFlags & quarls::ADD_IMAGE_AFTER_LAST) allocFlags |= quarls::BANK_ALLOC_AFTER_LAST;
    const int32_t id = quarls::AddBankItem(app, quarls::kBankImages, quarls::kImageEntryHeaderSize,
                                           int32_t(dataSize), allocFlags, nullptr);
    ImageEntryHeader* entry = id ? EntryOf(app, id) : nullptr;
    if (!entry) return 0;
    entry->width = plan.width;
    entry->height = plan.height;
    entry->depthCode = plan.displayCode;
    entry->flags = imageFlags;
    entry->transparentColor = transparentRgb;
    entry->reserved = 0;
    return id;
}

uint32_t AlphaFlag(uint32_t addFlags) {
    return (addFlags & quarls::ADD_IMAGE_ALPHA) ? uint32_t(quarls::IMAGE_ALPHA) : 0u;
}

// The data goes into the entry as it is: a kept compressed body, a
// run-length block, or rows at the display depth followed by the alpha
// plane; without data the entry stays zero-filled.
int32_t StoreDirect(AppRecord* app, const ImageSourcePlan& plan, const PreparedImageSource& source,
                    uint32_t flags, uint32_t transparentRgb) {
    if (source.keptBody) {
        uint32_t imageFlags = quarls::IMAGE_LZ4 | AlphaFlag(flags);
        if (flags & quarls::ADD_IMAGE_RGBA) imageFlags |= quarls::IMAGE_RGBA;
        if (flags & quarls::ADD_IMAGE_BGRA) imageFlags |= quarls::IMAGE_ALPHA_IN_PIXELS;
        const int32_t id =
            NewEntry(app, plan, source.keptBodyBytes, imageFlags, flags, transparentRgb);
        if (id) std::memcpy(DataOf(EntryOf(app, id)), source.keptBody, source.keptBodyBytes);
        return id;
    }
    const uint32_t imageFlags =
        (plan.storeRunLength ? uint32_t(quarls::IMAGE_RUNLENGTH) : 0u) | AlphaFlag(flags);
    const uint32_t pixelBytes = plan.storeRunLength ? source.pixelBytes : plan.entryPixelBytes;
    const int32_t id =
        NewEntry(app, plan, pixelBytes + plan.alphaBytes, imageFlags, flags, transparentRgb);
    if (!id || !source.pixels) return id;
    uint8_t* data = DataOf(EntryOf(app, id));
    std::memcpy(data, source.pixels, pixelBytes);
    if (source.alpha) std::memcpy(data + pixelBytes, source.alpha, plan.alphaBytes);
    return id;
}

// The palette an 8-bit source is read with: the application's, or on a
// deeper display a caller's 256-entry logical palette.
class SourcePalette {
public:
    SourcePalette(AppRecord* app, const ImageSourcePlan& plan, const void* argument)
        : palette_(app->palette) {
        if (!argument || quarls::ImageBitsOfDepthCode(plan.storedSourceCode) != 8 ||
            quarls::ImageBitsOfDepthCode(plan.displayCode) == 8)
            return;
        const auto* logical = static_cast<const LOGPALETTE*>(argument);
        if (logical->palVersion != 0x300 || logical->palNumEntries != 256) return;
        owned_ = GetSharedPalette(logical);
        if (owned_) palette_ = owned_;
    }
    ~SourcePalette() {
        if (owned_) ReleasePalette(owned_);
    }
    SourcePalette(const SourcePalette&) = delete;
    SourcePalette& operator=(const SourcePalette&) = delete;
    SharedPalette* get() const { return palette_; }

private:
    SharedPalette* palette_;
    SharedPalette* owned_ = nullptr;
};

// A block from the process heap, freed with its owner.
struct HeapBlock {
    uint8_t* bytes = nullptr;
    ~HeapBlock() { MemFree(&bytes); }
};

// Draws the source into the entry of `id` at the display depth, then
// premultiplies and remaps as asked. With the run-length form asked for,
// the converted pixels are also encoded into `runs` (left empty when the
// encoder gives no size). False when the pixels could not be drawn or no
// block could be had for their runs.
bool DrawIntoEntry(AppRecord* app, int32_t id, const ImageSourcePlan& plan,
                   const PreparedImageSource& source, uint32_t flags, uint32_t transparentRgb,
                   const void* paletteArgument, HeapBlock* runs, uint32_t* runBytes) {
    ImageEntryHeader* entry = EntryOf(app, id);
    if (source.alpha)
        std::memcpy(DataOf(entry) + plan.entryPixelBytes, source.alpha, plan.alphaBytes);

    const SourcePalette palette(app, plan, paletteArgument);
    cImageSurface from(app->displayMode, app->palette);
    from.SetImageFormat(quarls::ImageBitsOfDepthCode(plan.storedSourceCode), palette.get());
    from.SetPixels(plan.width, plan.height, transparentRgb, const_cast<uint8_t*>(source.pixels),
                   nullptr, source.runLength);
    cImageSurface to(app->displayMode, app->palette, entry);
    if (!to.pixelMemory ||
        !from.Blit(&to, 0, 0, 0, 0, plan.width, plan.height, BLIT_OPAQUE, 0, 0, BLIT_WITH_ALPHA))
        return false;
    if (flags & quarls::ADD_IMAGE_PREMULTIPLY) to.PremultiplyAlpha();
    if (paletteArgument && plan.displayCode == kDisplayCode8 &&
        plan.storedSourceCode == quarls::kIndexedSourceCode)
        to.RemapIndices(static_cast<const uint8_t*>(paletteArgument));
    if (!plan.storeRunLength) return true;

    uint32_t sizes[3] = {};
    const int32_t total = to.GetRunLengthSize(sizes);
    if (total <= 0) return true;
    if (!MemAlloc(uint32_t(total) + 16, &runs->bytes)) return false;
    std::memcpy(runs->bytes, sizes, sizeof sizes);
    to.WriteRunLength(runs->bytes);
    *runBytes = uint32_t(total);
    return true;
}

// Replaces the entry's data by one LZ4 block under the same id: a word with
// the unpacked size, then the block. Nothing changes when that fails.
void Compress(AppRecord* app, int32_t id) {
    const ImageEntryHeader* entry = EntryOf(app, id);
    const uint32_t size = uint32_t(entry->dataSize);
    const uint32_t worst = quarls::Lz4WorstCaseSize(size);
    const uint64_t capacity = uint64_t(quarls::kImageEntryHeaderSize) + 4 + worst;
    HeapBlock item;
    if (worst == 0 || capacity > quarls::kSizeLimit || !MemAlloc(uint32_t(capacity), &item.bytes))
        return;
    std::memcpy(item.bytes, entry, quarls::kImageEntryHeaderSize);
    std::memcpy(item.bytes + quarls::kImageEntryHeaderSize, &size, 4);
    const int packed = quarls::Lz4CompressBlock(
        reinterpret_cast<const uint8_t*>(entry) + quarls::kImageEntryHeaderSize, size,
        kCompressionLevel, item.bytes + quarls::kImageEntryHeaderSize + 4, worst, nullptr);
    if (packed <= 0) return;
    const int32_t dataSize = packed + 4;
    if (!quarls::SetBankItem(app, quarls::kBankImages, id, quarls::kImageEntryHeaderSize, dataSize,
                             0, item.bytes))
        return;
    ImageEntryHeader* made = EntryOf(app, id);
    made->dataSize = dataSize;
    made->flags |= quarls::IMAGE_LZ4;
}

// Converts the source into a new entry at the display depth; then the
// run-length form (a new entry, a new id) or compression (the same id) as
// asked. 0 when the entry cannot be made or filled.
int32_t StoreConverted(AppRecord* app, const ImageSourcePlan& plan,
                       const PreparedImageSource& source, uint32_t flags, uint32_t transparentRgb,
                       const void* paletteArgument) {
    int32_t id = NewEntry(app, plan, plan.entryPixelBytes + plan.alphaBytes, AlphaFlag(flags),
                          flags, transparentRgb);
    if (!id) return 0;
    HeapBlock runs;
    uint32_t runBytes = 0;
    if (!DrawIntoEntry(app, id, plan, source, flags, transparentRgb, paletteArgument, &runs,
                       &runBytes)) {
        DeleteImage(app, id);
        return 0;
    }
    if (plan.storeRunLength && runBytes) {
        DeleteImage(app, id);
        id = NewEntry(app, plan, runBytes, quarls::IMAGE_RUNLENGTH, flags, transparentRgb);
        if (!id) return 0;
        std::memcpy(DataOf(EntryOf(app, id)), runs.bytes, runBytes);
    }
    if (plan.keepCompressed) Compress(app, id);
    return id;
}

void WriteChecksum(ImageEntryHeader* entry) {
    entry->checksum = quarls::BankChecksum(reinterpret_cast<const uint8_t*>(entry) + 16,
                                           size_t(entry->dataSize) + 40);
}

// With sharing asked for, an identical image already in the table gets one
// more reference and the new one goes.
int32_t ShareIdentical(AppRecord* app, int32_t id) {
    const int32_t existing = quarls::FindBankDuplicate(app, quarls::kBankImages, EntryOf(app, id));
    if (!existing) return id;
    quarls::AddBankReference(app, quarls::kBankImages, existing);
    quarls::ReleaseBankItem(app, quarls::kBankImages, id);
    return existing;
}

}  // namespace

int32_t AddImage(AppRecord* app, int32_t width, int32_t height, int32_t hotSpotX, int32_t hotSpotY,
                 int32_t actionPointX, int32_t actionPointY, uint32_t transparentRgb,
                 uint32_t flags, const void* data, const void* palette) {
    if (!app) return 0;
    const std::optional<ImageSourcePlan> plan =
        quarls::PlanImageSource(uint16_t(width), uint16_t(height), flags, DisplayCodeOf(app),
                                data != nullptr, palette != nullptr);
    if (!plan) return 0;
    const uint32_t colour = ReduceToDisplay(app, transparentRgb);
    PreparedImageSource source(kProcessHeap);
    if (data &&
        !quarls::PrepareImageSource(*plan, flags, static_cast<const uint8_t*>(data), SIZE_MAX,
                                    colour, uint8_t(app->paletteColorCount), &source))
        return 0;
    const int32_t id = plan->directStore
                           ? StoreDirect(app, *plan, source, flags, colour)
                           : StoreConverted(app, *plan, source, flags, colour, palette);
    if (!id) return 0;
    ImageEntryHeader* entry = EntryOf(app, id);
    entry->hotSpotX = int16_t(hotSpotX);
    entry->hotSpotY = int16_t(hotSpotY);
    entry->actionPointX = int16_t(actionPointX);
    entry->actionPointY = int16_t(actionPointY);
    entry->checksum = 0;
    if (data) WriteChecksum(entry);
    return (flags & quarls::ADD_IMAGE_SHARE) ? ShareIdentical(app, id) : id;
}

int32_t AddImageFromDIB(AppRecord* app, const ImageInfo* info, const BITMAPINFO* dib,
                        uint32_t transparentRgb, uint32_t flags) {
    if (!app || !dib) return 0;
    const BITMAPINFOHEADER& header = dib->bmiHeader;
    const int32_t width = header.biWidth;
    // A top-down DIB stores its height negative.
    const int32_t height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const int32_t displayCode = DisplayCodeOf(app);
    const int32_t bits = quarls::ImageBitsOfDepthCode(displayCode);

    cSurface* prototype = nullptr;
    if (!cSurface::GetSurfacePrototype(&prototype, bits, SURFACE_TYPE_MEMORY, 0) || !prototype)
        return 0;
    cSurface loaded;
    if (!loaded.Create(width, height, *prototype) || !loaded.IsValid()) return 0;
    loaded.SetPalette(app->palette, FALSE);
    // At 8 bits the DIB's indices are remapped to the application palette.
    const uint32_t loadFlags =
        displayCode == kDisplayCode8 ? uint32_t(cSurface::BITMAP_KEEP_PALETTE) : 0u;
    if (!loaded.LoadDIB(dib, nullptr, loadFlags)) return 0;

    const uint32_t addFlags = uint32_t(displayCode) | (flags & quarls::ADD_IMAGE_ALPHA);
    const int32_t id =
        AddImage(app, width, height, info ? info->hotSpotX : 0, info ? info->hotSpotY : 0,
                 info ? info->actionPointX : 0, info ? info->actionPointY : 0, transparentRgb,
                 addFlags, nullptr, nullptr);
    if (!id) return 0;
    {
        cSurface image;
        if (!GetImageSurface(app, id, &image, IMAGE_SURFACE_STORED)) {
            DeleteImage(app, id);
            return 0;
        }
        loaded.BlitTo(image);
        if (flags & quarls::ADD_IMAGE_ALPHA) {
            // The alpha plane lies right behind the DIB, whose size counts 16
            // bits as 15 unless the DIB gives its own masks.
            const int32_t dibBits = header.biBitCount == 16 && header.biCompression != BI_BITFIELDS
                                        ? 15
                                        : header.biBitCount;
            const int32_t dibBytes = quarls::DibBlockBytes(width, height, dibBits);
            uint8_t* alpha =
                image.impl->alphaFirstRow ? image.impl->alphaFirstRow : image.impl->CreateAlpha();
            if (dibBytes > 0 && alpha)
                std::memcpy(alpha, reinterpret_cast<const uint8_t*>(dib) + dibBytes,
                            size_t(image.impl->alphaPitch) * size_t(height));
        }
    }
    WriteChecksum(EntryOf(app, id));
    return (flags & quarls::ADD_IMAGE_SHARE) ? ShareIdentical(app, id) : id;
}

int32_t AddSharedImageFromDIB(AppRecord* app, const ImageInfo* info, const BITMAPINFO* dib) {
    return AddImageFromDIB(app, info, dib, 0, quarls::ADD_IMAGE_SHARE);
}

int32_t DeleteImage(AppRecord* app, int32_t id) {
    if (!app) return 0;
    const int32_t remaining = quarls::ReleaseBankItem(app, quarls::kBankImages, id);
    if (remaining != 0) return remaining;
    ReleaseImageDriverSurface(app, id);
    quarls::ReleaseBankItem(app, quarls::kBankPlatformMasks, id);
    quarls::ReleaseBankItem(app, quarls::kBankFullMasks, id);
    return 0;
}

int32_t AddImageReference(AppRecord* app, int32_t id) {
    return app ? quarls::AddBankReference(app, quarls::kBankImages, id) : 0;
}

int32_t ReleaseImageMasks(AppRecord* app, int32_t id) {
    if (!app) return 0;
    quarls::ReleaseBankItem(app, quarls::kBankPlatformMasks, id);
    return quarls::ReleaseBankItem(app, quarls::kBankFullMasks, id);
}

int32_t ReleaseImageDriverSurface(AppRecord* app, int32_t id) {
    auto* copy = static_cast<DriverSurfaceItem*>(GetBankItem(app, quarls::kBankDriverSurfaces, id));
    if (!copy) return 0;
    if (copy->surface) copy->surface->Delete();
    copy->surface = nullptr;
    return quarls::ReleaseBankItem(app, quarls::kBankDriverSurfaces, id);
}
