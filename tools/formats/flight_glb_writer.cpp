/*
 * Turns a GlbDocument into the linked records of cgltf and has Kelvo_GltfWriteGlb make the file
 * from them. The records refer to one another, to strings and to one binary buffer by bare
 * pointers, so a Storage object owns all of it while GlbWrite runs. Meshes and images come first
 * because they fill the buffer; then stored indices are turned into pointers, and materials, nodes
 * and the scene follow. GlbAddFlightAtlases is a separate step that adds small pictures to a
 * document before it is written.
 */
#include "formats/flight_glb_writer.h"

#include <cgltf.h>
#include <stdlib.h>
#include <string.h>

#include <deque>

#include "assets/gltf_write.h"
#include "assets/ktx2.h"

namespace formats {

// Appends up to four flat 4 by 4 images whose bytes, alpha included, are all 20, 80, 140 or 200.
// One that fails to encode is left out, which moves the later ones down an index.
void GlbAddFlightAtlases(GlbDocument &doc)
{
    const char *names[4] = {"atlas_base_color", "atlas_normal", "atlas_metallic_roughness", "atlas_emissive"};
    for (int a = 0; a < 4; ++a) {
        std::vector<uint8_t> px(4 * 4 * 4, (uint8_t)(60 * a + 20));
        uint8_t *bytes = nullptr;
        size_t size = 0;
        if (!write_ktx2_rgba_with_generated_mips_to_buffer(px.data(), 4, 4, a == 0, 1, &bytes, &size)) continue;
        // The bytes are copied into the document, so the encoder's buffer can be freed straight
        // after.
        doc.images.push_back({names[a], std::vector<uint8_t>(bytes, bytes + size)});
        free(bytes);
    }
}

namespace {

// Everything the cgltf records point at lives here until the document is written.
struct Storage {
    // Vertex data, indices and images share this buffer. It may move while it grows, so its
    // address is taken only after the last image.
    std::vector<uint8_t> bin;
    // A deque leaves its elements in place when one is added at the end. In a vector, short
    // strings held inside the string object would move and break the pointers given out by keep().
    std::deque<std::string> strings;
    // Sized once at the start and never grown, because parents and the scene point straight into
    // it.
    std::vector<cgltf_node> nodes;
    std::vector<std::vector<cgltf_node *>> children;
    std::vector<cgltf_extension> extensions;
    std::vector<cgltf_mesh> meshes;
    std::vector<std::vector<cgltf_primitive>> primitives;
    // One list per primitive, which the primitive points into.
    std::deque<std::vector<cgltf_attribute>> attributes;
    std::deque<std::vector<cgltf_material_mapping>> mappings;
    // Grows with each add_accessor call, so nothing may point into it until all meshes are done;
    // the same goes for `views`.
    std::vector<cgltf_accessor> accessors;
    std::vector<cgltf_buffer_view> views;
    std::vector<cgltf_material> materials;
    std::vector<cgltf_image> images;
    std::vector<cgltf_material_variant> variants;
    cgltf_buffer buffer = {};
    cgltf_scene scene = {};
    std::vector<cgltf_node *> scene_nodes;
    char *extensions_used[1];
};

// Copies the text and returns a writable pointer, as cgltf's fields are plain char *. It stays
// valid as long as `s` does.
char *keep(Storage &s, const std::string &text)
{
    s.strings.push_back(text);
    return s.strings.back().data();
}

// Appends bytes to the binary chunk (4-byte aligned) and returns their view's index.
size_t add_view(Storage &s, const void *bytes, size_t size, cgltf_buffer_view_type type)
{
    while (s.bin.size() % 4) s.bin.push_back(0);
    cgltf_buffer_view v = {};
    // Taken after the padding: with 10 bytes in the buffer, two zeros are added and the view
    // starts at 12. The view's buffer pointer is filled in later by GlbWrite.
    v.offset = s.bin.size();
    v.size = size;
    v.type = type;
    s.bin.insert(s.bin.end(), (const uint8_t *)bytes, (const uint8_t *)bytes + size);
    s.views.push_back(v);
    return s.views.size() - 1;
}

size_t add_accessor(Storage &s, const void *bytes, size_t count, cgltf_type type, cgltf_component_type component,
                    cgltf_buffer_view_type view_type)
{
    // Floats and 32-bit integers count four bytes per component and everything else two, so 8-bit
    // components would be measured wrongly. A float vec3 gives 12.
    size_t elem = cgltf_num_components(type) *
                  (component == cgltf_component_type_r_32f || component == cgltf_component_type_r_32u ? 4 : 2);
    cgltf_accessor a = {};
    a.component_type = component;
    a.type = type;
    a.count = count;
    a.stride = elem;
    // Holds the view's index, not an address, since `views` may still move. The added 1 keeps view
    // 0 distinct from a null pointer.
    a.buffer_view = (cgltf_buffer_view *)(uintptr_t)(add_view(s, bytes, count * elem, view_type) + 1);
    // The test looks only at the type, so normals get bounds as well. An empty stream has no first
    // element to start from and gets none.
    if (type == cgltf_type_vec3 && component == cgltf_component_type_r_32f && count) {
        // POSITION accessors need their bounds.
        const float *f = (const float *)bytes;
        a.has_min = a.has_max = 1;
        for (int c = 0; c < 3; ++c) a.min[c] = a.max[c] = f[c];
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c) {
                if (f[i * 3 + c] < a.min[c]) a.min[c] = f[i * 3 + c];
                if (f[i * 3 + c] > a.max[c]) a.max[c] = f[i * 3 + c];
            }
    }
    s.accessors.push_back(a);
    return s.accessors.size() - 1;
}

}  // namespace

