// The procedural star field of the flight sky: a draw without vertex data whose vertex count
// follows the star grid, drawn before the opaque meshes inside the scene's colour pass.
#pragma once

#include <stdint.h>

struct KelvoCommandBuffer;
struct KelvoRenderPass;
struct KelvoScene;
struct KelvoShader;
struct KelvoGraphicsPipeline;

// The settings of one frame; core size and feather are already multiplied by the pixel scale.
struct QorRemasterSkyStarSettings {
    float exposure, brightness, density, grid, core_px, feather, pixel_scale, flare;
    int32_t tick;
};
static_assert(sizeof(QorRemasterSkyStarSettings) == 36, "nine 32-bit values");

// Vertex uniform slot 0 of "sky_stars.vert".
struct QorRemasterSkyStarsVertexBlock {
    float view_proj[16];  // the scene's jittered view-projection times the star rotation
    float render_width, render_height, grid, density;
    float core_px, pixel_scale, tick, flare;  // sizes x the render share of the target
    float brightness, one, zero[2];           // max-or-1(exposure) x brightness
};
static_assert(sizeof(QorRemasterSkyStarsVertexBlock) == 112, "star vertex block");

// Fragment uniform slot 0 of "sky_stars.frag".
struct QorRemasterSkyStarsFragmentBlock {
    float core_px, pixel_scale, feather, zero;
};
static_assert(sizeof(QorRemasterSkyStarsFragmentBlock) == 16, "star fragment block");

// At most one run of cells for each row of each face.
enum { QOR_SKY_STAR_RUNS = 6 * 256 };

struct QorRemasterSkyStars {
    KelvoShader *vertex, *fragment;
    KelvoGraphicsPipeline *pipeline;
    int32_t pipeline_samples;
    QorRemasterSkyStarsVertexBlock vertex_block;
    QorRemasterSkyStarsFragmentBlock fragment_block;
    uint32_t vertex_count;  // the whole grid's vertices; 0: nothing to draw
    // The runs of vertices whose cells can show in this frame's view, in grid order. The cells
    // left out would fold outside the view in the vertex shader; skipping them saves the vertex
    // work of the whole sky (most of it unseen) and draws the same picture.
    uint32_t run_count, drawn_vertices;
    uint32_t run_first[QOR_SKY_STAR_RUNS], run_vertices[QOR_SKY_STAR_RUNS];
};

// Null with "starfield: GPU resource creation failed" logged.
QorRemasterSkyStars *QorRemasterSkyStars_Create(void);
void QorRemasterSkyStars_Destroy(QorRemasterSkyStars *stars);
// After the scene's frame began. rotation is 3x3 rows (null: identity). 0 when an argument is
// missing, the grid is below 1, or the scene has no view-projection or no size yet.
int QorRemasterSkyStars_Prepare(QorRemasterSkyStars *stars, const KelvoScene *scene, const float rotation[9],
                                const QorRemasterSkyStarSettings *settings);
// Width and height are not used; user is the renderer (the pass-hook form).
void QorRemasterSkyStars_Draw(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, int32_t width, int32_t height,
                              QorRemasterSkyStars *stars);
