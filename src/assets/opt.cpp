/*
 * Loads an OPT from memory and walks it twice: the glTF converter makes a document from it, and
 * build_native fills components, hardpoints and engine glows straight from the same meshes. The
 * document then goes to the cook, which calls back into this code for image pixels and with the
 * cooked data that becomes the merged mesh. Both callbacks share one context on the stack, so
 * document and model must outlive the cook. A failure after loading releases the OPT and the
 * document; a model already begun is freed and zeroed again.
 */
#include "assets/opt.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "assets/flight_model.h"
#include "assets/gltf_cook.h"
#include "assets/opt2gltf.h"
#include "assets/opt_model.h"

namespace {

// The user pointer of both cook callbacks. It only borrows the document, model and name.
// contractFailed tells a rejected document from a failed cook, since the cook reports both as
// false.
struct opt_model_cook_context {
    OptGltf *document;
    KelvoFlightModel *model;
    const char *name;
    uint8_t contractFailed;
};

const float kScale = 0.0244140625f;  // 25/1024: OPT units to flight-model units

// Once code is non-zero, later calls change nothing, so the first cause stays. Text longer than
// the record is cut.
void set_error(KelvoOptBuildError *error, int32_t code, const char *message)
{
    if (!error || error->code) return;
    error->code = code;
    snprintf(error->message, sizeof error->message, "%s", message);
}

bool options_valid(const KelvoOptBuildOptions *o)
{
    // NaN would slip through the range tests, as NaN < 0 and NaN > 180 are both false, so isfinite
    // has to reject it.
    if (!isfinite(o->smoothingAngle) || o->smoothingAngle < 0.0f || o->smoothingAngle > 180.0f) return false;
    if (!isfinite(o->emissiveStrength) || o->emissiveStrength < 0.0f) return false;
    if (o->alphaOverrideCount && !o->alphaOverrides) return false;
    for (uint64_t i = 0; i < o->alphaOverrideCount; ++i) {
        const KelvoOptAlphaOverride &a = o->alphaOverrides[i];
        if (!a.textureName || !a.textureName[0] || a.alphaMode > KELVO_OPT_ALPHA_BLEND) return false;
        if (!isfinite(a.alphaCutoff) || a.alphaCutoff < 0.0f || a.alphaCutoff > 1.0f) return false;
    }
    return true;
}

void scaled3(float out[3], const float in[3], float k)
{
    for (int i = 0; i < 3; ++i) out[i] = in[i] * k;
}

// The bytes are stored blue first, so 0 and 2 trade places: {0, 128, 255, 255} becomes about {1.0,
// 0.502, 0.0, 1.0}.
void colour(float out[4], const uint8_t bgra[4])
{
    out[0] = bgra[2] / 255.0f;
    out[1] = bgra[1] / 255.0f;
    out[2] = bgra[0] / 255.0f;
    out[3] = bgra[3] / 255.0f;
}

// Fills one component from LOD 0 of its mesh and appends its glows at the shared cursor. On false
// the component stays half filled; its arrays already hang off the model, so the caller frees them
// with it.
bool build_component(const OptReaderMesh &mesh, uint32_t index, KelvoFlightModel *model, uint32_t *glow_cursor)
{
    KelvoFlightComponent &c = model->components[index];
    // Without a descriptor the zeros from calloc stay, and hasDescriptor tells them from a real
    // type 0.
    if (mesh.has_descriptor) {
        const OptMeshDescriptor &d = mesh.descriptor;
        c.meshType = (uint32_t)d.mesh_type;
        c.explosionFlags = d.explosion_flags;
        c.targetId = d.target_id;
        scaled3(c.target, d.target_point, kScale);
        c.hasDescriptor = 1;
        scaled3(c.span, d.span, kScale);
        scaled3(c.centre, d.centre, kScale);
        scaled3(c.boundsMin, d.bounds_min, kScale);
        scaled3(c.boundsMax, d.bounds_max, kScale);
    }
    if (mesh.has_rotation) {
        const OptRotationScale &r = mesh.rotation;
        c.hasRotation = 1;
        scaled3(c.pivot, r.pivot, kScale);
        // The axes are fixed point with 32768 as one, so 16384 becomes 0.5. They are directions
        // and don't take kScale.
        scaled3(c.rotationAxis, r.rotation_axis, 1.0f / 32768.0f);
        scaled3(c.directionAxis, r.direction_axis, 1.0f / 32768.0f);
        scaled3(c.upAxis, r.up_axis, 1.0f / 32768.0f);
    }
    if (mesh.hardpoint_count > 0) {
        c.hardpoints = (KelvoFlightHardpoint *)calloc((size_t)mesh.hardpoint_count, sizeof *c.hardpoints);
        if (!c.hardpoints) return false;
        c.hardpointCount = (uint32_t)mesh.hardpoint_count;
        for (int32_t h = 0; h < mesh.hardpoint_count; ++h) {
            const OptHardpoint &src = mesh.hardpoints[h];
            c.hardpoints[h] = {(uint32_t)src.type, {src.x * kScale, src.y * kScale, src.z * kScale}};
        }
    }
    if (mesh.lod_count < 1 || mesh.lods[0].face_group_count < 1 || mesh.vertex_count < 1) return false;
    const OptReaderLod &lod = mesh.lods[0];
    size_t triangles = 0;
    // Counts before allocating, with the same vertex[3] test as the fill below: a quad gives two
    // triangles, a face with a negative fourth index gives one, so three quads and a triangle give
    // 7. If the two tests differed, the fill could run past the array.
    for (int32_t g = 0; g < lod.face_group_count; ++g)
        for (int32_t f = 0; f < lod.face_groups[g].face_count; ++f)
            triangles += lod.face_groups[g].faces[f].vertex[3] >= 0 ? 2 : 1;
    if (!triangles || triangles > UINT32_MAX) return false;
    c.vertices = (float(*)[3])malloc((size_t)mesh.vertex_count * sizeof *c.vertices);
    c.triangles = (KelvoFlightTriangle *)malloc(triangles * sizeof *c.triangles);
    if (!c.vertices || !c.triangles) return false;
    c.vertexCount = (uint32_t)mesh.vertex_count;
    for (int32_t v = 0; v < mesh.vertex_count; ++v) {
        scaled3(c.vertices[v], mesh.vertices[v], kScale);
        for (int k = 0; k < 3; ++k) {
            // Vertex 0 seeds both limits. Starting from calloc's zeros would pull the box to the
            // origin: for x values 5 and 8 the minimum would come out as 0. Vertices that no LOD 0
            // face uses count too.
            if (v == 0 || c.vertices[v][k] < c.geometryMin[k]) c.geometryMin[k] = c.vertices[v][k];
            if (v == 0 || c.vertices[v][k] > c.geometryMax[k]) c.geometryMax[k] = c.vertices[v][k];
        }
    }
    const uint32_t count = c.vertexCount;
    for (int32_t g = 0; g < lod.face_group_count; ++g)
        for (int32_t f = 0; f < lod.face_groups[g].face_count; ++f) {
            const OptReaderFace &face = lod.face_groups[g].faces[f];
            const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (int t = 0; t < (face.vertex[3] >= 0 ? 2 : 1); ++t) {
                KelvoFlightTriangle &tri = c.triangles[c.triangleCount++];
                for (int k = 0; k < 3; ++k) {
                    const int32_t vi = face.vertex[corners[t][k]];
                    // One index out of range fails the whole model, not just the face.
                    if (vi < 0 || (uint32_t)vi >= count) return false;
                    tri.index[k] = (uint32_t)vi;
                    tri.normal[k] = face.face_normal[k];
                }
            }
        }
    for (int k = 0; k < 3; ++k) {
        c.geometrySize[k] = c.geometryMax[k] - c.geometryMin[k];
        c.geometryCentre[k] = (c.geometryMax[k] + c.geometryMin[k]) * 0.5f;
    }
    // The glows of all components lie in one array, and each component has the run that starts
    // here. Glow counts of 2, 0 and 3 give starts of 0, 2 and 2. build_native sizes the array with
    // the same above-zero test, so the cursor stays inside it.
    c.firstEngineGlow = *glow_cursor;
    c.engineGlowCount = (uint32_t)(mesh.engine_glow_count > 0 ? mesh.engine_glow_count : 0);
    for (uint32_t e = 0; e < c.engineGlowCount; ++e) {
        const OptEngineGlow &src = mesh.engine_glows[e];
        KelvoFlightEngineGlow &g = model->engineGlows[(*glow_cursor)++];
        scaled3(g.position, src.position, kScale);
        memcpy(g.axisZ, src.axes[0], sizeof g.axisZ);
        memcpy(g.axisY, src.axes[1], sizeof g.axisY);
        memcpy(g.axisX, src.axes[2], sizeof g.axisX);
        g.sizeX = src.extents[0] * kScale;
        g.sizeY = src.extents[1] * kScale;
        g.sizeZ = src.extents[2] * kScale;
        colour(g.coreColor, src.core_colour);
        colour(g.outerColor, src.outer_colour);
        g.component = index;
        g.enabled = src.disabled == 0 ? 1 : 0;
    }
    // Keeps the first match in mesh order; -1, set by build_native, means there is none.
    if (c.meshType == 7 && model->firstType7Component < 0) model->firstType7Component = (int32_t)index;
    for (int k = 0; k < 3; ++k) {
        // Component 0 seeds the model's box, so components have to be built in order from 0.
        if (index == 0 || c.geometryMin[k] < model->boundsMin[k]) model->boundsMin[k] = c.geometryMin[k];
        if (index == 0 || c.geometryMax[k] > model->boundsMax[k]) model->boundsMax[k] = c.geometryMax[k];
    }
    return true;
}

// Allocates the components and the shared glow array before building any component, as
// build_component writes into both. On false the caller has to free the partial model.
bool build_native(const OptReaderModel *opt, KelvoFlightModel *model)
{
    if (opt->mesh_count < 1) return false;
    model->firstType7Component = -1;
    model->components = (KelvoFlightComponent *)calloc((size_t)opt->mesh_count, sizeof *model->components);
    if (!model->components) return false;
    model->componentCount = (uint32_t)opt->mesh_count;
    uint64_t glows = 0;
    // Summed in 64 bits, so the total can't wrap before it is compared with UINT32_MAX.
    for (int32_t m = 0; m < opt->mesh_count; ++m)
        if (opt->meshes[m].engine_glow_count > 0) glows += (uint64_t)opt->meshes[m].engine_glow_count;
    if (glows > UINT32_MAX) return false;
    if (glows) {
        model->engineGlows = (KelvoFlightEngineGlow *)calloc((size_t)glows, sizeof *model->engineGlows);
        if (!model->engineGlows) return false;
        model->engineGlowCount = (uint32_t)glows;
    }
    uint32_t cursor = 0;
    for (int32_t m = 0; m < opt->mesh_count; ++m)
        if (!build_component(opt->meshes[m], (uint32_t)m, model, &cursor)) return false;
    return true;
}

// Passes on a pointer to the document's own pixels, which stay valid only as long as the document.
// An image without pixels gives false.
bool opt_model_image_provider(void *user, const cgltf_image *image, KelvoGltfCookImageView *out)
{
    const opt_model_cook_context *context = (const opt_model_cook_context *)user;
    OptGltfImageView view;
    if (!OptGltf_ImageView(context->document, image, &view)) return false;
    *out = {view.pixels, view.width, view.height};
    return true;
}

// Takes the cooked data only if the scene has one root with as many children as there are native
// components. The converter leaves out meshes that yield no indices, so 5 OPT meshes with one left
// out arrive as 4 children and are refused. A failed mesh build raises the same flag.
bool opt_model_consumer(void *user, cgltf_data *cooked)
{
    opt_model_cook_context *context = (opt_model_cook_context *)user;
    const cgltf_scene *scene = cooked->scene ? cooked->scene : (cooked->scenes_count ? cooked->scenes : nullptr);
    if (!scene || scene->nodes_count != 1 || !scene->nodes[0] ||
        scene->nodes[0]->children_count != context->model->componentCount ||
        !Kelvo_GltfMeshBuildData(cooked, context->name, &context->model->mesh)) {
        context->contractFailed = 1;
        return false;
    }
    return true;
}

}  // namespace

