/*
 * Holds the state of a frame and takes each view from set-up through drawing to the end of the
 * device scene. RenderScene_Initialize chooses the software or hardware path and resets the span
 * pool, which the first uses for scanline spans and the second for its vertex and triangle
 * buffers, so one frame cannot use it for both. On hardware, geometry gathers in the batch until a
 * flush or the effects pass submits it. g_std3DStartScenePending pairs each scene start with one
 * end: starting clears it and RenderScene_End3D sets it again.
 */
#include "classic_render/render_scene_core.h"

#include <string.h>

#include "classic_render/lens_flare.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/renderer.h"
#include "classic_render/scene_billboard.h"
#include "classic_render/std3d.h"
#include "classic_render/sw3d.h"
#include "combat/effects.h"
#include "combat/fx/particle_draw.h"
#include "combat/object_trail.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "host/runtime/debug.h"
#include "hud/hud.h"
#include "mission/player.h"

// The view depth at which the depth value g_depthProjScale / (z + g_depthProjScale) has fallen to
// one half.
float g_depthProjScale = 2048.0f;
float g_renderProjectionDepthOverrideZ;
int16_t g_renderProjectionYClampEnabled;
float g_renderProjectionClampY0, g_renderProjectionClampY1, g_renderProjectionClampX0, g_renderProjectionClampX1;
int32_t g_currentRenderMode;
// Starts at 1 so that the first frame begins a scene.
int32_t g_std3DStartScenePending = 1;
float g_flightVpOriginX, g_flightVpOriginY;
FlightVertex *g_flightVertexBuffer;
int32_t g_d3dVertexCount;
FlightTriangle *g_triBuffer;
int32_t g_d3dIndexCount;
int32_t g_maxBatchVerts, g_maxBatchTris;
// Set to 1 for each hardware frame and cleared by the polygon submission that applies the cap.
int32_t g_capVertexAlpha;
int32_t g_d3dVertexAlphaStateResetSlot;
float g_invProjScale;
// The floor for depth values, applied before any flip for the compare mode.
const float g_renderMinD3DDepth = 0.000015259022f;
int32_t g_drawSceneEffects = 1;
int32_t g_sceneBypassCockpitMask;
int32_t g_sceneMaskErrorRows;

SceneSpan *g_sceneSpanData;
int32_t g_sceneSpanDataMax;
SceneSpan *g_pSceneSpanDataCur, *g_pSceneSpanDataEnd;
SceneSpan *g_scanlineSpanHeads[SCENE_SCANLINE_ROWS];
int32_t g_sceneSpanPtrAvail, g_sceneSpanPtrMax;

int32_t g_visFaceCount, g_visFaceDrawStartIndex, g_phongSlotIndex, g_meshQueueIndex;
int32_t g_sw3dLightSampleBlockSize = 16, g_phongSlotStride, g_sw3dLightSampleCacheSceneStampBase;
SceneSentinelFace g_sw3dCockpitMaskSentinelFace;

uint32_t g_flightRenderStatVertCount, g_flightRenderStatTriCount, g_flightRenderStatTexSwitches,
    g_flightRenderStatStateChanges, g_flightRenderStatBytesCached, g_flightRenderStatBytesPurged,
    g_flightRenderStatTexMemUsedBytes;
uint8_t g_flightRenderStatTexCreateFailed, g_flightRenderStatTexCacheOverflow;

void RenderScene_SetDepthProjectionScale(float scale) { g_depthProjScale = scale; }
void RenderScene_ResetDepthProjectionScale(void) { g_depthProjScale = 2048.0f; }
void RenderScene_SetProjectionDepthOverride(float height) { g_renderProjectionDepthOverrideZ = height; }

void RenderScene_EnableProjectionYClamp(float y0, float y1, float x0, float x1)
{
    g_renderProjectionClampY0 = y0;
    g_renderProjectionClampY1 = y1;
    g_renderProjectionClampX0 = x0;
    g_renderProjectionClampX1 = x1;
    g_renderProjectionYClampEnabled = 1;
}

void RenderScene_DisableProjectionYClamp(void) { g_renderProjectionYClampEnabled = 0; }

// The limit follows the line from (x0, y0) to (x1, y1) and stays level beyond its ends. With (0,
// 10) and (100, 30), x = 25 gives a limit of 15, so y = 20 becomes 15 and y = 12 is kept.
float RenderScene_ClampProjectionY(float x, float y)
{
    if (!g_renderProjectionYClampEnabled) return y;
    float x0 = g_renderProjectionClampX0, x1 = g_renderProjectionClampX1;
    float y0 = g_renderProjectionClampY0, y1 = g_renderProjectionClampY1;
    float limit;
    if (x < x0)
        limit = y0;
    else if (x > x1)
        limit = y1;
    else
        limit = x1 != x0 ? y0 + (x - x0) / (x1 - x0) * (y1 - y0) : y0;
    return y > limit ? limit : y;
}

