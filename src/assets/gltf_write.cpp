/*
 * Turns a parsed cgltf_data back into glTF JSON text or a GLB container, and can put either on
 * disk. A small JSON emitter (out_* for bytes, open_/close_/member_* for structure) appends to one
 * JsonOut, and write_document walks the model through the write_* section functions into it. The
 * tree's pointers become array indices, so arrays are written in their cgltf order with no element
 * skipped. An allocation failure is remembered in the JsonOut and tested once, after the document
 * is built. The file writer goes through a temporary file, so a failed write leaves an existing
 * target as it was.
 */
#include "assets/gltf_write.h"

#include <SDL3/SDL_filesystem.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "assets/gltf_mesh.h"

#include "platform/host_file.h"

// Text that grows as it is written; `failed` once an allocation fails.
struct JsonOut {
    // Heap block owned by whoever declared the JsonOut, who frees it on success and on failure;
    // null until the first write.
    char *text;
    // length leaves out the closing zero byte, capacity counts it.
    size_t length, capacity;
    // Never reset, so once it is set further writes do nothing and callers can emit a whole
    // document before checking.
    int failed;
    // One flag serves all nesting depths: opening a container clears it, and closing one sets it
    // because the container is itself an element that a sibling may follow.
    int need_comma;
};

// The other emitters all end here. The text stays zero-terminated after each append, which is why
// the size test asks for one byte more than length + n.
static void out_raw(JsonOut *o, const char *s, size_t n)
{
    if (o->failed) return;
    if (o->length + n + 1 > o->capacity) {
        // Doubling keeps the number of reallocations low, and the loop covers a single large
        // piece: 10000 bytes into an empty buffer step from 4096 to 8192 to 16384.
        size_t cap = o->capacity ? o->capacity * 2 : 4096;
        while (cap < o->length + n + 1) cap *= 2;
        // Kept apart from o->text because realloc leaves the old block alive on failure, and the
        // caller still has to free it.
        char *grown = (char *)realloc(o->text, cap);
        if (!grown) {
            o->failed = 1;
            return;
        }
        o->text = grown;
        o->capacity = cap;
    }
    memcpy(o->text + o->length, s, n);
    o->length += n;
    o->text[o->length] = 0;
}

static void out_str(JsonOut *o, const char *s) { out_raw(o, s, strlen(s)); }

static void out_fmt(JsonOut *o, const char *format, ...) __attribute__((format(__printf__, 2, 3)));
// For short pieces only: a result over 127 characters is cut to fit the buffer. Numbers and
// escapes stay far below that; names, URIs and raw JSON go through out_raw or out_str instead.
static void out_fmt(JsonOut *o, const char *format, ...)
{
    char buf[128];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n > 0) out_raw(o, buf, (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1);
}

static void out_quoted(JsonOut *o, const char *s)
{
    out_raw(o, "\"", 1);
    // Read as unsigned, since with a signed char the UTF-8 bytes would be negative and fall into
    // the control-character branch.
    for (const unsigned char *p = (const unsigned char *)s; *p; ++p) {
        if (*p == '"' || *p == '\\')
            out_fmt(o, "\\%c", *p);
        else if (*p < 0x20)
            out_fmt(o, "\\u%04x", *p);
        else
            out_raw(o, (const char *)p, 1);
    }
    out_raw(o, "\"", 1);
}

// Members and array elements: a comma before all but the first.
static void sep(JsonOut *o)
{
    if (o->need_comma) out_raw(o, ",", 1);
    o->need_comma = 1;
}

// Starts an object or array. A null key is for array elements and the root object, which have no
// name in JSON.
static void open_(JsonOut *o, const char *key, char bracket)
{
    sep(o);
    if (key) {
        out_quoted(o, key);
        out_raw(o, ":", 1);
    }
    out_raw(o, &bracket, 1);
    // The first child must not get a comma, though the sep call above has just set the flag.
    o->need_comma = 0;
}

// The bracket has to match the open_ it ends; nothing here tracks nesting, so a wrong or missing
// call yields broken JSON without an error.
static void close_(JsonOut *o, char bracket)
{
    out_raw(o, &bracket, 1);
    o->need_comma = 1;
}

