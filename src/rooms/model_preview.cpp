/*
 * Loads one model into slot 0 of the shared model table, scales its geometry in place to a common
 * display size and draws it, shaded or as a wireframe, into a rectangle of the screen or of a
 * caller's surface. A load measures the model, derives one factor from its extents and applies it
 * to vertices, detail distances, gradients and engine glows. The pose setters write a single
 * preview object, and a render call clips the rectangle, orients camera and object, emits a
 * snapshot record and then draws. Everything lives in globals, so one model is held at a time, and
 * render calls return 0 until a load has succeeded.
 */
#include "rooms/model_preview.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "classic_render/engine_glow.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/render_scene_preview.h"
#include "classic_render/renderer.h"
#include "classic_render/scene_billboard.h"
#include "classic_render/std3d.h"
#include "classic_render/sw3d.h"
#include "classic_render/transfm2.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_light.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_draw.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "host/snapshot/snapshot.h"
#include "mission/player.h"
#include "platform/kelvo.h"

// Non-null exactly while slot 0's handle is locked by the loader here; free_preview_model relies
// on that to decide whether an unlock is due.
OptModel *g_modelPreviewOpt;
char g_modelPreviewOptFileName[MODEL_PREVIEW_FILE_NAME_BYTES];
uint16_t g_modelPreviewModelType;
// The factor has already been multiplied into the loaded geometry; it is kept for the snapshot
// record. The unscaled extent below is what the displayed size is computed from.
double g_modelPreviewScaleFactor;
double g_modelPreviewUnscaledMaxExtent;
// After ModelPreview_ComputeOptBoundsExtent the Max fields hold extents (max minus min), not
// coordinates, while the Min fields remain coordinates. The load measures before it scales, so
// both are in the model's own units.
float g_modelPreviewBoundsMinX, g_modelPreviewBoundsMaxX;
float g_modelPreviewBoundsMinY, g_modelPreviewBoundsMaxY;
float g_modelPreviewBoundsMinZ, g_modelPreviewBoundsMaxZ;
ObjectSlot g_modelPreviewObject;
MobileObject g_modelPreviewMobileObject;
CraftRecord g_modelPreviewCraftData;
int16_t g_modelPreviewAngleD;
int32_t g_modelPreviewTexture237Loaded;
// The switch the rooms chose; the model walk resets the renderer's own to 0 after each draw.
static int32_t s_switchIndex;
// A full turn is 65536 units, so 90 degrees becomes 16384.
const double g_degreesToQ16Scale = 65536.0 / 360.0;
const double g_modelPreviewBaseExtent = 500.0;

// The camera stands 1,280 units back along -y, level (pitch 0x4000) and facing +y (heading 0).
enum { PREVIEW_SLOT = 0, CAMERA_HEIGHT = -1280, CAMERA_PITCH = 0x4000, GLOW_SCALED_WORDS = 5 };
static const float k_light_intensity = 0.8f;
// The default light: (1, 1, 1) made unit length at Q15, y pointing down.
static const int32_t k_default_light[3] = {18918, -18918, 18918};

// ---- Bounds and scaling

static int payload_holds(const OptModel *m, const void *data, int64_t count, int64_t size)
{
    // The count is tested before the span check, so a negative count from the file does not reach
    // it.
    return data && count >= 0 && OptModel_SpanInPayload(m, data, count, size, 0);
}

static void widen(float *lo, float *hi, float v)
{
    if (v < *lo) *lo = v;
    if (v > *hi) *hi = v;
}

// Grows the global bounds by the vertices of a node and its subtree. The globals are not reset
// here, so a caller can run it over several roots and get their union.
static void accumulate(OptNode *node, OptModel *model, int depth)
{
    // The depth limit also ends the recursion when references in the file lead back to an
    // ancestor.
    if (!node || depth > OPT_MAX_NODE_DEPTH) return;
    if (node->type == OPT_NODE_REFERENCE) node = OptModel_ResolveNodeRef(node, model);
    if (!node) return;
    // 12 bytes is one vertex of three floats; a node whose vertices do not fit in the model's
    // payload is skipped, but its children are still walked.
    if (node->type == OPT_NODE_MESH_VERTICES && payload_holds(model, node->data, node->data_count, 12)) {
        const OptFloat *v = (const OptFloat *)node->data;
        for (int64_t i = 0; i < node->data_count; ++i, v += 3) {
            widen(&g_modelPreviewBoundsMinX, &g_modelPreviewBoundsMaxX, v[0]);
            widen(&g_modelPreviewBoundsMinY, &g_modelPreviewBoundsMaxY, v[1]);
            widen(&g_modelPreviewBoundsMinZ, &g_modelPreviewBoundsMaxZ, v[2]);
        }
    }
    // A reference is resolved to its target, whose children are the target's own.
    for (int32_t i = 0; node->children && i < node->child_count; ++i) accumulate(node->children[i], model, depth + 1);
}