bool Kelvo_OptModelBuildMemory(const void *bytes, size_t size, const char *name, const KelvoOptBuildOptions *options,
                               KelvoFlightModel *model, KelvoOptBuildError *error)
{
    if (model) memset(model, 0, sizeof *model);
    if (error) memset(error, 0, sizeof *error);
    if (!bytes || !size || !name || !name[0] || !model || !options || !options_valid(options)) {
        set_error(error, KELVO_OPT_ERROR_ARGUMENTS, "invalid OPT build arguments");
        return false;
    }
    char message[OPT_READER_MESSAGE_SIZE];
    OptReaderModel *opt = opt_load_memory(bytes, size, message);
    if (!opt) {
        set_error(error, KELVO_OPT_ERROR_READ, message);
        return false;
    }
    KelvoOptAlphaOverride *overrides = nullptr;
    if (options->alphaOverrideCount) {
        // The division keeps the byte count from wrapping where size_t is 32 bits. The copy is
        // shallow, its names still being the caller's strings, and is needed only until the
        // conversion returns.
        overrides = options->alphaOverrideCount <= SIZE_MAX / sizeof *overrides
                        ? (KelvoOptAlphaOverride *)malloc((size_t)options->alphaOverrideCount * sizeof *overrides)
                        : nullptr;
        if (!overrides) {
            opt_free(opt);
            set_error(error, KELVO_OPT_ERROR_ARGUMENTS, "out of memory for OPT alpha overrides");
            return false;
        }
        memcpy(overrides, options->alphaOverrides, (size_t)options->alphaOverrideCount * sizeof *overrides);
    }
    // The 1 asks for normal repair, which the converter applies only with a negative smoothing
    // angle. options_valid has ruled that out, so here the normals are rebuilt from the crease
    // angle.
    const OptGltfOptions convert = {options->smoothingAngle, 1, options->emissive, overrides,
                                    options->alphaOverrideCount};
    OptGltf *document = nullptr;
    char convert_message[OPT_GLTF_MESSAGE_SIZE];
    const bool converted = OptGltf_BuildMemory(opt, name, &convert, &document, convert_message);
    free(overrides);
    if (!converted) {
        opt_free(opt);
        set_error(error, KELVO_OPT_ERROR_CONVERT, convert_message);
        return false;
    }
    // Reads the OPT itself and not the document, so the OPT has to stay loaded after the
    // conversion.
    if (!build_native(opt, model)) {
        OptGltf_Free(document);
        opt_free(opt);
        Kelvo_FlightModelFree(model);
        memset(model, 0, sizeof *model);
        set_error(error, KELVO_OPT_ERROR_BUILD, "could not build OPT native semantics");
        return false;
    }
    // maxExtent starts at 0 from the memset and ends as the longest side: 4, 12 and 3 give 12.
    for (int k = 0; k < 3; ++k) {
        const float side = model->boundsMax[k] - model->boundsMin[k];
        if (side > model->maxExtent) model->maxExtent = side;
    }
    KelvoGltfCookOptions cook;
    // The defaults come first, as they would overwrite the fields set below.
    kelvo_gltf_cook_default_options(&cook);
    cook.uncompressed = 1;
    cook.zstd = 0;
    cook.verbose = 0;
    opt_model_cook_context context = {document, model, name, 0};
    const bool cooked = kelvo_gltf_cook_data(OptGltf_Data(document), name, opt_model_image_provider, &context,
                                             opt_model_consumer, &context, &cook);
    // Freed only now, because the cook's image callback reads the document's pixels.
    OptGltf_Free(document);
    opt_free(opt);
    if (!cooked) {
        Kelvo_FlightModelFree(model);
        memset(model, 0, sizeof *model);
        set_error(error, KELVO_OPT_ERROR_BUILD,
                  context.contractFailed ? "converted OPT has an invalid KELVO_flight_model contract"
                                         : "in-memory OPT texture cooking failed");
        return false;
    }
    if (options->emissive)
        for (uint32_t i = 0; i < model->mesh.materialCount; ++i) {
            KelvoGltfMeshMaterial &m = model->mesh.materials[i];
            // The strength multiplies what the material already has, so 2 doubles it. Materials
            // where either of these two transform entries isn't above zero are left alone.
            if (m.emissiveTransform[2] > 0.0f && m.emissiveTransform[3] > 0.0f)
                m.emissiveStrength *= options->emissiveStrength;
        }
    return true;
}