std::vector<uint8_t> GlbWrite(const GlbDocument &doc)
{
    Storage s;
    // These arrays get their final size before anything else, because addresses of their elements
    // are handed out below.
    s.nodes.resize(doc.nodes.size());
    s.children.resize(doc.nodes.size());
    s.extensions.resize(doc.nodes.size());
    s.meshes.resize(doc.meshes.size());
    s.primitives.resize(doc.meshes.size());
    s.materials.resize(doc.materials.size());
    // Accessor and view pointers are fixed up once every array has its final size; until then
    // they carry index + 1.
    for (size_t m = 0; m < doc.meshes.size(); ++m) {
        const GlbMesh &mesh = doc.meshes[m];
        s.primitives[m].resize(mesh.primitives.size());
        for (size_t p = 0; p < mesh.primitives.size(); ++p) {
            const GlbPrimitive &src = mesh.primitives[p];
            cgltf_primitive &prim = s.primitives[m][p];
            prim = {};
            prim.type = cgltf_primitive_type_triangles;
            s.attributes.emplace_back();
            std::vector<cgltf_attribute> &attrs = s.attributes.back();
            size_t n = src.positions.size() / 3;
            struct {
                const std::vector<float> *data;
                const char *name;
                cgltf_attribute_type type;
                cgltf_type vec;
            } streams[4] = {{&src.positions, "POSITION", cgltf_attribute_type_position, cgltf_type_vec3},
                            {&src.normals, "NORMAL", cgltf_attribute_type_normal, cgltf_type_vec3},
                            {&src.tangents, "TANGENT", cgltf_attribute_type_tangent, cgltf_type_vec4},
                            {&src.uvs, "TEXCOORD_0", cgltf_attribute_type_texcoord, cgltf_type_vec2}};
            for (auto &st : streams) {
                // An empty optional stream is left out, but POSITION is written even with no
                // vertices.
                if (st.data->empty() && st.type != cgltf_attribute_type_position) continue;
                cgltf_attribute a = {};
                a.name = keep(s, st.name);
                a.type = st.type;
                a.data = (cgltf_accessor *)(uintptr_t)(add_accessor(s, st.data->data(),
                                                                    st.data->size() / cgltf_num_components(st.vec),
                                                                    st.vec, cgltf_component_type_r_32f,
                                                                    cgltf_buffer_view_type_vertices) +
                                                       1);
                attrs.push_back(a);
            }
            (void)n;
            // A primitive without indices keeps a null pointer here, which the later fix-up relies
            // on.
            if (!src.indices.empty())
                prim.indices = (cgltf_accessor *)(uintptr_t)(add_accessor(s, src.indices.data(), src.indices.size(),
                                                                          cgltf_type_scalar, cgltf_component_type_r_32u,
                                                                          cgltf_buffer_view_type_indices) +
                                                             1);
            // The list is complete at this point; taking its address earlier would risk a stale
            // pointer after a push_back.
            prim.attributes = attrs.data();
            prim.attributes_count = attrs.size();
            // The material is still blank, but its address is final, and it is filled in place
            // further down. A negative index means no material.
            prim.material = src.material >= 0 ? &s.materials[(size_t)src.material] : nullptr;
            s.mappings.emplace_back();
            // Each pair gives a variant's index and the material it selects, a negative one again
            // meaning none.
            for (auto &v : src.variants) {
                cgltf_material_mapping map = {};
                map.variant = (cgltf_size)v.first;
                map.material = v.second >= 0 ? &s.materials[(size_t)v.second] : nullptr;
                s.mappings.back().push_back(map);
            }
            prim.mappings = s.mappings.back().data();
            prim.mappings_count = s.mappings.back().size();
        }
        s.meshes[m] = {};
        s.meshes[m].primitives = s.primitives[m].data();
        s.meshes[m].primitives_count = s.primitives[m].size();
    }
    for (const auto &image : doc.images) {
        cgltf_image im = {};
        im.name = keep(s, image.first);
        im.mime_type = keep(s, "image/ktx2");
        // The picture is neither vertex nor index data, so its view carries no such type.
        im.buffer_view = (cgltf_buffer_view *)(uintptr_t)(add_view(s, image.second.data(), image.second.size(),
                                                                   cgltf_buffer_view_type_invalid) +
                                                          1);
        s.images.push_back(im);
    }
    // Nothing is added to the buffer, views, accessors or images from here on, so real addresses
    // can replace the stored indices.
    s.buffer.size = s.bin.size();
    s.buffer.data = s.bin.data();
    for (cgltf_buffer_view &v : s.views) v.buffer = &s.buffer;
    // Each of these conversions may run only once: a second pass would take an address for an
    // index.
    for (cgltf_accessor &a : s.accessors) a.buffer_view = &s.views[(uintptr_t)a.buffer_view - 1];
    for (cgltf_image &im : s.images) im.buffer_view = &s.views[(uintptr_t)im.buffer_view - 1];
    for (auto &prims : s.primitives)
        for (cgltf_primitive &prim : prims) {
            // A stored 1 becomes the address of accessor 0, while null stays null for an unindexed
            // primitive.
            if (prim.indices) prim.indices = &s.accessors[(uintptr_t)prim.indices - 1];
            for (cgltf_size a = 0; a < prim.attributes_count; ++a)
                prim.attributes[a].data = &s.accessors[(uintptr_t)prim.attributes[a].data - 1];
        }
    for (size_t i = 0; i < doc.materials.size(); ++i) {
        const GlbMaterial &src = doc.materials[i];
        cgltf_material &m = s.materials[i];
        m = {};
        m.has_pbr_metallic_roughness = 1;
        memcpy(m.pbr_metallic_roughness.base_color_factor, src.base_color, sizeof src.base_color);
        m.pbr_metallic_roughness.metallic_factor = src.metallic;
        m.pbr_metallic_roughness.roughness_factor = src.roughness;
        // Any value other than 1 or 2 is written as opaque.
        m.alpha_mode = src.alpha_mode == 1   ? cgltf_alpha_mode_mask
                       : src.alpha_mode == 2 ? cgltf_alpha_mode_blend
                                             : cgltf_alpha_mode_opaque;
        m.alpha_cutoff = src.cutoff;
        // A strength of 0 or less leaves the emissive strength record unset.
        if (src.emissive_strength > 0) {
            m.has_emissive_strength = 1;
            m.emissive_strength.emissive_strength = src.emissive_strength;
        }
        if (!src.extras.empty()) m.extras.data = keep(s, src.extras);
    }
    for (size_t i = 0; i < doc.nodes.size(); ++i) {
        const GlbNode &src = doc.nodes[i];
        cgltf_node &n = s.nodes[i];
        n = {};
        memcpy(n.translation, src.translation, sizeof n.translation);
        memcpy(n.rotation, src.rotation, sizeof n.rotation);
        memcpy(n.scale, src.scale, sizeof n.scale);
        n.has_translation = src.has_translation;
        n.has_rotation = src.has_rotation;
        n.has_scale = src.has_scale;
        n.mesh = src.mesh >= 0 ? &s.meshes[(size_t)src.mesh] : nullptr;
        // A child may stand later in the array than its parent: its address is already final, and
        // resetting its record later does not move it.
        for (int c : src.children) s.children[i].push_back(&s.nodes[(size_t)c]);
        n.children = s.children[i].data();
        n.children_count = s.children[i].size();
        // Only a node with extension text gets a record, taken from the slot with its own index.
        if (!src.extension.empty()) {
            s.extensions[i].name = keep(s, "KELVO_flight_model");
            s.extensions[i].data = keep(s, src.extension);
            n.extensions = &s.extensions[i];
            n.extensions_count = 1;
        }
    }
    // The order here gives the numbers that the primitives' mappings refer to; names run from
    // "variant0".
    for (int v = 0; v < doc.variants; ++v) {
        cgltf_material_variant variant = {};
        variant.name = keep(s, "variant" + std::to_string(v));
        s.variants.push_back(variant);
    }
    for (int n : doc.scene_nodes) s.scene_nodes.push_back(&s.nodes[(size_t)n]);
    s.scene.nodes = s.scene_nodes.data();
    s.scene.nodes_count = s.scene_nodes.size();
    // The file lists this extension as used even when no node carries it.
    s.extensions_used[0] = keep(s, "KELVO_flight_model");

    // This record owns nothing: everything it points at belongs to `s`, so it must not be passed
    // to cgltf_free.
    cgltf_data data = {};
    data.asset.version = keep(s, "2.0");
    data.nodes = s.nodes.data();
    data.nodes_count = s.nodes.size();
    data.meshes = s.meshes.data();
    data.meshes_count = s.meshes.size();
    data.materials = s.materials.data();
    data.materials_count = s.materials.size();
    data.accessors = s.accessors.data();
    data.accessors_count = s.accessors.size();
    data.buffer_views = s.views.data();
    data.buffer_views_count = s.views.size();
    data.buffers = &s.buffer;
    data.buffers_count = 1;
    data.images = s.images.data();
    data.images_count = s.images.size();
    data.variants = s.variants.data();
    data.variants_count = s.variants.size();
    data.scenes = &s.scene;
    data.scenes_count = 1;
    data.scene = &s.scene;
    data.extensions_used = s.extensions_used;
    data.extensions_used_count = 1;
    data.bin = s.bin.data();
    data.bin_size = s.bin.size();
    uint8_t *bytes = nullptr;
    size_t size = 0;
    std::vector<uint8_t> out;
    // A failed write leaves `out` empty, which is the caller's only sign of it. Freeing `bytes` is
    // harmless even if it is still null.
    if (Kelvo_GltfWriteGlb(&data, &bytes, &size)) out.assign(bytes, bytes + size);
    free(bytes);
    return out;
}

}  // namespace formats