void ModelPreview_AccumulateOptNodeBounds(OptNode *node, OptModel *model) { accumulate(node, model, 0); }

double ModelPreview_ComputeOptBoundsExtent(OptModel *model, int32_t axis)
{
    // Starting from 0 rather than from the first vertex puts the origin inside the box: vertices
    // from x 100 to 300 give an extent of 300, not 200.
    g_modelPreviewBoundsMinX = g_modelPreviewBoundsMaxX = 0.0f;
    g_modelPreviewBoundsMinY = g_modelPreviewBoundsMaxY = 0.0f;
    g_modelPreviewBoundsMinZ = g_modelPreviewBoundsMaxZ = 0.0f;
    if (!model || !model->roots || model->root_count <= 0) return 0.0;
    for (int32_t i = 0; i < model->root_count; ++i) accumulate(model->roots[i], model, 0);
    // From here on the Max globals are extents. A second call must start from the reset above,
    // which is why each axis query walks the whole tree again.
    g_modelPreviewBoundsMaxX -= g_modelPreviewBoundsMinX;
    g_modelPreviewBoundsMaxY -= g_modelPreviewBoundsMinY;
    g_modelPreviewBoundsMaxZ -= g_modelPreviewBoundsMinZ;
    const double x = g_modelPreviewBoundsMaxX, y = g_modelPreviewBoundsMaxY, z = g_modelPreviewBoundsMaxZ;
    // Axis 0 asks for the largest extent; axis 1 has no case of its own and gets x through the
    // default.
    switch (axis) {
        case 0:
            if (x > y && x > z) return x;
            if (y > x && y > z) return y;
            return z;
        case 2:
            return y;
        case 3:
            return z;
        default:
            return x;
    }
}

static void scale_floats(OptFloat *v, int64_t count, double factor)
{
    for (int64_t i = 0; i < count; ++i) v[i] = (float)((double)v[i] * factor);
}

// Rewrites the model's payload, so running it twice multiplies the factors. The same depth limit
// and payload checks as in the bounds walk keep it to the nodes that were measured.
static void scale_tree(OptNode *node, OptModel *model, double factor, int depth)
{
    if (!node || depth > OPT_MAX_NODE_DEPTH) return;
    if (node->type == OPT_NODE_REFERENCE) node = OptModel_ResolveNodeRef(node, model);
    if (!node) return;
    if (node->type == OPT_NODE_MESH_VERTICES && payload_holds(model, node->data, node->data_count, 12)) {
        scale_floats((OptFloat *)node->data, node->data_count * 3, factor);
    } else if (node->type == OPT_NODE_FACE_GROUPING && node->children &&
               payload_holds(model, node->data, node->child_count, 4)) {
        // One float per child. These values are divided where the vertices are multiplied: with a
        // factor of 2, a 0.5 becomes 0.25.
        OptFloat *lod = (OptFloat *)node->data;
        for (int32_t i = 0; i < node->child_count; ++i) lod[i] = (float)((double)lod[i] / factor);
    } else if (node->type == OPT_NODE_FACE_DATA && node->data_count > 0) {
        // Edge count, the face records and their normals, then two gradient vectors per face.
        const int64_t faces = node->data_count;
        // Skips the 4-byte count, the records and one 12-byte normal per face. Normals stay as
        // they are because a uniform scale does not turn them; the 24 bytes per face that follow
        // are the six floats to scale.
        uint8_t *gradients = (uint8_t *)node->data + 4 + faces * (OPT_FACE_RECORD_SIZE + 12);
        if (payload_holds(model, node->data, 1, 4 + faces * (OPT_FACE_RECORD_SIZE + 12 + 24)))
            scale_floats((OptFloat *)gradients, faces * 6, factor);
    }
    for (int32_t i = 0; node->children && i < node->child_count; ++i)
        scale_tree(node->children[i], model, factor, depth + 1);
}

