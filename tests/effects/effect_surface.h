// A test surface implementation that plays the part of a display driver for
// effects: it accepts an attaching effect by giving it a handle (or declines
// with handle 0) and records every effect notification and call.
#pragma once

#include <string>

#include "effects/effect.h"
#include "tests/support/test_surface.h"

class EffectSurface : public TestSurface {
public:
    EffectSurface(TestSurfaceLog* log, int32_t acceptHandle)
        : TestSurface(log, SURFACE_KIND_MEMORY, 32), log_(log), accept_(acceptHandle) {}

    cSurfaceImplementation* ScalarDeletingDestructor(uint32_t deleteFlags) override {
        return quarls::ScalarDelete(this, deleteFlags);
    }
    void AttachEffect(CEffectEx* effect) override {
        log_->Add("attach");
        effect->driverHandle = accept_;
    }
    // Records whether the effect's parameters are still there to read.
    void DetachEffect(CEffectEx* effect) override {
        std::string what = "detach";
        if (effect->GetParamCount() > 0)
            what += effect->paramTable ? " p0=" + std::to_string(effect->GetParamInt(0))
                                       : " no-table";
        log_->Add(what);
    }
    int32_t EffectCall(CEffectEx* effect, int32_t a, int32_t b) override {
        log_->Add("call " + std::to_string(a) + " " + std::to_string(b));
        return a * 100 + b;
    }
    void EffectParameterChanged(CEffectEx* effect, int32_t index) override {
        log_->Add("changed " + std::to_string(index));
    }

private:
    TestSurfaceLog* log_;
    int32_t accept_;
};
