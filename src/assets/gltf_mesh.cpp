/*
 * Merges the component meshes of a cooked flight-model document into one vertex array and one
 * 16-bit index array, together with its materials, a material table per variant and copies of the
 * four atlases. Building takes two passes over the root's children: the first checks and counts,
 * the second fills arrays of exactly that size and relies on those checks. The triangles are then
 * regrouped by alpha class, which needs the materials and the filled vertices. A failing step just
 * returns false, and the entry point releases whatever the mesh holds by then.
 */
#include "assets/gltf_mesh.h"

#include <SDL3/SDL_log.h>
#include <cjson/cJSON.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

// The position here is the index in mesh->atlases. The names must match the ones the texture cook
// writes, "atlas_" plus the channel name.
static const char *const k_atlas_names[4] = {"atlas_base_color", "atlas_normal", "atlas_metallic_roughness",
                                             "atlas_emissive"};

// Returns the extension's raw JSON text, borrowed from the node, or null if the node does not
// carry it.
const char *Kelvo_GltfNodeExtensionText(const cgltf_node *node)
{
    if (!node) return nullptr;
    for (cgltf_size i = 0; i < node->extensions_count; ++i)
        if (node->extensions[i].name && strcmp(node->extensions[i].name, KELVO_FLIGHT_MODEL_EXTENSION) == 0)
            return node->extensions[i].data;  // only the first entry of the name counts
    return nullptr;
}

// Separates two failures: a node without extension text has no role, while text that does not
// parse, is not an object or names an unknown role is invalid.
int Kelvo_GltfNodeRole(const cgltf_node *node)
{
    const char *text = Kelvo_GltfNodeExtensionText(node);
    if (!text) return KELVO_NODE_ROLE_NONE;
    // The last argument demands that the text ends after the value, so trailing characters make
    // the parse fail.
    cJSON *json = cJSON_ParseWithOpts(text, nullptr, 1);
    int role = KELVO_NODE_ROLE_INVALID;
    const cJSON *value = cJSON_IsObject(json) ? cJSON_GetObjectItemCaseSensitive(json, "role") : nullptr;
    if (cJSON_IsString(value) && value->valuestring) {
        // The order must follow the role constants, because the position is added to
        // KELVO_NODE_ROLE_MODEL: "hardpoint" at position 2 gives KELVO_NODE_ROLE_MODEL + 2.
        static const char *const names[4] = {"model", "component", "hardpoint", "engineGlow"};
        for (int i = 0; i < 4; ++i)
            if (strcmp(value->valuestring, names[i]) == 0) role = KELVO_NODE_ROLE_MODEL + i;
    }
    cJSON_Delete(json);
    return role;
}

void Kelvo_GltfMeshFree(KelvoGltfMesh *mesh)
{
    if (!mesh) return;
    free(mesh->vertices);
    free(mesh->indices);
    free(mesh->materials);
    free(mesh->primitiveMaterials);
    for (KelvoGltfMeshAtlas &a : mesh->atlases) free(a.bytes);
    // Clearing the pointers and counts makes a second call harmless.
    memset(mesh, 0, sizeof *mesh);
}

// Looks for set 0 alone, so TEXCOORD_1 is not taken for a missing TEXCOORD_0.
static const cgltf_attribute *find_attribute(const cgltf_primitive *p, cgltf_attribute_type type)
{
    for (cgltf_size i = 0; i < p->attributes_count; ++i)
        if (p->attributes[i].type == type && p->attributes[i].index == 0) return &p->attributes[i];
    return nullptr;
}

// A primitive the merge can read: attributes, a POSITION of set 0 with an accessor, triangles.
static bool primitive_usable(const cgltf_primitive *p)
{
    // Later code dereferences the POSITION accessor without a test and relies on this check having
    // passed.
    const cgltf_attribute *pos = find_attribute(p, cgltf_attribute_type_position);
    return p->attributes_count > 0 && pos && pos->data && p->type == cgltf_primitive_type_triangles;
}

