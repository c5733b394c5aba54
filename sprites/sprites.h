// The sprite operations of frames: creation and deletion, changes to the
// pending state, reordering, queries and enumeration, the layer table and
// the frame options that set the pool's capacity. The sprite handle is the
// record itself, which callers may read. Exported; plain cdecl functions.
// Every operation ignores a null frame or sprite (returning 0 or null).
#pragma once

#include <windows.h>

#include <cstdint>

#include "frame/frame_record.h"
#include "sprites/portable/layer_entry.h"
#include "sprites/portable/sprite_host.h"

using SpriteRecord = quarls::SpriteRecord;
using SpriteOwnerCallback = quarls::SpriteOwnerCallback;
using LayerEntry = quarls::LayerEntry;

// ---- creation, deletion, capacity ----
// An image sprite with its hot spot at (x, y); null when the frame's pool
// has no room.
SpriteRecord* CreateSprite(FrameRecord* frame, int32_t x, int32_t y, uint32_t image, int32_t layer,
                           int32_t z, uint32_t fillColour, uint32_t flags, uint32_t userValue);
// A sprite the caller draws through `callback`, covering (left, top, right,
// bottom).
SpriteRecord* CreateOwnerDrawnSprite(FrameRecord* frame, int32_t left, int32_t top, int32_t right,
                                     int32_t bottom, int32_t layer, int32_t z, uint32_t fillColour,
                                     uint32_t flags, uint32_t userValue,
                                     SpriteOwnerCallback callback);
void DeleteSprite(FrameRecord* frame, SpriteRecord* sprite);
void* DeleteAllSprites(FrameRecord* frame);
void DeleteSpriteLater(FrameRecord* frame, SpriteRecord* sprite);

// Options: 1 a new pool for `count` sprite records (the old pool's sprites
// deleted first), 2 and 4 set and read the application's flags word, 9 and
// 10 read and set the frame's display options. 1 on success.
int32_t SetFrameOption(FrameRecord* frame, int32_t option, int32_t value, int32_t count);

// ---- changes ----
SpriteRecord* MoveSprite(FrameRecord* frame, SpriteRecord* sprite, int32_t x, int32_t y,
                         uint32_t image);
SpriteRecord* SetSpriteTransform(FrameRecord* frame, SpriteRecord* sprite, int32_t x, int32_t y,
                                 uint32_t image, float scaleX, float scaleY, int32_t smoothScaling,
                                 float angle, int32_t smoothRotation);
void SetSpriteScale(FrameRecord* frame, SpriteRecord* sprite, float scaleX, float scaleY,
                    int32_t smooth);
void SetSpriteAngle(FrameRecord* frame, SpriteRecord* sprite, float angle, int32_t smooth);
SpriteRecord* SetSpriteEffect(FrameRecord* frame, SpriteRecord* sprite, uint32_t effect,
                              uintptr_t parameter);
SpriteRecord* SetSpriteRect(FrameRecord* frame, SpriteRecord* sprite, int32_t left, int32_t top,
                            int32_t right, int32_t bottom);
void ShowSprite(FrameRecord* frame, SpriteRecord* sprite, int32_t show);
// `target` is a sprite, null for every sprite, or for action 32 a RECT.
void SetSpriteState(FrameRecord* frame, void* target, int32_t action);
void SetSpriteLayer(FrameRecord* frame, SpriteRecord* sprite, int32_t layer);
uint32_t SetSpriteFlags(FrameRecord* ignored, SpriteRecord* sprite, uint32_t flags);
int32_t SetSpriteDetectable(FrameRecord* ignored, SpriteRecord* sprite, int32_t detectable);

// ---- order ----
void SpriteToBack(FrameRecord* frame, SpriteRecord* sprite);
void SpriteToFront(FrameRecord* frame, SpriteRecord* sprite);
void SpriteBehind(FrameRecord* frame, SpriteRecord* sprite, SpriteRecord* other);
void SpriteInFront(FrameRecord* frame, SpriteRecord* sprite, SpriteRecord* other);
void PlaceSpriteBehind(FrameRecord* frame, SpriteRecord* sprite, SpriteRecord* other);
void PlaceSpriteInFront(FrameRecord* frame, SpriteRecord* sprite, SpriteRecord* other);
void SpriteRangeToBack(FrameRecord* frame, SpriteRecord* first, SpriteRecord* last);
void SpriteRangeToFront(FrameRecord* frame, SpriteRecord* first, SpriteRecord* last);
void SwapSprites(FrameRecord* frame, SpriteRecord* sprite, SpriteRecord* other);
int32_t IsSpriteBehind(FrameRecord* frame, SpriteRecord* a, SpriteRecord* b);
int32_t IsSpriteInFront(FrameRecord* frame, SpriteRecord* a, SpriteRecord* b);

// ---- queries and enumeration ----
uint32_t GetSpriteUserValue(FrameRecord* ignored, SpriteRecord* sprite);
uint32_t GetSpriteFlags(FrameRecord* ignored, SpriteRecord* sprite);
int32_t GetSpriteLayer(FrameRecord* ignored, SpriteRecord* sprite);
// Scales 1.0 and angle 0 for a null sprite; the smoothing flag as 0 or 1.
void GetSpriteScale(FrameRecord* ignored, SpriteRecord* sprite, float* scaleX, float* scaleY,
                    int32_t* smooth);
void GetPendingSpriteScale(FrameRecord* ignored, SpriteRecord* sprite, float* scaleX, float* scaleY,
                           int32_t* smooth);
float GetSpriteAngle(FrameRecord* ignored, SpriteRecord* sprite, int32_t* smooth);
float GetPendingSpriteAngle(FrameRecord* ignored, SpriteRecord* sprite, int32_t* smooth);
void GetSpriteRect(FrameRecord* ignored, SpriteRecord* sprite, RECT* out);
void GetPendingSpriteRect(FrameRecord* ignored, SpriteRecord* sprite, RECT* out);
SpriteRecord* FirstSpriteInLayer(FrameRecord* frame, int32_t layer, int32_t backgroundClass);
SpriteRecord* LastSpriteInLayer(FrameRecord* frame, int32_t layer, int32_t backgroundClass);
SpriteRecord* NextSprite(FrameRecord* ignored, SpriteRecord* sprite, uint32_t filter);
SpriteRecord* PreviousSprite(FrameRecord* ignored, SpriteRecord* sprite, uint32_t filter);

// ---- layer table ----
void SetLayerCount(FrameRecord* frame, int32_t count);
LayerEntry* GetLayerEntry(FrameRecord* frame, int32_t index);
void SetLayerEffect(FrameRecord* frame, int32_t index, int32_t effect, uintptr_t parameter,
                    uint32_t flags);

// Two entry points kept for callers that import them: they take 5 and 10
// arguments, do nothing and return 0.
int32_t ReservedSpriteEntry5(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
int32_t ReservedSpriteEntry10(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                              uintptr_t, uintptr_t, uintptr_t, uintptr_t);
