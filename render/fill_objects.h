// Fill objects: how an area is painted, whatever its shape. A flat colour,
// a two-colour linear gradient or a tiled image. Shapes and the handle's
// FillWith / FillRectWith ask an object to paint a rectangle or a whole
// surface; the object paints through the handle's public operations, so it
// works on every kind of surface.
//
// Part of the binary interface: callers construct and derive from these
// classes. Slot 0 is a single scalar-deleting destructor taking a flags
// word; the five operations keep their slot order; the fields follow the
// table pointer in the order below.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

class cSurface;

// A width or height of PaintSurface that stands for the handle's own.
constexpr int32_t FILL_WHOLE_EXTENT = 0x7FFFFFFF;
// Argument 2 of the extended forms when there is no colour coefficient.
constexpr uint32_t FILL_NO_COEFFICIENT = 0xFFFFFFFFu;

class CFillData {
public:
    CFillData();
    CFillData(const CFillData& other);
    ~CFillData();

    virtual CFillData* ScalarDeletingDestructor(uint32_t deleteFlags);  // 0
    // Sets the pattern origin where the object has one; returns it packed as
    // (y << 16) | (x & 0xFFFF), or 0 for objects without one.
    virtual uint32_t SetFillOrigin(int32_t x, int32_t y);  // 1
    // The whole surface: PaintRect over (0, 0, width, height).
    virtual BOOL PaintSurface(cSurface* handle, int32_t w, int32_t h, BOOL keepFromBlack);  // 2
    // (x1, y1) inclusive, (x2, y2) exclusive.
    virtual BOOL PaintRect(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           BOOL keepFromBlack) = 0;  // 3
    virtual BOOL PaintSurfaceEx(cSurface* handle, int32_t w, int32_t h, int32_t arg1,
                                uint32_t coefficient, BOOL keepFromBlack);  // 4
    // arg1: a blit mode for the mosaic, passed through otherwise;
    // coefficient: an ARGB word or FILL_NO_COEFFICIENT.
    virtual BOOL PaintRectEx(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             int32_t arg1, uint32_t coefficient, BOOL keepFromBlack) = 0;  // 5

protected:
    // Resolves FILL_WHOLE_EXTENT to the handle's size.
    static void WholeExtent(cSurface* handle, int32_t* w, int32_t* h);
};

class CFillFlat : public CFillData {
public:
    uint32_t color;  // RGB, never 0 when set by the value constructor

    explicit CFillFlat(uint32_t rgb);
    CFillFlat(const CFillFlat& other);
    ~CFillFlat();

    CFillData* ScalarDeletingDestructor(uint32_t deleteFlags) override;
    BOOL PaintRect(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   BOOL keepFromBlack) override;
    BOOL PaintRectEx(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t arg1,
                     uint32_t coefficient, BOOL keepFromBlack) override;
};

class CFillDir : public CFillData {
public:
    int32_t originX;
    int32_t originY;
    uint32_t color1;  // start colour
    uint32_t color2;  // end colour
    BOOL vertical;    // top to bottom, otherwise left to right

    CFillDir(uint32_t rgb1, uint32_t rgb2, BOOL isVertical, int32_t x, int32_t y);
    CFillDir(const CFillDir& other);
    ~CFillDir();

    CFillData* ScalarDeletingDestructor(uint32_t deleteFlags) override;
    uint32_t SetFillOrigin(int32_t x, int32_t y) override;
    BOOL PaintSurface(cSurface* handle, int32_t w, int32_t h, BOOL keepFromBlack) override;
    BOOL PaintRect(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   BOOL keepFromBlack) override;
    BOOL PaintSurfaceEx(cSurface* handle, int32_t w, int32_t h, int32_t arg1, uint32_t coefficient,
                        BOOL keepFromBlack) override;
    BOOL PaintRectEx(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t arg1,
                     uint32_t coefficient, BOOL keepFromBlack) override;

private:
    // Top-left, top-right, bottom-right, bottom-left, for driver surfaces.
    void Corners(uint32_t out[4]) const;
};

class CFillMosaic : public CFillData {
public:
    cSurface* image;  // the tile, not owned
    int32_t originX;
    int32_t originY;

    CFillMosaic(cSurface* tile, int32_t x, int32_t y);
    CFillMosaic(const CFillMosaic& other);
    ~CFillMosaic();

    CFillData* ScalarDeletingDestructor(uint32_t deleteFlags) override;
    uint32_t SetFillOrigin(int32_t x, int32_t y) override;
    BOOL PaintRect(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   BOOL keepFromBlack) override;
    BOOL PaintRectEx(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t arg1,
                     uint32_t coefficient, BOOL keepFromBlack) override;

private:
    BOOL Tile(cSurface* handle, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode,
              int32_t effect, uintptr_t effectParam);
};

#if defined(__i386__)
static_assert(sizeof(CFillData) == 4, "fill layout");
static_assert(offsetof(CFillFlat, color) == 4 && sizeof(CFillFlat) == 8, "fill layout");
static_assert(offsetof(CFillDir, originX) == 4 && offsetof(CFillDir, color1) == 12 &&
                  offsetof(CFillDir, vertical) == 20 && sizeof(CFillDir) == 24,
              "fill layout");
static_assert(offsetof(CFillMosaic, image) == 4 && offsetof(CFillMosaic, originY) == 12 &&
                  sizeof(CFillMosaic) == 16,
              "fill layout");
#endif