// Copies the bytes so that the mesh does not depend on the document's buffer, which a cook frees
// after its consumer returns. All four images must be present.
static bool copy_atlases(const cgltf_data *data, const char *name, KelvoGltfMesh *mesh)
{
    (void)name;
    for (int a = 0; a < 4; ++a) {
        const cgltf_image *image = nullptr;
        for (cgltf_size i = 0; i < data->images_count && !image; ++i)
            if (data->images[i].name && strcmp(data->images[i].name, k_atlas_names[a]) == 0) image = &data->images[i];
        if (!image) {
            SDL_Log("[flight_gltf] missing atlas image '%s'", k_atlas_names[a]);
            return false;
        }
        const cgltf_buffer_view *view = image->buffer_view;
        // The offset is tested first so that the subtraction cannot wrap. In a 100-byte buffer,
        // offset 90 with size 20 is refused because 20 exceeds the remaining 10; adding the two
        // instead could overflow.
        if (!view || !view->buffer || !view->buffer->data || view->offset > view->buffer->size ||
            view->size > view->buffer->size - view->offset) {
            SDL_Log("[flight_gltf] atlas '%s' has no buffer_view data", k_atlas_names[a]);
            return false;
        }
        // At least one byte is requested, so a null result means failure even for an empty view.
        mesh->atlases[a].bytes = (uint8_t *)malloc(view->size ? view->size : 1);
        if (!mesh->atlases[a].bytes) return false;
        memcpy(mesh->atlases[a].bytes, (const uint8_t *)view->buffer->data + view->offset, view->size);
        mesh->atlases[a].size = view->size;
    }
    return true;
}

// Writes offset x, offset y, scale x, scale y. Without a texture or transform the output is left
// alone, which keeps the zeros from the calloc of the materials.
static void read_transform(const cgltf_texture_view *view, float out[4])
{
    if (!view->texture || !view->has_transform) return;
    out[0] = view->transform.offset[0];
    out[1] = view->transform.offset[1];
    out[2] = view->transform.scale[0];
    out[3] = view->transform.scale[1];
}

static bool fill_materials(const cgltf_data *data, const char *name, KelvoGltfMesh *mesh)
{
    if (data->materials_count > KELVO_GLTF_MAX_MATERIALS) {
        SDL_Log("[flight_gltf] '%s' has %zu materials (over cap %u)", name, (size_t)data->materials_count,
                KELVO_GLTF_MAX_MATERIALS);
        return false;
    }
    mesh->materialCount = (uint32_t)data->materials_count;
    if (!mesh->materialCount) return true;
    mesh->materials = (KelvoGltfMeshMaterial *)calloc(mesh->materialCount, sizeof *mesh->materials);
    if (!mesh->materials) return false;
    for (uint32_t i = 0; i < mesh->materialCount; ++i) {
        const cgltf_material &src = data->materials[i];
        KelvoGltfMeshMaterial &m = mesh->materials[i];
        // Values for whatever the source leaves out; the remaining fields, metallic among them,
        // keep calloc's zero.
        m.baseColorFactor[0] = m.baseColorFactor[1] = m.baseColorFactor[2] = m.baseColorFactor[3] = 1.0f;
        m.emissiveStrength = 1.0f;
        m.roughness = 1.0f;
        m.alphaCutoff = 0.5f;
        if (src.alpha_mode == cgltf_alpha_mode_mask) {
            // The finite test is needed because NaN would pass both range comparisons. A cutoff of
            // 1.0 is accepted, while 1.5 fails the whole build.
            if (!isfinite(src.alpha_cutoff) || src.alpha_cutoff < 0.0f || src.alpha_cutoff > 1.0f) {
                SDL_Log("[flight_gltf] '%s' material %u has invalid alpha state", name, i);
                return false;
            }
            m.alphaMode = KELVO_ALPHA_MASK;
            m.alphaCutoff = src.alpha_cutoff;
        } else if (src.alpha_mode == cgltf_alpha_mode_blend) {
            // An opaque material takes neither branch and keeps alphaMode at zero; for blend the
            // cutoff remains 0.5.
            m.alphaMode = KELVO_ALPHA_BLEND;
        } else if (src.alpha_mode != cgltf_alpha_mode_opaque) {
            SDL_Log("[flight_gltf] '%s' material %u has invalid alpha state", name, i);
            return false;
        }
        if (src.extras.data) {
            // Extras are optional hints: text that does not parse leaves emissiveMode at 0 and
            // does not fail the build.
            cJSON *extras = cJSON_ParseWithOpts(src.extras.data, nullptr, 1);
            const cJSON *mode =
                cJSON_IsObject(extras) ? cJSON_GetObjectItemCaseSensitive(extras, "kelvoEmissiveMode") : nullptr;
            if (cJSON_IsString(mode) && mode->valuestring && strcmp(mode->valuestring, "legacy_srgb_srcalpha") == 0)
                m.emissiveMode = 1;
            cJSON_Delete(extras);
        }
        if (src.has_pbr_metallic_roughness) {
            memcpy(m.baseColorFactor, src.pbr_metallic_roughness.base_color_factor, sizeof m.baseColorFactor);
            m.metallic = src.pbr_metallic_roughness.metallic_factor;
            m.roughness = src.pbr_metallic_roughness.roughness_factor;
            read_transform(&src.pbr_metallic_roughness.base_color_texture, m.baseColorTransform);
            read_transform(&src.pbr_metallic_roughness.metallic_roughness_texture, m.metallicRoughnessTransform);
        }
        memcpy(m.emissiveFactor, src.emissive_factor, sizeof m.emissiveFactor);
        if (src.has_emissive_strength) m.emissiveStrength = src.emissive_strength.emissive_strength;
        m.doubleSided = src.double_sided ? 1 : 0;
        read_transform(&src.normal_texture, m.normalTransform);
        read_transform(&src.emissive_texture, m.emissiveTransform);
    }
    return true;
}

