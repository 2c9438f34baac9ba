/*
 * Packs the images of a document's materials into one atlas per channel, encodes the atlases as
 * KTX2 blocks and lends the rewritten document to a consumer. Control runs from collecting pixels
 * through packing and encoding to allocating; the document is first changed after the last step
 * that can fail early, so an early return has nothing to undo. One Cook on the stack holds the
 * pixel cache, the atlases, the blocks and the replacement tables, and the document points into it
 * while the consumer runs. That is why the old pointers go back before this state is freed.
 */
#include "assets/gltf_cook.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "assets/channel_atlas.h"
#include "assets/gltf_write.h"
#include "assets/ktx2.h"

// The row order is the channel number used throughout: channel_view's cases, the atlases, the
// blocks and the four output images all index by it. The name also forms the image name
// "atlas_<name>", by which the mesh builder finds its atlases, so renaming a row breaks that
// lookup.
const KelvoGltfCookChannel kChannels[KELVO_GLTF_COOK_CHANNELS] = {
    {"base_color", 1, 0, 1},
    {"normal", 0, 1, 0},
    {"metallic_roughness", 0, 0, 0},
    {"emissive", 1, 0, 0},
};

void kelvo_gltf_cook_default_options(KelvoGltfCookOptions *options)
{
    if (!options) return;
    *options = {2048, 4, 0, 1, 1, 0};
}