static void member_int(JsonOut *o, const char *key, long long v)
{
    sep(o);
    out_quoted(o, key);
    out_fmt(o, ":%lld", v);
}

// Nine significant digits are enough for a 32-bit float to read back as the same value.
static void member_float(JsonOut *o, const char *key, float v)
{
    sep(o);
    out_quoted(o, key);
    out_fmt(o, ":%.9g", (double)v);
}

static void member_string(JsonOut *o, const char *key, const char *v)
{
    sep(o);
    out_quoted(o, key);
    out_raw(o, ":", 1);
    out_quoted(o, v);
}

static void member_floats(JsonOut *o, const char *key, const float *v, int n)
{
    open_(o, key, '[');
    for (int i = 0; i < n; ++i) {
        sep(o);
        out_fmt(o, "%.9g", (double)v[i]);
    }
    close_(o, ']');
}

// Inserts the value without quoting or checking it, so it must already be valid JSON: the literal
// true, or extras and extension text taken over from the source model.
static void member_raw(JsonOut *o, const char *key, const char *json)
{
    sep(o);
    out_quoted(o, key);
    out_raw(o, ":", 1);
    out_str(o, json);
}

// Counts in elements, not bytes. The pointer must lie inside the array given as base; a null or
// foreign pointer gives a meaningless index, hence the null tests before optional references.
#define INDEX_OF(base, ptr) ((long long)((ptr) - (base)))

static void write_extras(JsonOut *o, const cgltf_extras *extras)
{
    if (extras->data) member_raw(o, "extras", extras->data);
}

// Writes one texture reference under the given key, or nothing at all when the slot has no
// texture. Values equal to the glTF default (texCoord 0, scale 1, rotation 0) are left out, as a
// reader assumes them anyway.
static void write_texture_view(JsonOut *o, const cgltf_data *d, const char *key, const cgltf_texture_view *v,
                               int normal)
{
    if (!v->texture) return;
    open_(o, key, '{');
    member_int(o, "index", INDEX_OF(d->textures, v->texture));
    if (v->texcoord) member_int(o, "texCoord", v->texcoord);
    // In glTF this scale belongs to normal textures alone, so the other slots pass normal as 0.
    if (normal && v->scale != 1.0f) member_float(o, "scale", v->scale);
    if (v->has_transform) {
        open_(o, "extensions", '{');
        open_(o, "KHR_texture_transform", '{');
        member_floats(o, "offset", v->transform.offset, 2);
        if (v->transform.rotation != 0.0f) member_float(o, "rotation", v->transform.rotation);
        member_floats(o, "scale", v->transform.scale, 2);
        // Tested by its flag rather than its value: inside the transform a texCoord of 0 is
        // meaningful, because it overrides the outer one.
        if (v->transform.has_texcoord) member_int(o, "texCoord", v->transform.texcoord);
        close_(o, '}');
        close_(o, '}');
    }
    close_(o, '}');
}

// Returns the name stored in the model if there is one, otherwise builds it from type and index: a
// texcoord with index 1 gives TEXCOORD_1, while position, normal and tangent take no number. The
// result may point into buf, so it lives no longer than the caller's buffer.
static const char *attribute_name(const cgltf_attribute *a, char *buf, size_t size)
{
    if (a->name) return a->name;
    static const char *const names[] = {"",      "POSITION", "NORMAL",  "TANGENT", "TEXCOORD",
                                        "COLOR", "JOINTS",   "WEIGHTS", "_CUSTOM"};
    // The table follows the order of cgltf's attribute enum; the unsigned cast sends negative
    // values to the fallback too.
    const char *base = (unsigned)a->type < sizeof names / sizeof names[0] ? names[a->type] : "_CUSTOM";
    if (a->type == cgltf_attribute_type_position || a->type == cgltf_attribute_type_normal ||
        a->type == cgltf_attribute_type_tangent)
        return base;
    snprintf(buf, size, "%s_%d", base, a->index);
    return buf;
}

struct UsedExtensions {
    bool texture_transform, emissive_strength, variants, basisu;
};

// A transform on an empty slot does not count, matching write_texture_view, which skips such a
// slot entirely.
static void texture_transform_used(const cgltf_texture_view *v, UsedExtensions *u)
{
    if (v->texture && v->has_transform) u->texture_transform = true;
}

