/*
 * Converts LOD 0 of an OPT model into a glTF document in memory and can write it as .gltf, .bin
 * and PNG files. build_document drives the work: materials, then a deduplicated vertex and index
 * list per mesh, then a count of the records needed, then the records, the nodes and the
 * cgltf_data that joins them. Records point into each other's arrays, so those arrays are sized
 * once from the count and never grow. A failed allocation while records are added sets a lasting
 * flag, tested before the document is handed out. OptGltf_Free releases everything a document
 * holds.
 */
#include "assets/opt2gltf.h"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "assets/gltf_write.h"
#include "assets/mesh_normals.h"
#include "platform/host_file.h"
#include "platform/log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

// Non-zero makes find_or_add_vertex compare with the stored vertices one by one instead of using
// the hash table. Both ways give the same indices; the scan's time grows with the square of the
// vertex count. Don't change it while a mesh is being built, as vertices added by the scan get no
// slot in the table.
int32_t g_optGltfLinearVertexSharing;

namespace {

// Eight floats without padding. hash_vertex and same_vertex walk them as one array from
// position[0], so a new field has to be a float and the count of 8 in both has to follow.
struct BuiltVertex {
    float position[3];
    float normal[3];
    float uv[2];
};

// Working state of one mesh between the OPT and add_mesh. All face groups share one vertex list,
// and the indices of group g are the run given by group_first[g] and group_count[g]. All zeros is
// a valid empty mesh. An index_count of 0 marks a mesh to leave out; its group arrays may then be
// null, so test index_count before reading them.
struct BuiltMesh {
    BuiltVertex *vertices;
    uint32_t vertex_count, vertex_capacity;
    uint16_t *indices;
    uint32_t index_count, index_capacity;
    uint32_t *group_first;  // per LOD-0 face group
    uint32_t *group_count;
    uint32_t groups_with_indices;
    uint32_t zero_repairs, opposed_repairs;
    // Vertex lookup: open addressing over vertex index + 1.
    uint32_t *slots;
    // Zero or a power of two, as probing wraps with slot_capacity - 1 as a mask.
    uint32_t slot_capacity;
    bool too_many_vertices;
};

}  // namespace

// cgltf records over arrays that the document owns. The buffer, sampler, scene and data sit inside
// the struct and are pointed to from its own records, so an OptGltf must not be copied or moved.
// images and image_views run in parallel and share image_capacity. Names belong to the strings
// list, which lets two records hold the same pointer without freeing it twice.
struct OptGltf {
    uint8_t *bin;
    size_t bin_size, bin_capacity;
    cgltf_buffer buffer;
    cgltf_buffer_view *views;
    size_t view_count, view_capacity;
    cgltf_accessor *accessors;
    size_t accessor_count, accessor_capacity;
    cgltf_image *images;
    size_t image_count, image_capacity;
    cgltf_texture *textures;
    size_t texture_count, texture_capacity;
    cgltf_material *materials;
    size_t material_count, material_capacity;
    cgltf_mesh *meshes;
    size_t mesh_count, mesh_capacity;
    cgltf_primitive *primitives;
    size_t primitive_count, primitive_capacity;
    cgltf_attribute *attributes;
    size_t attribute_count, attribute_capacity;
    cgltf_material_mapping *mappings;
    size_t mapping_count, mapping_capacity;
    cgltf_material_variant *variants;
    size_t variant_count, variant_capacity;
    cgltf_node *nodes;
    size_t node_count, node_capacity;
    cgltf_sampler sampler;
    char **strings;
    size_t string_count, string_capacity;
    cgltf_scene scene;
    cgltf_node *scene_nodes[1];
    OptGltfImageView *image_views;  // one per image
    char *extensions_used[2];
    cgltf_data data;
    // Once set it is never cleared, so steps may go on after a failed string and test it later.
    bool out_of_memory;
};

// ---- building blocks ----

static void oom_line(const char *what)
{
    if (what)
        fprintf(stderr, "opt2gltf: oom (%s)\n", what);
    else
        fprintf(stderr, "opt2gltf: oom\n");
}

// Registers a heap string as the document's; false (and the string freed) when the list cannot grow.
static char *own_string(OptGltf *d, char *text)
{
    // Null is accepted so that a strdup can be passed straight in; the failed copy is recorded
    // here.
    if (!text) {
        d->out_of_memory = true;
        return nullptr;
    }
    if (d->string_count == d->string_capacity) {
        size_t capacity = d->string_capacity ? d->string_capacity * 2 : 64;
        char **grown = (char **)SDL_realloc(d->strings, capacity * sizeof *grown);
        if (!grown) {
            SDL_free(text);
            oom_line(nullptr);
            d->out_of_memory = true;
            return nullptr;
        }
        d->strings = grown;
        d->string_capacity = capacity;
    }
    d->strings[d->string_count++] = text;
    return text;
}

static char *xprintf_dup(const char *format, ...) __attribute__((format(__printf__, 1, 2)));
static char *xprintf_dup(const char *format, ...)
{
    // Longer text is cut to 511 characters, which limits names made from a long model name.
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return SDL_strdup(text);
}

#define DOC_STRING(d, ...) own_string((d), xprintf_dup(__VA_ARGS__))

// Pads the buffer to a multiple of 4, appends, and returns the padded offset.
static size_t bin_append(OptGltf *d, const void *bytes, size_t length)
{
    // A size of 10 gives (10 + 3) & ~3 = 12, and 12 stays 12. Runs of 16-bit indices can end on an
    // odd pair of bytes, and the float data after them has to start on a multiple of 4.
    size_t offset = (d->bin_size + 3) & ~(size_t)3;
    size_t capacity = d->bin_capacity ? d->bin_capacity : 4096;
    while (capacity < offset + length + 4) capacity *= 2;
    if (capacity != d->bin_capacity) {
        uint8_t *grown = (uint8_t *)SDL_realloc(d->bin, capacity);
        if (!grown) {
            oom_line(nullptr);
            d->out_of_memory = true;
            // 0 is also the offset of the first block, so callers recognise a failure by
            // out_of_memory and not by the result.
            return 0;
        }
        d->bin = grown;
        d->bin_capacity = capacity;
    }
    // realloc leaves the padding bytes undefined; zeroing them makes equal input give equal bytes.
    memset(d->bin + d->bin_size, 0, offset - d->bin_size);
    if (length) memcpy(d->bin + offset, bytes, length);
    d->bin_size = offset + length;
    return offset;
}

// The next record of an array allocated at its counted size; null (the build then fails) when
// the count was missed.
template <typename T>
static T *push(OptGltf *d, T *items, size_t *count, size_t capacity)
{
    if (*count >= capacity) {
        fprintf(stderr, "opt2gltf: push_array would realloc (count=%zu + want=%zu > cap=%zu); pre-count missed.\n",
                *count, (size_t)1, capacity);
        // Reported like a failed allocation, because growing the array here would leave the
        // pointers between records dangling.
        d->out_of_memory = true;
        return nullptr;
    }
    T *item = &items[(*count)++];
    memset((void *)item, 0, sizeof *item);
    return item;
}

// The record is hung on the node before its strings are made, so after a failure OptGltf_Free
// still finds it through the node. The JSON is copied, so callers can pass a stack buffer.
static bool set_flight_extension(OptGltf *d, cgltf_node *node, const char *json)
{
    cgltf_extension *ext = (cgltf_extension *)SDL_calloc(1, sizeof *ext);
    if (!ext) {
        d->out_of_memory = true;
        return false;
    }
    node->extensions = ext;
    node->extensions_count = 1;
    ext->name = own_string(d, SDL_strdup("KELVO_flight_model"));
    ext->data = own_string(d, SDL_strdup(json));
    return ext->name && ext->data;
}

// Sets the limit that push checks. A count of 0 succeeds with a null array, and push then refuses
// at once, as 0 >= 0.
template <typename T>
static bool allocate(OptGltf *d, T **items, size_t *capacity, size_t count, const char *what)
{
    *capacity = count;
    if (!count) return true;
    *items = (T *)SDL_calloc(count, sizeof(T));
    if (*items) return true;
    oom_line(what);
    d->out_of_memory = true;
    return false;
}

// ---- textures and materials ----

static void widen565(uint16_t c, uint8_t *rgb)
{
    // The top bits are repeated in the low bits to reach the full range: 31 becomes 248 | 7 = 255
    // and 16 becomes 128 | 4 = 132. A plain shift would leave white at 248.
    uint32_t r5 = c >> 11, g6 = (c >> 5) & 63, b5 = c & 31;
    rgb[0] = (uint8_t)(r5 << 3 | r5 >> 2);
    rgb[1] = (uint8_t)(g6 << 2 | g6 >> 4);
    rgb[2] = (uint8_t)(b5 << 3 | b5 >> 2);
}

// 0 stands for missing pixels or a size that isn't positive. Both sides are widened before
// multiplying, so the product isn't limited to int32_t.
static size_t texel_count(const OptReaderTexture *t)
{
    return t->pixels && t->width > 0 && t->height > 0 ? (size_t)t->width * (size_t)t->height : 0;
}