namespace {

// One decoded PNG in the cache. Both pointers are heap blocks of their own, released in free_cook.
struct LoadedImage {
    char *uri;
    int32_t width, height;
    uint8_t *pixels;
};

// All state of one cook. It must start zeroed so that free_cook can run after a failure at any
// stage, and it must stay in place during the consumer call, because the document then points at
// the sampler, images, textures and names inside it.
struct Cook {
    const KelvoGltfCookOptions *options;
    channel_atlas atlases[KELVO_GLTF_COOK_CHANNELS];
    // Encoded KTX2 files, one per channel, copied into the cooked buffer later.
    uint8_t *blocks[KELVO_GLTF_COOK_CHANNELS];
    size_t block_sizes[KELVO_GLTF_COOK_CHANNELS];
    LoadedImage *loaded;
    size_t loaded_count, loaded_capacity;
    uint8_t *buffer;
    cgltf_buffer_view *views;
    cgltf_image images[KELVO_GLTF_COOK_CHANNELS];
    cgltf_texture textures[KELVO_GLTF_COOK_CHANNELS];
    cgltf_sampler sampler;
    char image_names[KELVO_GLTF_COOK_CHANNELS][32];
    char texture_names[KELVO_GLTF_COOK_CHANNELS][32];
    // Copy of the whole material array, since materials are edited in place rather than swapped.
    cgltf_material *saved_materials;
    cgltf_buffer_view **saved_view_refs;  // per accessor: view, sparse indices view, sparse values view
};

// Accepts a partly filled Cook: free ignores null, and loaded_count covers just the finished cache
// entries. The pixels borrowed by the atlases go after the atlases themselves.
void free_cook(Cook *c)
{
    for (channel_atlas &a : c->atlases) channel_atlas_free(&a);
    for (uint8_t *b : c->blocks) free(b);
    for (size_t i = 0; i < c->loaded_count; ++i) {
        free(c->loaded[i].uri);
        free(c->loaded[i].pixels);
    }
    free(c->loaded);
    free(c->buffer);
    free(c->views);
    free(c->saved_materials);
    free(c->saved_view_refs);
}

// The texture view of a material's channel, or null when the material has none of that channel.
cgltf_texture_view *channel_view(cgltf_material *m, int channel)
{
    // The pbr views exist in the struct even when the material lacks that block, so the flag
    // decides; callers must handle null for channels 0 and 2.
    switch (channel) {
        case 0:
            return m->has_pbr_metallic_roughness ? &m->pbr_metallic_roughness.base_color_texture : nullptr;
        case 1:
            return &m->normal_texture;
        case 2:
            return m->has_pbr_metallic_roughness ? &m->pbr_metallic_roughness.metallic_roughness_texture : nullptr;
        default:
            return &m->emissive_texture;
    }
}

// Each distinct URI is decoded once; rectangles borrow the cached pixels.
bool load_from_file(Cook *c, const char *source_name, const char *uri, KelvoGltfCookImageView *out)
{
    for (size_t i = 0; i < c->loaded_count; ++i)
        if (strcmp(c->loaded[i].uri, uri) == 0) {
            *out = {c->loaded[i].pixels, (uint32_t)c->loaded[i].width, (uint32_t)c->loaded[i].height};
            return true;
        }
    char path[1024];
    const char *slash = strrchr(source_name, '/');
    // The folder length includes the slash: "models/ship.gltf" gives 7, and the URI "hull.png"
    // becomes "models/hull.png". Without a slash it is 0 and the URI is used as it stands.
    size_t folder = slash ? (size_t)(slash - source_name) + 1 : 0;
    // Leaves at least one byte of path for the terminator that snprintf writes.
    if (folder > sizeof path - 1) folder = sizeof path - 1;
    memcpy(path, source_name, folder);
    snprintf(path + folder, sizeof path - folder, "%s", uri);
    LoadedImage image = {};
    char reason[256];
    if (!read_png_rgba(path, &image.pixels, &image.width, &image.height, reason, sizeof reason)) {
        fprintf(stderr, "[kelvo_gltf_cook] PNG load failed: %s (%s)\n", path, reason);
        return false;
    }
    // The cache needs its own key, as it is compared with later URIs; a failed copy is caught
    // together with a failed growth below.
    image.uri = strdup(uri);
    if (c->loaded_count == c->loaded_capacity) {
        size_t capacity = c->loaded_capacity ? c->loaded_capacity * 2 : 8;
        LoadedImage *grown = (LoadedImage *)realloc(c->loaded, capacity * sizeof *grown);
        // Pointer and capacity change together. If realloc fails, the old array stays valid and
        // count still equals capacity, which the next test reads as failure.
        if (grown) c->loaded = grown, c->loaded_capacity = capacity;
    }
    if (!image.uri || c->loaded_count == c->loaded_capacity) {
        free(image.uri);
        free(image.pixels);
        return false;
    }
    // Ownership of the URI and pixels passes to the cache here. Later growth may move the
    // LoadedImage entries but not the pixel blocks, so views already handed out stay valid.
    c->loaded[c->loaded_count++] = image;
    *out = {image.pixels, (uint32_t)image.width, (uint32_t)image.height};
    return true;
}

// Adds one rectangle per material and channel, keyed by the material index that the rewrite later
// looks up. Two materials sharing an image get a rectangle each, over the same cached pixels. The
// first failure ends the cook.
bool collect(Cook *c, cgltf_data *data, const char *source_name, KelvoGltfCookImageProvider provider,
             void *provider_user)
{
    for (cgltf_size m = 0; m < data->materials_count; ++m)
        for (int ch = 0; ch < KELVO_GLTF_COOK_CHANNELS; ++ch) {
            const cgltf_texture_view *view = channel_view(&data->materials[m], ch);
            // Skipping leaves the material without a rectangle in this channel, and its view is
            // then cleared in the cooked document.
            if (!view || !view->texture || !view->texture->image || !view->texture->image->uri) continue;
            KelvoGltfCookImageView pixels = {};
            if (provider ? !provider(provider_user, view->texture->image, &pixels)
                         : !load_from_file(c, source_name, view->texture->image->uri, &pixels))
                return false;
            // The sizes arrive unsigned but the atlas takes int32_t, so larger values are refused
            // before the casts.
            if (pixels.width > INT32_MAX || pixels.height > INT32_MAX ||
                !channel_atlas_add_rect(&c->atlases[ch], (int32_t)m, (int32_t)pixels.width, (int32_t)pixels.height,
                                        pixels.pixels))
                return false;
        }
    return true;
}

// Packs one channel and stores its KTX2 file in the Cook, which owns it from then on. A channel
// without rectangles still yields a file, so the cooked document has all four images whatever the
// materials use.
bool encode(Cook *c, int ch)
{
    channel_atlas &a = c->atlases[ch];
    const KelvoGltfCookChannel &info = kChannels[ch];
    const KelvoGltfCookOptions &o = *c->options;
    // Packing runs for an empty atlas too, since the stub below takes its size from a.width and
    // a.height.
    if (!channel_atlas_pack(&a, o.maxAtlasSide, o.padding)) return false;
    uint8_t *stub = nullptr;
    const uint8_t *pixels;
    if (a.count) {
        if (!channel_atlas_materialize(&a)) return false;
        pixels = a.pixels;
    } else {
        // Zeroed RGBA texels, four bytes each, stand in for the missing pixels.
        stub = (uint8_t *)calloc((size_t)a.width * (size_t)a.height, 4);
        if (!stub) return false;
        pixels = stub;
    }
    bool ok;
    const char *format;
    // The uncompressed case is tested first, so it overrides twoChannel and normals become RGBA8
    // as well. Otherwise twoChannel picks BC5, whose writer takes no sRGB or alpha setting.
    if (o.uncompressed == 1) {
        format = "RGBA8";
        ok = write_ktx2_rgba_with_generated_mips_to_buffer_limited_alpha(pixels, a.width, a.height, info.srgb, o.zstd,
                                                                         a.levelLimit, info.alphaMode, &c->blocks[ch],
                                                                         &c->block_sizes[ch]);
    } else if (info.twoChannel) {
        format = "BC5";
        ok = write_ktx2_bc5_with_generated_mips_to_buffer_limited(pixels, a.width, a.height, o.zstd, a.levelLimit,
                                                                  &c->blocks[ch], &c->block_sizes[ch]);
    } else {
        format = "BC7";
        ok = write_ktx2_bc7_with_generated_mips_to_buffer_limited_alpha(pixels, a.width, a.height, o.bc7Quality,
                                                                        info.srgb, o.zstd, a.levelLimit, info.alphaMode,
                                                                        &c->blocks[ch], &c->block_sizes[ch]);
    }
    // Null when the atlas had pixels of its own, which free ignores; the atlas keeps those until
    // free_cook.
    free(stub);
    if (!ok) return false;
    if (o.verbose && a.count)
        fprintf(stderr, "[kelvo_gltf_cook] channel %s: %d sub-rects → %d×%d atlas, %s KTX2 %zu B (zstd=%d)\n",
                info.name, a.count, a.width, a.height, format, c->block_sizes[ch], o.zstd);
    else if (o.verbose)
        fprintf(stderr, "[kelvo_gltf_cook] channel %s: stub 4×4 (%zu B)\n", info.name, c->block_sizes[ch]);
    return true;
}

// Rounds up to a multiple of 16: 33 gives 48, while 32 stays 32.
size_t align16(size_t n) { return (n + 15) & ~(size_t)15; }

}  // namespace

