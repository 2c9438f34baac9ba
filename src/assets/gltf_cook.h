// The texture cook: a glTF document whose materials use separate RGBA images becomes, for the
// length of one consumer call, a document with exactly four channel atlases (base_color, normal,
// metallic_roughness, emissive) held as KTX2 images in its single buffer, every material's
// texture views pointing at its rectangle through a texture transform. Afterwards every pointer
// and count it touched is restored. Messages go to the error stream with "[kelvo_gltf_cook]".
//
// The cooked buffer is a new block (the document's bytes followed by the atlases) that the cook
// frees after the consumer; the document's own block is never reallocated, since it may belong
// to a file parser or an in-memory converter, so afterwards the document is exactly as before.
#pragma once

#include <cgltf.h>
#include <stdint.h>

#define KELVO_GLTF_COOK_CHANNELS 4

struct KelvoGltfCookOptions {
    int32_t maxAtlasSide;  // largest atlas side
    int32_t padding;       // texels around every rectangle
    int32_t uncompressed;  // exactly 1: RGBA8 atlases; else block-compressed (BC5 normals, BC7 others)
    int32_t bc7Quality;
    uint8_t zstd;  // 1: supercompress the KTX2 levels
    uint8_t verbose;
};
static_assert(sizeof(KelvoGltfCookOptions) == 20, "cook options are 20 bytes");

struct KelvoGltfCookImageView {
    const uint8_t *pixels;  // RGBA8
    uint32_t width;
    uint32_t height;
};
static_assert(sizeof(KelvoGltfCookImageView) == 16, "cook image view is 16 bytes");

typedef bool (*KelvoGltfCookImageProvider)(void *user, const cgltf_image *image, KelvoGltfCookImageView *out);
// Its result is the cook's result.
typedef bool (*KelvoGltfCookConsumer)(void *user, cgltf_data *cooked);

struct KelvoGltfCookChannel {
    const char *name;
    uint8_t srgb;
    uint8_t twoChannel;  // BC5 when compressed
    uint8_t alphaMode;   // 1 straight, 0 premultiplied
};
extern const KelvoGltfCookChannel kChannels[KELVO_GLTF_COOK_CHANNELS];

// 2,048, 4, 0, 1, zstd on, quiet. Null is ignored.
void kelvo_gltf_cook_default_options(KelvoGltfCookOptions *options);
// Without a provider the images' URIs are read as PNG files beside `source_name` (a path; null
// reads as "<memory glTF>"). Null options mean the defaults.
bool kelvo_gltf_cook_data(cgltf_data *data, const char *source_name, KelvoGltfCookImageProvider provider,
                          void *provider_user, KelvoGltfCookConsumer consumer, void *consumer_user,
                          const KelvoGltfCookOptions *options);
// Tool path: a .gltf with its PNG images to a cooked binary glTF.
bool kelvo_gltf_cook(const char *input_path, const char *output_path, const KelvoGltfCookOptions *options);
// The tool's consumer: `user` is the output path.
bool write_cooked_glb(void *user, cgltf_data *cooked);