void ModelPreview_ScaleOptNodeTree(OptNode *node, OptModel *model, double factor)
{
    scale_tree(node, model, factor, 0);
}

// Brings the largest extent to 500 units times a shape factor. With largest 200, x 200, y 100 and
// z 50 the ratio is 4, the shape 1.8 and the result 500 / 200 * 1.8 = 4.5.
double ModelPreview_ScaleFactorForExtents(double largest, double x, double y, double z)
{
    // A model without extent keeps its size rather than dividing by zero.
    if (!(largest > 0.0)) return 1.0;
    const double r = (x > y ? x : y) / z;  // a flat model (z 0) has an infinite ratio
    // The flatter the model, the larger it is shown. An infinite ratio fails both comparisons and
    // so ends at 2.1.
    const double shape = r < 2.0 ? 1.5 : r < 5.0 ? 1.8 : 2.1;
    return g_modelPreviewBaseExtent / largest * shape;
}

// ---- Settings shared by the load and its object set-up

static void apply_view_settings(void)
{
    // The load runs these settings before it looks for the file, so they stay in force even when
    // it then fails. The old values are not saved.
    g_projOffsetY = 0;
    g_projOffsetYf = 0.0f;
    g_lodDistanceScale = 1.0f;
    g_mipLodScale = 1.0f;
    g_localLightsLevel = 1;
    g_specularEnabled = 1;
    g_keepFullResTextures = 1;
    g_dirLightingEnabled = 1;
    PlayerRecord *p = Player_Local();
    // Without a local player there is nowhere to store the camera; orient_camera_and_object and
    // relative_position then fall back to the same values.
    if (!p) return;
    p->camera.camX = 0;
    p->camera.camY = CAMERA_HEIGHT;
    p->camera.camZ = 0;
    p->camera.camHeading = 0;
    p->camera.camPitch = CAMERA_PITCH;
    p->camera.camRoll = 0;
}

static void add_white_light(int32_t x, int32_t y, int32_t z)
{
    // Clearing first keeps a single directional light however often the light is set.
    FlightLight_ClearDirectionalLights();
    FlightLight_AddDirectionalLight(x, y, z, k_light_intensity, 1.0f, 1.0f, 1.0f);
}

void ModelPreview_SetWhiteDirectionalLight(int32_t x, int32_t y, int32_t z)
{
    // The casts make the products double, so large components cannot overflow int32_t.
    const double length = sqrt((double)x * x + (double)y * y + (double)z * z);
    // A zero vector has no direction to normalise, so it leaves the preview without a directional
    // light.
    if (length == 0.0) {
        FlightLight_ClearDirectionalLights();
        return;
    }
    // Scales to unit length at Q15 and flips y: (0, 100, 0) is stored as (0, -32767, 0).
    add_white_light((int32_t)(x / length * 32767.0), (int32_t)(-y / length * 32767.0), (int32_t)(z / length * 32767.0));
}

// ---- Effect textures

static int device_up(void) { return g_frontendD3DInitialized != 0; }

static void load_effect_textures(void)
{
    // Both flags are forced on just for the texture load and then put back, so the caller's render
    // mode survives it.
    const int32_t hardware = g_useHardware3D, loading = g_loadingModel;
    g_useHardware3D = 1;
    g_loadingModel = 1;
    FeDiskIo_LoadTexturesForType(MODEL_PREVIEW_EFFECT_TEXTURE_TYPE);
    g_loadingModel = loading;
    g_useHardware3D = hardware;
    g_modelPreviewTexture237Loaded = 1;
}

static void free_effect_textures(void)
{
    // With the device down the flag stays set, so a later call can still free the textures.
    if (!g_modelPreviewTexture237Loaded || !device_up()) return;
    const int32_t hardware = g_useHardware3D;
    g_useHardware3D = 1;
    FeDiskIo_FreeTexturesForType(MODEL_PREVIEW_EFFECT_TEXTURE_TYPE);
    g_useHardware3D = hardware;
    g_modelPreviewTexture237Loaded = 0;
}

// Returns 1 when it ran the load, and 0 both when the textures were already there and when the
// device is down.
int ModelPreview_LoadTexture237(void)
{
    if (g_modelPreviewTexture237Loaded || !device_up()) return 0;
    load_effect_textures();
    return 1;
}

int ModelPreview_FreeTexture237(void)
{
    // In hardware mode the texture cache is flushed before the textures are freed. The result is 1
    // on every path, including when nothing was freed.
    if (g_useHardware3D) {
        if (!device_up()) return 1;
        Renderer_FlushTextureCacheAndReturnTrue();
    }
    free_effect_textures();
    return 1;
}