// Null means no texels or no memory; build_materials tells the two apart with texel_count.
static uint8_t *decode_texture_rgba8(const OptReaderTexture *t, int32_t lit_row)
{
    size_t n = texel_count(t);
    uint8_t *rgba = n ? (uint8_t *)SDL_malloc(n * 4) : nullptr;
    if (!rgba) return nullptr;
    for (size_t i = 0; i < n; ++i) {
        // The palette is a run of rows of 256 colours, so row 8 with index 3 reads entry 2051.
        widen565(t->palette[lit_row * 256 + t->pixels[i]], rgba + i * 4);
        rgba[i * 4 + 3] = t->alpha ? t->alpha[i] : 255;
    }
    return rgba;
}

// The self-lit texels as their colour, every other texel clear; null when none is lit. `failed`
// tells an allocation failure from a texture without lit texels.
static uint8_t *decode_texture_emissive_rgba8(const OptReaderModel *model, const OptReaderTexture *t, int32_t lit_row,
                                              bool *failed)
{
    *failed = false;
    size_t n = texel_count(t);
    if (!n) return nullptr;
    bool lit[256];
    int32_t row;
    // From version 5 on, the palette alone decides which entries are lit, and a texture is passed
    // over when its name starts with an underscore or when none or all of its 256 entries are lit.
    // Older versions are tested entry by entry against the model and take their colour from the
    // same row as the base image.
    if (model->version >= 5) {
        if (t->name[0] == '_') return nullptr;
        int32_t count = 0;
        for (int32_t i = 0; i < 256; ++i) count += (lit[i] = opt_palette_classic_lit(t->palette, i));
        if (count == 0 || count == 256) return nullptr;
        row = 10;
    } else {
        for (int32_t i = 0; i < 256; ++i) lit[i] = opt_palette_index_emissive(model, t->palette, i, 1);
        row = lit_row;
    }
    bool any = false;
    // The palette can have lit entries that no texel uses. Looking first avoids an image that is
    // clear all over, and the slot it would take.
    for (size_t i = 0; i < n && !any; ++i) any = lit[t->pixels[i]];
    if (!any) return nullptr;
    uint8_t *rgba = (uint8_t *)SDL_calloc(n, 4);
    if (!rgba) {
        *failed = true;
        return nullptr;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!lit[t->pixels[i]]) continue;
        widen565(t->palette[row * 256 + t->pixels[i]], rgba + i * 4);
        rgba[i * 4 + 3] = 255;
    }
    return rgba;
}

// Mask needs both fully opaque and fully clear texels, with at most one texel in between for every
// nine of those. Of 1000 texels, 600 opaque, 310 clear and 90 others give 910 / 9 = 101, which is
// at least 90, so mask; with 120 others 880 / 9 = 97 falls short and gives blend. A plane that is
// clear all over has no opaque texel and is blend as well.
int32_t OptGltf_ClassifyAlpha(const uint8_t *alpha, size_t count)
{
    if (!alpha || !count) return OPT_GLTF_ALPHA_OPAQUE;
    size_t full = 0, clear = 0;
    for (size_t i = 0; i < count; ++i) {
        full += alpha[i] == 255;
        clear += alpha[i] == 0;
    }
    if (full == count) return OPT_GLTF_ALPHA_OPAQUE;
    size_t others = count - full - clear;
    if (full > 0 && clear > 0 && (full + clear) / 9 >= others) return OPT_GLTF_ALPHA_MASK;
    return OPT_GLTF_ALPHA_BLEND;
}

// Two records can match one texture, one by its name and one by its slot. Index 7 has the slot
// name "Tex07", index 120 "Tex120".
static bool override_names(const KelvoOptAlphaOverride &o, const OptReaderTexture &t, size_t index)
{
    char slot[32];
    snprintf(slot, sizeof slot, "Tex%02zu", index);
    return strcasecmp(o.textureName, t.name) == 0 || strcasecmp(o.textureName, slot) == 0;
}

// Runs before the document is allocated and covers callers that come straight to the converter.
// Only the text of the names is compared here: two records that reach one texture by name and by
// slot pass, and build_materials refuses them.
static bool check_overrides(const OptGltfOptions &o, char *message)
{
    if (o.alphaOverrideCount && !o.alphaOverrides) {
        snprintf(message, OPT_GLTF_MESSAGE_SIZE, "alpha override count has no records");
        return false;
    }
    for (uint64_t i = 0; i < o.alphaOverrideCount; ++i) {
        const KelvoOptAlphaOverride &e = o.alphaOverrides[i];
        if (!e.textureName || !e.textureName[0] || e.alphaMode > 2 || !isfinite(e.alphaCutoff) ||
            e.alphaCutoff < 0.0f || e.alphaCutoff > 1.0f) {
            snprintf(message, OPT_GLTF_MESSAGE_SIZE, "invalid alpha override %zu", (size_t)i);
            return false;
        }
        // Compares with earlier records only, whose names this loop has already found to be
        // non-null.
        for (uint64_t j = 0; j < i; ++j)
            if (strcasecmp(o.alphaOverrides[j].textureName, e.textureName) == 0) {
                snprintf(message, OPT_GLTF_MESSAGE_SIZE, "duplicate alpha override '%s'", e.textureName);
                return false;
            }
    }
    return true;
}

// Takes over rgba, which OptGltf_Free releases through image_views. With null the image keeps its
// name but gets no uri and an empty view, so texture numbers stay unbroken and OptGltf_ImageView
// reports no pixels.
static void set_image(OptGltf *d, size_t slot, const char *name, uint8_t *rgba, const OptReaderTexture &t,
                      const char *uri)
{
    cgltf_image *image = &d->images[slot];
    image->name = own_string(d, SDL_strdup(name));
    if (rgba) {
        image->uri = own_string(d, SDL_strdup(uri));
        image->mime_type = own_string(d, SDL_strdup("image/png"));
        d->image_views[slot] = {rgba, (uint32_t)t.width, (uint32_t)t.height};
    }
    cgltf_texture *texture = &d->textures[slot];
    texture->name = image->name;
    texture->sampler = &d->sampler;
    texture->image = image;
}

