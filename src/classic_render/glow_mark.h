// Glow marks: animated or lasting textures laid over part of an object's model (shield shimmer,
// Stunwave and ion arcs, tractor-beam glow, hull lights, blast scorches). A mark is a patch of
// per-mesh texture coordinates and face flags taken from one of two fixed pools; the request
// queue turns hits into patches, and the sources below queue them. Hardware path, game thread.
// Cosmetic draws use GameRand2 only, so the world's replays stay identical.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "classic_render/render_scene_faces.h"
#include "combat/collision.h"
#include "gamedata/opt_model.h"

struct ModelNodeWalkState;

enum {
    GLOW_MARK_PATCHES = 24,
    BLAST_MARK_PATCHES = 32,
    GLOW_MARK_MESHES = 16,
    GLOW_MARK_LAYERS = 2,
    GLOW_MARK_VERTEX_SCRATCH = 512,
    GLOW_MARK_REQUESTS = 64,
    // Mark types: the object types whose texture frames animate them.
    GLOW_MARK_HULL_LIGHT = 276,
    GLOW_MARK_STUNWAVE = 278,
    GLOW_MARK_ION = 279,
    GLOW_MARK_BLAST = 419,
    GLOW_MARK_TRACTOR_BEAM = 548,
    GLOW_MARK_SHIELD_FIRST = 551,
    GLOW_MARK_SHIELD = 552,  // the shield kind whose frames give the shield scale array
    GLOW_MARK_SHIELD_LAST = 555,
    // A blast patch that is not permanent ends when its age passes this.
    GLOW_MARK_BLAST_LIFETIME = 10023,
};

// One mesh of the model under a patch: its layers and, per vertex and per face, the projection.
struct GlowMarkMeshEntry {
    int32_t layerCount;                           // 0 none, 1 or 2
    MeshGlowLayerEntry layers[GLOW_MARK_LAYERS];  // scale, ARGB colour, texture (null hidden)
    float *uv;                                    // (u, v) per vertex, "GLOWMARKUVARRAY"
    uint16_t *faceOn;                             // one flag per face, "GLOWMARKFACEON"
    int32_t faceCount;                            // flags the faceOn array holds
};
static_assert(sizeof(void *) != 8 || sizeof(GlowMarkMeshEntry) == 64, "mesh entry is 64 bytes");

struct GlowMarkPatch {
    uint16_t meshCount;  // 0 to 16
    const OptFloat *meshVertexArrays[GLOW_MARK_MESHES];
    GlowMarkMeshEntry meshEntries[GLOW_MARK_MESHES];
    // The projector, in the model's coordinates.
    float origin[3];
    float planeNormal[3];
    float planeOffset;
    float uAxis[3];
    float vAxis[3];
    uint16_t objectSlot;
    uint16_t poolSlot;
    uint32_t age;  // animation frame of an animated mark, updates lived by a blast mark
    uint16_t active;
    uint16_t markType;
    uint16_t permanent;  // an engine knock-out mark: never expires by age
    int32_t colour;
    float sizeFactor;
    GlowMarkPatch *nextFree;
    GlowMarkPatch *nextOnObject;
    GlowMarkPatch *prevOnObject;
};
static_assert(sizeof(void *) != 8 || (sizeof(GlowMarkPatch) == 1264 && offsetof(GlowMarkPatch, origin) == 1160),
              "patch layout");

extern GlowMarkPatch g_glowMarkPatchPool[GLOW_MARK_PATCHES];
extern GlowMarkPatch *g_glowMarkFreeList;
extern int32_t g_glowMarkMaxActiveIndex;  // highest index that may be active, -1 none
extern GlowMarkPatch g_blastMarkPatchPool[BLAST_MARK_PATCHES];
extern GlowMarkPatch *g_blastMarkFreeList;
extern int32_t g_blastMarkMaxActiveIndex;

// One frame-scale byte per texture frame of the kind's type (null before the flight starts).
extern uint8_t *g_shieldGlowScaleArray, *g_hullLightScaleArray, *g_magElectScaleArray, *g_ionElectScaleArray,
    *g_tractorBeamScaleArray;

// Scratch of the mesh being collected.
struct GlowMarkVertexProj {
    float distance;  // to the plane
    float side;      // +1 or -1
    uint8_t region;  // bits: 1 u < -0.5, 2 u > 0.5, 4 v < -0.5, 8 v > 0.5
};
extern GlowMarkVertexProj g_glowMarkVertexProj[GLOW_MARK_VERTEX_SCRATCH];
extern int32_t g_glowMarkMeshVertexCount;
extern const OptFloat *g_glowMarkMeshVertexArray;
extern int32_t g_faceIdCounter;
extern int32_t g_glowMarkTraversalActive;
// The mesh being collected: its number among the model's non-texture roots plus one, and its
// turn in radians.
extern int32_t g_glowMarkMeshOrdinal;
extern float g_glowMarkMeshRotationAngle;
extern float g_glowMarkInvScaleU, g_glowMarkInvScaleV;

