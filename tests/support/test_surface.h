// A scriptable implementation class for tests: reports a chosen kind and
// depth, records the calls that creation and copying make, and counts live
// objects so leaks and double deletions show.
#pragma once

#include <string>
#include <vector>

#include "surface/surface_impl.h"

// Shared by every TestSurface built on it, including those CreateCompatible makes. Each
// constructor raises live and each destructor lowers it, so live is zero only when every surface
// was deleted exactly once. calls keeps the order in which surfaces logged.
struct TestSurfaceLog {
    std::vector<std::string> calls;
    int live = 0;
    void Add(const std::string& s) { calls.push_back(s); }
};

class TestSurface : public cSurfaceImplementation {
public:
    // The kind is what GetKind reports and the tag labels every log entry. bitsPerPixel is a
    // base-class field, so it is set here in the body rather than in the initialiser list.
    TestSurface(TestSurfaceLog* log, int32_t kind, int32_t bpp, int32_t tag = 0)
        : log_(log), kind_(kind), tag_(tag) {
        bitsPerPixel = bpp;
        ++log_->live;
    }
    ~TestSurface() { --log_->live; }

    // Logs before handing the object and the caller's flags to quarls::ScalarDelete. Tests can
    // therefore see where in the call order a surface was destroyed.
    cSurfaceImplementation* ScalarDeletingDestructor(uint32_t deleteFlags) override {
        log_->Add("destroy " + std::to_string(tag_));
        return quarls::ScalarDelete(this, deleteFlags);
    }
    // The request is logged before failCreate is checked, so a refused creation still shows. The
    // new surface shares this log, kind and depth, and gets tag*10+1, so tag 5 yields 51.
    cSurfaceImplementation* CreateCompatible(int32_t w, int32_t h) override {
        log_->Add("create " + std::to_string(tag_) + " " + std::to_string(w) + "x" +
                  std::to_string(h));
        if (failCreate) return nullptr;
        auto* made = new TestSurface(log_, kind_, bitsPerPixel, tag_ * 10 + 1);
        made->width = w;
        made->height = h;
        return made;
    }
    int32_t GetKind() override { return kind_; }
    BOOL Blit(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
              int32_t w, int32_t h, int32_t mode, int32_t effect, InkParameter param,
              uint32_t flags) override {
        // Only the numbers are recorded, joined by Args, with param and flags cast to int32_t. The
        // destination is not touched and the call always reports success.
        log_->Add("blit " + Args({dx, dy, sx, sy, w, h, mode, effect, (int32_t)param,
                                  (int32_t)flags}));
        return 1;
    }
    BOOL Stretch(cSurfaceImplementation* dest, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                 int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t mode, int32_t effect,
                 InkParameter param, uint32_t flags) override {
        log_->Add("stretch " + Args({dx, dy, dw, dh, sx, sy, sw, sh, mode, effect,
                                     (int32_t)param, (int32_t)flags}));
        return 1;
    }
    void NotifyHandleDestroyed(int32_t code, cSurface* handle, int32_t extra) override {
        log_->Add("notify-destroyed " + std::to_string(code) + " " + std::to_string(extra));
        // Kept so tests can check which cSurface the caller passed as the handle.
        lastNotifiedHandle = handle;
    }
    cSurfaceImplementation* GetUnderlying() override {
        // With underlying unset the surface is its own underlying one.
        return underlying ? underlying : this;
    }

    int32_t tag() const { return tag_; }
    bool failCreate = false;
    cSurfaceImplementation* underlying = nullptr;
    cSurface* lastNotifiedHandle = nullptr;

private:
    // For example, {1, 2, 3} gives "1,2,3" and an empty list gives "".
    static std::string Args(std::initializer_list<int32_t> values) {
        std::string s;
        for (int32_t v : values) s += (s.empty() ? "" : ",") + std::to_string(v);
        return s;
    }
    TestSurfaceLog* log_;
    int32_t kind_;
    int32_t tag_;
};