// Images, textures and materials of the texture table, then the untextured material.
static bool build_materials(OptGltf *d, const OptReaderModel *model, const char *name, const OptGltfOptions &o,
                            char *message)
{
    const size_t count = (size_t)model->texture_count;
    const int32_t lit_row = opt_palette_base_shade(model);
    // Emissive images are decoded before the arrays are sized, as their number is known only
    // afterwards. They take the slots behind the base images: with 5 textures, of which 1 and 4
    // have lit texels, slots 0 to 4 are base images and 5 and 6 the emissive ones.
    uint8_t **emissive = count ? (uint8_t **)SDL_calloc(count, sizeof *emissive) : nullptr;
    if (count && !emissive) {
        oom_line("textures");
        return false;
    }
    size_t emissive_count = 0;
    bool ok = true;
    for (size_t m = 0; o.emissive && m < count && ok; ++m) {
        bool failed;
        emissive[m] = decode_texture_emissive_rgba8(model, &model->textures[m], lit_row, &failed);
        emissive_count += emissive[m] != nullptr;
        ok = !failed;
    }
    ok = ok && allocate(d, &d->images, &d->image_capacity, count + emissive_count, "textures") &&
         allocate(d, &d->textures, &d->texture_capacity, count + emissive_count, "textures") &&
         allocate(d, &d->image_views, &d->image_capacity, count + emissive_count, "textures") &&
         allocate(d, &d->materials, &d->material_capacity, count + 1, "textures");
    // These slots are filled by index and not through push, so the counts are set in one go.
    d->image_count = d->texture_count = count + emissive_count;
    d->material_count = count + 1;
    size_t next_emissive = count;
    for (size_t m = 0; m < count && ok; ++m) {
        const OptReaderTexture &t = model->textures[m];
        char image_name[64], uri[512];
        uint8_t *rgba = decode_texture_rgba8(&t, lit_row);
        // Null for a texture that has texels can only be a failed allocation. One without texels
        // goes on as a placeholder.
        if (texel_count(&t) && !rgba) ok = false;
        snprintf(image_name, sizeof image_name, rgba ? "Tex%02zu" : "Tex%02zu (missing pixels)", m);
        snprintf(uri, sizeof uri, "textures/%s_Tex%02zu.png", name, m);
        // The document owns the pixels from here on, so leaving the loop at one of the override
        // checks below doesn't lose them.
        set_image(d, m, image_name, rgba, t, uri);
        cgltf_material *mat = &d->materials[m];
        mat->name = DOC_STRING(d, "Mat_Tex%02zu", m);
        mat->has_pbr_metallic_roughness = 1;
        mat->pbr_metallic_roughness.base_color_texture.texture = &d->textures[m];
        mat->pbr_metallic_roughness.base_color_texture.scale = 1.0f;
        for (int k = 0; k < 4; ++k) mat->pbr_metallic_roughness.base_color_factor[k] = 1.0f;
        mat->pbr_metallic_roughness.metallic_factor = 0.0f;
        mat->pbr_metallic_roughness.roughness_factor = 1.0f;
        const size_t area = t.width > 0 && t.height > 0 ? (size_t)t.width * (size_t)t.height : 0;
        // The automatic choice. An override further down replaces both the mode and the cutoff.
        int32_t mode = t.alpha && area ? OptGltf_ClassifyAlpha(t.alpha, area) : OPT_GLTF_ALPHA_OPAQUE;
        float cutoff = mode == OPT_GLTF_ALPHA_MASK ? 0.5f : 0.0f;
        const KelvoOptAlphaOverride *match = nullptr;
        for (uint64_t i = 0; i < o.alphaOverrideCount; ++i) {
            if (!override_names(o.alphaOverrides[i], t, m)) continue;
            // Fails the build, so the order of the records never decides which one counts.
            if (match) {
                snprintf(message, OPT_GLTF_MESSAGE_SIZE, "multiple alpha overrides resolve to texture '%s'", t.name);
                ok = false;
                break;
            }
            match = &o.alphaOverrides[i];
        }
        if (!ok) break;
        if (match) {
            if ((match->alphaMode != KELVO_OPT_ALPHA_OPAQUE && !t.alpha) || match->alphaMode > 2 ||
                !isfinite(match->alphaCutoff) || match->alphaCutoff < 0.0f || match->alphaCutoff > 1.0f) {
                snprintf(message, OPT_GLTF_MESSAGE_SIZE, "invalid alpha override for texture '%s'", t.name);
                ok = false;
                break;
            }
            mode = (int32_t)match->alphaMode;
            cutoff = mode == OPT_GLTF_ALPHA_MASK ? match->alphaCutoff : 0.0f;
        }
        mat->alpha_mode = mode == OPT_GLTF_ALPHA_MASK    ? cgltf_alpha_mode_mask
                          : mode == OPT_GLTF_ALPHA_BLEND ? cgltf_alpha_mode_blend
                                                         : cgltf_alpha_mode_opaque;
        mat->alpha_cutoff = cutoff;
        if (emissive[m]) {
            size_t slot = next_emissive++;
            snprintf(image_name, sizeof image_name, "Tex%02zu_emissive", m);
            snprintf(uri, sizeof uri, "textures/%s_Tex%02zu_emissive.png", name, m);
            set_image(d, slot, image_name, emissive[m], t, uri);
            // The document owns this image now. Clearing the entry keeps the cleanup after the
            // loop from freeing it a second time.
            emissive[m] = nullptr;
            mat->emissive_texture.texture = &d->textures[slot];
            mat->emissive_texture.scale = 1.0f;
            for (int k = 0; k < 3; ++k) mat->emissive_factor[k] = 1.0f;
            mat->extras.data = own_string(d, SDL_strdup("{\"kelvoEmissiveMode\":\"legacy_srgb_srcalpha\"}"));
        }
    }
    // After a full pass only nulls are left here; after an early exit this frees the images that
    // were not handed over.
    for (size_t m = 0; emissive && m < count; ++m) SDL_free(emissive[m]);
    SDL_free(emissive);
    if (!ok) return false;
    for (uint64_t i = 0; i < o.alphaOverrideCount; ++i) {
        bool used = false;
        for (size_t m = 0; m < count && !used; ++m) used = override_names(o.alphaOverrides[i], model->textures[m], m);
        // An override that matches nothing is only worth a warning, as the document is complete
        // without it.
        if (!used) Kelvo_LogWarn("kelvo.opt", "%s: unused alpha override '%s'", name, o.alphaOverrides[i].textureName);
    }
    // Sits one past the last texture's material, where add_mesh looks when a group's texture index
    // is outside the table.
    cgltf_material *untextured = &d->materials[count];
    untextured->name = own_string(d, SDL_strdup("Mat_Untextured"));
    untextured->has_pbr_metallic_roughness = 1;
    const float grey[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    memcpy(untextured->pbr_metallic_roughness.base_color_factor, grey, sizeof grey);
    untextured->pbr_metallic_roughness.metallic_factor = 0.0f;
    untextured->pbr_metallic_roughness.roughness_factor = 1.0f;
    return !d->out_of_memory;
}

// ---- geometry ----

// `v` may point into a packed OPT record, so its three floats are copied out first.
static void to_gltf(const void *from, float scale, float out[3])
{
    // (x, y, z) becomes (-x, z, -y), so (1, 2, 3) at scale 1 gives (-1, 3, -2). Positions take
    // OPT_GLTF_SCALE, float directions 1 and fixed-point axes 1/32768.
    float v[3];
    memcpy(v, from, sizeof v);
    out[0] = -v[0] * scale;
    out[1] = v[2] * scale;
    out[2] = -v[1] * scale;
}

// Has to agree with same_vertex: if two equal vertices hashed differently, the lookup would miss
// the stored one and add it again.
static uint32_t hash_vertex(const BuiltVertex &v)
{
    uint32_t h = 2166136261u;
    for (int k = 0; k < 8; ++k) {
        // Equal floats hash alike: -0 and +0 compare equal, so both hash as +0.
        float f = (&v.position[0])[k] + 0.0f;
        uint32_t bits;
        memcpy(&bits, &f, 4);
        h = (h ^ bits) * 16777619u;
    }
    // Mixed again, as the low bits pick the slot and floats differ mostly in their high bits.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return h;
}

// Compares as floats and not as bytes: -0 equals +0, and NaN equals nothing, so a vertex holding a
// NaN is appended each time it occurs.
static bool same_vertex(const BuiltVertex &a, const BuiltVertex &b)
{
    for (int k = 0; k < 8; ++k)
        if (!((&a.position[0])[k] == (&b.position[0])[k])) return false;
    return true;
}

// Doubles the table, starting at 256, which keeps its size a power of two. The new table is filled
// from the vertex list without comparing, as the list already holds distinct vertices. The old
// table goes only once the new one is complete, so a failure leaves the mesh as it was.
static bool rehash(BuiltMesh *m)
{
    uint32_t capacity = m->slot_capacity ? m->slot_capacity * 2 : 256;
    uint32_t *slots = (uint32_t *)SDL_calloc(capacity, sizeof *slots);
    if (!slots) return false;
    for (uint32_t i = 0; i < m->vertex_count; ++i) {
        uint32_t j = hash_vertex(m->vertices[i]) & (capacity - 1);
        while (slots[j]) j = (j + 1) & (capacity - 1);
        slots[j] = i + 1;
    }
    SDL_free(m->slots);
    m->slots = slots;
    m->slot_capacity = capacity;
    return true;
}

// The vertex's index, appended when no equal one exists; false on an allocation failure.
static bool find_or_add_vertex(BuiltMesh *m, const BuiltVertex &v, uint32_t *out)
{
    uint32_t *free_slot = nullptr;
    if (g_optGltfLinearVertexSharing) {
        for (uint32_t i = 0; i < m->vertex_count; ++i)
            if (same_vertex(m->vertices[i], v)) return *out = i, true;
    } else {
        // Keeps at least half of the slots free, so the probe below meets an empty one and ends.
        // With 256 slots and 128 vertices stored, the next lookup has 129 x 2 = 258 and grows the
        // table to 512. This has to come before probing, as it moves the slots.
        if ((m->vertex_count + 1) * 2 > m->slot_capacity && !rehash(m)) return false;
        uint32_t mask = m->slot_capacity - 1;
        for (uint32_t j = hash_vertex(v) & mask;; j = (j + 1) & mask) {
            if (!m->slots[j]) {
                // Points into slots and not into vertices, so it survives the growth of the vertex
                // array below.
                free_slot = &m->slots[j];
                break;
            }
            if (same_vertex(m->vertices[m->slots[j] - 1], v)) return *out = m->slots[j] - 1, true;
        }
    }
    if (m->vertex_count == m->vertex_capacity) {
        uint32_t capacity = m->vertex_capacity ? m->vertex_capacity * 2 : 64;
        BuiltVertex *grown = (BuiltVertex *)SDL_realloc(m->vertices, (size_t)capacity * sizeof *grown);
        if (!grown) return false;
        m->vertices = grown;
        m->vertex_capacity = capacity;
    }
    m->vertices[m->vertex_count] = v;
    // Written after the vertex is stored, so a failed growth leaves no slot that names a vertex
    // which isn't there.
    if (free_slot) *free_slot = m->vertex_count + 1;
    *out = m->vertex_count++;
    return true;
}

// A mesh with too many vertices only raises a flag here. Returning false would read as out of
// memory in the callers and end the whole conversion instead of leaving out one mesh.
static bool push_index(BuiltMesh *m, uint32_t index)
{
    if (m->index_count == m->index_capacity) {
        uint32_t capacity = m->index_capacity ? m->index_capacity * 2 : 128;
        uint16_t *grown = (uint16_t *)SDL_realloc(m->indices, (size_t)capacity * sizeof *grown);
        if (!grown) return false;
        m->indices = grown;
        m->index_capacity = capacity;
    }
    // Past 65,535 vertices the mesh is dropped whole, so the wrapped value is never used.
    if (index > 65535) m->too_many_vertices = true;
    m->indices[m->index_count++] = (uint16_t)index;
    return true;
}

// The caller must have checked the vertex index; the UV index is checked here and falls back to
// (0, 0). Corners share a vertex only when position, normal and UV all agree, so a hard edge or a
// UV seam splits it. False means that an allocation failed.
static bool built_mesh_emit_corner(BuiltMesh *m, const OptReaderMesh &mesh, const OptReaderFace &face, int corner,
                                   const float normal[3])
{
    BuiltVertex v;
    to_gltf(mesh.vertices[face.vertex[corner]], OPT_GLTF_SCALE, v.position);
    to_gltf(normal, 1.0f, v.normal);
    double length =
        sqrt((double)v.normal[0] * v.normal[0] + (double)v.normal[1] * v.normal[1] + (double)v.normal[2] * v.normal[2]);
    // A normal of almost no length stays as it is, where dividing by 0 would fill it with NaN.
    if (length > 1e-9)
        for (int k = 0; k < 3; ++k) v.normal[k] = (float)(v.normal[k] / length);
    int32_t uv = face.uv[corner];
    v.uv[0] = uv >= 0 && uv < mesh.uv_count ? mesh.uvs[uv][0] : 0.0f;
    v.uv[1] = uv >= 0 && uv < mesh.uv_count ? mesh.uvs[uv][1] : 0.0f;
    uint32_t index;
    return find_or_add_vertex(m, v, &index) && push_index(m, index);
}

// The fourth index is checked only when it isn't negative, as a negative one marks a triangle.
static bool face_in_range(const OptReaderMesh &mesh, const OptReaderFace &f)
{
    const int corners = f.vertex[3] >= 0 ? 4 : 3;
    for (int k = 0; k < corners; ++k)
        if (f.vertex[k] < 0 || f.vertex[k] >= mesh.vertex_count) return false;
    return true;
}

// With smoothing: corner normals from the builder over the raw OPT positions. The builder sees
// each triangle wound the other way, as the axis change to glTF is a reflection.
static bool built_mesh_smoothed(BuiltMesh *m, const OptReaderMesh &mesh, float angle, bool *oom)
{
    const OptReaderLod &lod = mesh.lods[0];
    size_t triangles = 0;
    for (int32_t g = 0; g < lod.face_group_count; ++g)
        for (int32_t f = 0; f < lod.face_groups[g].face_count; ++f) {
            const OptReaderFace &face = lod.face_groups[g].faces[f];
            // A single bad face leaves out the whole mesh here, while built_mesh_plain only skips
            // that face.
            if (!face_in_range(mesh, face)) return false;
            triangles += face.vertex[3] >= 0 ? 2 : 1;
        }
    if (!triangles) return false;
    // Each triangle adds three indices, and their total has to fit the 32-bit index_count.
    if (triangles > UINT32_MAX / 3) return false;
    uint32_t *list = (uint32_t *)SDL_malloc(triangles * 3 * sizeof *list);
    float(*normals)[3] = (float(*)[3])SDL_malloc(triangles * 3 * sizeof *normals);
    if (!list || !normals) {
        SDL_free(list);
        SDL_free(normals);
        *oom = true;
        return false;
    }
    size_t t = 0;
    for (int32_t g = 0; g < lod.face_group_count; ++g)
        for (int32_t f = 0; f < lod.face_groups[g].face_count; ++f) {
            const int32_t *v = lod.face_groups[g].faces[f].vertex;
            // Corners 1 and 2 trade places: a triangle goes in as (v0, v2, v1), the second half of
            // a quad as (v0, v3, v2).
            list[t * 3] = (uint32_t)v[0], list[t * 3 + 1] = (uint32_t)v[2], list[t * 3 + 2] = (uint32_t)v[1], ++t;
            if (v[3] >= 0)
                list[t * 3] = (uint32_t)v[0], list[t * 3 + 1] = (uint32_t)v[3], list[t * 3 + 2] = (uint32_t)v[2], ++t;
        }
    KelvoMeshNormalsInput in = {mesh.vertices, 12, (uint32_t)mesh.vertex_count, list, (uint32_t)triangles, angle};
    KelvoMeshNormalsError error;
    bool ok = Kelvo_MeshNormalsBuildCorners(&in, normals, &error);
    // Only a failed allocation ends the conversion. For other errors oom stays false, and just
    // this mesh is left out.
    if (!ok) {
        fprintf(stderr, "opt2gltf: normal build failed: %s\n", error.message);
        *oom = error.code == KELVO_MESH_NORMALS_ALLOCATION;
    }
    // Undoes the swap when the normals are read back. Corner 1 of a triangle went in at place 2,
    // so its normal is normals[t * 3 + 2]. The emitted indices keep the OPT's corner order.
    static const int builder_corner[3] = {0, 2, 1};
    t = 0;
    for (int32_t g = 0; ok && g < lod.face_group_count; ++g) {
        m->group_first[g] = m->index_count;
        const OptReaderFaceGroup &group = lod.face_groups[g];
        for (int32_t f = 0; ok && f < group.face_count; ++f) {
            const OptReaderFace &face = group.faces[f];
            static const int quad_corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
            // t advances with each half, so this walk has to visit groups, faces and halves in the
            // same order as the loop that filled the list.
            for (int part = 0; ok && part < (face.vertex[3] >= 0 ? 2 : 1); ++part, ++t)
                for (int k = 0; ok && k < 3; ++k) {
                    ok = built_mesh_emit_corner(m, mesh, face, quad_corners[part][k],
                                                normals[t * 3 + builder_corner[k]]);
                    if (!ok) *oom = true;
                }
        }
        m->group_count[g] = m->index_count - m->group_first[g];
    }
    SDL_free(list);
    SDL_free(normals);
    return ok;
}

// Without smoothing: the OPT's vertex normals, or the face normal where a face names none; with
// repair, the first use of a vertex in a face group fixes its normal for the rest of the group.
static bool built_mesh_plain(BuiltMesh *m, const OptReaderMesh &mesh, bool repair, bool *oom)
{
    const OptReaderLod &lod = mesh.lods[0];
    float(*fixed)[3] = nullptr;
    uint8_t *has_fixed = nullptr;
    // fixed holds the settled normal of each vertex, still in OPT axes, and has_fixed says which
    // entries are filled. Without repair neither is allocated or read.
    if (repair) {
        fixed = (float(*)[3])SDL_malloc((size_t)mesh.vertex_count * sizeof *fixed);
        has_fixed = (uint8_t *)SDL_malloc((size_t)mesh.vertex_count);
        if (!fixed || !has_fixed) {
            SDL_free(fixed);
            SDL_free(has_fixed);
            *oom = true;
            return false;
        }
    }
    bool ok = true;
    for (int32_t g = 0; ok && g < lod.face_group_count; ++g) {
        const OptReaderFaceGroup &group = lod.face_groups[g];
        m->group_first[g] = m->index_count;
        // Settled normals last for one group only, so a vertex used by two groups is settled anew
        // in each and may differ between them.
        if (repair) memset(has_fixed, 0, (size_t)mesh.vertex_count);
        for (int32_t f = 0; ok && f < group.face_count; ++f) {
            const OptReaderFace &face = group.faces[f];
            if (!face_in_range(mesh, face)) continue;
            const int corners = face.vertex[3] >= 0 ? 4 : 3;
            float normal[4][3];
            for (int k = 0; k < corners; ++k) {
                const int32_t vi = face.vertex[k], ni = face.normal[k];
                const float *source = ni >= 0 && ni < mesh.normal_count ? mesh.normals[ni] : face.face_normal;
                memcpy(normal[k], source, sizeof normal[k]);
                if (!repair) continue;
                // Later uses skip the tests below, so a repair is counted once per vertex and
                // group. They take the settled normal even when their own face points another way.
                if (has_fixed[vi]) {
                    memcpy(normal[k], fixed[vi], sizeof normal[k]);
                    continue;
                }
                double n2 = (double)normal[k][0] * normal[k][0] + (double)normal[k][1] * normal[k][1] +
                            (double)normal[k][2] * normal[k][2];
                // n2 is the squared length, so 1e-12 means a length of one millionth. The face
                // normal stands in for a vector too short to give a direction.
                if (n2 < 1e-12) {
                    memcpy(normal[k], face.face_normal, sizeof normal[k]);
                    ++m->zero_repairs;
                } else if ((double)normal[k][0] * face.face_normal[0] + (double)normal[k][1] * face.face_normal[1] +
                               (double)normal[k][2] * face.face_normal[2] <
                           0.0) {
                    // A normal of (0, 0, -1) on a face with normal (0, 0, 1) has a dot product of
                    // -1 and is turned into (0, 0, 1).
                    for (int c = 0; c < 3; ++c) normal[k][c] = -normal[k][c];
                    ++m->opposed_repairs;
                }
                memcpy(fixed[vi], normal[k], sizeof fixed[vi]);
                has_fixed[vi] = 1;
            }
            static const int quad_corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (int part = 0; ok && part < (corners == 4 ? 2 : 1); ++part)
                for (int k = 0; ok && k < 3; ++k) {
                    const int corner = quad_corners[part][k];
                    ok = built_mesh_emit_corner(m, mesh, face, corner, normal[corner]);
                    if (!ok) *oom = true;
                }
        }
        m->group_count[g] = m->index_count - m->group_first[g];
    }
    SDL_free(fixed);
    SDL_free(has_fixed);
    return ok;
}

// The memset leaves a valid empty mesh, so build_document can call this again for a mesh that was
// already dropped.
static void built_mesh_free(BuiltMesh *m)
{
    SDL_free(m->vertices);
    SDL_free(m->indices);
    SDL_free(m->group_first);
    SDL_free(m->group_count);
    SDL_free(m->slots);
    memset(m, 0, sizeof *m);
}

// LOD 0 of one mesh; false only on an allocation failure. A mesh that yields nothing keeps no index.
static bool built_mesh_from_opt(BuiltMesh *m, const OptReaderMesh &mesh, bool smooth, float angle, bool repair,
                                const char *name, int32_t mesh_index)
{
    memset(m, 0, sizeof *m);
    if (mesh.lod_count < 1 || mesh.lods[0].face_group_count < 1 || mesh.vertex_count < 1) return true;
    const int32_t groups = mesh.lods[0].face_group_count;
    m->group_first = (uint32_t *)SDL_calloc((size_t)groups, sizeof *m->group_first);
    m->group_count = (uint32_t *)SDL_calloc((size_t)groups, sizeof *m->group_count);
    // Whatever was allocated stays in m, and build_document frees it with the other meshes.
    if (!m->group_first || !m->group_count) return false;
    bool oom = false;
    bool built = smooth ? built_mesh_smoothed(m, mesh, angle, &oom) : built_mesh_plain(m, mesh, repair, &oom);
    if (oom) return false;
    if (built && m->too_many_vertices) {
        fprintf(stderr, "opt2gltf: %s: mesh %d has %u vertices, more than 16-bit indices reach; left out\n", name,
                mesh_index, m->vertex_count);
        built = false;
    }
    if (!built) {
        // built_mesh_free zeroes the struct, and the repair counts are carried over so that a mesh
        // left out still adds to the logged totals. Its index_count of 0 then tells later steps to
        // pass it by.
        uint32_t zero = m->zero_repairs, opposed = m->opposed_repairs;
        built_mesh_free(m);
        m->zero_repairs = zero;
        m->opposed_repairs = opposed;
        return true;
    }
    for (int32_t g = 0; g < groups; ++g) m->groups_with_indices += m->group_count[g] > 0;
    return true;
}

// ---- the document ----

static cgltf_buffer_view *add_view(OptGltf *d, const void *bytes, size_t length, cgltf_buffer_view_type type)
{
    size_t offset = bin_append(d, bytes, length);
    cgltf_buffer_view *view = push(d, d->views, &d->view_count, d->view_capacity);
    if (!view || d->out_of_memory) return nullptr;
    view->buffer = &d->buffer;
    view->offset = offset;
    view->size = length;
    view->type = type;
    return view;
}

// Takes a null view and passes null on, so add_view can be nested in the call and one result
// tested. The stride is that of tightly packed data: 12 for three floats, 2 for a 16-bit index.
static cgltf_accessor *add_accessor(OptGltf *d, cgltf_buffer_view *view, cgltf_component_type component,
                                    cgltf_type type, size_t count)
{
    cgltf_accessor *a = view ? push(d, d->accessors, &d->accessor_count, d->accessor_capacity) : nullptr;
    if (!a) return nullptr;
    a->component_type = component;
    a->type = type;
    a->count = count;
    a->buffer_view = view;
    a->stride = cgltf_calc_size(type, component);
    return a;
}

// Turns one built mesh into three vertex streams, shared by its primitives, and one primitive for
// each face group with indices. What it pushes has to match the counts taken in build_document, or
// push runs out of room. Call it only for meshes with an index_count above 0.
static bool add_mesh(OptGltf *d, const OptReaderModel *model, int32_t k, const BuiltMesh &b, int32_t variant_count)
{
    const OptReaderMesh &mesh = model->meshes[k];
    cgltf_mesh *out = push(d, d->meshes, &d->mesh_count, d->mesh_capacity);
    if (!out) return false;
    out->name = DOC_STRING(d, "Mesh%02d_%s", k,
                           mesh.has_descriptor ? opt_mesh_type_name(mesh.descriptor.mesh_type) : "Default");
    const size_t n = b.vertex_count;
    // Sized for the widest stream, three floats per vertex, and reused for all three. add_view
    // copies the bytes into the buffer each time, so they can be overwritten afterwards.
    float *scratch = (float *)SDL_malloc(n * 3 * sizeof(float));
    if (!scratch) return d->out_of_memory = true, false;
    // The limits start inverted, so the first vertex sets both. glTF requires them on the POSITION
    // accessor.
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            scratch[i * 3 + c] = b.vertices[i].position[c];
            lo[c] = fminf(lo[c], b.vertices[i].position[c]);
            hi[c] = fmaxf(hi[c], b.vertices[i].position[c]);
        }
    cgltf_accessor *positions = add_accessor(d, add_view(d, scratch, n * 12, cgltf_buffer_view_type_vertices),
                                             cgltf_component_type_r_32f, cgltf_type_vec3, n);
    if (positions) {
        positions->has_min = positions->has_max = 1;
        memcpy(positions->min, lo, sizeof lo);
        memcpy(positions->max, hi, sizeof hi);
    }
    for (size_t i = 0; i < n; ++i) memcpy(&scratch[i * 3], b.vertices[i].normal, 12);
    cgltf_accessor *normals = add_accessor(d, add_view(d, scratch, n * 12, cgltf_buffer_view_type_vertices),
                                           cgltf_component_type_r_32f, cgltf_type_vec3, n);
    for (size_t i = 0; i < n; ++i) memcpy(&scratch[i * 2], b.vertices[i].uv, 8);
    cgltf_accessor *uvs = add_accessor(d, add_view(d, scratch, n * 8, cgltf_buffer_view_type_vertices),
                                       cgltf_component_type_r_32f, cgltf_type_vec2, n);
    SDL_free(scratch);
    if (!positions || !normals || !uvs) return false;
    const OptReaderLod &lod = mesh.lods[0];
    const size_t untextured = (size_t)model->texture_count;
    // A texture index outside the table, negative ones included, gets the untextured material
    // stored after the last texture's.
    auto material_of = [&](int32_t texture) {
        return &d->materials[texture >= 0 && texture < model->texture_count ? (size_t)texture : untextured];
    };
    for (int32_t g = 0; g < lod.face_group_count; ++g) {
        if (!b.group_count[g]) continue;
        const OptReaderFaceGroup &group = lod.face_groups[g];
        // group_first counts indices while the view is measured in bytes, hence the factor 2. The
        // indices refer to the vertex list of the whole mesh, so they aren't rebased per group.
        cgltf_accessor *indices = add_accessor(
            d, add_view(d, b.indices + b.group_first[g], (size_t)b.group_count[g] * 2, cgltf_buffer_view_type_indices),
            cgltf_component_type_r_16u, cgltf_type_scalar, b.group_count[g]);
        cgltf_primitive *p = indices ? push(d, d->primitives, &d->primitive_count, d->primitive_capacity) : nullptr;
        if (!p) return false;
        // Meshes are added one at a time, so the primitives of one lie side by side, and the first
        // pointer plus a count describes them. The attributes and mappings below work the same
        // way.
        if (!out->primitives) out->primitives = p;
        ++out->primitives_count;
        p->type = cgltf_primitive_type_triangles;
        p->indices = indices;
        p->material = material_of(group.texture_index);
        static const char *const names[3] = {"POSITION", "NORMAL", "TEXCOORD_0"};
        static const cgltf_attribute_type types[3] = {cgltf_attribute_type_position, cgltf_attribute_type_normal,
                                                      cgltf_attribute_type_texcoord};
        cgltf_accessor *sources[3] = {positions, normals, uvs};
        for (int a = 0; a < 3; ++a) {
            cgltf_attribute *attribute = push(d, d->attributes, &d->attribute_count, d->attribute_capacity);
            if (!attribute) return false;
            if (!p->attributes) p->attributes = attribute;
            ++p->attributes_count;
            attribute->name = own_string(d, SDL_strdup(names[a]));
            attribute->type = types[a];
            attribute->index = 0;
            attribute->data = sources[a];
        }
        // Has to stay the same condition as in build_document's count of mappings. A group with 3
        // textures in a model with 4 variants maps variants 0 to 2, and variant 3 falls back to
        // p->material.
        if (group.texture_count > 1 && group.variant_textures && variant_count > 1) {
            int32_t mapped = group.texture_count < OPT_GLTF_MAX_VARIANTS ? group.texture_count : OPT_GLTF_MAX_VARIANTS;
            for (int32_t v = 0; v < mapped; ++v) {
                cgltf_material_mapping *map = push(d, d->mappings, &d->mapping_count, d->mapping_capacity);
                if (!map) return false;
                if (!p->mappings) p->mappings = map;
                ++p->mappings_count;
                map->variant = (cgltf_size)v;
                map->material = material_of(group.variant_textures[v]);
            }
        }
    }
    return !d->out_of_memory;
}