// Builds the five frame-scale arrays and resets both pools; at each flight start.
void GlowMark_InitFrameScalesAndPools(void);
// Empties the request queue and frees the scale arrays and every patch's arrays; at flight end.
void GlowMark_ShutdownFrameScalesAndPools(void);
// Both patch pools emptied (their arrays freed) and whole again as free lists; no request queued.
void GlowMark_ResetPools(void);
// A shield patch for a hit by projectile type t, or null when the pool is empty.
GlowMarkPatch *GlowMark_AllocShieldPatch(int32_t projectile_type);
// An animated patch (276, 278, 279, 548) or a blast patch (419, evicting the oldest when the
// blast pool is empty); null for another mark type or an empty pool.
GlowMarkPatch *GlowMark_AllocAnimatedPatch(int32_t projectile_type, int32_t mark_type);
// The shield mark type and size factor of projectile type t.
int32_t GlowMark_ShieldMarkType(int32_t projectile_type);
float GlowMark_ShieldSizeFactor(int32_t projectile_type);
void GlowMark_EvictOldestBlastMarkPatch(void);
// Advances and expires patches; once for every 8 ticks of simulated time.
void GlowMark_UpdateActivePatches(void);
// Walks a model's node tree under the filled projector and fills the patch's mesh entries.
void GlowMark_CollectModelFaces(GlowMarkPatch *patch, OptModel *model, OptNode *node);
void GlowMark_BeginMeshFacePatch(GlowMarkPatch *patch);
void GlowMark_MarkFaceData(GlowMarkPatch *patch, const OptNode *face_node);
// Appends to the mesh copy's glow layers the entries of the patches (newest first, following
// each patch's link to the older one) that lie on the copy's vertices, up to 15 layers.
void GlowMark_AppendObjectMeshTextureLayers(ModelNodeWalkState *copy, GlowMarkPatch *patches);

// ---- The request queue ----
struct GlowMarkRequest {
    int32_t objectSlot;
    int32_t worldSegment;  // 1: `segment` holds the world start and end, else `placement` is local
    int16_t projectileType;
    union {
        float placement[12];  // origin, plane normal, v axis, u axis (model space)
        int32_t segment[6];   // world start x, y, z, end x, y, z
    };
    int16_t localCollision;
    int16_t markType;
    uint8_t frameGiven;  // the patch it makes is permanent
    float sizes[2];      // u and v texture scales; -1 in the first asks for the defaults
    GlowMarkRequest *next;
};
static_assert(sizeof(void *) != 8 || (sizeof(GlowMarkRequest) == 88 && offsetof(GlowMarkRequest, placement) == 12 &&
                                      offsetof(GlowMarkRequest, sizes) == 68),
              "request layout");

extern GlowMarkRequest g_glowMarkRequestPool[GLOW_MARK_REQUESTS];
extern int32_t g_glowMarkRequestCount;

// Queues a mark on the object from the collision scratch; null when hit effects are off, what hit
// is of type 550 (the battle station's internal beam segments), the mark type is 550, the object
// type is 326 or 64 requests are pending.
GlowMarkRequest *GlowMark_QueueRequest(int32_t slot, int32_t projectile_type, int32_t mark_type, float size_u,
                                       float size_v);
// 1 when a further blast mark may go on the object at the hit point `hit` (where a request from
// the collision scratch places it): none of its marks is fresh (level below 8) or within about
// 707 units of the hit.
int32_t GlowMark_RoomForBlastMark(int32_t slot, const float hit[3]);
// The next free request, linked at the head of the object's pending list; null when full.
GlowMarkRequest *GlowMark_TakeRequest(int32_t slot);
// Turns the object's pending requests into patches at the head of its patch list.
void GlowMark_ProcessPendingRequests(int32_t slot);
// Drops every pending request (hardware path only).
void GlowMark_ClearPendingRequests(void);
// Ends a patch: inactive, back on its pool's free list, unlinked from its object.
void GlowMark_EndPatch(GlowMarkPatch *patch);

// ---- The sources ----
// A mark of the type at a random point of the object's surface (nothing with hit effects off).
void GlowMark_QueueRandomObjectSurfaceEffect(int32_t slot, int32_t mark_type, float size);
// The per-frame damage flicker of a craft.
void GlowMark_QueueCraftDamageSurfaceEffects(int32_t slot);
// A lasting blast mark over a destroyed engine; its glow is then not drawn.
void GlowMark_CreateEngineKnockoutBlastMark(int32_t slot, int32_t engine);
// A repaired craft: its knock-out marks fade at the next update and its glows return.
void GlowMark_ClearEngineKnockoutBlastMarks(int32_t slot);
// Hull lights and a spark inside the cockpit when the local player's craft is hit.
void GlowMark_SpawnLocalPlayerHitEffects(void);