// Hands out the next record of the pool, or null when there is no pool or it is used up. The
// record still holds old data, so the caller must fill in every field.
static SceneSpan *take_span(void)
{
    if (!g_pSceneSpanDataCur || g_pSceneSpanDataCur > g_pSceneSpanDataEnd) return nullptr;
    return g_pSceneSpanDataCur++;
}

// The cockpit mask's run-length rows into the scanline lists: per row a run count, (code,
// length) pairs with code 1 masked, then the end-of-row marker 255.
static void load_cockpit_mask(void)
{
    int32_t rows = g_screenHeight < SCENE_SCANLINE_ROWS ? g_screenHeight : SCENE_SCANLINE_ROWS;
    const uint8_t *p = g_cockpitMaskRle;
    const uint8_t *end = p ? p + g_cockpitMaskRleSize : nullptr;
    g_sceneMaskErrorRows = 0;
    for (int32_t row = 0; row < rows; ++row) {
        g_scanlineSpanHeads[row] = nullptr;
        // Rows past the end of the data, or all rows without a mask, are left with an empty list.
        if (!p || p >= end) continue;
        int32_t n = *p++;
        // A row with a run count of 0 is that one byte; no end marker is read for it.
        if (n == 0 || g_screenWidth == 0) continue;
        SceneSpan *tail = nullptr;
        int32_t x = 0, pos = 0;
        int bad = 0;
        while (n > 0 && x < g_screenWidth) {
            // The data ends inside a pair. Moving p to the end leaves all later rows empty.
            if (end - p < 2) {
                p = end;
                bad = 1;
                break;
            }
            // A code other than 0 and 1 is not a mask run: the row is rejected.
            if (p[0] > 1) {
                bad = 1;
                break;
            }
            if (p[0] == 0) {
                x += p[1], pos += p[1];
                p += 2, --n;
                continue;
            }
            int32_t start = pos;
            // Neighbouring masked runs join into one span, as a length byte reaches 255 at most.
            // The pairs (0, 100), (1, 50), (1, 30) give one span from 100 to 180, end exclusive.
            while (n > 0 && end - p >= 2 && p[0] == 1) {
                x += p[1], pos += p[1];
                p += 2, --n;
            }
            if (pos == start) continue;
            SceneSpan *s = take_span();
            // With the pool used up the span is lost, but reading goes on so that p keeps its
            // place in the data.
            if (!s) continue;
            s->next = nullptr;
            s->first_x = start;
            s->end_x = pos;
            s->shade = s->shade_step = 0.0f;
            s->owner = &g_sw3dCockpitMaskSentinelFace;
            // Runs come from left to right, so adding at the tail keeps the row's spans in
            // increasing x.
            if (tail)
                tail->next = s;
            else
                g_scanlineSpanHeads[row] = s;
            tail = s;
        }
        if (!bad && n == 0) {
            // The marker must follow directly after the last run. A row without it counts as an
            // error, though the spans already linked stay on it.
            if (p < end && *p == 255)
                ++p;
            else
                bad = 1;
        }
        if (bad) {
            DebugPrintf("Mask Data error in InitializeScene()\n");
            ++g_sceneMaskErrorRows;
        }
    }
}