static void append_json(char *buffer, size_t size, const char *format, ...) __attribute__((format(__printf__, 3, 4)));
static void append_json(char *buffer, size_t size, const char *format, ...)
{
    // Writes at the current end, so the buffer has to hold a terminated string before the first
    // call. Text that doesn't fit is cut, and later calls then add nothing.
    size_t used = strlen(buffer);
    if (used >= size) return;
    va_list args;
    va_start(args, format);
    vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
}

// Describes a component in glTF axes and has to use the same axis change as to_gltf, here written
// out by hand for the descriptor's vectors.
static void component_extension(const OptReaderMesh &mesh, char text[2048])
{
    const float s = OPT_GLTF_SCALE;
    const OptMeshDescriptor &dsc = mesh.descriptor;
    text[0] = 0;
    append_json(text, 2048, "{\"role\":\"component\",\"meshType\":%d,\"explosionFlags\":%u,\"targetId\":%d",
                dsc.mesh_type, dsc.explosion_flags, dsc.target_id);
    if (mesh.has_descriptor) {
        // Negating an axis turns its minimum into its maximum, so boundsMin takes x and z from
        // bounds_max: an OPT x range of 1 to 5 becomes -5 to -1. OPT z isn't negated and keeps its
        // order. The span is a size, so it changes only its axis order. Nine digits are enough to
        // read back the same float.
        append_json(text, 2048,
                    ",\"span\":[%.9g,%.9g,%.9g],\"center\":[%.9g,%.9g,%.9g],\"boundsMin\":[%.9g,%.9g,%.9g],"
                    "\"boundsMax\":[%.9g,%.9g,%.9g]",
                    (double)(dsc.span[0] * s), (double)(dsc.span[2] * s), (double)(dsc.span[1] * s),
                    (double)(-dsc.centre[0] * s), (double)(dsc.centre[2] * s), (double)(-dsc.centre[1] * s),
                    (double)(-dsc.bounds_max[0] * s), (double)(dsc.bounds_min[2] * s), (double)(-dsc.bounds_max[1] * s),
                    (double)(-dsc.bounds_min[0] * s), (double)(dsc.bounds_max[2] * s),
                    (double)(-dsc.bounds_min[1] * s));
    }
    if (dsc.target_id != 0)
        append_json(text, 2048, ",\"target\":[%.9g,%.9g,%.9g]", (double)(-dsc.target_point[0] * s),
                    (double)(dsc.target_point[2] * s), (double)(-dsc.target_point[1] * s));
    if (mesh.has_rotation) {
        const OptRotationScale &r = mesh.rotation;
        float pivot[3], axes[3][3];
        to_gltf(r.pivot, s, pivot);
        to_gltf(r.rotation_axis, 1.0f / 32768.0f, axes[0]);
        to_gltf(r.direction_axis, 1.0f / 32768.0f, axes[1]);
        to_gltf(r.up_axis, 1.0f / 32768.0f, axes[2]);
        append_json(text, 2048,
                    ",\"rotation\":{\"pivot\":[%g,%g,%g],\"rotationAxis\":[%g,%g,%g],\"directionAxis\":[%g,%g,%g],"
                    "\"upAxis\":[%g,%g,%g]}",
                    (double)pivot[0], (double)pivot[1], (double)pivot[2], (double)axes[0][0], (double)axes[0][1],
                    (double)axes[0][2], (double)axes[1][0], (double)axes[1][1], (double)axes[1][2], (double)axes[2][0],
                    (double)axes[2][1], (double)axes[2][2]);
    }
    append_json(text, 2048, "}");
}

