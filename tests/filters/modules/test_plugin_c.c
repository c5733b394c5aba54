/* A test image plug-in written in C: its filter object is a structure whose
   first field points at a table of 41 function pointers laid out like the
   image filter base class's virtual table (members take the object first
   and are thiscall on i686, where the callee pops the arguments, so every
   slot has its exact parameter list). It answers like the C++ test
   plug-ins: identifier "CFLT", CanReadFile, CanReadImages and
   CanReadAnimations all nonzero, calls counted in "TestCounters". */
#include <stdint.h>
#include <stdlib.h>

#include "tests/filters/modules/test_plugin.h"

#if defined(__i386__)
/* On 32-bit x86 the members must use thiscall, with the object in ECX and the callee popping the
   rest; other targets use a single convention, so nothing is added there. */
#define THISCALL __attribute__((thiscall))
#else
#define THISCALL
#endif

#define PLUGIN_EXPORT __declspec(dllexport)
#define FILTER_ID 0x544C4643u /* "CFLT" */
/* The code returned by every slot that reads, writes or sets an output format. */
#define NOT_SUPPORTED 8

typedef struct Filter Filter;
/* Streams are only passed through and never used, so an opaque pointer is enough. */
typedef void* Stream;

/* The slot order must match the base class's virtual table exactly: one missing or swapped slot
   shifts every later call onto the wrong function. */
typedef struct FilterTable {
    /* Slot 0; bit 1 of the flags asks for the memory to be freed as well. */
    Filter*(THISCALL* scalarDeletingDestructor)(Filter*, uint32_t);
    void(THISCALL* release)(Filter*);
    /* Both arguments are declared even though they go unused, because under thiscall the callee
       pops exactly the bytes its own parameter list names. */
    void(THISCALL* reserved2)(Filter*, intptr_t, intptr_t);
    uint32_t(THISCALL* getFilterID)(Filter*);
    int32_t(THISCALL* reserved4)(Filter*);
    uint32_t(THISCALL* getWriteDepths)(Filter*);
    int32_t(THISCALL* reserved6)(Filter*);
    void(THISCALL* setOption7)(Filter*, intptr_t);
    int32_t(THISCALL* canRead)(Filter*, Stream);
    int32_t(THISCALL* canReadImages)(Filter*);
    int32_t(THISCALL* canReadAnimations)(Filter*);
    int32_t(THISCALL* canWriteImages)(Filter*);
    int32_t(THISCALL* canWriteAnimations)(Filter*);
    int32_t(THISCALL* open)(Filter*, Stream);
    int32_t(THISCALL* readFrame)(Filter*, Stream, uint8_t*, int32_t, uint8_t*, int32_t);
    int32_t(THISCALL* writeImage)(Filter*, Stream, const uint8_t*, int32_t, int32_t, int32_t,
                                  int32_t, const void*, const uint8_t*, int32_t);
    void(THISCALL* endRead)(Filter*, Stream);
    void(THISCALL* endWrite)(Filter*, Stream);
    int32_t(THISCALL* getWidth)(Filter*);
    int32_t(THISCALL* getHeight)(Filter*);
    int32_t(THISCALL* getPitch)(Filter*);
    int32_t(THISCALL* getDepth)(Filter*);
    uint32_t(THISCALL* getImageSize)(Filter*);
    void*(THISCALL* getPalette)(Filter*);
    int32_t(THISCALL* getTransparentColor)(Filter*, uint32_t*);
    int32_t(THISCALL* hasAlpha)(Filter*);
    int32_t(THISCALL* setOutputFormat)(Filter*, int32_t, const void*);
    int32_t(THISCALL* isAnimation)(Filter*);
    int32_t(THISCALL* getFrameCount)(Filter*);
    int32_t(THISCALL* getCurrentFrame)(Filter*);
    int32_t(THISCALL* getFrameRect)(Filter*, void*);
    int32_t(THISCALL* property31)(Filter*);
    int32_t(THISCALL* property32)(Filter*);
    int32_t(THISCALL* property33)(Filter*);
    int32_t(THISCALL* property34)(Filter*, intptr_t);
    int32_t(THISCALL* property35)(Filter*);
    int32_t(THISCALL* property36)(Filter*);
    void(THISCALL* rewind)(Filter*);
    int32_t(THISCALL* beginWrite)(Filter*, Stream, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                  intptr_t, intptr_t, intptr_t, intptr_t);
    int32_t(THISCALL* writeFrame)(Filter*, Stream, const uint8_t*, const uint8_t*, intptr_t,
                                  intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                  intptr_t, intptr_t, intptr_t);
    void(THISCALL* setOption40)(Filter*, Stream, intptr_t);
} FilterTable;

/* A slot added or dropped by mistake stops the build here. */
_Static_assert(sizeof(FilterTable) == 41 * sizeof(void*), "41 slots");

/* The table pointer must be the first field, because callers read the virtual table pointer from
   the start of the object. */
struct Filter {
    const FilterTable* table;
};

/* A static, so every count starts at zero when the module loads. */
static struct TestPluginCounters g_counters;

/* Shared bodies, one per parameter list. */
static int32_t THISCALL Zero(Filter* self) { return 0; }
static int32_t THISCALL One(Filter* self) { return 1; }
static int32_t THISCALL OneOfStream(Filter* self, Stream s) { return 1; }
static int32_t THISCALL NotSupportedOfStream(Filter* self, Stream s) { return NOT_SUPPORTED; }
static void THISCALL Nothing(Filter* self) {}
static void THISCALL NothingOfStream(Filter* self, Stream s) {}
static void THISCALL NothingOfValue(Filter* self, intptr_t v) {}