// ---- Loading

static void free_preview_model(void)
{
    if (g_loadedModels[PREVIEW_SLOT]) {
        // The lock is released before the handle itself; a handle that was not locked here goes
        // straight to the free.
        if (g_modelPreviewOpt) Memory_UnlockHandle((MemHandle)g_loadedModels[PREVIEW_SLOT]);
        OptModel_FreeHandle(g_loadedModels[PREVIEW_SLOT]);
    }
    g_modelPreviewOpt = nullptr;
    g_loadedModels[PREVIEW_SLOT] = 0;
}

int ModelPreview_FreeResources(void)
{
    FlightTrace_Note("ModelPreview_FreeResources");  // the rooms' order tests count the calls
    free_effect_textures();
    free_preview_model();
    return 1;
}

// Forgets the model without unlocking or freeing it, so a model still loaded has to go through
// ModelPreview_FreeResources first or its handle is lost.
void ModelPreview_ResetState(void)
{
    g_modelPreviewOpt = nullptr;
    g_loadedModels[PREVIEW_SLOT] = 0;
    g_modelPreviewOptFileName[0] = 0;
    g_modelPreviewModelType = 0;
    g_modelPreviewScaleFactor = 0;
    g_modelPreviewUnscaledMaxExtent = 0;
    g_modelPreviewBoundsMinX = g_modelPreviewBoundsMaxX = 0;
    g_modelPreviewBoundsMinY = g_modelPreviewBoundsMaxY = 0;
    g_modelPreviewBoundsMinZ = g_modelPreviewBoundsMaxZ = 0;
    memset(&g_modelPreviewObject, 0, sizeof g_modelPreviewObject);
    memset(&g_modelPreviewMobileObject, 0, sizeof g_modelPreviewMobileObject);
    memset(&g_modelPreviewCraftData, 0, sizeof g_modelPreviewCraftData);
    g_modelPreviewAngleD = 0;
    g_modelPreviewTexture237Loaded = 0;
    s_switchIndex = 0;
}

// The argument up to its first "." plus ".opt"; 0 when that does not fit.
static int opt_file_name(const char *argument, char *out, size_t capacity)
{
    const char *dot = strchr(argument, '.');
    const size_t stem = dot ? (size_t)(dot - argument) : strlen(argument);
    const int n = snprintf(out, capacity, "%.*s.opt", (int)stem, argument);
    // snprintf returns the length it wanted to write, so a value at or above the capacity means
    // the name was cut short.
    return n > 0 && (size_t)n < capacity;
}

static void scale_engine_glows(OptModel *m, double factor)
{
    if (!m->roots || m->root_count <= 0) return;
    // A leading texture root is not a mesh and is passed over: with six roots, the first a
    // texture, roots 1 to 5 are visited, subject to the cap below.
    const int32_t first = ModelMesh_RootIsTexture(m->roots[0]) ? 1 : 0;
    int32_t meshes = m->root_count - first;
    if (meshes > MODEL_PREVIEW_GLOW_MESHES) meshes = MODEL_PREVIEW_GLOW_MESHES;
    // Byte offsets of the floats that get scaled; the other bytes of the glow record stay
    // untouched.
    static const size_t k_offsets[GLOW_SCALED_WORDS] = {12, 16, 24, 28, 32};
    for (int32_t n = 0; n < meshes; ++n) {
        OptNode *root = m->roots[n + first];
        const int32_t count = ModelMesh_CountEngineGlowNodesRecursive(root, m);
        for (int32_t k = 0; k < count; ++k) {
            OptNode *glow = ModelMesh_FindNthEngineGlowNodeRecursive(root, m, k);
            if (!glow || !payload_holds(m, glow->data, 1, sizeof(OptEngineGlow))) continue;
            uint8_t *bytes = (uint8_t *)glow->data;
            for (size_t offset : k_offsets) {
                float v;
                memcpy(&v, bytes + offset, sizeof v);
                v = (float)((double)v * factor);
                memcpy(bytes + offset, &v, sizeof v);
            }
        }
    }
}