bool kelvo_gltf_cook_data(cgltf_data *data, const char *source_name, KelvoGltfCookImageProvider provider,
                          void *provider_user, KelvoGltfCookConsumer consumer, void *consumer_user,
                          const KelvoGltfCookOptions *options)
{
    if (!data || !consumer) return false;
    // The atlases are appended to buffers[0] and later described by views into it, so the layout
    // works for a single buffer.
    if (data->buffers_count != 1) {
        fprintf(stderr,
                "[kelvo_gltf_cook] expected 1 source buffer, got %zu — opt2gltf should produce single-buffer .gltf "
                "files\n",
                (size_t)data->buffers_count);
        return false;
    }
    KelvoGltfCookOptions defaults;
    kelvo_gltf_cook_default_options(&defaults);
    Cook c = {};
    c.options = options ? options : &defaults;
    for (int ch = 0; ch < KELVO_GLTF_COOK_CHANNELS; ++ch) channel_atlas_init(&c.atlases[ch], ch);
    bool ok = collect(&c, data, source_name ? source_name : "<memory glTF>", provider, provider_user);
    // Stops at the first failing channel; blocks encoded before it are released with the Cook.
    for (int ch = 0; ok && ch < KELVO_GLTF_COOK_CHANNELS; ++ch) ok = encode(&c, ch);

    // The cooked buffer: the document's bytes, then each block at a multiple of 16.
    cgltf_buffer &buffer = data->buffers[0];
    // The offsets are filled and read only while ok holds. With 100 document bytes and a first
    // block of 50, that block starts at 112 and ends at 162, and the next starts at 176.
    size_t offsets[KELVO_GLTF_COOK_CHANNELS], total = buffer.size;
    for (int ch = 0; ok && ch < KELVO_GLTF_COOK_CHANNELS; ++ch) {
        offsets[ch] = align16(total);
        total = offsets[ch] + c.block_sizes[ch];
    }
    // Zeroed, so the gaps between blocks have fixed contents.
    if (ok) ok = (c.buffer = (uint8_t *)calloc(1, total)) != nullptr;
    if (ok) {
        if (buffer.size && buffer.data) memcpy(c.buffer, buffer.data, buffer.size);
        for (int ch = 0; ch < KELVO_GLTF_COOK_CHANNELS; ++ch)
            memcpy(c.buffer + offsets[ch], c.blocks[ch], c.block_sizes[ch]);
    }
    const size_t view_count = data->buffer_views_count + KELVO_GLTF_COOK_CHANNELS;
    if (ok) ok = (c.views = (cgltf_buffer_view *)calloc(view_count, sizeof *c.views)) != nullptr;
    // The count tests matter because malloc(0) may return null, which would look like a failure
    // for a document without materials or accessors.
    if (ok && data->materials_count)
        ok = (c.saved_materials = (cgltf_material *)malloc(data->materials_count * sizeof(cgltf_material))) != nullptr;
    if (ok && data->accessors_count)
        ok = (c.saved_view_refs = (cgltf_buffer_view **)malloc(data->accessors_count * 3 * sizeof(void *))) != nullptr;
    if (!ok) {
        free_cook(&c);
        return false;
    }

    // The document's views keep their indices at the front of the new table, and the four atlas
    // views follow.
    if (data->buffer_views_count) memcpy(c.views, data->buffer_views, data->buffer_views_count * sizeof *c.views);
    c.sampler = {};
    c.sampler.name = (char *)"atlas_sampler";
    c.sampler.mag_filter = 9729;
    c.sampler.min_filter = 9987;
    c.sampler.wrap_s = c.sampler.wrap_t = 33071;
    for (int ch = 0; ch < KELVO_GLTF_COOK_CHANNELS; ++ch) {
        cgltf_buffer_view &view = c.views[data->buffer_views_count + (size_t)ch];
        view = {};
        view.buffer = &buffer;
        view.offset = offsets[ch];
        view.size = c.block_sizes[ch];
        // The document stores bare name pointers, so the text lives in the Cook. The longest,
        // "atlas_metallic_roughness", takes 25 of the 32 bytes with its terminator.
        snprintf(c.image_names[ch], sizeof c.image_names[ch], "atlas_%s", kChannels[ch].name);
        snprintf(c.texture_names[ch], sizeof c.texture_names[ch], "tex_%s", kChannels[ch].name);
        c.images[ch] = {};
        c.images[ch].name = c.image_names[ch];
        c.images[ch].buffer_view = &view;
        c.images[ch].mime_type = (char *)"image/ktx2";
        c.textures[ch] = {};
        c.textures[ch].name = c.texture_names[ch];
        c.textures[ch].sampler = &c.sampler;
        // The KTX2 image is attached as the basisu image; the texture's ordinary image pointer
        // stays null.
        c.textures[ch].has_basisu = 1;
        c.textures[ch].basisu_image = &c.images[ch];
    }

    // Materials: every view of a channel points at its rectangle, or at nothing. An occlusion view
    // would point into the texture table swapped out below, so it is cleared for the call too.
    if (data->materials_count)
        memcpy(c.saved_materials, data->materials, data->materials_count * sizeof(cgltf_material));
    for (cgltf_size m = 0; m < data->materials_count; ++m) {
        data->materials[m].occlusion_texture = {};
        for (int ch = 0; ch < KELVO_GLTF_COOK_CHANNELS; ++ch) {
            cgltf_texture_view *view = channel_view(&data->materials[m], ch);
            if (!view) continue;
            const channel_atlas_rect *rect = channel_atlas_find(&c.atlases[ch], (int32_t)m);
            // No rectangle means the material had no usable image here. The old texture pointer
            // must not survive, as the old table is about to leave the document.
            if (!rect) {
                view->texture = nullptr;
                view->has_transform = 0;
                continue;
            }
            view->texture = &c.textures[ch];
            // Atlas lookups use the first UV set, which is also the one the mesh builder reads.
            view->texcoord = 0;
            view->has_transform = 1;
            view->transform = {};
            channel_atlas_rect_uv_transform(&c.atlases[ch], rect, view->transform.offset, view->transform.scale);
            view->transform.rotation = 0.0f;
            view->transform.has_texcoord = 0;
        }
    }

    // Swap the cooked parts in; accessors follow their views into the new table.
    cgltf_buffer_view *own_views = data->buffer_views;
    const cgltf_size own_view_count = data->buffer_views_count;
    cgltf_image *own_images = data->images;
    const cgltf_size own_image_count = data->images_count;
    cgltf_texture *own_textures = data->textures;
    const cgltf_size own_texture_count = data->textures_count;
    cgltf_sampler *own_samplers = data->samplers;
    const cgltf_size own_sampler_count = data->samplers_count;
    const void *own_bin = data->bin;
    const cgltf_size own_bin_size = data->bin_size;
    char *own_uri = buffer.uri;
    void *own_data = buffer.data;
    const cgltf_size own_size = buffer.size;
    // Carries a view over by index: a pointer to own_views[3] becomes c.views + 3. Null stays
    // null, as for accessors without sparse data.
    auto moved = [&](cgltf_buffer_view *v) { return v ? c.views + (v - own_views) : nullptr; };
    for (cgltf_size i = 0; i < data->accessors_count; ++i) {
        cgltf_accessor &a = data->accessors[i];
        // Three slots per accessor: accessor 2 uses slots 6 to 8. The restore loop reads them in
        // the same order.
        c.saved_view_refs[i * 3] = a.buffer_view;
        c.saved_view_refs[i * 3 + 1] = a.sparse.indices_buffer_view;
        c.saved_view_refs[i * 3 + 2] = a.sparse.values_buffer_view;
        a.buffer_view = moved(a.buffer_view);
        a.sparse.indices_buffer_view = moved(a.sparse.indices_buffer_view);
        a.sparse.values_buffer_view = moved(a.sparse.values_buffer_view);
    }
    data->buffer_views = c.views;
    data->buffer_views_count = view_count;
    data->images = c.images;
    data->images_count = KELVO_GLTF_COOK_CHANNELS;
    data->textures = c.textures;
    data->textures_count = KELVO_GLTF_COOK_CHANNELS;
    data->samplers = &c.sampler;
    data->samplers_count = 1;
    // The buffer struct is changed in place because old and new views alike point at it.
    buffer.data = c.buffer;
    buffer.size = total;
    // Without a URI, buffer 0 is the binary chunk of a GLB file, which is what bin now supplies.
    buffer.uri = nullptr;
    data->bin = c.buffer;
    data->bin_size = total;

    // Whatever the result, control goes on to the restore. The consumer must not keep pointers
    // into the cooked document, since those blocks are freed below.
    ok = consumer(consumer_user, data);

    for (cgltf_size i = 0; i < data->accessors_count; ++i) {
        cgltf_accessor &a = data->accessors[i];
        a.buffer_view = c.saved_view_refs[i * 3];
        a.sparse.indices_buffer_view = c.saved_view_refs[i * 3 + 1];
        a.sparse.values_buffer_view = c.saved_view_refs[i * 3 + 2];
    }
    data->buffer_views = own_views;
    data->buffer_views_count = own_view_count;
    data->images = own_images;
    data->images_count = own_image_count;
    data->textures = own_textures;
    data->textures_count = own_texture_count;
    data->samplers = own_samplers;
    data->samplers_count = own_sampler_count;
    data->bin = own_bin;
    data->bin_size = own_bin_size;
    buffer.uri = own_uri;
    buffer.data = own_data;
    buffer.size = own_size;
    // Brings back the texture views, transforms and occlusion textures in one copy; primitives
    // that point at materials were never affected, as the array did not move.
    if (data->materials_count)
        memcpy(data->materials, c.saved_materials, data->materials_count * sizeof(cgltf_material));
    free_cook(&c);
    return ok;
}