// Sets up one view. The pool and counters must be reset before the cockpit mask is loaded, because
// the mask takes its spans from the pool, and the hardware buffers are laid over the pool last.
void RenderScene_Initialize(int32_t reset)
{
    int hardware = g_useHardware3D != 0;
    if (hardware) {
        g_currentRenderMode = 2;
    } else if (g_currentRenderMode != 1) {
        // Printed on the change to software rendering, not on every frame.
        DebugPrintf("RIGGED FOR SOFTWARE RENDERING");
        g_currentRenderMode = 1;
    }
    SceneSentinelFace *f = &g_sw3dCockpitMaskSentinelFace;
    f->depth_z = f->max_x = f->max_y = 1e32f;
    f->start_x = f->end_x = 0;
    if (hardware || reset) {
        g_pSceneSpanDataCur = g_sceneSpanData;
        g_sceneSpanPtrAvail = g_sceneSpanPtrMax;
        g_visFaceDrawStartIndex = g_visFaceCount = g_phongSlotIndex = g_meshQueueIndex = 0;
        // Points at the last usable record, not past it, which is why take_span tests with a
        // greater-than.
        g_pSceneSpanDataEnd = g_sceneSpanData ? g_sceneSpanData + g_sceneSpanDataMax - 1 : nullptr;
        // The rows point into the pool just taken back: a span handed out again while still on
        // a row would join its own list.
        memset(g_scanlineSpanHeads, 0, sizeof g_scanlineSpanHeads);
    } else {
        // Faces collected earlier stay in the list, and the draw range of this view begins after
        // them.
        g_visFaceDrawStartIndex = g_visFaceCount;
    }
    if (!hardware && reset) {
        // The hardware batch lives in the span pool (RenderScene_InitHardwareFrame): a software
        // frame takes the pool for its spans, so nothing adds to the batch until a hardware frame
        // sets it up again.
        g_flightVertexBuffer = nullptr;
        g_triBuffer = nullptr;
        g_maxBatchVerts = g_maxBatchTris = 0;
        g_d3dVertexCount = g_d3dIndexCount = 0;
        if (!g_flightRenderToFrontend && !g_sceneBypassCockpitMask) load_cockpit_mask();
    }
    int32_t block = g_sw3dLightSampleBlockSize > 0 ? g_sw3dLightSampleBlockSize : 16;
    // Rounds up so that a partial block at the right edge gets a slot: with blocks of 16, a width
    // of 640 needs 40 and 641 needs 41.
    g_phongSlotStride = (g_flightVpWidth + block - 1) / block;
    g_sw3dLightSampleCacheSceneStampBase += g_flightVpHeight;
    // Stays 0 while no projection scale is set, instead of dividing by zero.
    g_invProjScale = g_projScaleInt ? 1.0f / (float)g_projScaleInt : 0.0f;
    if (hardware) RenderScene_InitHardwareFrame();
}

// May be called before any drawing step: once the scene has begun, further calls do nothing until
// RenderScene_End3D.
void RenderScene_BeginSceneIfPending(void)
{
    if (!g_std3DStartScenePending) return;
    std3D_StartScene();
    g_std3DStartScenePending = 0;
}

// Begins the scene if needed and empties the batch, so geometry still waiting from an earlier view
// must be flushed before this runs.
void RenderScene_InitHardwareFrame(void)
{
    RenderScene_BeginSceneIfPending();
    // A surface larger than the window has no margin (the unsigned half would wrap).
    int32_t margin_x = g_screenWidth > g_surfaceWidth ? (g_screenWidth - g_surfaceWidth) / 2 : 0;
    int32_t margin_y = g_screenHeight > g_surfaceHeight ? (g_screenHeight - g_surfaceHeight) / 2 : 0;
    // The surface is centred in the screen: 800 across a surface of 640 leaves a margin of 80, to
    // which the viewport's own offset is added.
    g_flightVpOriginX = (float)(margin_x + g_flightVpX);
    g_flightVpOriginY = (float)(margin_y + g_flightVpY);
    g_d3dVertexCount = g_d3dIndexCount = 0;
    g_d3dVertexAlphaStateResetSlot = 0;
    g_capVertexAlpha = 1;
    int32_t m = g_sceneSpanDataMax;
    // The limits grow with the pool up to 256 each. A pool of 512 spans gives 128 vertices and 170
    // triangles; the default 4096 reaches both caps.
    int32_t verts = m / 4;
    if (verts > g_d3dMaxVerts) verts = g_d3dMaxVerts;
    if (verts > 256) verts = 256;
    int32_t tris = (int32_t)((int64_t)m * 8 / 24);
    if (tris > 256) tris = 256;
    if (g_d3dExecuteBufferSize) {
        // Sets aside 64 bytes for each vertex and gives the rest to triangles at 24 bytes each. A
        // size of 20000 with 256 vertices leaves 3616 bytes, or 150 triangles. A negative result
        // becomes 0 below.
        int32_t room = ((int32_t)g_d3dExecuteBufferSize - 64 * verts) / 24;
        if (tris > room) tris = room;
    }
    g_maxBatchVerts = verts > 0 ? verts : 0;
    g_maxBatchTris = tris > 0 ? tris : 0;
    g_flightVertexBuffer = (FlightVertex *)g_sceneSpanData;
    // Vertices fill the pool from its start and triangles from its middle, so the two arrays grow
    // in separate halves.
    g_triBuffer = g_sceneSpanData ? (FlightTriangle *)(g_sceneSpanData + m / 2) : nullptr;
    // Limits of 0 make the polygon submission turn everything away when there is no pool to write
    // to.
    if (!g_sceneSpanData) g_maxBatchVerts = g_maxBatchTris = 0;
}