// Finds the extensions from the data itself instead of from the source's list, so a model edited
// after loading still declares what it now uses.
static UsedExtensions detect_extensions(const cgltf_data *d)
{
    UsedExtensions u = {false, false, d->variants_count > 0, false};
    for (cgltf_size i = 0; i < d->textures_count; ++i)
        if (d->textures[i].has_basisu && d->textures[i].basisu_image) u.basisu = true;
    for (cgltf_size i = 0; i < d->materials_count; ++i) {
        const cgltf_material &m = d->materials[i];
        if (m.has_emissive_strength) u.emissive_strength = true;
        texture_transform_used(&m.pbr_metallic_roughness.base_color_texture, &u);
        texture_transform_used(&m.pbr_metallic_roughness.metallic_roughness_texture, &u);
        texture_transform_used(&m.normal_texture, &u);
        texture_transform_used(&m.emissive_texture, &u);
        texture_transform_used(&m.occlusion_texture, &u);
    }
    // Mappings on a primitive need the extension declared even when the model lists no variants.
    for (cgltf_size i = 0; i < d->meshes_count; ++i)
        for (cgltf_size p = 0; p < d->meshes[i].primitives_count; ++p)
            if (d->meshes[i].primitives[p].mappings_count) u.variants = true;
    return u;
}

// The list is rebuilt, not copied: of the source's own entries only the flight-model name is
// carried over, and the others must be found by detect_extensions. A new extension written
// elsewhere therefore has to be added here as well.
static void write_extensions_used(JsonOut *o, const cgltf_data *d)
{
    UsedExtensions u = detect_extensions(d);
    bool kelvo = false;
    for (cgltf_size i = 0; i < d->extensions_used_count; ++i)
        if (d->extensions_used[i] && strcmp(d->extensions_used[i], KELVO_FLIGHT_MODEL_EXTENSION) == 0) kelvo = true;
    // glTF does not allow an empty extensionsUsed array, so the member is dropped when there is
    // nothing to name.
    if (!kelvo && !u.texture_transform && !u.emissive_strength && !u.variants && !u.basisu) return;
    open_(o, "extensionsUsed", '[');
    const char *names[4] = {u.basisu ? "KHR_texture_basisu" : nullptr,
                            u.texture_transform ? "KHR_texture_transform" : nullptr,
                            u.emissive_strength ? "KHR_materials_emissive_strength" : nullptr,
                            u.variants ? "KHR_materials_variants" : nullptr};
    for (const char *name : names)
        if (name) {
            sep(o);
            out_quoted(o, name);
        }
    if (kelvo) {
        sep(o);
        out_quoted(o, KELVO_FLIGHT_MODEL_EXTENSION);
    }
    close_(o, ']');
}

static void write_nodes(JsonOut *o, const cgltf_data *d)
{
    if (!d->nodes_count) return;
    open_(o, "nodes", '[');
    for (cgltf_size i = 0; i < d->nodes_count; ++i) {
        const cgltf_node &n = d->nodes[i];
        open_(o, nullptr, '{');
        if (n.name) member_string(o, "name", n.name);
        if (n.children_count) {
            open_(o, "children", '[');
            for (cgltf_size c = 0; c < n.children_count; ++c) {
                sep(o);
                out_fmt(o, "%lld", INDEX_OF(d->nodes, n.children[c]));
            }
            close_(o, ']');
        }
        if (n.mesh) member_int(o, "mesh", INDEX_OF(d->meshes, n.mesh));
        // The transform is written in the form the node holds it, matrix or separate parts, each
        // under its own flag, so nothing is recomputed or rounded.
        if (n.has_matrix) member_floats(o, "matrix", n.matrix, 16);
        if (n.has_translation) member_floats(o, "translation", n.translation, 3);
        if (n.has_rotation) member_floats(o, "rotation", n.rotation, 4);
        if (n.has_scale) member_floats(o, "scale", n.scale, 3);
        const char *ext = Kelvo_GltfNodeExtensionText(&n);
        if (ext) {
            open_(o, "extensions", '{');
            // The extension's text goes out verbatim, so its fields need no knowledge here.
            member_raw(o, KELVO_FLIGHT_MODEL_EXTENSION, ext);
            close_(o, '}');
        }
        write_extras(o, &n.extras);
        close_(o, '}');
    }
    close_(o, ']');
}

