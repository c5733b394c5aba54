// What each of the project's plug-ins supplies to the entry points that
// plugin_entry.cpp exports for it (one copy of those per module). Image
// plug-ins make CFilterImpl objects; sound plug-ins are built with
// QUARLS_PLUGIN_FILTER_CLASS=CSoundFilter.
#pragma once

#include <cstdint>

#include "sdk/plugin.h"
#include "sdk/sound_filter.h"

#ifndef QUARLS_PLUGIN_FILTER_CLASS
#define QUARLS_PLUGIN_FILTER_CLASS CFilterImpl
#endif
using PluginFilterClass = QUARLS_PLUGIN_FILTER_CLASS;

struct PluginDescription {
    uint32_t filterID;
    uint32_t priority;
    const char* name;
    const wchar_t* nameW;
    const char* const* extensions;      // null-terminated
    const wchar_t* const* extensionsW;  // null-terminated
};

// Defined by each plug-in.
extern const PluginDescription kPluginDescription;
// A new filter object, or null when memory is short.
PluginFilterClass* NewPluginFilter();
// Nonzero when the stream holds this plug-in's format (the position may move).
int32_t PluginRecognises(CInputFile* input);

// The plug-ins' own result codes, beside the image codes (the library
// passes them through unchanged).
constexpr int32_t kPluginErrData = 100;   // the data is damaged or cut short
constexpr int32_t kPluginErrWrite = 101;  // the output stream refused bytes
