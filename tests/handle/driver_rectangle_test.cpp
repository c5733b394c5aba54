// Rectangles with fill objects on a surface of display driver 7: the fills'
// extended painting calls with their rectangles, pattern origins and extra
// arguments, straight onto the target without an ink effect, and through
// one temporary blitted with the effect otherwise.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/scalar_delete.h"
#include "render/fill_objects.h"
#include "render/portable/ink_effects.h"
#include "surface/surface.h"
#include "surface/surface_impl.h"
#include "tests/support/library_fixture.h"

namespace {

using Log = std::vector<std::string>;

std::string Line(const char* name, std::initializer_list<int64_t> values) {
    std::string s = name;
    for (int64_t v : values) s += " " + std::to_string(v);
    return s;
}

constexpr int32_t kDriver7Kind = 23;  // driver 7's surfaces of type 6

// A driver-7 surface without pixels: records the blits it receives.
class Driver7Surface : public cSurfaceImplementation {
public:
    explicit Driver7Surface(Log* log) : log_(log) {
        width = 100;
        height = 80;
        clipRight = width;
        clipBottom = height;
        bitsPerPixel = 32;
    }
    cSurfaceImplementation* ScalarDeletingDestructor(uint32_t f) override {
        return quarls::ScalarDelete(this, f);
    }
    cSurfaceImplementation* CreateCompatible(int32_t, int32_t) override { return nullptr; }
    int32_t GetKind() override { return kDriver7Kind; }
    BOOL AcceptsBlit() override { return 1; }
    BOOL ReceiveBlit(cSurfaceImplementation*, int32_t dx, int32_t dy, int32_t, int32_t, int32_t w,
                     int32_t h, int32_t mode, int32_t effect, InkParameter p,
                     uint32_t flags) override {
        log_->push_back(Line("blit", {dx, dy, w, h, mode, effect, int64_t(p), flags}));
        return 1;
    }

private:
    Log* log_;
};

// A fill that records its extended painting with the origin in force and
// whether it painted the target or a temporary.
class RecordingFill : public CFillData {
public:
    RecordingFill(Log* log, cSurface* target) : log_(log), target_(target) {}
    CFillData* ScalarDeletingDestructor(uint32_t f) override { return quarls::ScalarDelete(this, f); }
    BOOL PaintRect(cSurface*, int32_t, int32_t, int32_t, int32_t, BOOL) override { return 1; }
    uint32_t SetFillOrigin(int32_t x, int32_t y) override {
        const uint32_t previous = (uint32_t(y) << 16) | (uint32_t(x) & 0xFFFF);
        x_ = x, y_ = y;
        return previous;
    }
    BOOL PaintRectEx(cSurface* on, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t arg1,
                     uint32_t coefficient, BOOL keep) override {
        log_->push_back(Line(on == target_ ? "target" : "temporary",
                             {x1, y1, x2, y2, x_, y_, arg1, int64_t(int32_t(coefficient)), keep}));
        return 1;
    }

private:
    Log* log_;
    cSurface* target_;
    int32_t x_ = 0, y_ = 0;
};

class DriverRectangles : public LibraryTest {};

TEST_F(DriverRectangles, FillsAndBandsPaintStraightOntoTheTarget) {
    Log log;
    cSurface target;
    cSurface::SetImplementation(target, new Driver7Surface(&log));
    ASSERT_EQ(target.GetDriver(), 7);
    RecordingFill fill(&log, &target), outline(&log, &target);

    // Box (10, 10)-(30, 20), bands 2 wide; the alpha form passes its
    // parameter as the coefficient.
    EXPECT_TRUE(target.DrawRectangleWith(30, 20, 10, 10, &fill, 2, &outline, 0, 5,
                                         INK_NONE | INK_ALPHA_PARAM, 0x80FFFFFF, TRUE));
    const int64_t alpha = int32_t(0x80FFFFFF);
    EXPECT_EQ(log, (Log{
                       Line("target", {10, 10, 30, 20, -10, -10, 5, alpha, 0}),
                       Line("target", {10, 10, 30, 12, -10, -10, 5, alpha, 0}),
                       Line("target", {10, 18, 30, 20, -10, -22, 5, alpha, 0}),
                       Line("target", {10, 12, 12, 18, -10, -10, 5, alpha, 0}),
                       Line("target", {28, 12, 30, 18, -32, -10, 5, alpha, 0}),
                   }));

    // Without the alpha form there is no coefficient; a box cut by the clip
    // paints its visible part; bands wider than it are cut to it, and
    // side bands are left out when the top and bottom ones meet.
    log.clear();
    target.SetClipRect(15, 12, 100, 100);
    EXPECT_TRUE(target.DrawRectangleWith(10, 10, 30, 20, nullptr, 50, &outline, 0, 3, INK_NONE, 9,
                                         FALSE));
    EXPECT_EQ(log, (Log{
                       Line("target", {15, 12, 30, 20, -15, -12, 3, -1, 0}),
                       Line("target", {15, 12, 30, 20, -15, -28, 3, -1, 0}),
                   }));

    // Nothing visible: nothing painted, result 0.
    log.clear();
    EXPECT_FALSE(target.DrawRectangleWith(0, 0, 10, 10, &fill, 1, &outline, 0, 0, INK_NONE, 0,
                                          TRUE));
    EXPECT_TRUE(log.empty());
}

TEST_F(DriverRectangles, InkEffectsGoThroughOneTemporary) {
    Log log;
    cSurface target;
    cSurface::SetImplementation(target, new Driver7Surface(&log));
    RecordingFill fill(&log, &target), outline(&log, &target);
    // The box starts left of the clip: the temporary covers (15, 10)-(30, 20)
    // and the box's corner lies at (-5, 0) in it.
    target.SetClipRect(15, 0, 100, 100);
    EXPECT_TRUE(target.DrawRectangleWith(10, 10, 30, 20, &fill, 3, &outline, 0, 1, INK_ADD, 7,
                                         TRUE));
    EXPECT_EQ(log, (Log{
                       Line("temporary", {0, 0, 15, 10, 5, 0, 0, -1, 0}),
                       Line("temporary", {0, 0, 15, 3, 5, 0, 0, -1, 0}),
                       Line("temporary", {0, 7, 15, 10, 5, 7, 0, -1, 0}),
                       Line("temporary", {0, 3, 3, 7, 5, 0, 0, -1, 0}),
                       Line("temporary", {12, 3, 15, 7, 17, 0, 0, -1, 0}),
                       Line("blit", {15, 10, 15, 10, 1, INK_ADD, 7, 0}),
                   }));
}

}  // namespace
