// How the plug-ins compile stb: no file functions (everything goes through
// the library's streams) and stb's own size limit no larger than ours.
#pragma once

#include "plugins/common/portable/picture_limits.h"

#define STBI_NO_STDIO
#define STBI_WRITE_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS plugin_limits::kMaxDimension
