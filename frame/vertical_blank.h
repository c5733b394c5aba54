// The display's vertical blank, as presentation paces itself by it: the
// current scan line, whether the blank is in progress, and a blocking wait.
// An application obtains one on request and releases it when destroyed.
#pragma once

#include <cstdint>

namespace quarls {

class VerticalBlank {
public:
    // False when the display cannot tell.
    virtual bool GetScanLine(uint32_t* line) = 0;
    virtual bool IsInBlank(bool* inBlank) = 0;
    // Blocks until the next vertical blank begins; false on failure.
    virtual bool WaitForBlank() = 0;
    // Frees the object.
    virtual void Release() = 0;

protected:
    ~VerticalBlank() = default;
};

// The system's display services (DirectDraw, loaded when first asked for);
// null when they are not available.
VerticalBlank* CreateSystemVerticalBlank();

// How applications obtain the interface: the system's unless replaced (a
// test's fake). Null restores the system's.
using VerticalBlankFactory = VerticalBlank* (*)();
void SetVerticalBlankFactory(VerticalBlankFactory factory);
VerticalBlank* CreateVerticalBlank();

}  // namespace quarls
