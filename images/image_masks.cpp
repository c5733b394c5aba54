// Image masks in the bank: a 60-byte item header (the common 16 bytes, then
// the CollisionMask record) and the rows, built through an image surface
// over the entry.
#include "images/image_masks.h"

#include "frame/app_bank.h"
#include "images/driver_images.h"
#include "render/image_surface.h"
#include "render/portable/image_entry.h"

namespace {

constexpr int32_t kMaskItemHeaderBytes = 16 + quarls::kMaskBitsOffset;
static_assert(kMaskItemHeaderBytes == 60, "the mask record follows the common item header");

int32_t TableOf(int32_t variant) {
    return (variant & kImageMaskPlatform) ? quarls::kBankPlatformMasks : quarls::kBankFullMasks;
}

CollisionMask* MaskIn(void* item) {
    return item ? reinterpret_cast<CollisionMask*>(static_cast<uint8_t*>(item) + 16) : nullptr;
}

}  // namespace

CollisionMask* BuildImageMask(AppRecord* app, int32_t id, int32_t variant) {
    const ImageEntryHeader* entry = quarls::FindImageEntry(app, id);
    if (!entry || entry->width <= 0 || entry->height <= 0) return nullptr;
    const int64_t rows = int64_t(quarls::MaskRowBytes(entry->width)) * entry->height;
    const int64_t dataSize = (rows + 7) & ~int64_t(7);
    if (dataSize > INT32_MAX - kMaskItemHeaderBytes - 15) return nullptr;
    const int32_t table = TableOf(variant);
    if (!quarls::SetBankItem(app, table, id, kMaskItemHeaderBytes, int32_t(dataSize),
                             quarls::BANK_ALLOC_ZEROED, nullptr))
        return nullptr;
    void* item = GetBankItem(app, table, id);
    if (!item) return nullptr;
    static_cast<quarls::BankItemHeader*>(item)->referenceCount = 1;
    CollisionMask* mask = MaskIn(item);
    mask->bitsOffset = quarls::kMaskBitsOffset;
    mask->width = entry->width;
    mask->height = entry->height;
    mask->rowBytes = quarls::MaskRowBytes(entry->width);
    // An entry whose data does not hold its image gives no surface; a mask
    // of nothing would answer every test wrongly, so none is kept.
    cImageSurface* image = quarls::NewImageSurface(app, entry);
    const uint32_t built =
        image ? image->CreateMask(mask, uint32_t(variant) & kImageMaskPlatform) : 0;
    if (image) image->Delete();
    if (!built) {
        quarls::ReleaseBankItem(app, table, id);
        return nullptr;
    }
    mask->hotSpotX = entry->hotSpotX;
    mask->hotSpotY = entry->hotSpotY;
    return mask;
}

CollisionMask* GetImageMask(AppRecord* app, int32_t id, int32_t variant) {
    if (!app) return nullptr;
    if (CollisionMask* stored = MaskIn(GetBankItem(app, TableOf(variant), id))) return stored;
    return BuildImageMask(app, id, variant);
}
