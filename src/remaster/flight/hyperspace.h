// Hyperspace streaks, flash and tunnel of the remastered flight scene. On departure and arrival the
// snapshot's star streaks are stretched past the camera, with a white-out flash at the hand-over;
// in between a procedural tunnel is drawn full screen, and it lights the ship meshes through a
// small environment cube, an ambient term and one key light.
#pragma once

#include <stdint.h>

#include "host/snapshot/snapshot.h"
#include "remaster/flight/flight_settings.h"
#include "remaster/flight/ship.h"

struct KelvoBuffer;
struct KelvoCommandBuffer;
struct KelvoComputePipeline;
struct KelvoGraphicsPipeline;
struct KelvoRenderPass;
struct KelvoSampler;
struct KelvoShader;
struct KelvoTexture;

// The camera frame the tunnel is drawn in: three unit axes in camera space (rows), the tangents
// of the horizontal and vertical half angles, the projection offsets x and y.
struct QorRemasterHyperspaceTunnelFrame {
    float basis[9];
    float tan_half[2];
    float offset[2];
};
static_assert(sizeof(QorRemasterHyperspaceTunnelFrame) == 52, "13 floats");

// The layout the tunnel shaders read (192 bytes).
struct QorRemasterHyperspaceBlock {
    float size[2];
    float centre[2];  // 0.5, then the vertical screen centre
    float tan_half[2];
    float offset[2];
    float time;
    float travel_speed, rotation_speed, noise_scale;
    float brightness, highlight_strength;
    float flash, flash_flag;
    float focal_length, twist, cap_radius, cap_falloff;
    float axes[3][4];
    float dark[4], body[4], highlight[4], cap[4];
};
static_assert(sizeof(QorRemasterHyperspaceBlock) == 192, "tunnel uniform block");

// What the tunnel gives the scene's lighting: six ambient entries to add to the ambient cube, an
// environment, and one directional light in the snapshot's form.
struct QorRemasterHyperspaceLighting {
    float ambient[6][3];
    QorRemasterPbrEnvironment environment;
    QorSnapshotLight light;
    uint32_t light_count;
};

struct QorRemasterHyperspaceStreakVertex {
    float position[3];
    float color[4];
};
static_assert(sizeof(QorRemasterHyperspaceStreakVertex) == 28, "streak vertex layout");

enum { QOR_REMASTER_HYPERSPACE_MAX_STREAKS = 1024 };

struct QorRemasterHyperspace {
    KelvoShader *streak_vertex, *streak_fragment, *tunnel_vertex, *tunnel_fragment;
    KelvoGraphicsPipeline *streak_pipeline, *tunnel_pipeline;
    int32_t pipeline_samples;
    KelvoComputePipeline *environment_pipeline;
    KelvoTexture *environment_strip;  // 192 x 32, written by the compute pass
    KelvoTexture *environment_cube;   // 32 x 32 a face
    KelvoSampler *sampler;
    KelvoBuffer *streak_buffer;
    uint32_t streak_capacity;  // bytes
    uint32_t vertex_count;
    int32_t draw_tunnel;
    float view_proj[16];
    QorRemasterHyperspaceTunnelSettings settings;
    QorRemasterHyperspaceBlock block;
    QorRemasterHyperspaceLighting lighting;
    int32_t lighting_valid;
    int32_t prepare_failed;  // the last preparation met a GPU failure (not merely nothing to draw)
    QorRemasterHyperspaceStreakVertex vertices[QOR_REMASTER_HYPERSPACE_MAX_STREAKS * 6];
};

// Null, with "hyperspace: GPU resource creation failed" logged, when a resource cannot be made.
QorRemasterHyperspace *QorRemasterHyperspace_Create(const QorRemasterHyperspaceTunnelSettings *settings);
// Copies the tunnel settings (the flight frame hands over the configured ones before preparing).
void QorRemasterHyperspace_SetParams(QorRemasterHyperspace *renderer,
                                     const QorRemasterHyperspaceTunnelSettings *settings);
void QorRemasterHyperspace_Destroy(QorRemasterHyperspace *renderer);
// 1 when there is something to draw: the tunnel (`tunnel` set, or phase 4), the flash or streaks.
int QorRemasterHyperspace_Prepare(QorRemasterHyperspace *renderer, KelvoCommandBuffer *command_buffer,
                                  const QorSnapshot *snapshot, const float view_proj[16],
                                  const float camera_rotation[9], int32_t width, int32_t height, int32_t tunnel,
                                  float time_seconds, const QorRemasterHyperspaceTunnelFrame *frame);
int QorRemasterHyperspace_GetPreparedLighting(const QorRemasterHyperspace *renderer,
                                              QorRemasterHyperspaceLighting *out);
// Inside an open render pass (a scene pass hook).
void QorRemasterHyperspace_Draw(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, int32_t width,
                                int32_t height, QorRemasterHyperspace *renderer);

// ---- The pieces the tests reach ----

// Streak length, shift and flash of a streak phase; 0 for any other phase.
int fl_hyperspace_streak_shape(uint32_t phase, uint32_t ticks, float *out_length, int32_t *out_shift, float *out_flash);
// (width / height) / (4 / 3) when wider than 4:3, else 1.
float fl_hyperspace_aspect(int32_t width, int32_t height);
// Six vertices a streak into out; their count.
uint32_t fl_hyperspace_streak_vertices(const QorSnapshot *snapshot, float length, int32_t shift, float aspect,
                                       const float camera_rotation[9], QorRemasterHyperspaceStreakVertex *out);
// The tunnel's lighting from its frame: 0 when an axis is unusable (then only the environment
// texture and sampler fields are left out too).
int fl_hyperspace_tunnel_lighting(const QorRemasterHyperspaceTunnelSettings *settings,
                                  const QorRemasterHyperspaceTunnelFrame *frame, const float camera_rotation[9],
                                  QorRemasterHyperspaceLighting *out);
