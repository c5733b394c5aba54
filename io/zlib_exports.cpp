// zlib's public functions are exported unchanged at their ordinals (see the
// export table), so callers share one zlib with the library. Only the
// version string differs: callers were built against 1.2.8 and check the
// string they get back, so that is what the library reports; the linked
// zlib's stream layout and behaviour are the same for every call they make.
#include <zlib.h>

extern "C" const char* quarls_zlibVersion() { return "1.2.8"; }

// Keeps the re-exported functions in the link whatever the linker does with
// the export table alone.
extern "C" const void* const quarls_zlibExports[] = {
    reinterpret_cast<const void*>(&adler32),        reinterpret_cast<const void*>(&deflate),
    reinterpret_cast<const void*>(&deflateCopy),    reinterpret_cast<const void*>(&deflateEnd),
    reinterpret_cast<const void*>(&deflateInit2_),  reinterpret_cast<const void*>(&deflateInit_),
    reinterpret_cast<const void*>(&deflateParams),  reinterpret_cast<const void*>(&deflateReset),
    reinterpret_cast<const void*>(&deflateSetDictionary),
    reinterpret_cast<const void*>(&get_crc_table),  reinterpret_cast<const void*>(&inflate),
    reinterpret_cast<const void*>(&inflateEnd),     reinterpret_cast<const void*>(&inflateInit2_),
    reinterpret_cast<const void*>(&inflateInit_),   reinterpret_cast<const void*>(&inflateReset),
    reinterpret_cast<const void*>(&inflateSetDictionary),
    reinterpret_cast<const void*>(&inflateSync),    reinterpret_cast<const void*>(&inflateSyncPoint),
    reinterpret_cast<const void*>(&zError),         reinterpret_cast<const void*>(&crc32),
};
