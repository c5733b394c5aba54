// stb's Vorbis decoder, compiled for this plug-in only, without file
// functions (the stream is handed over in memory).
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>
