/* What the test plug-in modules count, read by the tests through each
   module's extra export "TestCounters". Shared by the C++ and the C
   modules. */
#pragma once

#include <stdint.h>

struct TestPluginCounters {
    int32_t createFilter;      /* "CreateFilter" calls */
    int32_t canReadFile;       /* "CanReadFile" calls */
    int32_t nameA;             /* "GetFilterName" calls */
    int32_t nameW;             /* "GetFilterNameW" calls */
    int32_t canReadImages;     /* filters' CanReadImages calls */
    int32_t canReadAnimations; /* filters' CanReadAnimations calls */
    int32_t released;          /* filters released */
    int32_t bytesRead;         /* how far the last "CanReadFile" moved the stream */
    intptr_t userValue;        /* given to the last "CreateFilter" */
};

typedef struct TestPluginCounters*(__cdecl* TestCountersFn)(void);