// An axis of almost no length is left unscaled instead of being divided by a length near 0.
static void unit_axis(const void *opt_axis, float out[3])
{
    to_gltf(opt_axis, 1.0f, out);
    double length = sqrt((double)out[0] * out[0] + (double)out[1] * out[1] + (double)out[2] * out[2]);
    if (length > 1e-9)
        for (int k = 0; k < 3; ++k) out[k] = (float)(out[k] / length);
}

// The rotation whose matrix has the columns X, Y, Z; q = (x, y, z, w).
static void glow_rotation(const OptEngineGlow &g, float q[4])
{
    float X[3], Y[3], Z[3];
    // The glow stores its axes in the order Z, Y, X.
    unit_axis(g.axes[2], X);
    unit_axis(g.axes[1], Y);
    unit_axis(g.axes[0], Z);
    const float t = X[0] + Y[1] + Z[2];
    float s4;
    // Each branch divides by the largest component it can, as a divisor near 0 would ruin the
    // result. Unit axes give t = 3, s4 = 4 and q = (0, 0, 0, 1). A half turn about X gives t = -1,
    // where the first branch would divide by 0; the second gets s4 = 4 and q = (1, 0, 0, 0).
    if (t > 0) {
        s4 = 2.0f * sqrtf(t + 1.0f);
        q[0] = (Y[2] - Z[1]) / s4, q[1] = (Z[0] - X[2]) / s4, q[2] = (X[1] - Y[0]) / s4, q[3] = s4 / 4.0f;
    } else if (X[0] > Y[1] && X[0] > Z[2]) {
        s4 = 2.0f * sqrtf(1.0f + X[0] - Y[1] - Z[2]);
        q[0] = s4 / 4.0f, q[1] = (Y[0] + X[1]) / s4, q[2] = (Z[0] + X[2]) / s4, q[3] = (Y[2] - Z[1]) / s4;
    } else if (Y[1] > Z[2]) {
        s4 = 2.0f * sqrtf(1.0f + Y[1] - X[0] - Z[2]);
        q[0] = (Y[0] + X[1]) / s4, q[1] = s4 / 4.0f, q[2] = (Y[2] + Z[1]) / s4, q[3] = (Z[0] - X[2]) / s4;
    } else {
        s4 = 2.0f * sqrtf(1.0f + Z[2] - X[0] - Y[1]);
        q[0] = (Z[0] + X[2]) / s4, q[1] = (Y[2] + Z[1]) / s4, q[2] = s4 / 4.0f, q[3] = (X[1] - Y[0]) / s4;
    }
    // Axes that aren't quite perpendicular leave q off unit length, and glTF expects a unit
    // quaternion.
    double length = sqrt((double)q[0] * q[0] + (double)q[1] * q[1] + (double)q[2] * q[2] + (double)q[3] * q[3]);
    if (length > 1e-9)
        for (int k = 0; k < 4; ++k) q[k] = (float)(q[k] / length);
}

