// Test image plug-ins that only describe themselves: identifier, name,
// extensions and the kinds they read and write (one module per row of the
// table, see selector_plugin.variants). They recognise no file.
#include "sdk/plugin.h"

namespace {

struct Variant {
    uint32_t id;
    const wchar_t* name;
    const wchar_t* extensions[3];
    bool readsImages, readsAnimations, writesImages, writesAnimations;
    uint32_t priority;  // fixes the list order of the ones not brought to the front
};

constexpr Variant kVariants[] = {
    {FourCC("PNG "), L"PNG", {L"png"}, true, false, true, false, 8192},
    {FourCC("JPEG"), L"JPEG", {L"jpg", L"jpeg"}, true, false, true, false, 8192},
    {FourCC("VIEW"), L"Viewer", {L"vw"}, true, false, false, false, 300},
    {FourCC("NOEX"), L"No extension", {}, true, true, true, true, 100},
    {FourCC("ANIM"), L"Anim", {L"anm"}, false, true, false, true, 200},
};
constexpr const Variant& kThis = kVariants[SELECTOR_ROW];

class DescribedFilter final : public PluginFilter<DescribedFilter> {
public:
    uint32_t GetFilterID() override { return kThis.id; }
    int32_t Reserved4() override { return 0; }
    int32_t CanRead(CInputFile*) override { return 0; }
    int32_t CanReadImages() override { return kThis.readsImages; }
    int32_t CanReadAnimations() override { return kThis.readsAnimations; }
    int32_t CanWriteImages() override { return kThis.writesImages; }
    int32_t CanWriteAnimations() override { return kThis.writesAnimations; }
    int32_t Open(CInputFile*) override { return IMG_ERR_UNKNOWN_FORMAT; }
    int32_t ReadFrame(CInputFile*, uint8_t*, int32_t, uint8_t*, int32_t) override {
        return IMG_ERR_UNKNOWN_FORMAT;
    }
};

}  // namespace

QUARLS_PLUGIN_EXPORT void* __cdecl CreateFilter(intptr_t) {
    return static_cast<CFilterImpl*>(new DescribedFilter);
}
QUARLS_PLUGIN_EXPORT uint32_t __cdecl GetFilterID() { return kThis.id; }
QUARLS_PLUGIN_EXPORT uint32_t __cdecl GetPriority() { return kThis.priority; }
QUARLS_PLUGIN_EXPORT const wchar_t* __cdecl GetFilterNameW() { return kThis.name; }
QUARLS_PLUGIN_EXPORT const wchar_t* const* __cdecl GetFilterExtsW() { return kThis.extensions; }