static void write_meshes(JsonOut *o, const cgltf_data *d)
{
    if (!d->meshes_count) return;
    open_(o, "meshes", '[');
    for (cgltf_size i = 0; i < d->meshes_count; ++i) {
        const cgltf_mesh &m = d->meshes[i];
        open_(o, nullptr, '{');
        if (m.name) member_string(o, "name", m.name);
        open_(o, "primitives", '[');
        for (cgltf_size p = 0; p < m.primitives_count; ++p) {
            const cgltf_primitive &prim = m.primitives[p];
            open_(o, nullptr, '{');
            open_(o, "attributes", '{');
            for (cgltf_size a = 0; a < prim.attributes_count; ++a) {
                // Has to outlive the member_int call below, since the attribute name may be stored
                // in it.
                char buf[64];
                member_int(o, attribute_name(&prim.attributes[a], buf, sizeof buf),
                           INDEX_OF(d->accessors, prim.attributes[a].data));
            }
            close_(o, '}');
            if (prim.indices) member_int(o, "indices", INDEX_OF(d->accessors, prim.indices));
            if (prim.material) member_int(o, "material", INDEX_OF(d->materials, prim.material));
            // Triangles are glTF's default mode and are left out. cgltf's enum keeps 0 for invalid
            // and so sits one above the glTF numbers: lines, 2 in the enum, is mode 1.
            if (prim.type != cgltf_primitive_type_triangles) member_int(o, "mode", (long long)prim.type - 1);
            if (prim.mappings_count) {
                open_(o, "extensions", '{');
                open_(o, "KHR_materials_variants", '{');
                open_(o, "mappings", '[');
                for (cgltf_size k = 0; k < prim.mappings_count; ++k) {
                    open_(o, nullptr, '{');
                    if (prim.mappings[k].material)
                        member_int(o, "material", INDEX_OF(d->materials, prim.mappings[k].material));
                    // A cgltf mapping holds a single variant index, so each array has one element;
                    // a material shared by variants 0 and 2 comes out as two mappings.
                    open_(o, "variants", '[');
                    sep(o);
                    out_fmt(o, "%zu", (size_t)prim.mappings[k].variant);
                    close_(o, ']');
                    close_(o, '}');
                }
                close_(o, ']');
                close_(o, '}');
                close_(o, '}');
            }
            close_(o, '}');
        }
        close_(o, ']');
        close_(o, '}');
    }
    close_(o, ']');
}

// Opaque mode, single-sidedness and a black emissive factor are glTF defaults and are expressed by
// leaving the member out. The cutoff is written for mask mode only, the one mode that uses it.
static void write_materials(JsonOut *o, const cgltf_data *d)
{
    if (!d->materials_count) return;
    open_(o, "materials", '[');
    for (cgltf_size i = 0; i < d->materials_count; ++i) {
        const cgltf_material &m = d->materials[i];
        open_(o, nullptr, '{');
        if (m.name) member_string(o, "name", m.name);
        if (m.has_pbr_metallic_roughness) {
            const cgltf_pbr_metallic_roughness &pbr = m.pbr_metallic_roughness;
            open_(o, "pbrMetallicRoughness", '{');
            member_floats(o, "baseColorFactor", pbr.base_color_factor, 4);
            write_texture_view(o, d, "baseColorTexture", &pbr.base_color_texture, 0);
            member_float(o, "metallicFactor", pbr.metallic_factor);
            member_float(o, "roughnessFactor", pbr.roughness_factor);
            write_texture_view(o, d, "metallicRoughnessTexture", &pbr.metallic_roughness_texture, 0);
            close_(o, '}');
        }
        write_texture_view(o, d, "normalTexture", &m.normal_texture, 1);
        write_texture_view(o, d, "emissiveTexture", &m.emissive_texture, 0);
        if (m.emissive_factor[0] != 0.0f || m.emissive_factor[1] != 0.0f || m.emissive_factor[2] != 0.0f)
            member_floats(o, "emissiveFactor", m.emissive_factor, 3);
        if (m.alpha_mode == cgltf_alpha_mode_mask) {
            member_string(o, "alphaMode", "MASK");
            member_float(o, "alphaCutoff", m.alpha_cutoff);
        } else if (m.alpha_mode == cgltf_alpha_mode_blend) {
            member_string(o, "alphaMode", "BLEND");
        }
        if (m.double_sided) member_raw(o, "doubleSided", "true");
        if (m.has_emissive_strength) {
            open_(o, "extensions", '{');
            open_(o, "KHR_materials_emissive_strength", '{');
            member_float(o, "emissiveStrength", m.emissive_strength.emissive_strength);
            close_(o, '}');
            close_(o, '}');
        }
        write_extras(o, &m.extras);
        close_(o, '}');
    }
    close_(o, ']');
}

