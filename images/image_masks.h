// The collision masks of bank images, kept in the bank under the image's
// id: the full mask (every opaque pixel, table 2) and the platform mask
// (the first six opaque pixels of each column from the top, table 3).
// Exported; plain cdecl functions.
#pragma once

#include <cstdint>

#include "frame/app_record.h"
#include "render/portable/collision_mask.h"

// Variant bit 0: 0 the full mask, 1 the platform mask.
constexpr int32_t kImageMaskPlatform = 0x1;

// Builds the mask of image `id` into a new bank item of the variant's table
// (replacing one there), reference count 1, with the image's hot spot.
// Null when there is no such image, its pixels cannot be read, or the item
// cannot be made.
CollisionMask* BuildImageMask(AppRecord* app, int32_t id, int32_t variant);
// The stored mask of the variant, built when there is none yet.
CollisionMask* GetImageMask(AppRecord* app, int32_t id, int32_t variant);