// push hands out zeros, but a node without a transform needs w = 1 and a scale of 1, so these are
// set by hand. Callers that set a transform must also raise the matching has_ flag.
static cgltf_node *add_node(OptGltf *d, char *name)
{
    cgltf_node *n = push(d, d->nodes, &d->node_count, d->node_capacity);
    if (!n) return nullptr;
    n->name = name;
    n->rotation[3] = 1.0f;
    n->scale[0] = n->scale[1] = n->scale[2] = 1.0f;
    return n;
}

// Children are held as a list of pointers owned by the parent, so they can lie anywhere in the
// node array. The pointers stay good only because that array never moves. OptGltf_Free releases
// the list.
static bool add_child(OptGltf *d, cgltf_node *parent, cgltf_node *child)
{
    cgltf_node **grown = (cgltf_node **)SDL_realloc(parent->children, (parent->children_count + 1) * sizeof *grown);
    if (!grown) {
        oom_line(nullptr);
        return d->out_of_memory = true, false;
    }
    parent->children = grown;
    parent->children[parent->children_count++] = child;
    child->parent = parent;
    return true;
}

// Has to run after add_mesh and with the same built array, because component nodes take their name
// and mesh from d->meshes.
static bool build_nodes(OptGltf *d, const OptReaderModel *model, const char *name, const BuiltMesh *built)
{
    cgltf_node *root = add_node(d, DOC_STRING(d, "OPT_%s", name));
    if (!root || !set_flight_extension(d, root, "{\"role\":\"model\"}")) return false;
    // Component nodes directly after the root, then each component's hardpoints and glows.
    cgltf_node *components = d->nodes + d->node_count;
    // kept counts only meshes with indices, which is the order add_mesh filled d->meshes in. If
    // mesh 1 of 3 yields nothing, OPT mesh 2 belongs to d->meshes[1] and components[1]. The second
    // loop repeats the same test to stay in step.
    size_t kept = 0;
    for (int32_t k = 0; k < model->mesh_count; ++k) {
        if (!built[k].index_count) continue;
        cgltf_node *node = add_node(d, d->meshes[kept].name);
        if (!node) return false;
        node->mesh = &d->meshes[kept++];
        char text[2048];
        component_extension(model->meshes[k], text);
        if (!set_flight_extension(d, node, text) || !add_child(d, root, node)) return false;
    }
    kept = 0;
    for (int32_t k = 0; k < model->mesh_count; ++k) {
        if (!built[k].index_count) continue;
        const OptReaderMesh &mesh = model->meshes[k];
        cgltf_node *component = &components[kept++];
        for (int32_t h = 0; h < mesh.hardpoint_count; ++h) {
            const OptHardpoint &hp = mesh.hardpoints[h];
            cgltf_node *node = add_node(d, DOC_STRING(d, "hardpoint_%d", hp.type));
            if (!node) return false;
            const float position[3] = {hp.x, hp.y, hp.z};
            // Component nodes have no transform of their own, so the position in the model also
            // serves as the translation below the component.
            to_gltf(position, OPT_GLTF_SCALE, node->translation);
            node->has_translation = 1;
            char text[96];
            snprintf(text, sizeof text, "{\"role\":\"hardpoint\",\"type\":%d}", hp.type);
            if (!set_flight_extension(d, node, text) || !add_child(d, component, node)) return false;
        }
        for (int32_t e = 0; e < mesh.engine_glow_count; ++e) {
            const OptEngineGlow &g = mesh.engine_glows[e];
            cgltf_node *node = add_node(d, DOC_STRING(d, "engine_glow_%d", e));
            if (!node) return false;
            to_gltf(g.position, OPT_GLTF_SCALE, node->translation);
            // The extents are lengths along the glow's own X, Y and Z, which glow_rotation turns
            // into place. They are scaled but not reordered or negated as a position would be.
            for (int c = 0; c < 3; ++c) node->scale[c] = g.extents[c] * OPT_GLTF_SCALE;
            glow_rotation(g, node->rotation);
            node->has_translation = node->has_rotation = node->has_scale = 1;
            char text[512];
            const uint8_t *core = g.core_colour, *outer = g.outer_colour;
            // Colour bytes are stored blue first, so indices 2, 1, 0, 3 give red, green, blue,
            // alpha.
            snprintf(
                text, sizeof text,
                "{\"role\":\"engineGlow\",\"enabled\":%s,\"coreColor\":[%g,%g,%g,%g],\"outerColor\":[%g,%g,%g,%g]}",
                g.disabled == 0 ? "true" : "false", core[2] / 255.0, core[1] / 255.0, core[0] / 255.0, core[3] / 255.0,
                outer[2] / 255.0, outer[1] / 255.0, outer[0] / 255.0, outer[3] / 255.0);
            if (!set_flight_extension(d, node, text) || !add_child(d, component, node)) return false;
        }
    }
    d->scene_nodes[0] = root;
    return !d->out_of_memory;
}

