#include "formats/png_writer.h"

// Kept private to this file, so programs that carry their own copy of the writer still link.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace formats {

static void append(void *context, void *data, int size)
{
    std::vector<uint8_t> *out = static_cast<std::vector<uint8_t> *>(context);
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::vector<uint8_t> PngFile(int width, int height, const std::vector<uint8_t> &rgba)
{
    std::vector<uint8_t> out;
    if (width < 1 || height < 1 || rgba.size() != (size_t)width * height * 4) return out;
    if (!stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4)) out.clear();
    return out;
}

}  // namespace formats