// Writes the arrays that the earlier sections point into by index. Each is left out when empty,
// since glTF forbids empty top-level arrays.
static void write_resources(JsonOut *o, const cgltf_data *d)
{
    if (d->textures_count) {
        open_(o, "textures", '[');
        for (cgltf_size i = 0; i < d->textures_count; ++i) {
            open_(o, nullptr, '{');
            if (d->textures[i].image) member_int(o, "source", INDEX_OF(d->images, d->textures[i].image));
            if (d->textures[i].sampler) member_int(o, "sampler", INDEX_OF(d->samplers, d->textures[i].sampler));
            // Independent of the plain source above: a texture may carry both, the plain image
            // then serving as fallback for readers without KTX2 support.
            if (d->textures[i].has_basisu && d->textures[i].basisu_image) {
                open_(o, "extensions", '{');
                open_(o, "KHR_texture_basisu", '{');
                member_int(o, "source", INDEX_OF(d->images, d->textures[i].basisu_image));
                close_(o, '}');
                close_(o, '}');
            }
            close_(o, '}');
        }
        close_(o, ']');
    }
    if (d->samplers_count) {
        open_(o, "samplers", '[');
        for (cgltf_size i = 0; i < d->samplers_count; ++i) {
            const cgltf_sampler &s = d->samplers[i];
            open_(o, nullptr, '{');
            if (s.name) member_string(o, "name", s.name);
            // Zero means the filter is not specified, which glTF expresses by omitting the member.
            if (s.mag_filter) member_int(o, "magFilter", s.mag_filter);
            if (s.min_filter) member_int(o, "minFilter", s.min_filter);
            member_int(o, "wrapS", s.wrap_s);
            member_int(o, "wrapT", s.wrap_t);
            close_(o, '}');
        }
        close_(o, ']');
    }
    if (d->images_count) {
        open_(o, "images", '[');
        for (cgltf_size i = 0; i < d->images_count; ++i) {
            const cgltf_image &im = d->images[i];
            open_(o, nullptr, '{');
            if (im.name) member_string(o, "name", im.name);
            if (im.uri) member_string(o, "uri", im.uri);
            if (im.buffer_view) member_int(o, "bufferView", INDEX_OF(d->buffer_views, im.buffer_view));
            if (im.mime_type) member_string(o, "mimeType", im.mime_type);
            close_(o, '}');
        }
        close_(o, ']');
    }
    if (d->accessors_count) {
        // Indexed by cgltf's component enum, with entry 0 for invalid. The codes are the OpenGL
        // type numbers glTF uses; 5124, signed 32-bit int, is missing because glTF has no such
        // component type.
        static const int component_codes[] = {0, 5120, 5121, 5122, 5123, 5125, 5126};
        static const char *const type_names[] = {"", "SCALAR", "VEC2", "VEC3", "VEC4", "MAT2", "MAT3", "MAT4"};
        open_(o, "accessors", '[');
        for (cgltf_size i = 0; i < d->accessors_count; ++i) {
            const cgltf_accessor &a = d->accessors[i];
            open_(o, nullptr, '{');
            if (a.buffer_view) member_int(o, "bufferView", INDEX_OF(d->buffer_views, a.buffer_view));
            if (a.offset) member_int(o, "byteOffset", (long long)a.offset);
            member_int(o, "componentType", (unsigned)a.component_type < 7 ? component_codes[a.component_type] : 0);
            if (a.normalized) member_raw(o, "normalized", "true");
            member_int(o, "count", (long long)a.count);
            member_string(o, "type", (unsigned)a.type < 8 ? type_names[a.type] : "");
            // min and max hold one value per component, so a VEC3 accessor writes three of the
            // entries in cgltf's fixed-size arrays.
            int n = (int)cgltf_num_components(a.type);
            if (a.has_min) member_floats(o, "min", a.min, n);
            if (a.has_max) member_floats(o, "max", a.max, n);
            close_(o, '}');
        }
        close_(o, ']');
    }
    if (d->buffer_views_count) {
        open_(o, "bufferViews", '[');
        for (cgltf_size i = 0; i < d->buffer_views_count; ++i) {
            const cgltf_buffer_view &v = d->buffer_views[i];
            open_(o, nullptr, '{');
            member_int(o, "buffer", INDEX_OF(d->buffers, v.buffer));
            if (v.offset) member_int(o, "byteOffset", (long long)v.offset);
            member_int(o, "byteLength", (long long)v.size);
            if (v.stride) member_int(o, "byteStride", (long long)v.stride);
            // 34963 and 34962 are OpenGL's element array and array buffer targets. Views of
            // another type get no target, as is right for image data.
            if (v.type == cgltf_buffer_view_type_indices) member_int(o, "target", 34963);
            if (v.type == cgltf_buffer_view_type_vertices) member_int(o, "target", 34962);
            close_(o, '}');
        }
        close_(o, ']');
    }
    if (d->buffers_count) {
        open_(o, "buffers", '[');
        for (cgltf_size i = 0; i < d->buffers_count; ++i) {
            open_(o, nullptr, '{');
            member_int(o, "byteLength", (long long)d->buffers[i].size);
            // A buffer without a uri is how glTF refers to the binary chunk of a GLB, so the
            // absence has to be preserved.
            if (d->buffers[i].uri) member_string(o, "uri", d->buffers[i].uri);
            close_(o, '}');
        }
        close_(o, ']');
    }
}

