// The plug-in contract's exports, answered from the module's description.
#include "plugins/common/plugin_entry.h"

// The user value is ignored; a null result means NewPluginFilter could not allocate the filter.
QUARLS_PLUGIN_EXPORT PluginFilterClass* __cdecl CreateFilter(PluginUserValue) {
    return NewPluginFilter();
}
// Each answer is read from kPluginDescription, so these exports stay in step with the plug-in's
// own definition.
QUARLS_PLUGIN_EXPORT uint32_t __cdecl GetFilterID() { return kPluginDescription.filterID; }
QUARLS_PLUGIN_EXPORT const char* __cdecl GetFilterName() { return kPluginDescription.name; }
QUARLS_PLUGIN_EXPORT const wchar_t* __cdecl GetFilterNameW() { return kPluginDescription.nameW; }
// A null stream answers 0 without reading anything.
QUARLS_PLUGIN_EXPORT int32_t __cdecl CanReadFile(CInputFile* input) {
    return input ? PluginRecognises(input) : 0;
}
QUARLS_PLUGIN_EXPORT uint32_t __cdecl GetPriority() { return kPluginDescription.priority; }
QUARLS_PLUGIN_EXPORT const char* const* __cdecl GetFilterExts() {
    return kPluginDescription.extensions;
}
QUARLS_PLUGIN_EXPORT const wchar_t* const* __cdecl GetFilterExtsW() {
    return kPluginDescription.extensionsW;
}