// The back buffer is filled with the text's transparent colour so the overlays keyed on it show through.
void RenderScene_ClearFrameBuffers(void)
{
    FlightDisplay_FillSurface(g_flightBackBufferSurface, g_flightTextPalette[g_flightColorEscapeBypassChar]);
    std3D_ClearZBuffer();
}

// Sends the batch first and the deferred mesh batches after it. The deferred ones are flushed even
// when the batch is empty.
void RenderScene_FlushGeometry(void)
{
    if (g_d3dVertexCount && g_d3dIndexCount) {
        RenderScene_BeginSceneIfPending();
        RenderScene_SubmitFrameBuffers();
    }
    RenderScene_FlushDeferredMeshBatches();
}

// The order of calls is the drawing order: waiting geometry, deferred meshes, particles, trails
// and billboards, then the HUD, with lens flares and target boxes after it.
void RenderScene_EffectsPass(void)
{
    RenderScene_BeginSceneIfPending();
    if (g_d3dVertexCount) RenderScene_SubmitFrameBuffers();
    RenderScene_FlushDeferredMeshBatches();
    if (g_drawSceneEffects) {
        if (g_worldParticleEffects) Particle_UpdateWorldEffects();
        Particle_UpdateObjectEffects();
        ObjectTrail_RenderObjectTrails();
        SceneBillboard_RenderQueuedTextured(1);
        Hud_RenderHud();
        LensFlare_RenderQueuedSources();
        Targeting_DrawSceneObjectBoxes();
    } else {
        // With effects off, the HUD and its queued text are still drawn while the local player's
        // hyperspace state is set.
        const PlayerRecord *p = Player_Local();
        if (p && p->hyperspaceState) {
            Hud_RenderHud();
            FlightText_FlushQueue();
        }
        SceneBillboard_RenderQueuedTextured(0);
    }
    // Emptied on both branches, so that billboards queued for this view are not drawn again in the
    // next.
    g_sceneBillboardQueueCount = 0;
    // Submits what the effects themselves added to the batch, which would otherwise be lost when
    // the next view resets the counts.
    if (g_d3dVertexCount && g_d3dIndexCount) RenderScene_SubmitFrameBuffers();
}

void RenderScene_DrawVisibleFaces(void)
{
    if (g_useHardware3D)
        RenderScene_EffectsPass();
    else
        sw3d_DrawVisibleFaces();
}

// Copies the frame's counters into the statistics before closing the scene, so the figures
// describe the scene just drawn.
void RenderScene_End3D(void)
{
    if (g_std3DStartScenePending) return;
    g_flightRenderStatVertCount = g_frameVertCount;
    g_flightRenderStatTriCount = g_frameTriCount;
    g_flightRenderStatTexSwitches = g_frameTexSwitches;
    g_flightRenderStatStateChanges = g_frameStateChanges;
    g_flightRenderStatBytesCached = g_frameBytesCached;
    g_flightRenderStatBytesPurged = g_frameBytesPurged;
    g_flightRenderStatTexCreateFailed = g_bTexCreateFailed;
    g_flightRenderStatTexCacheOverflow = g_bTexCacheOverflow;
    const Std3DDevice *d = g_pStd3DCurDevice;
    // Memory in use is the total less what is free, or 0 without a device.
    g_flightRenderStatTexMemUsedBytes = d ? d->total_texture_memory - d->free_texture_memory : 0;
    if (g_flightRenderStatsDumpRequested) {
        DebugPrintf("sceneNumVerts = %d sceneNumTris = %d \n", (int)g_flightRenderStatVertCount,
                    (int)g_flightRenderStatTriCount);
        DebugPrintf("sceneNumTexChanges = %d sceneNumStateChanges = %d \n", (int)g_flightRenderStatTexSwitches,
                    (int)g_flightRenderStatStateChanges);
        DebugPrintf("Tex Active %d Tex Thrash %d Total Tex %d \n", (int)g_flightRenderStatBytesCached,
                    (int)g_flightRenderStatBytesPurged, (int)g_flightRenderStatTexMemUsedBytes);
        // Averages samples 1 to 4 of the history and leaves out sample 0.
        float fps = (g_fpsSampleHistory[1] + g_fpsSampleHistory[2] + g_fpsSampleHistory[3] + g_fpsSampleHistory[4]) / 4;
        DebugPrintf("framerate = %3.2f\n", (double)fps);
        // One request prints one dump.
        g_flightRenderStatsDumpRequested = 0;
    }
    std3D_EndScene();
    // Lets the next drawing step begin a new scene, and makes a second call here return at once.
    g_std3DStartScenePending = 1;
}