// Runs last, because bin_append can move the buffer and push still raises the counts until the
// nodes are done. A string that fails here shows only in out_of_memory, which build_document tests
// after the call.
static void fill_data(OptGltf *d, bool variants)
{
    cgltf_data *data = &d->data;
    data->file_type = cgltf_file_type_gltf;
    data->asset.version = own_string(d, SDL_strdup("2.0"));
    data->asset.generator = own_string(d, SDL_strdup("opt2gltf"));
    d->buffer.size = d->bin_size;
    d->buffer.data = d->bin;
    data->buffers = &d->buffer;
    data->buffers_count = 1;
    data->buffer_views = d->views, data->buffer_views_count = d->view_count;
    data->accessors = d->accessors, data->accessors_count = d->accessor_count;
    data->images = d->images, data->images_count = d->image_count;
    data->textures = d->textures, data->textures_count = d->texture_count;
    data->samplers = &d->sampler, data->samplers_count = 1;
    data->materials = d->materials, data->materials_count = d->material_count;
    data->meshes = d->meshes, data->meshes_count = d->mesh_count;
    data->nodes = d->nodes, data->nodes_count = d->node_count;
    d->scene.name = own_string(d, SDL_strdup("Scene"));
    d->scene.nodes = d->scene_nodes;
    d->scene.nodes_count = 1;
    data->scenes = &d->scene, data->scenes_count = 1;
    data->scene = &d->scene;
    data->variants = d->variants, data->variants_count = d->variant_count;
    d->extensions_used[0] = own_string(d, SDL_strdup("KELVO_flight_model"));
    d->extensions_used[1] = variants ? own_string(d, SDL_strdup("KHR_materials_variants")) : nullptr;
    data->extensions_used = d->extensions_used;
    data->extensions_used_count = variants ? 2 : 1;
}

// Returns false with an empty message when memory runs out; build_materials writes a message for
// overrides it refuses. The caller frees the half-built document in either case.
static bool build_document(OptGltf *d, const OptReaderModel *model, const char *name, const OptGltfOptions &o,
                           char *message)
{
    d->buffer.uri = DOC_STRING(d, "%s.bin", name);
    d->sampler.mag_filter = 9729;
    d->sampler.min_filter = 9987;
    d->sampler.wrap_s = d->sampler.wrap_t = 10497;
    if (!build_materials(d, model, name, o, message)) return false;

    // A negative angle keeps the OPT's own normals. An angle of 0 still goes through the smoothing
    // path.
    const bool smooth = o.smoothingAngle >= 0.0f;
    BuiltMesh *built = model->mesh_count ? (BuiltMesh *)SDL_calloc((size_t)model->mesh_count, sizeof *built) : nullptr;
    if (model->mesh_count && !built) return oom_line("meshes"), false;
    bool ok = true;
    uint64_t zero = 0, opposed = 0;
    // Stops at the first mesh that fails. Those after it are still zero from calloc, so the
    // freeing loop can visit them all.
    for (int32_t k = 0; k < model->mesh_count && ok; ++k) {
        ok = built_mesh_from_opt(&built[k], model->meshes[k], smooth, o.smoothingAngle, o.repairNormals, name, k);
        zero += built[k].zero_repairs;
        opposed += built[k].opposed_repairs;
    }
    if (ok && (zero || opposed))
        fprintf(stderr, "opt2gltf: %s: repaired %u zero + %u face-opposed canonical normals\n", name, (unsigned)zero,
                (unsigned)opposed);
    // Counts first: the records point into each other, so no array may move once linked.
    size_t meshes = 0, primitives = 0, mappings = 0, nodes = 1;
    // Starts at 1, so a model whose groups have at most one texture each gets neither variants nor
    // mappings.
    int32_t variant_count = 1;
    for (int32_t k = 0; k < model->mesh_count && ok; ++k) {
        if (!built[k].index_count) continue;
        const OptReaderMesh &mesh = model->meshes[k];
        ++meshes;
        nodes += 1 + (size_t)mesh.hardpoint_count + (size_t)mesh.engine_glow_count;
        for (int32_t g = 0; g < mesh.lods[0].face_group_count; ++g)
            if (mesh.lods[0].face_groups[g].texture_count > variant_count)
                variant_count = mesh.lods[0].face_groups[g].texture_count;
    }
    if (variant_count > OPT_GLTF_MAX_VARIANTS) variant_count = OPT_GLTF_MAX_VARIANTS;
    // A second pass, as whether a group gets mappings depends on variant_count, which is settled
    // only after all meshes have been seen.
    for (int32_t k = 0; k < model->mesh_count && ok; ++k) {
        if (!built[k].index_count) continue;
        const OptReaderLod &lod = model->meshes[k].lods[0];
        for (int32_t g = 0; g < lod.face_group_count; ++g) {
            if (!built[k].group_count[g]) continue;
            ++primitives;
            const OptReaderFaceGroup &group = lod.face_groups[g];
            if (group.texture_count > 1 && group.variant_textures && variant_count > 1)
                mappings +=
                    (size_t)(group.texture_count < OPT_GLTF_MAX_VARIANTS ? group.texture_count : OPT_GLTF_MAX_VARIANTS);
        }
    }
    // Each mesh needs three vertex views and each primitive one index view. Two meshes with 3 and
    // 1 filled groups need 2 x 3 + 4 = 10 views, 10 accessors and 4 x 3 = 12 attributes.
    ok = ok && allocate(d, &d->views, &d->view_capacity, meshes * 3 + primitives, "geometry arrays") &&
         allocate(d, &d->accessors, &d->accessor_capacity, meshes * 3 + primitives, "geometry arrays") &&
         allocate(d, &d->meshes, &d->mesh_capacity, meshes, "geometry arrays") &&
         allocate(d, &d->primitives, &d->primitive_capacity, primitives, "geometry arrays") &&
         allocate(d, &d->attributes, &d->attribute_capacity, primitives * 3, "geometry arrays") &&
         allocate(d, &d->mappings, &d->mapping_capacity, mappings, "geometry arrays") &&
         allocate(d, &d->variants, &d->variant_capacity, variant_count > 1 ? (size_t)variant_count : 0,
                  "geometry arrays") &&
         allocate(d, &d->nodes, &d->node_capacity, nodes, "geometry arrays");
    for (int32_t v = 0; ok && variant_count > 1 && v < variant_count; ++v) {
        cgltf_material_variant *variant = push(d, d->variants, &d->variant_count, d->variant_capacity);
        ok = variant && (variant->name = DOC_STRING(d, "Variant%d", v)) != nullptr;
    }
    for (int32_t k = 0; k < model->mesh_count && ok; ++k)
        if (built[k].index_count) ok = add_mesh(d, model, k, built[k], variant_count);
    ok = ok && build_nodes(d, model, name, built);
    // Runs after success and failure alike; the document holds its own copy of the geometry in
    // bin.
    for (int32_t k = 0; k < model->mesh_count; ++k) built_mesh_free(&built[k]);
    SDL_free(built);
    if (ok) fill_data(d, variant_count > 1);
    return ok && !d->out_of_memory;
}

