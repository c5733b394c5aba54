// The test image plug-ins, one source built into several modules (see
// test_plugin.variants): which exports a module has, and what they answer,
// is chosen by its compile definitions. Every module counts its calls in
// the block its "TestCounters" export hands out.
#include <windows.h>

#include "io/input_file.h"
#include "sdk/filter_impl.h"
#include "tests/filters/modules/test_plugin.h"

#define PLUGIN_EXPORT extern "C" __declspec(dllexport)

namespace {

TestPluginCounters g_counters;

// Answers the manager's questions and counts them; reads no pictures.
class TestFilter final : public CFilterImpl {
public:
    void Release() override {
        ++g_counters.released;
        delete this;
    }
    uint32_t GetFilterID() override { return FILTER_ID; }
    int32_t Reserved4() override { return 0; }
    int32_t CanRead(CInputFile*) override { return 1; }
    int32_t CanReadImages() override { return ++g_counters.canReadImages, 1; }
    int32_t CanReadAnimations() override { return ++g_counters.canReadAnimations, 1; }
    int32_t Open(CInputFile*) override { return IMG_ERR_NOT_SUPPORTED; }
    int32_t ReadFrame(CInputFile*, uint8_t*, int32_t, uint8_t*, int32_t) override {
        return IMG_ERR_NOT_SUPPORTED;
    }
};

}  // namespace

PLUGIN_EXPORT TestPluginCounters* __cdecl TestCounters() { return &g_counters; }

#if !defined(NO_CREATE)
PLUGIN_EXPORT void* __cdecl CreateFilter(intptr_t userValue) {
    ++g_counters.createFilter;
    g_counters.userValue = userValue;
    return new TestFilter;
}
#endif

#if !defined(NO_ID)
PLUGIN_EXPORT uint32_t __cdecl GetFilterID() { return FILTER_ID; }
#endif

#if defined(PRIORITY)
PLUGIN_EXPORT uint32_t __cdecl GetPriority() { return PRIORITY; }
#endif

#if defined(NAME_W)
PLUGIN_EXPORT const wchar_t* __cdecl GetFilterNameW() {
    ++g_counters.nameW;
    return L"Wide\u20AC";
}
#endif

#if defined(NAME_A)
PLUGIN_EXPORT const char* __cdecl GetFilterName() {
    ++g_counters.nameA;
    return "Ansi\x80";  // "Ansi" and the euro sign in code page 1252
}
#endif

#if defined(CAN_READ)
// Reads 100 bytes and recognises anything.
PLUGIN_EXPORT int32_t __cdecl CanReadFile(CInputFile* input) {
    ++g_counters.canReadFile;
    const uint32_t start = input->GetPosition();
    char bytes[100];
    input->Read(bytes, sizeof bytes);
    g_counters.bytesRead = int32_t(input->GetPosition() - start);
    return 1;
}
#endif

#if defined(LISTS)
// Extensions in both forms (the wide ones differ, to show which is used),
// dependencies in ANSI only.
PLUGIN_EXPORT const wchar_t* const* __cdecl GetFilterExtsW() {
    static const wchar_t* const exts[] = {L"rd", L"r\u20AC", L"", nullptr};
    return exts;
}
PLUGIN_EXPORT const char* const* __cdecl GetFilterExts() {
    static const char* const exts[] = {"ansi", nullptr};
    return exts;
}
PLUGIN_EXPORT const char* const* __cdecl GetDependencies() {
    static const char* const deps[] = {"dep.dll", "d\x80p.dll", nullptr};
    return deps;
}
#endif