// The writer reports only success or failure, so the number in the message is fixed.
bool write_cooked_glb(void *user, cgltf_data *cooked)
{
    const char *path = (const char *)user;
    if (!Kelvo_GltfWriteFile(cooked, path, 1)) {
        fprintf(stderr, "[kelvo_gltf_cook] cgltf_write_file '%s' failed: %d\n", path, (int)cgltf_result_io_error);
        return false;
    }
    return true;
}

bool kelvo_gltf_cook(const char *input_path, const char *output_path, const KelvoGltfCookOptions *options)
{
    if (!input_path || !output_path) return false;
    cgltf_options parse = {};
    cgltf_data *data = nullptr;
    cgltf_result r = cgltf_parse_file(&parse, input_path, &data);
    if (r != cgltf_result_success) {
        fprintf(stderr, "[kelvo_gltf_cook] parse '%s' failed: %d\n", input_path, (int)r);
        return false;
    }
    // Parsing alone does not load external buffers, and the cook copies buffer.data.
    r = cgltf_load_buffers(&parse, data, input_path);
    if (r != cgltf_result_success) {
        fprintf(stderr, "[kelvo_gltf_cook] load_buffers '%s' failed: %d\n", input_path, (int)r);
        cgltf_free(data);
        return false;
    }
    // No provider is given, so image URIs resolve beside input_path. The cast drops const for the
    // void pointer, but write_cooked_glb just reads the path.
    bool ok = kelvo_gltf_cook_data(data, input_path, nullptr, nullptr, write_cooked_glb, (void *)output_path, options);
    cgltf_free(data);
    return ok;
}