// Emits the root object. Section order is free in JSON because references are indices, not
// positions in the text.
static void write_document(JsonOut *o, const cgltf_data *d)
{
    open_(o, nullptr, '{');
    open_(o, "asset", '{');
    member_string(o, "version", d->asset.version ? d->asset.version : "2.0");
    if (d->asset.generator) member_string(o, "generator", d->asset.generator);
    close_(o, '}');
    write_extensions_used(o, d);
    if (d->variants_count) {
        open_(o, "extensions", '{');
        open_(o, "KHR_materials_variants", '{');
        open_(o, "variants", '[');
        for (cgltf_size i = 0; i < d->variants_count; ++i) {
            open_(o, nullptr, '{');
            // An unnamed variant still takes its place, since mappings refer to variants by
            // position and skipping one would shift those after it.
            member_string(o, "name", d->variants[i].name ? d->variants[i].name : "");
            close_(o, '}');
        }
        close_(o, ']');
        close_(o, '}');
        close_(o, '}');
    }
    if (d->scene) member_int(o, "scene", INDEX_OF(d->scenes, d->scene));
    if (d->scenes_count) {
        open_(o, "scenes", '[');
        for (cgltf_size i = 0; i < d->scenes_count; ++i) {
            open_(o, nullptr, '{');
            open_(o, "nodes", '[');
            for (cgltf_size n = 0; n < d->scenes[i].nodes_count; ++n) {
                sep(o);
                out_fmt(o, "%lld", INDEX_OF(d->nodes, d->scenes[i].nodes[n]));
            }
            close_(o, ']');
            close_(o, '}');
        }
        close_(o, ']');
    }
    write_nodes(o, d);
    write_meshes(o, d);
    write_materials(o, d);
    write_resources(o, d);
    close_(o, '}');
}

// Returns the bytes needed including the closing zero, or 0 on failure. Call it with a null buffer
// to learn the size, then again with the memory; the document is built anew each time, so the
// model must not change in between.
cgltf_size Kelvo_GltfWrite(const cgltf_data *data, char *buffer, cgltf_size size)
{
    if (!data) return 0;
    JsonOut o = {};
    write_document(&o, data);
    if (o.failed) {
        free(o.text);
        return 0;
    }
    cgltf_size needed = o.length + 1;
    if (buffer && size) {
        // A buffer that is too small gets a cut but terminated text: with size 10, nine characters
        // and the zero. A return value above size tells the caller so.
        cgltf_size n = needed < size ? needed : size;
        memcpy(buffer, o.text, n - 1);
        buffer[n - 1] = 0;
    }
    free(o.text);
    return needed;
}