static void reset_preview_object(void)
{
    memset(&g_modelPreviewMobileObject, 0, sizeof g_modelPreviewMobileObject);
    memset(&g_modelPreviewCraftData, 0, sizeof g_modelPreviewCraftData);
    // The memset has cleared this link, so it must be made again after it. Pitch and yaw are not
    // reset and carry over from the previous pose.
    g_modelPreviewMobileObject.craft = &g_modelPreviewCraftData;
    g_modelPreviewObject.objectType = PREVIEW_SLOT;
    g_modelPreviewObject.mobileObject = &g_modelPreviewMobileObject;
    g_modelPreviewAngleD = 0;
    g_modelPreviewObject.roll = 0;
    g_modelPreviewObject.worldX = g_modelPreviewObject.worldY = g_modelPreviewObject.worldZ = 0;
}

// For failures after g_loadingModel was raised; the earlier exits of the load return 0 directly.
static int fail_load(void)
{
    g_loadingModel = 0;
    return 0;
}

int ModelPreview_LoadModel(const char *file_name, int32_t object_type_index)
{
    FlightTrace_Note("ModelPreview_LoadModel");  // the rooms' order tests count the calls
    if (!file_name || object_type_index < 0 || object_type_index >= CRAFT_TYPE_COUNT) return 0;
    if (device_up()) {
        free_effect_textures();
        load_effect_textures();
    }
    apply_view_settings();
    // Without a locked pointer the slot's value is not the preview's own; zeroing it keeps
    // free_preview_model from freeing a handle that belongs elsewhere.
    if (!g_modelPreviewOpt) g_loadedModels[PREVIEW_SLOT] = 0;
    char name[MODEL_PREVIEW_FILE_NAME_BYTES];
    if (!opt_file_name(file_name, name, sizeof name)) return 0;
    // The file is probed before the old model is released, so a missing file leaves the previous
    // model loaded.
    KelvoVfsFile *probe = File_Open(0, name, "rb");
    if (g_useHardware3D && device_up()) Renderer_FlushTextureCacheAndReturnTrue();
    if (!probe) return 0;
    File_Close(probe);

    g_loadingModel = 1;
    free_preview_model();
    const int32_t handle = OptModel_LoadHandle(name);
    if (!handle) return fail_load();
    g_loadedModels[PREVIEW_SLOT] = (uint16_t)handle;
    snprintf(g_modelPreviewOptFileName, sizeof g_modelPreviewOptFileName, "%s", name);
    g_modelPreviewModelType = g_objectTypeTables[object_type_index];
    g_modelPreviewOpt = (OptModel *)Memory_LockHandle((MemHandle)handle);
    if (!g_modelPreviewOpt) {
        // The lock failed, so there is nothing to unlock and the handle is freed directly.
        OptModel_FreeHandle(handle);
        g_loadedModels[PREVIEW_SLOT] = 0;
        return fail_load();
    }
    OptModel *m = g_modelPreviewOpt;
    // Must come before the first walk, because bounds, scaling and glows all follow the pointers
    // inside the block.
    OptModel_AdjustOptimizedPolyObjectPointers(m);

    // All measuring has to finish before the scaling below, which changes the same vertices.
    const double largest = ModelPreview_ComputeOptBoundsExtent(m, 0);
    g_modelPreviewUnscaledMaxExtent = largest;
    const double x = ModelPreview_ComputeOptBoundsExtent(m, 1), y = ModelPreview_ComputeOptBoundsExtent(m, 2),
                 z = ModelPreview_ComputeOptBoundsExtent(m, 3);
    const double factor = ModelPreview_ScaleFactorForExtents(largest, x, y, z);
    g_modelPreviewScaleFactor = factor;
    for (int32_t i = 0; m->roots && i < m->root_count; ++i) ModelPreview_ScaleOptNodeTree(m->roots[i], m, factor);
    // Cached bounds may stem from the vertices before scaling or from the previous model in this
    // slot, so they are dropped before the definition is built.
    ModelBounds_ClearCache();
    // A model type beyond the table gets 0xFFFF, which also rules out the glow scaling further
    // down.
    const uint16_t definition = g_modelPreviewModelType < MODEL_TYPE_COUNT
                                    ? g_modelTypeTable[g_modelPreviewModelType].model_def
                                    : (uint16_t)0xFFFF;
    FeDiskIo_BuildModelDef(definition, g_modelPreviewModelType);

    reset_preview_object();
    apply_view_settings();
    add_white_light(k_default_light[0], k_default_light[1], k_default_light[2]);
    // scale_tree does not touch glow nodes, so they get the same factor here to keep their place
    // and size on the scaled model.
    if (device_up() && definition != 0xFFFF) scale_engine_glows(m, factor);
    g_loadingModel = 0;
    return 1;
}

