// The queue of projected textured billboards: sprite-like objects (explosions, blasts, sparks,
// flames) projected during the scene pass and drawn afterwards in one go, farthest first, then
// the local player's target boxes; and the texture preload of the battle-station tunnel's
// segment objects. Game thread only.
#pragma once

#include <stdint.h>

#include "gamedata/opt_model.h"

struct ObjectSlot;

#pragma pack(push, 1)
struct SceneBillboardRequest {
    uint16_t objectSlot;
    uint16_t objectType;
    uint16_t frame;  // 1-based texture frame
    uint16_t size;   // 256 = the type's own world size at unit depth
    int16_t screenX, screenY;
    int32_t depth;
    int16_t roll;
};
#pragma pack(pop)
static_assert(sizeof(SceneBillboardRequest) == 18, "SceneBillboardRequest is 18 bytes");

constexpr int32_t SCENE_BILLBOARD_QUEUE = 32, SCENE_BILLBOARD_SIZE_CAP = 1024;
extern SceneBillboardRequest g_sceneBillboardQueue[SCENE_BILLBOARD_QUEUE];
extern int16_t g_sceneBillboardQueueCount;

// Projects the object the scene pass has just transformed and queues it; type 222 is drawn at
// once as a model. Nothing behind the eye, out of 16-bit range, without frames or frame 0.
void SceneBillboard_QueueObjectTextured(uint16_t slot);
// The roll that keeps a billboard upright on screen, from the object-to-view rows (the row of
// the smaller depth component).
int16_t SceneBillboard_ScreenRoll(void);
// Queues a request the caller projected itself; dropped when 32 are queued.
void SceneBillboard_QueueProjectedTextured(uint16_t slot, uint16_t frame, uint16_t size, uint16_t x, uint16_t y,
                                           int32_t depth, int16_t roll);
// A static or other non-craft object the scene pass has just transformed: a texture type as a
// projected billboard of its frame byte (nothing behind the eye or far off screen), any other
// type as its model when its frame byte is 0.
void RenderNonCraftSceneObject(uint16_t slot);
// Draws and empties the queue, farthest first; then, with the flag, the current target's boxes.
void SceneBillboard_RenderQueuedTextured(int32_t draw_target_boxes);
// The size a request of type `type` is drawn at: 0 at depth below 256, at most 1,024 (type 270
// of the battle-station mission uncapped; type 321 scaled by the tunnel's billboard scale).
int32_t SceneBillboard_ProjectedSize(int32_t type, uint16_t size, int32_t depth);
// The battle-station tunnel's size of a picture: world size x size / |depth| x the tunnel's
// billboard scale, 0 at depth 0.
int32_t Tarnhold_ComputeScaledProjectedBillboardSize(int32_t depth, uint32_t world_size, uint16_t size);

// Makes the textures of the object's model resident for mip levels first to last (level 0
// only with hardware mipmapping).
void Tarnhold_PreloadSegmentObjectTextures(const ObjectSlot *object, int32_t first, int32_t last);
void Tarnhold_CacheModelNodeTextures(const OptNode *node, int32_t first, int32_t last);