// message may be null and then goes to a local buffer. A null model, name or out gives false with
// an empty message. A finished document holds no pointer into the model, the name or the options,
// so those can be freed while it is in use.
bool OptGltf_BuildMemory(const OptReaderModel *model, const char *name, const OptGltfOptions *options, OptGltf **out,
                         char *message)
{
    char scratch[OPT_GLTF_MESSAGE_SIZE];
    if (!message) message = scratch;
    message[0] = 0;
    if (out) *out = nullptr;
    if (!model || !name || !out) return false;
    // Without options the OPT's normals are kept and repaired, and no emissive images are made.
    const OptGltfOptions defaults = {-1.0f, 1, 0, nullptr, 0};
    const OptGltfOptions &o = options ? *options : defaults;
    if (!check_overrides(o, message)) return false;
    OptGltf *d = (OptGltf *)SDL_calloc(1, sizeof *d);
    if (!d) {
        snprintf(message, OPT_GLTF_MESSAGE_SIZE, "out of memory while converting %s", name);
        return false;
    }
    if (!build_document(d, model, name, o, message)) {
        // Refused overrides have written their own text by now, so an empty message is reported as
        // a lack of memory.
        if (!message[0]) snprintf(message, OPT_GLTF_MESSAGE_SIZE, "out of memory while converting %s", name);
        OptGltf_Free(d);
        return false;
    }
    *out = d;
    return true;
}

// The result points into the document and ends with OptGltf_Free. It must not go to cgltf_free, as
// the arrays belong to the document.
cgltf_data *OptGltf_Data(OptGltf *d) { return d ? &d->data : nullptr; }

// The slot follows from the image's address, so the pointer has to be an element of this
// document's array and not a copy of one. Placeholders without pixels give false. The view is
// borrowed and ends with the document.
bool OptGltf_ImageView(const OptGltf *d, const cgltf_image *image, OptGltfImageView *out)
{
    if (!d || !image || !out || image < d->images || image >= d->images + d->image_count) return false;
    const OptGltfImageView &view = d->image_views[image - d->images];
    if (!view.pixels || !view.width || !view.height) return false;
    *out = view;
    return true;
}

// Also clears up after a build that stopped halfway, as the struct starts zeroed and freeing null
// does nothing. The children and extensions hang off the nodes, so they go before the node array
// does.
void OptGltf_Free(OptGltf *d)
{
    if (!d) return;
    for (size_t i = 0; i < d->node_count; ++i) {
        SDL_free(d->nodes[i].children);
        SDL_free(d->nodes[i].extensions);
    }
    // Walks the capacity, with slots not yet filled being null from calloc. The test of
    // image_views covers a build that stopped after image_capacity was set but before the views
    // were allocated.
    for (size_t i = 0; i < d->image_capacity && d->image_views; ++i) SDL_free((void *)d->image_views[i].pixels);
    for (size_t i = 0; i < d->string_count; ++i) SDL_free(d->strings[i]);
    SDL_free(d->strings);
    SDL_free(d->image_views);
    SDL_free(d->views);
    SDL_free(d->accessors);
    SDL_free(d->images);
    SDL_free(d->textures);
    SDL_free(d->materials);
    SDL_free(d->meshes);
    SDL_free(d->primitives);
    SDL_free(d->attributes);
    SDL_free(d->mappings);
    SDL_free(d->variants);
    SDL_free(d->nodes);
    SDL_free(d->bin);
    SDL_free(d);
}

// ---- files ----

// Through SDL, which makes folders the same way on every system.
static bool make_directory(const char *path)
{
    // A path that exists counts only if it is a folder; a file of that name makes the call fail.
    SDL_PathInfo info;
    if (SDL_GetPathInfo(path, &info)) return info.type == SDL_PATHTYPE_DIRECTORY;
    return SDL_CreateDirectory(path);
}

// "out" and "a.gltf" give "out/a.gltf", and "out/" gets no second slash. Text beyond size is cut.
static void join(char *out, size_t size, const char *directory, const char *file)
{
    size_t n = strlen(directory);
    snprintf(out, size, "%s%s%s", directory, n && directory[n - 1] == '/' ? "" : "/", file);
}

// stb's write callback returns nothing, so a failed write is remembered in ok, which only ever
// goes from true to false.
struct PngOutput {
    FILE *file;
    bool ok;
};

static void write_png_bytes(void *context, void *data, int size)
{
    PngOutput *out = (PngOutput *)context;
    if (size > 0 && fwrite(data, 1, (size_t)size, out->file) != (size_t)size) out->ok = false;
}

// The PNG through the platform's opener, so a folder with any letters takes it.
static bool write_png_file(const char *path, const OptGltfImageView &view)
{
    PngOutput out = {Kelvo_OpenHostFile(path, "wb", nullptr, 0), true};
    if (!out.file) return false;
    // The pixels are four bytes each without gaps between rows, so a row is width x 4 bytes.
    if (!stbi_write_png_to_func(write_png_bytes, &out, (int)view.width, (int)view.height, 4, view.pixels,
                                (int)view.width * 4))
        out.ok = false;
    // fclose writes out what is still buffered, so a full disk may show only here. The file is
    // closed after an earlier error as well.
    if (fclose(out.file) != 0) out.ok = false;
    return out.ok;
}

// Writes the PNGs, then the .bin, then the .gltf, and stops at the first failure; files already
// written stay. name has to be the one the document was built with, because its buffer refers to
// "name.bin".
bool OptGltf_WriteFiles(const OptGltf *d, const char *directory, const char *name)
{
    if (!d || !directory || !name) return false;
    char path[4096];
    join(path, sizeof path, directory, "textures");
    if (!make_directory(directory) || !make_directory(path)) {
        fprintf(stderr, "opt2gltf: cannot make the folder '%s'\n", path);
        return false;
    }
    for (size_t i = 0; i < d->image_count; ++i) {
        const OptGltfImageView &view = d->image_views[i];
        if (!d->images[i].uri || !view.pixels) continue;
        // The uri is relative to the .gltf and starts with "textures/", so joining it to the
        // directory puts the file where the document looks for it.
        join(path, sizeof path, directory, d->images[i].uri);
        if (!write_png_file(path, view)) {
            fprintf(stderr, "opt2gltf: cannot write '%s'\n", path);
            return false;
        }
    }
    char file[1024];
    snprintf(file, sizeof file, "%s.bin", name);
    join(path, sizeof path, directory, file);
    FILE *bin = Kelvo_OpenHostFile(path, "wb", nullptr, 0);
    // A document without geometry has a null bin. fwrite is then skipped, and an empty file still
    // counts as written.
    bool written = bin && (d->bin_size == 0 || fwrite(d->bin, 1, d->bin_size, bin) == d->bin_size);
    if (bin && fclose(bin) != 0) written = false;
    if (!written) {
        fprintf(stderr, "opt2gltf: cannot write '%s'\n", path);
        return false;
    }
    snprintf(file, sizeof file, "%s.gltf", name);
    join(path, sizeof path, directory, file);
    if (!Kelvo_GltfWriteFile(&d->data, path, 0)) {
        fprintf(stderr, "opt2gltf: cannot write '%s'\n", path);
        return false;
    }
    printf(
        "%s -> %s\n  meshes=%zu primitives=%zu vertices=(per-mesh) variants=%zu\n  textures=%zu materials=%zu "
        "bin=%zu bytes\n",
        name, path, d->mesh_count, d->primitive_count, d->variant_count, d->texture_count, d->material_count,
        d->bin_size);
    return true;
}

// Builds, writes and frees the document whether or not writing worked. A negative smoothing_angle
// keeps the OPT's normals, and only then does repair_normals matter.
bool opt2gltf_convert(const OptReaderModel *model, const char *directory, const char *name, float smoothing_angle,
                      int repair_normals, int emissive)
{
    // The flags are compared with 0 before narrowing, as a plain cast to uint8_t would turn 256
    // into 0.
    OptGltfOptions options = {smoothing_angle, (uint8_t)(repair_normals != 0), (uint8_t)(emissive != 0), nullptr, 0};
    OptGltf *document = nullptr;
    char message[OPT_GLTF_MESSAGE_SIZE];
    if (!OptGltf_BuildMemory(model, name, &options, &document, message)) {
        fprintf(stderr, "opt2gltf: %s\n", message);
        return false;
    }
    bool ok = OptGltf_WriteFiles(document, directory, name);
    OptGltf_Free(document);
    return ok;
}