// ---- Pose

static uint16_t angle_units(float degrees) { return (uint16_t)(int32_t)((double)degrees * g_degreesToQ16Scale); }

// The conversion passes through int32_t and keeps the low 16 bits, so angles wrap: -90 gives
// -16384, stored as 49152, and 450 gives 81920, stored as 16384.
void ModelPreview_SetObjectEulerDegrees(float pitch, float heading, float roll)
{
    g_modelPreviewObject.pitch = angle_units(pitch);
    g_modelPreviewObject.yaw = angle_units(heading);
    g_modelPreviewObject.roll = angle_units(roll);
}

void ModelPreview_SetObjectAngleDDegrees(float degrees) { g_modelPreviewAngleD = (int16_t)angle_units(degrees); }

void ModelPreview_SetObjectWorldPosition(int32_t x, int32_t y, int32_t z)
{
    g_modelPreviewObject.worldX = x;
    g_modelPreviewObject.worldY = y;
    g_modelPreviewObject.worldZ = z;
}

void ModelPreview_SetNodeSwitchIndex(int32_t index)
{
    // Kept beside the renderer's copy so that set_switch_byte can restore the choice before each
    // draw.
    s_switchIndex = index;
    g_nodeSwitchIndex = index;
}

int32_t ModelPreview_GetDisplayedSizeMeters(void)
{
    // An extent of 4096 gives 100. The unscaled extent is used because the fitted one says nothing
    // about the real size.
    return (int32_t)(1600.0 * g_modelPreviewUnscaledMaxExtent / 65536.0);
}

// ---- Viewports

struct PreviewRect {
    int32_t x, y, w, h;
};

// Clips to (0, 0)-(max_w, max_h); 0 when the rectangle starts beyond them or keeps no area.
static int clip_rect(PreviewRect *r, int32_t max_w, int32_t max_h)
{
    // What lies left of the edge is taken off the width: x -10 with width 100 becomes x 0 with
    // width 90. A width that turns negative this way is caught by the final test.
    if (r->x < 0) r->w += r->x, r->x = 0;
    if (r->y < 0) r->h += r->y, r->y = 0;
    if (r->x >= max_w || r->y >= max_h) return 0;
    if (r->x + r->w > max_w) r->w = max_w - r->x;
    if (r->y + r->h > max_h) r->h = max_h - r->y;
    return r->w > 0 && r->h > 0;
}

static const PlayerRecord *camera_player(void) { return Player_Local(); }

static void set_viewport(const PreviewRect *r, int32_t pitch)
{
    g_surfacePitch = pitch;
    SetFlightViewport(r->w, r->h, 0, r->x + r->y * pitch);
    g_flightVpX = r->x;
    g_flightVpY = r->y;
    g_screenHeight = 480;
    // The projection scale is fixed, so a larger rectangle shows more around the model instead of
    // enlarging it.
    g_projScaleInt = 512;
    g_projAspectY = 0;
    g_projScale = 512.0f;
    // Billboards still queued from an earlier scene would otherwise be drawn into the preview.
    g_sceneBillboardQueueCount = 0;
}

static void orient_camera_and_object(void)
{
    const PlayerRecord *p = camera_player();
    const uint16_t heading = p ? p->camera.camHeading : 0;
    const uint16_t pitch = p ? p->camera.camPitch : (uint16_t)CAMERA_PITCH, roll = p ? p->camera.camRoll : 0;
    FVIEW_BuildCameraOrient(roll, pitch, heading, 0, 0, 0, -1, -1);
    const ObjectSlot *o = &g_modelPreviewObject;
    FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, g_modelPreviewAngleD, -1);
}

static void relative_position(double out[3])
{
    const PlayerRecord *p = camera_player();
    const ObjectSlot *o = &g_modelPreviewObject;
    // With the object at the origin and the default camera the result is (0, 1280, 0), straight
    // ahead of the camera.
    out[0] = (double)o->worldX - (p ? p->camera.camX : 0);
    out[1] = (double)o->worldY - (p ? p->camera.camY : CAMERA_HEIGHT);
    out[2] = (double)o->worldZ - (p ? p->camera.camZ : 0);
}

