// Surfaces for the transfer tests: memory surfaces made through the
// library's prototypes, and a plain implementation whose locking, temporary
// surfaces, indirection and blit reception the test controls.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "surface/library_startup.h"
#include "surface/shared_palette.h"
#include "surface/surface.h"
#include "tests/support/library_fixture.h"
#include "tests/support/surface_pixels.h"

inline uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

class Transfers : public LibraryTest {
protected:
    void TearDown() override {
        handles_.clear();  // the surfaces go before the library stops
        LibraryTest::TearDown();
    }

    // A memory surface of the library, filled with zero bytes.
    cSurfaceImplementation* Make(int bits, int w, int h) {
        handles_.push_back(std::make_unique<cSurface>());
        cSurfaceImplementation* impl = CreateMemorySurface(*handles_.back(), bits, w, h);
        if (impl)
            for (int y = 0; y < h; ++y) std::memset(Row(impl, y), 0, size_t(impl->bytesPerPixel) * w);
        return impl;
    }

    static uint8_t* Row(cSurfaceImplementation* s, int y) { return test_pixels::Row(s, y); }
    static uint32_t Raw(cSurfaceImplementation* s, int x, int y) { return test_pixels::Raw(s, x, y); }
    static void SetRaw(cSurfaceImplementation* s, int x, int y, uint32_t v) {
        test_pixels::SetRaw(s, x, y, v);
    }
    static uint32_t RgbAt(cSurfaceImplementation* s, int x, int y) {
        uint32_t rgb = 0xDEADBEEF;
        s->GetPixelRGB(x, y, &rgb);
        return rgb;
    }
    static uint8_t& AlphaAt(cSurfaceImplementation* s, int x, int y) {
        return test_pixels::AlphaAt(s, x, y);
    }
    static void FillRandom(cSurfaceImplementation* s, std::mt19937& random) {
        test_pixels::FillRandomPixels(s, random);
    }
    static std::vector<uint8_t> Bytes(cSurfaceImplementation* s) { return test_pixels::PixelBytes(s); }

private:
    std::vector<std::unique_ptr<cSurface>> handles_;
};

// A plain memory implementation with switches for the failure and
// delegation paths of the generic transfers.
class PlainSurface : public cSurfaceImplementation {
public:
    PlainSurface(int bits, int w, int h) {
        SetDepth(bits);
        width = w;
        height = h;
        ResetClipRect();
        pitch = pitchAbs = (w * bytesPerPixel + 3) & ~3;
        memory_.assign(size_t(pitch) * h + 1, 0);
        pixelMemory = firstRow = memory_.data();
        if (bits == 8) palette = GetDefaultPalette();
        ++live;
    }
    ~PlainSurface() { --live; }
    QUARLS_SCALAR_DELETING_DESTRUCTOR(PlainSurface)

    cSurfaceImplementation* CreateCompatible(int32_t w, int32_t h) override {
        ++created;
        if (failCreate) return nullptr;
        return new PlainSurface(bitsPerPixel, w, h);
    }
    BOOL Lock() override { return failLock ? 0 : cSurfaceImplementation::Lock(); }
    BOOL IsIndirect() override { return indirect; }
    BOOL AcceptsBlit() override { return accepts; }
    BOOL ReceiveBlit(cSurfaceImplementation* source, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
                     int32_t w, int32_t h, int32_t mode, int32_t effect, InkParameter param,
                     uint32_t flags) override {
        received = {dx, dy, sx, sy, w, h, mode, effect, int32_t(param), int32_t(flags)};
        receivedFrom = source;
        return 7;
    }

    bool failCreate = false;
    bool failLock = false;
    bool indirect = false;
    bool accepts = false;
    int created = 0;
    // Plain surfaces in existence: work surfaces made by a transfer are gone
    // when it returns.
    static inline int live = 0;
    std::vector<int32_t> received;
    cSurfaceImplementation* receivedFrom = nullptr;

private:
    std::vector<uint8_t> memory_;
};