/* Frees only when bit 1 is set, and returns the object pointer in either case. */
static Filter* THISCALL ScalarDeletingDestructor(Filter* self, uint32_t flags) {
    if (flags & 1) free(self);
    return self;
}
/* The object came from malloc in CreateFilter, so free releases it; each release is counted first. */
static void THISCALL Release(Filter* self) {
    ++g_counters.released;
    free(self);
}
static void THISCALL Reserved2(Filter* self, intptr_t a, intptr_t b) {}
static uint32_t THISCALL FilterID(Filter* self) { return FILTER_ID; }
static uint32_t THISCALL GetWriteDepths(Filter* self) { return 0; }
/* The comma operator counts the call and then returns 1. */
static int32_t THISCALL CanReadImages(Filter* self) { return ++g_counters.canReadImages, 1; }
static int32_t THISCALL CanReadAnimations(Filter* self) {
    return ++g_counters.canReadAnimations, 1;
}
static int32_t THISCALL ReadFrame(Filter* self, Stream s, uint8_t* rows, int32_t pitch,
                                  uint8_t* alpha, int32_t alphaPitch) {
    return NOT_SUPPORTED;
}
static int32_t THISCALL WriteImage(Filter* self, Stream s, const uint8_t* pixels, int32_t width,
                                   int32_t height, int32_t depth, int32_t pitch,
                                   const void* palette, const uint8_t* alpha, int32_t alphaPitch) {
    return NOT_SUPPORTED;
}
static uint32_t THISCALL GetImageSize(Filter* self) { return 0; }
static void* THISCALL GetPalette(Filter* self) { return 0; }
static int32_t THISCALL GetTransparentColor(Filter* self, uint32_t* colour) { return 0; }
static int32_t THISCALL SetOutputFormat(Filter* self, int32_t depth, const void* palette) {
    return NOT_SUPPORTED;
}
static int32_t THISCALL GetFrameRect(Filter* self, void* rect) { return 0; }
static int32_t THISCALL Property34(Filter* self, intptr_t value) { return 0; }
static int32_t THISCALL BeginWrite(Filter* self, Stream s, intptr_t v1, intptr_t v2, intptr_t v3,
                                   intptr_t v4, intptr_t v5, intptr_t v6, intptr_t v7, intptr_t v8,
                                   intptr_t v9) {
    return NOT_SUPPORTED;
}
static int32_t THISCALL WriteFrame(Filter* self, Stream s, const uint8_t* previous,
                                   const uint8_t* frame, intptr_t v1, intptr_t v2, intptr_t v3,
                                   intptr_t v4, intptr_t v5, intptr_t v6, intptr_t v7, intptr_t v8,
                                   intptr_t v9, intptr_t v10) {
    return NOT_SUPPORTED;
}
static void THISCALL SetOption40(Filter* self, Stream s, intptr_t value) {}

/* Every one of the 41 slots is filled by name, and all filter objects share this one read-only
   table. */
static const FilterTable kTable = {
    .scalarDeletingDestructor = ScalarDeletingDestructor,
    .release = Release,
    .reserved2 = Reserved2,
    .getFilterID = FilterID,
    .reserved4 = Zero,
    .getWriteDepths = GetWriteDepths,
    .reserved6 = One,
    .setOption7 = NothingOfValue,
    .canRead = OneOfStream,
    .canReadImages = CanReadImages,
    .canReadAnimations = CanReadAnimations,
    .canWriteImages = Zero,
    .canWriteAnimations = Zero,
    .open = NotSupportedOfStream,
    .readFrame = ReadFrame,
    .writeImage = WriteImage,
    .endRead = NothingOfStream,
    .endWrite = NothingOfStream,
    .getWidth = Zero,
    .getHeight = Zero,
    .getPitch = Zero,
    .getDepth = Zero,
    .getImageSize = GetImageSize,
    .getPalette = GetPalette,
    .getTransparentColor = GetTransparentColor,
    .hasAlpha = Zero,
    .setOutputFormat = SetOutputFormat,
    .isAnimation = Zero,
    .getFrameCount = One,
    .getCurrentFrame = Zero,
    .getFrameRect = GetFrameRect,
    .property31 = Zero,
    .property32 = Zero,
    .property33 = Zero,
    .property34 = Property34,
    .property35 = One,
    .property36 = Zero,
    .rewind = Nothing,
    .beginWrite = BeginWrite,
    .writeFrame = WriteFrame,
    .setOption40 = SetOption40,
};

/* The same counters export as the C++ test modules, so the tests read both kinds alike. */
PLUGIN_EXPORT struct TestPluginCounters* __cdecl TestCounters(void) { return &g_counters; }

PLUGIN_EXPORT void* __cdecl CreateFilter(intptr_t userValue) {
    Filter* filter = (Filter*)malloc(sizeof(Filter));
    /* When the allocation fails, 0 is returned before anything is counted, so createFilter counts
       only filters that were made. */
    if (!filter) return 0;
    filter->table = &kTable;
    ++g_counters.createFilter;
    g_counters.userValue = userValue;
    return filter;
}

/* Must match what getFilterID returns on each filter, since the tests check both. */
PLUGIN_EXPORT uint32_t __cdecl GetFilterID(void) { return FILTER_ID; }

/* Only an ANSI name, and its calls are not counted. */
PLUGIN_EXPORT const char* __cdecl GetFilterName(void) { return "C filter"; }

/* Recognises any stream without reading it, so the stream position never moves. */
PLUGIN_EXPORT int32_t __cdecl CanReadFile(Stream input) { return ++g_counters.canReadFile, 1; }
