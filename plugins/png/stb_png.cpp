// stb's PNG reader and its writer, compiled for this plug-in only.
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "plugins/common/stb_config.h"

#include <stb_image.h>
#include <stb_image_write.h>
