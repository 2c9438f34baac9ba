// The frame skeleton of the classic 3D pipeline: projection settings, the per-view set-up (render
// mode, span pool, cockpit mask, face lists, the frame's hardware buffers), the flush of pending
// geometry, the ordered effects pass and the end of the 3D scene with its statistics.
#pragma once

#include <stdint.h>

#include "gamedata/opt_model.h"

struct FlightVertex;
struct FlightTriangle;

// A span of the software path's scanline lists.
// A face's own span of a row leads its list; the spans in front of it follow in increasing x.
struct SceneSpan {
    SceneSpan *next;
    int32_t first_x, end_x;  // end exclusive
    float shade;             // at first_x
    float shade_step;        // per pixel
    void *owner;             // the face the span belongs to
};
static_assert(sizeof(void *) != 8 || sizeof(SceneSpan) == 32, "SceneSpan is 32 bytes");

constexpr int32_t SCENE_SCANLINE_ROWS = 2048, SCENE_SPAN_DEFAULT_RECORDS = 4096;

extern float g_depthProjScale;
extern float g_renderProjectionDepthOverrideZ;
extern int16_t g_renderProjectionYClampEnabled;
extern float g_renderProjectionClampY0, g_renderProjectionClampY1, g_renderProjectionClampX0, g_renderProjectionClampX1;
extern int32_t g_currentRenderMode;  // 1 software, 2 hardware
extern int32_t g_std3DStartScenePending;
extern float g_flightVpOriginX, g_flightVpOriginY;
extern FlightVertex *g_flightVertexBuffer;
extern int32_t g_d3dVertexCount;
extern FlightTriangle *g_triBuffer;
extern int32_t g_d3dIndexCount;
extern int32_t g_maxBatchVerts, g_maxBatchTris;
extern int32_t g_capVertexAlpha;
extern int32_t g_d3dVertexAlphaStateResetSlot;
extern float g_invProjScale;
extern const float g_renderMinD3DDepth;
// Draws particles, trails, billboards, the HUD, lens flares and target boxes in the effects pass.
extern int32_t g_drawSceneEffects;
extern int32_t g_sceneBypassCockpitMask;
// Rows of the cockpit mask the last load rejected.
extern int32_t g_sceneMaskErrorRows;

// The span pool (also the hardware frame buffers) and the scanline heads.
extern SceneSpan *g_sceneSpanData;
extern int32_t g_sceneSpanDataMax;
extern SceneSpan *g_pSceneSpanDataCur, *g_pSceneSpanDataEnd;
extern SceneSpan *g_scanlineSpanHeads[SCENE_SCANLINE_ROWS];
extern int32_t g_sceneSpanPtrAvail, g_sceneSpanPtrMax;

extern int32_t g_visFaceCount, g_visFaceDrawStartIndex, g_phongSlotIndex, g_meshQueueIndex;
extern int32_t g_sw3dLightSampleBlockSize, g_phongSlotStride, g_sw3dLightSampleCacheSceneStampBase;

// Owns every cockpit-mask span; its depth puts the mask in front of every face.
struct SceneSentinelFace {
    float depth_z;
    float max_x, max_y;
    int32_t start_x, end_x;
};
extern SceneSentinelFace g_sw3dCockpitMaskSentinelFace;

extern uint32_t g_flightRenderStatVertCount, g_flightRenderStatTriCount, g_flightRenderStatTexSwitches,
    g_flightRenderStatStateChanges, g_flightRenderStatBytesCached, g_flightRenderStatBytesPurged,
    g_flightRenderStatTexMemUsedBytes;
extern uint8_t g_flightRenderStatTexCreateFailed, g_flightRenderStatTexCacheOverflow;

void RenderScene_SetDepthProjectionScale(float scale);
void RenderScene_ResetDepthProjectionScale(void);
void RenderScene_SetProjectionDepthOverride(float height);
void RenderScene_EnableProjectionYClamp(float y0, float y1, float x0, float x1);
void RenderScene_DisableProjectionYClamp(void);
// The floor clamp applied to a world (x, y): y limited to the clamp line when enabled.
float RenderScene_ClampProjectionY(float x, float y);

// Reset 0 on the software path keeps the faces and spans already collected.
void RenderScene_Initialize(int32_t reset);
void RenderScene_InitHardwareFrame(void);
void RenderScene_ClearFrameBuffers(void);
void RenderScene_FlushGeometry(void);
void RenderScene_EffectsPass(void);
void RenderScene_DrawVisibleFaces(void);
// Ends the device scene once; nothing while no scene was begun.
void RenderScene_End3D(void);
// Begins the device scene when one is pending.
void RenderScene_BeginSceneIfPending(void);