// The object's position in view space through the float view matrix.
static void view_position(float out[3])
{
    // Reads g_viewMtx, so orient_camera_and_object has to run first for the same frame.
    double d[3];
    relative_position(d);
    const float v[3] = {(float)d[0], (float)d[1], (float)d[2]};
    for (int r = 0; r < 3; ++r) out[r] = g_viewMtx[r][0] * v[0] + g_viewMtx[r][1] * v[1] + g_viewMtx[r][2] * v[2];
}

// Both walks take their switch index from the preview object's switch byte: the rooms' choice.
static void set_switch_byte(void)
{
    g_nodeSwitchIndex = s_switchIndex;
    g_modelPreviewMobileObject.nodeSwitchIndex = (uint8_t)g_nodeSwitchIndex;
}

static void fill_record(QorSnapshotModelPreview *rec, int wireframe, const char *name, const PreviewRect *r,
                        uint32_t colour)
{
    // Fields that a caller does not fill stay zero; the wireframe record carries no matrices, view
    // offset or scale.
    memset(rec, 0, sizeof *rec);
    rec->wireframe = (uint8_t)wireframe;
    rec->pitch = g_modelPreviewObject.pitch;
    rec->yaw = g_modelPreviewObject.yaw;
    rec->roll = g_modelPreviewObject.roll;
    rec->spin_angle = (uint16_t)g_modelPreviewAngleD;
    Kelvo_CopyString(rec->model_name, sizeof rec->model_name, name);
    rec->position[0] = g_modelPreviewObject.worldX;
    rec->position[1] = g_modelPreviewObject.worldY;
    rec->position[2] = g_modelPreviewObject.worldZ;
    rec->mesh_switch_index = s_switchIndex;
    rec->dest_x = (uint16_t)r->x;
    rec->dest_y = (uint16_t)r->y;
    rec->dest_w = (uint16_t)r->w;
    rec->dest_h = (uint16_t)r->h;
    rec->wireframe_colour = colour;
}

static const char *base_name(const char *path)
{
    const char *b = path;
    // Both separators count, so "a/b\c.opt" gives "c.opt"; a path without any is returned whole.
    for (const char *c = path; *c; ++c)
        if (*c == '/' || *c == '\\') b = c + 1;
    return b;
}

int ModelPreview_RenderViewport(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t *external, int32_t pitch,
                                int32_t buffer_height)
{
    FlightTrace_Note("ModelPreview_RenderViewport");  // the rooms' order tests count the calls
    if (!g_loadedModels[PREVIEW_SLOT]) return 0;
    PreviewRect r = {x, y, width, height};
    if (!clip_rect(&r, MODEL_PREVIEW_MAX_WIDTH, MODEL_PREVIEW_MAX_HEIGHT)) return 0;
    set_viewport(&r, FrontendDisplay_GetFrontendOrFlightDrawPitch());
    orient_camera_and_object();
    float view[3];
    view_position(view);

    // Filled after the orientation because it copies the matrices just built.
    QorSnapshotModelPreview rec;
    fill_record(&rec, 0, base_name(g_modelPreviewOptFileName), &r, 0);
    memcpy(rec.object_view_matrix, g_objViewMatF, sizeof rec.object_view_matrix);
    memcpy(rec.view_offset, view, sizeof rec.view_offset);
    rec.scale = (float)g_modelPreviewScaleFactor;
    FVIEW_CopyRenderCameraRows(rec.camera_matrix);
    QorSnapshot_EmitModelPreview(&rec);

    // Saved here and restored at the end, since a caller's surface forces software drawing and the
    // local lights are off during the preview.
    const int32_t hardware = g_useHardware3D, lights = g_localLightsLevel;
    if (external)
        g_useHardware3D = 0;
    else if (g_useHardware3D && device_up())
        std3D_ClearZBuffer();
    const int hw = g_useHardware3D && device_up();
    g_localLightsLevel = 0;
    viewZ = (int32_t)view[2];
    set_switch_byte();
    // The pose setters do not mark the object as changed, so both flags are raised for every draw.
    g_modelPreviewMobileObject.orientDirty = 1;
    g_modelPreviewMobileObject.moveDirDirty = 1;
    RenderScene_Initialize(1);
    // The real table is swapped out just around the calls that look the object up and put back
    // straight after each, so the model draw between them runs with the real one.
    ObjectSlot *table = g_objectTable;
    const int32_t slots = g_objectTableSlotCount;
    if (hw) {
        // The lighting and the glows find the object through the table: the preview is slot 0.
        g_objectTable = &g_modelPreviewObject;
        g_objectTableSlotCount = 1;
        FlightLight_SetupObjectLighting(0);
        g_objectTable = table;
        g_objectTableSlotCount = slots;
    }
    g_renderFlags = 64;
    RenderScene_DrawObjectModel(&g_modelPreviewObject);
    if (hw) {
        g_objectTable = &g_modelPreviewObject;
        g_objectTableSlotCount = 1;
        EngineGlow_RenderSceneGlows();
        g_objectTable = table;
        g_objectTableSlotCount = slots;
        RenderScene_EffectsPass();
        RenderScene_End3D();
    } else if (external) {
        sw3d_DrawVisibleFacesToSurface(external, pitch, buffer_height);
    } else {
        RenderScene_DrawVisibleFaces();
    }
    g_useHardware3D = hardware;
    g_localLightsLevel = lights;
    return 1;
}