// Flight-model space from glTF world space: x' = -x, y' = -z, z' = y.
static inline void to_model_space(const float v[3], float out[3])
{
    // The point (1, 2, 3) becomes (-1, -3, 2). This mapping is a mirror, not a pure rotation,
    // which is why the tangent sign is negated when vertices are filled.
    out[0] = -v[0];
    out[1] = -v[2];
    out[2] = v[1];
}

static void transform_point(const float m[16], const float p[3], float out[3])
{
    // The matrix is column-major, with the translation in elements 12 to 14.
    for (int r = 0; r < 3; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

// Leaves out the translation, normalises in world space and then changes axes.
static void transform_direction(const float m[16], const float d[3], float out[3])
{
    float v[3];
    for (int r = 0; r < 3; ++r) v[r] = m[r] * d[0] + m[4 + r] * d[1] + m[8 + r] * d[2];
    float len = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A near-zero vector is not divided, so the zero default of a missing tangent stays zero
    // instead of becoming NaN.
    if (len > 1e-9f)
        for (float &c : v) c /= len;
    to_model_space(v, out);
}

// A primitive without indices draws its vertices in order, one index per position. The count pass
// uses the same rule, and the two must agree or the fill would overrun the index array.
static uint32_t primitive_index_count(const cgltf_primitive *p, const cgltf_accessor *positions)
{
    return (uint32_t)(p->indices ? p->indices->count : positions->count);
}

// The sums are 64-bit so that build_mesh can compare them with its limits before narrowing to 32
// bits.
struct MergeTotals {
    uint64_t vertices, indices, primitives;
};

// The checking pass. Every direct child of the root must be a component with a mesh of usable
// primitives, otherwise the build fails; deeper descendants are not visited.
static bool count_components(const cgltf_node *root, MergeTotals *t)
{
    if (root->children_count > KELVO_GLTF_MAX_COMPONENTS) return false;
    for (cgltf_size c = 0; c < root->children_count; ++c) {
        const cgltf_node *child = root->children[c];
        if (Kelvo_GltfNodeRole(child) != KELVO_NODE_ROLE_COMPONENT || !child->mesh) return false;
        for (cgltf_size p = 0; p < child->mesh->primitives_count; ++p) {
            const cgltf_primitive *prim = &child->mesh->primitives[p];
            if (!primitive_usable(prim)) return false;
            const cgltf_accessor *pos = find_attribute(prim, cgltf_attribute_type_position)->data;
            t->vertices += pos->count;
            t->indices += prim->indices ? prim->indices->count : pos->count;
        }
        t->primitives += child->mesh->primitives_count;
    }
    return true;
}

static void fill_primitive(const cgltf_data *data, const cgltf_node *node, const cgltf_primitive *prim,
                           uint32_t component, uint32_t p, uint32_t base, uint32_t index_base, KelvoGltfMesh *mesh)
{
    const cgltf_accessor *pos = find_attribute(prim, cgltf_attribute_type_position)->data;
    const cgltf_attribute *na = find_attribute(prim, cgltf_attribute_type_normal);
    const cgltf_attribute *ta = find_attribute(prim, cgltf_attribute_type_texcoord);
    const cgltf_attribute *tg = find_attribute(prim, cgltf_attribute_type_tangent);
    const cgltf_size n = pos->count;
    // Optional attributes are used only when they have one element per position; otherwise the
    // defaults below apply, so reads stay within the accessor.
    const cgltf_accessor *normals = na && na->data && na->data->count == n ? na->data : nullptr;
    const cgltf_accessor *uvs = ta && ta->data && ta->data->count == n ? ta->data : nullptr;
    const cgltf_accessor *tangents = tg && tg->data && tg->data->count == n ? tg->data : nullptr;
    float w[16];
    // Includes the transforms of the node's parents, so components end up in a common space.
    cgltf_node_transform_world(node, w);
    for (cgltf_size i = 0; i < n; ++i) {
        // The defaults are in glTF space and are transformed like real data: under an identity
        // node the normal (0, 0, 1) becomes (0, -1, 0).
        float p3[3] = {0, 0, 0}, nrm[3] = {0, 0, 1}, tan[4] = {0, 0, 0, 1}, uv[2] = {0, 0}, world[3];
        cgltf_accessor_read_float(pos, i, p3, 3);
        if (normals) cgltf_accessor_read_float(normals, i, nrm, 3);
        if (uvs) cgltf_accessor_read_float(uvs, i, uv, 2);
        if (tangents) cgltf_accessor_read_float(tangents, i, tan, 4);
        KelvoGltfMeshVertex &v = mesh->vertices[base + i];
        transform_point(w, p3, world);
        to_model_space(world, v.position);
        transform_direction(w, nrm, v.normal);
        transform_direction(w, tan, v.tangent);
        // Mirroring the axes reverses the cross product of normal and tangent; the negated sign
        // keeps the bitangent on its side.
        v.tangentSign = -tan[3];
        v.uv[0] = uv[0];
        v.uv[1] = uv[1];
        v.component = (float)component;
        // The number across the whole mesh; partition_indices uses it to get from a vertex to its
        // alpha class.
        v.primitive = p;
    }
    const uint32_t count = primitive_index_count(prim, pos);
    for (uint32_t l = 0; l < count; ++l) {
        // Indices count from the primitive's own first vertex, so the base is added in 64 bits and
        // clamped. Base 60,000 with index 6,000 gives 66,000, which is stored as 65,535 instead of
        // wrapping to 464.
        uint64_t value = (uint64_t)base + (prim->indices ? cgltf_accessor_read_index(prim->indices, l) : l);
        mesh->indices[index_base + l] = value > 0xFFFF ? 0xFFFF : (uint16_t)value;
    }
    // One cell per variant slot: with 3 slots, primitive 2 owns cells 6 to 8.
    uint32_t *row = &mesh->primitiveMaterials[(size_t)p * mesh->variantSlots];
    const uint32_t material =
        prim->material ? (uint32_t)cgltf_material_index(data, prim->material) : KELVO_GLTF_NO_MATERIAL;
    // The primitive's own material goes into all slots first, so variants without a mapping fall
    // back to it. Mappings must come after this, and the last one for a variant wins.
    for (uint32_t s = 0; s < mesh->variantSlots; ++s) row[s] = material;
    for (cgltf_size m = 0; m < prim->mappings_count; ++m) {
        const cgltf_material_mapping &map = prim->mappings[m];
        if (map.variant >= mesh->variantSlots) continue;
        row[map.variant] = map.material ? (uint32_t)cgltf_material_index(data, map.material) : KELVO_GLTF_NO_MATERIAL;
    }
}

// Returns -1 for an index outside the material array, which the caller turns into a failed build.
static int alpha_class(const KelvoGltfMesh *mesh, uint32_t material)
{
    if (material == KELVO_GLTF_NO_MATERIAL) return KELVO_ALPHA_OPAQUE;
    if (material >= mesh->materialCount) return -1;
    return (int)mesh->materials[material].alphaMode;
}

// The index array is partitioned once for all variants, so a primitive must keep one alpha class
// whichever variant is shown. The class found is stored per primitive for partition_indices.
static bool check_alpha_classes(const char *name, const KelvoGltfMesh *mesh, uint8_t *classes)
{
    for (uint32_t p = 0; p < mesh->primitiveCount; ++p) {
        const uint32_t *row = &mesh->primitiveMaterials[(size_t)p * mesh->variantSlots];
        int first = alpha_class(mesh, row[0]);
        if (first < 0) {
            SDL_Log("[flight_gltf] '%s' primitive %u references invalid material %u", name, p, row[0]);
            return false;
        }
        for (uint32_t s = 1; s < mesh->variantSlots; ++s) {
            int cls = alpha_class(mesh, row[s]);
            // An invalid material in a later slot ends here too, since -1 cannot equal a valid
            // first class.
            if (cls != first) {
                SDL_Log(
                    "[flight_gltf] '%s' primitive %u variant %u changes alpha class (material %u mode %d -> "
                    "material %u mode %d)",
                    name, p, s, row[0], first, row[s], cls);
                return false;
            }
        }
        classes[p] = (uint8_t)first;
    }
    return true;
}

// Whole triangles grouped opaque, mask, blend, each group in its original order.
static bool partition_indices(const char *name, KelvoGltfMesh *mesh, const uint8_t *classes)
{
    // Nothing to sort; the ranges keep the zeros set at the start of the build.
    if (!mesh->indexCount) return true;
    uint16_t *sorted = (uint16_t *)malloc((size_t)mesh->indexCount * sizeof *sorted);
    if (!sorted) return false;
    uint32_t written = 0, starts[3] = {0, 0, 0}, counts[3] = {0, 0, 0};
    // One sweep per class keeps the original order within it. Triangles classed blend, opaque,
    // mask, opaque come out with 6 opaque indices, then mask from 6 with 3, then blend from 9 with
    // 3.
    for (int cls = 0; cls < 3; ++cls) {
        starts[cls] = written;
        for (uint32_t t = 0; t + 3 <= mesh->indexCount; t += 3) {
            // The first vertex is enough to find the class, as primitives do not share vertices in
            // the merged array.
            uint16_t first = mesh->indices[t];
            // An index clamped past the vertices counts as opaque rather than reading outside them.
            int c = first < mesh->vertexCount ? (int)classes[mesh->vertices[first].primitive] : (int)KELVO_ALPHA_OPAQUE;
            if (c != cls) continue;
            memcpy(&sorted[written], &mesh->indices[t], 3 * sizeof *sorted);
            written += 3;
        }
        counts[cls] = written - starts[cls];
    }
    // Catches leftovers: 7 indices make two whole triangles, so 6 are written and the build fails.
    // A class outside 0 to 2 would show up in the same way.
    if (written != mesh->indexCount) {
        SDL_Log("[flight_gltf] '%s' index partition retained %u of %u indices", name, written, mesh->indexCount);
        free(sorted);
        return false;
    }
    // The old array is replaced only after the check, so a failure leaves the mesh with a valid
    // pointer to free.
    free(mesh->indices);
    mesh->indices = sorted;
    mesh->opaqueCount = counts[0];
    mesh->maskStart = starts[1];
    mesh->maskCount = counts[1];
    mesh->blendStart = starts[2];
    mesh->blendCount = counts[2];
    return true;
}

static bool build_mesh(const cgltf_data *data, const char *name, KelvoGltfMesh *mesh)
{
    if (!copy_atlases(data, name, mesh)) return false;
    mesh->variantCount = (uint32_t)data->variants_count;
    // At least one slot, so that a document without variants still has row[0] for its plain
    // materials.
    mesh->variantSlots = mesh->variantCount ? mesh->variantCount : 1;
    if (!fill_materials(data, name, mesh)) return false;
    // The default scene must hold a single root, because the merge starts from exactly one model
    // node.
    if (!data->scene || data->scene->nodes_count != 1) return false;
    const cgltf_node *root = data->scene->nodes[0];
    if (Kelvo_GltfNodeRole(root) != KELVO_NODE_ROLE_MODEL) return false;
    MergeTotals totals = {0, 0, 0};
    if (!count_components(root, &totals)) return false;
    if (totals.vertices > KELVO_GLTF_MAX_VERTICES) {
        SDL_Log("[flight_gltf] '%s' merged vertex count %u over uint16 cap", name,
                totals.vertices > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)totals.vertices);
        return false;
    }
    // Dividing the limit by the slot count tests the size of the material table without a product
    // that could overflow.
    if (totals.indices > 0xFFFFFFFFu || totals.primitives > 0xFFFFFFFFu / mesh->variantSlots) return false;
    mesh->vertexCount = (uint32_t)totals.vertices;
    mesh->indexCount = (uint32_t)totals.indices;
    mesh->primitiveCount = (uint32_t)totals.primitives;
    if (mesh->vertexCount && mesh->indexCount) {
        mesh->vertices = (KelvoGltfMeshVertex *)calloc(mesh->vertexCount, sizeof *mesh->vertices);
        mesh->indices = (uint16_t *)calloc(mesh->indexCount, sizeof *mesh->indices);
        if (!mesh->vertices || !mesh->indices) return false;
    } else {
        // Both counts drop to zero if either is zero. The fill loop below tests vertexCount and so
        // never writes through the unallocated arrays.
        mesh->vertexCount = mesh->indexCount = 0;
    }
    size_t cells = (size_t)mesh->primitiveCount * mesh->variantSlots;
    mesh->primitiveMaterials = (uint32_t *)malloc((cells ? cells : 1) * sizeof *mesh->primitiveMaterials);
    // Scratch table with one alpha class per primitive, freed before returning on either result.
    uint8_t *classes = (uint8_t *)calloc(mesh->primitiveCount ? mesh->primitiveCount : 1, 1);
    if (!mesh->primitiveMaterials || !classes) {
        free(classes);
        return false;
    }
    memset(mesh->primitiveMaterials, 0xFF, cells * sizeof *mesh->primitiveMaterials);
    uint32_t base = 0, index_base = 0, p = 0;
    // Must visit children and primitives in the order of the counting pass. The bases and p run on
    // across components: after a first primitive of 100 vertices, index 0 of the next becomes 100.
    for (cgltf_size c = 0; c < root->children_count && mesh->vertexCount; ++c) {
        const cgltf_node *child = root->children[c];
        for (cgltf_size k = 0; k < child->mesh->primitives_count; ++k, ++p) {
            const cgltf_primitive *prim = &child->mesh->primitives[k];
            fill_primitive(data, child, prim, (uint32_t)c, p, base, index_base, mesh);
            const cgltf_accessor *pos = find_attribute(prim, cgltf_attribute_type_position)->data;
            base += (uint32_t)pos->count;
            index_base += primitive_index_count(prim, pos);
        }
    }
    // The order matters: the check fills classes, which the partition then reads.
    bool ok = check_alpha_classes(name, mesh, classes) && partition_indices(name, mesh, classes);
    free(classes);
    if (!ok) return false;
    SDL_Log(
        "[flight_gltf] %s: %u verts, %u indices (%u opaque, %u mask, %u blend), %u prims, %u materials, %u "
        "variants, atlases base=%zu nrm=%zu mr=%zu emis=%zu",
        name, mesh->vertexCount, mesh->indexCount, mesh->opaqueCount, mesh->maskCount, mesh->blendCount,
        mesh->primitiveCount, mesh->materialCount, mesh->variantCount, (size_t)mesh->atlases[0].size,
        (size_t)mesh->atlases[1].size, (size_t)mesh->atlases[2].size, (size_t)mesh->atlases[3].size);
    return true;
}

bool Kelvo_GltfMeshBuildData(const cgltf_data *data, const char *name, KelvoGltfMesh *mesh)
{
    if (!data || !mesh) return false;
    if (!name) name = "<memory glTF>";
    // Clears the mesh without freeing it, so it must not own anything on entry. In return the
    // caller need not initialise it, and cleanup after a failure sees null or valid pointers.
    memset(mesh, 0, sizeof *mesh);
    if (build_mesh(data, name, mesh)) return true;
    Kelvo_GltfMeshFree(mesh);
    return false;
}
