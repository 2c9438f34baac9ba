// The front end's one preview model: loaded into loaded-model slot 0, scaled to a common size,
// posed on a stand-alone object and drawn shaded or as a wireframe into a clipped viewport of the
// front-end surface or a caller's buffer. Every draw is also reported to the frame snapshot. The
// preview overwrites the flight viewport, the projection and the local player's camera; the
// flight sets its own. Game thread only.
#pragma once

#include <stdint.h>

#include "gamedata/opt_model.h"
#include "mission/object.h"

enum {
    MODEL_PREVIEW_FILE_NAME_BYTES = 128,
    MODEL_PREVIEW_MAX_WIDTH = 1600,
    MODEL_PREVIEW_MAX_HEIGHT = 1200,
    MODEL_PREVIEW_GLOW_MESHES = 50,
    MODEL_PREVIEW_EFFECT_TEXTURE_TYPE = 237,
};

extern OptModel *g_modelPreviewOpt;  // the locked model of slot 0; null when none is loaded
extern char g_modelPreviewOptFileName[MODEL_PREVIEW_FILE_NAME_BYTES];
// The object type shown; the engine glows of the preview draw that type's definition.
extern uint16_t g_modelPreviewModelType;
extern double g_modelPreviewScaleFactor;
extern double g_modelPreviewUnscaledMaxExtent;
extern float g_modelPreviewBoundsMinX, g_modelPreviewBoundsMaxX;
extern float g_modelPreviewBoundsMinY, g_modelPreviewBoundsMaxY;
extern float g_modelPreviewBoundsMinZ, g_modelPreviewBoundsMaxZ;
extern ObjectSlot g_modelPreviewObject;
extern MobileObject g_modelPreviewMobileObject;
extern CraftRecord g_modelPreviewCraftData;
extern int16_t g_modelPreviewAngleD;  // the fourth turn of the object's orientation
extern int32_t g_modelPreviewTexture237Loaded;
extern const double g_degreesToQ16Scale;       // 65,536 / 360
extern const double g_modelPreviewBaseExtent;  // 500

// 1 loaded; 0 when the file is missing (the previous model stays), cannot be loaded (slot 0 is
// then empty) or the index is outside the craft-type table.
int ModelPreview_LoadModel(const char *file_name, int32_t object_type_index);
// external null: the front-end surface; else a 16-bit buffer with its pitch in bytes and its
// height. 0 without a model or for a rectangle off the screen (or the buffer).
int ModelPreview_RenderViewport(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t *external, int32_t pitch,
                                int32_t buffer_height);
int ModelPreview_RenderWireframeViewport(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                                         uint8_t *external, int32_t pitch, int32_t buffer_height);
// Replaces the scene's lights with one white light from (x, y, z), y pointing down.
void ModelPreview_SetWhiteDirectionalLight(int32_t x, int32_t y, int32_t z);
void ModelPreview_SetObjectEulerDegrees(float pitch, float heading, float roll);
void ModelPreview_SetObjectAngleDDegrees(float degrees);
void ModelPreview_SetObjectWorldPosition(int32_t x, int32_t y, int32_t z);
void ModelPreview_SetNodeSwitchIndex(int32_t index);
// 1,600 x the unscaled extent / 65,536.
int32_t ModelPreview_GetDisplayedSizeMeters(void);
// 1 when loaded now; 0 when already loaded or the front end's 3D device is not up.
int ModelPreview_LoadTexture237(void);
int ModelPreview_FreeTexture237(void);
// Frees the effect textures and the preview model; 1.
int ModelPreview_FreeResources(void);
// No preview, as at start: the model, its figures and the pose forgotten without freeing (the
// registries that held them may be gone). The program never calls it; tests start from it.
void ModelPreview_ResetState(void);
// The box from the origin over every vertex: axis 1 x, 2 y, 3 z, 0 the largest (any other the
// x extent); 0 for a model without root nodes. Leaves the box in the accumulator.
double ModelPreview_ComputeOptBoundsExtent(OptModel *model, int32_t axis);
void ModelPreview_AccumulateOptNodeBounds(OptNode *node, OptModel *model);
// Vertices and texture gradients times the factor, level-of-detail values divided by it.
void ModelPreview_ScaleOptNodeTree(OptNode *node, OptModel *model, double factor);
// The factor for a largest extent E and extents x, y, z: 500 / E times 1.5, 1.8 or 2.1 by the
// ratio max(x, y) / z (below 2, below 5, else); 1 when E is not positive.
double ModelPreview_ScaleFactorForExtents(double largest, double x, double y, double z);