// Every pair of a face's points joined both ways, offset to the viewport.
static void draw_face(const int32_t *xs, const int32_t *ys, int32_t n, int32_t dx, int32_t dy, uint32_t colour)
{
    // Three points give 6 lines and four give 12, diagonals included; fewer than two draw nothing.
    for (int32_t a = 0; a < n; ++a)
        for (int32_t b = 0; b < n; ++b)
            if (a != b) FrontendDraw_Line(xs[a] + dx, ys[a] + dy, xs[b] + dx, ys[b] + dy, colour);
}

enum { FACE_POINTS = 5 };

static void draw_trace(int32_t dx, int32_t dy, uint32_t colour)
{
    int32_t xs[FACE_POINTS], ys[FACE_POINTS], n = 0;
    const int32_t count =
        g_projectedFaceTraceCount < SCENE_FACE_TRACE_MAX ? g_projectedFaceTraceCount : (int32_t)SCENE_FACE_TRACE_MAX;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = g_projectedFaceTraceX[i], y = g_projectedFaceTraceY[i];
        // A (0, 0) pair closes a face: (10, 10), (50, 10), (30, 40), (0, 0) draws one triangle.
        // Points with no closing pair after them are not drawn, and a face's points beyond the
        // fifth are dropped.
        if (x == 0 && y == 0) {
            draw_face(xs, ys, n, dx, dy, colour);
            n = 0;
        } else if (n < FACE_POINTS) {
            xs[n] = x, ys[n] = y, ++n;
        }
    }
}

int ModelPreview_RenderWireframeViewport(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                                         uint8_t *external, int32_t pitch, int32_t buffer_height)
{
    FlightTrace_Note("ModelPreview_RenderWireframeViewport");  // the rooms' order tests count the calls
    if (!g_loadedModels[PREVIEW_SLOT]) return 0;
    PreviewRect r = {x, y, width, height};
    // The pitch is in bytes at two bytes per pixel, so a pitch of 1280 allows a width of 640.
    const int32_t max_w = external ? pitch / 2 : MODEL_PREVIEW_MAX_WIDTH;
    const int32_t max_h = external ? buffer_height : MODEL_PREVIEW_MAX_HEIGHT;
    if (!clip_rect(&r, max_w, max_h)) return 0;

    QorSnapshotModelPreview rec;
    fill_record(&rec, 1, g_modelPreviewOptFileName, &r, colour);
    QorSnapshot_EmitModelPreview(&rec);

    set_viewport(&r, external ? pitch : FrontendDisplay_GetFrontendOrFlightDrawPitch());
    orient_camera_and_object();
    double d[3];
    relative_position(d);
    // The integer camera matrix is Q15, so the sum is divided by 32767 to return to world units.
    viewZ = (int32_t)((g_camMat[2][0] * d[0] + g_camMat[2][1] * d[1] + g_camMat[2][2] * d[2]) / 32767.0);
    set_switch_byte();
    const int32_t lights = g_localLightsLevel;
    g_localLightsLevel = 0;
    RenderScene_Initialize(1);
    RenderScene_ProjectPreviewWireframeModel(&g_modelPreviewObject);
    // The caller's surface is the draw target just for the lines; the projection before it fills
    // the trace arrays and draws nothing there. Begin and End must stay paired.
    if (external) FrontendDraw_BeginExternalSurface(external, pitch, pitch / 2, buffer_height);
    draw_trace(r.x, r.y, colour);
    if (external) FrontendDraw_EndExternalSurface();
    g_localLightsLevel = lights;
    return 1;
}
