/*
 * Supplies the display's vertical blank through DirectDraw's default device, behind a factory that
 * callers can replace. CreateVerticalBlank calls the installed factory if there is one, and
 * otherwise CreateSystemVerticalBlank, which loads ddraw.dll, looks up DirectDrawCreate and wraps
 * the device it returns. Each wrapper method forwards to the device and turns its HRESULT into a
 * bool. Release drops the device reference and deletes the wrapper, so the object must not be used
 * after that call.
 */
#include "frame/vertical_blank.h"

#include <windows.h>

#include <ddraw.h>

#include <new>

namespace quarls {

namespace {

// DirectDraw's default device. The module is loaded at run time, so the
// library starts on systems without it; it stays loaded for the process.
class DirectDrawBlank final : public VerticalBlank {
public:
    explicit DirectDrawBlank(IDirectDraw* device) : device_(device) {}

    bool GetScanLine(uint32_t* line) override {
        DWORD value = 0;
        if (FAILED(device_->GetScanLine(&value))) return false;
        *line = value;
        return true;
    }
    bool IsInBlank(bool* inBlank) override {
        BOOL value = FALSE;
        if (FAILED(device_->GetVerticalBlankStatus(&value))) return false;
        *inBlank = value != FALSE;
        return true;
    }
    bool WaitForBlank() override {
        return SUCCEEDED(device_->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr));
    }
    void Release() override {
        device_->Release();
        delete this;
    }

private:
    IDirectDraw* device_;
};

using DirectDrawCreateProc = HRESULT(WINAPI*)(GUID*, IDirectDraw**, IUnknown*);

// Null selects CreateSystemVerticalBlank.
VerticalBlankFactory g_factory = nullptr;

}  // namespace

VerticalBlank* CreateSystemVerticalBlank() {
    HMODULE module = LoadLibraryA("ddraw.dll");
    if (!module) return nullptr;
    auto create = reinterpret_cast<DirectDrawCreateProc>(
        reinterpret_cast<void*>(GetProcAddress(module, "DirectDrawCreate")));
    IDirectDraw* device = nullptr;
    // A success result that still leaves the device null is treated as unavailable.
    if (!create || FAILED(create(nullptr, &device, nullptr)) || !device) return nullptr;
    auto* made = new (std::nothrow) DirectDrawBlank(device);
    // No wrapper owns the device when allocation fails, so its reference is dropped here.
    if (!made) device->Release();
    return made;
}

void SetVerticalBlankFactory(VerticalBlankFactory factory) { g_factory = factory; }

VerticalBlank* CreateVerticalBlank() {
    return g_factory ? g_factory() : CreateSystemVerticalBlank();
}

}  // namespace quarls