// memcpy allows any alignment. Bytes go out in the host's order, which matches GLB's little-endian
// fields on a little-endian machine.
static void put_u32(uint8_t *at, uint32_t v) { memcpy(at, &v, 4); }

// On success the caller owns *out_bytes and releases it with free; on failure neither output is
// touched.
bool Kelvo_GltfWriteGlb(const cgltf_data *data, uint8_t **out_bytes, size_t *out_size)
{
    if (!data || !out_bytes || !out_size) return false;
    JsonOut o = {};
    write_document(&o, data);
    if (o.failed) {
        free(o.text);
        return false;
    }
    // Chunks must fill whole groups of four bytes. With 101 bytes of JSON and 10 of binary data
    // they become 104 and 12, and the total is 12 + 8 + 104 + 8 + 12 = 144.
    size_t json = (o.length + 3) & ~(size_t)3, bin = (data->bin_size + 3) & ~(size_t)3;
    size_t total = 12 + 8 + json + (data->bin_size ? 8 + bin : 0);
    // The header stores the total in 32 bits. Both chunk lengths are smaller than the total, so
    // this test covers their casts too.
    if (total > 0xFFFFFFFFu) {
        free(o.text);
        return false;
    }
    // Zeroed memory doubles as the padding of the binary chunk, which GLB requires to be zero
    // bytes.
    uint8_t *glb = (uint8_t *)calloc(1, total);
    if (!glb) {
        free(o.text);
        return false;
    }
    put_u32(glb, 0x46546C67u);  // "glTF"
    put_u32(glb + 4, 2);
    put_u32(glb + 8, (uint32_t)total);
    put_u32(glb + 12, (uint32_t)json);
    put_u32(glb + 16, 0x4E4F534Au);  // "JSON"
    memcpy(glb + 20, o.text, o.length);
    // JSON padding must be spaces, because zero bytes would not be valid JSON text.
    memset(glb + 20 + o.length, ' ', json - o.length);
    if (data->bin_size) {
        uint8_t *chunk = glb + 20 + json;
        put_u32(chunk, (uint32_t)bin);
        put_u32(chunk + 4, 0x004E4942u);  // "BIN"
        memcpy(chunk + 8, data->bin, data->bin_size);
    }
    free(o.text);
    *out_bytes = glb;
    *out_size = total;
    return true;
}

// With glb zero only the JSON is stored; data->bin is not written, so buffers in that form depend
// on their uri.
bool Kelvo_GltfWriteFile(const cgltf_data *data, const char *path, int glb)
{
    if (!data || !path) return false;
    uint8_t *bytes = nullptr;
    size_t size = 0;
    if (glb) {
        if (!Kelvo_GltfWriteGlb(data, &bytes, &size)) return false;
    } else {
        cgltf_size needed = Kelvo_GltfWrite(data, nullptr, 0);
        if (!needed) return false;
        bytes = (uint8_t *)malloc(needed);
        if (!bytes) return false;
        Kelvo_GltfWrite(data, (char *)bytes, needed);
        // The terminator counted in needed does not belong in the file.
        size = needed - 1;
    }
    size_t len = strlen(path);
    // Six bytes hold ".part" and its zero. Sharing the target's directory lets the final step be a
    // plain rename.
    char *temp = (char *)malloc(len + 6);
    bool ok = temp != nullptr;
    if (ok) {
        memcpy(temp, path, len);
        memcpy(temp + len, ".part", 6);
        FILE *file = Kelvo_OpenHostFile(temp, "wb", nullptr, 0);
        ok = file && fwrite(bytes, 1, size, file) == size;
        // fclose flushes buffered data, so a full disk may show up only here; the file also has to
        // be closed before it is renamed.
        if (file && fclose(file) != 0) ok = false;
        // SDL's rename replaces an existing file on every system; the C runtime's fails on Windows.
        if (ok) ok = SDL_RenamePath(temp, path);
        // Clears away a partial or unrenamed file. Its own result is ignored, as the write has
        // already failed.
        if (!ok) SDL_RemovePath(temp);
    }
    free(temp);
    free(bytes);
    return ok;
}
