// KelvoScene: the renderer of one 3D view on the GPU backend. Each frame: KelvoScene_Begin with a
// camera, the Add and per-frame Set calls, then KelvoScene_Render into the caller's command
// buffer; the caller tone-maps KelvoScene_SceneRt afterwards. Matrices are 16 floats, row-major,
// acting on column vectors; quaternions are w, x, y, z; depth is reversed (1 at the near plane,
// cleared to 0, tests pass on greater or equal) with an infinite far plane and y flipped.
// Everything runs on the render thread; nothing here locks.
#pragma once

#include <stdint.h>

#include "platform/render_backend.h"
#include "scene/directional_shadow.h"
#include "scene/scene_clustered_lights.h"
#include "scene/scene_pbr.h"
#include "scene/scene_settings.h"

struct KelvoSceneMesh;  // a GPU mesh, made by the scene's mesh module

constexpr int32_t KELVO_SCENE_MAX_INSTANCES = 2048;
constexpr int32_t KELVO_SCENE_MAX_CASTERS = 2048;
constexpr int32_t KELVO_SCENE_MAX_LIGHTS = 256;
constexpr int32_t KELVO_SCENE_MAX_UNIFORM_BLOBS = 4;
constexpr int32_t KELVO_SCENE_MAX_UNIFORM_BYTES = 1024;
constexpr int32_t KELVO_SCENE_MAX_LOCAL_LIGHTS = 16;
constexpr int32_t KELVO_SCENE_HOOK_COUNT = 6;
constexpr int32_t KELVO_SCENE_MESH_COMPONENTS = 50;
constexpr int32_t KELVO_SCENE_TABLE_SLOTS = 4096;
constexpr int32_t KELVO_SCENE_TEMPORAL_MODES = 5;
constexpr int32_t KELVO_SCENE_MAX_PASS_LABELS = 16;
constexpr int32_t KELVO_SCENE_MAX_BILLBOARDS = 2304;
constexpr int32_t KELVO_SCENE_BILLBOARD_VERTICES = 12;
constexpr int32_t KELVO_SCENE_MAX_OVERLAYS = 64;
constexpr int32_t KELVO_SCENE_OVERLAY_POOL_MIN = 4096;
constexpr int32_t KELVO_SCENE_OVERLAY_POOL_MAX = 262144;
constexpr int32_t KELVO_SCENE_MAX_RECORDED_DRAWS = 32;

struct KelvoSceneDesc {
    int32_t max_width;     // the output size, the largest render size; below 1 means 3,840
    int32_t max_height;    // below 1 means 2,160
    int32_t color_format;  // 0 means packed 11/11/10 float
    int32_t want_normals;
    int32_t msaa_samples;   // 0 means 1
    int32_t temporal_mode;  // 0-4; 5 or more means 0
    float sharpness;
    float world_to_meters;  // 0 or less means 1
};
static_assert(sizeof(KelvoSceneDesc) == 32, "eight 32-bit fields");

struct KelvoSceneCamera {
    float position[3];
    float orientation[4];  // w, x, y, z
    float half_angle_x, half_angle_y;
    float near_plane;  // 0 or less means 0.001
    float offset_x, offset_y;
    int32_t viewport[4];  // x, y, width, height in output pixels; a side below 1 means the whole output
};
static_assert(sizeof(KelvoSceneCamera) == 64, "sixteen 32-bit fields");

// The GPU layout of a point light and of an instance's local light.
struct KelvoSceneGpuLight {
    float position[3];
    float radius;
    float color[3];
    float zero;
};
static_assert(sizeof(KelvoSceneGpuLight) == 32, "point-light GPU record");

struct KelvoSceneLocalLights {
    uint32_t count;  // above 16 counts as 16
    alignas(16) KelvoSceneGpuLight lights[KELVO_SCENE_MAX_LOCAL_LIGHTS];
};
static_assert(sizeof(KelvoSceneLocalLights) == 528, "count, then 16 aligned entries");

// The per-instance table of a model's components, uploaded as it is.
struct QorRemasterMeshTable {
    float transform[KELVO_SCENE_MESH_COMPONENTS][12];  // 3x4, row-major
    float visible[52];
    float value_b[52];
    float value_c[52];
    float value_d[52];
};
static_assert(sizeof(QorRemasterMeshTable) == 3232, "mesh table layout");

struct KelvoSceneMeshInstance {
    const KelvoSceneMesh *mesh;  // an instance without a mesh is ignored
    float model[16];
    float prev_model[16];
    int32_t variant;
    float emissive_strength;
    const QorRemasterMeshTable *mesh_table;       // null: the identity table
    const QorRemasterMeshTable *prev_mesh_table;  // null: the same as mesh_table
    const KelvoSceneLocalLights *local_lights;
    int32_t no_local_lights;
    int32_t no_history;
    uint8_t cull;   // 0 none, 1 front, 2 back
    uint8_t stamp;  // also drawn into the prepass
    uint8_t flags;  // 1 casts no shadow, 2 receives none, 4 and 8 the receiver-local shadow map
};
static_assert(sizeof(KelvoSceneMeshInstance) == 184, "instance record layout");

struct KelvoScenePointLight {
    float position[3];
    float radius;
    float color[3];  // linear, unbounded
};
static_assert(sizeof(KelvoScenePointLight) == 28, "seven floats");

struct KelvoSceneTemporalSettings {
    int32_t mode;  // 0-4
    float frame_delta_ms;
    float sharpness;
    int32_t reset_history;
    // The upscaler's debug view. The flight frame's sharpening switch is not passed here (it
    // would turn every sharpened frame into the debug view): switched off, it reaches the scene
    // as sharpness 0.
    int32_t dispatch_flag;
};
static_assert(sizeof(KelvoSceneTemporalSettings) == 20, "five 32-bit fields");

// ---- Billboards: textured quads given by their corners in scene space ----

struct KelvoSceneBillboard {
    KelvoTexture *texture;  // a billboard without one is ignored
    int32_t blend;          // 0 straight alpha, 1 additive, 2 premultiplied; other values are not drawn
    int32_t stage;          // 0 sky, 1 overlay, 2 lens
    float corners[4][3];    // in order around the quad
    float uvs[4][2];
    float colors[4][4];              // linear RGBA
    const float *centre;             // 3 floats, or null for the mean of the corners
    const float *centre_color;       // 4 floats, or null for the mean of the corner colours
    float param;                     // handed to the shaders as a vertex attribute
    const float (*prev_corners)[3];  // 4 corners of the previous frame, or null for no motion vectors
    float lens_point[3];             // stage 2: the point whose visibility is tested against the depth
};

struct KelvoSceneStoredBillboard {
    KelvoTexture *texture;
    uint8_t blend, stage, has_previous;
    float param;
    float corners[4][3];
    float prev_corners[4][3];  // the corners themselves when none were given
    float uvs[4][2];
    float colors[4][4];
    float centre[3];
    float centre_color[4];
    float lens_point[3];
};

struct KelvoSceneBillboardVertex {
    float position[3];
    float uv[2];
    float color[4];
    float param;
    float prev_position[3];
};
static_assert(sizeof(KelvoSceneBillboardVertex) == 52, "billboard vertex layout");

// One merged draw: first vertex and vertex count; kept for the last walk of each kind.
struct KelvoSceneRecordedDraws {
    uint32_t first[KELVO_SCENE_MAX_RECORDED_DRAWS], count[KELVO_SCENE_MAX_RECORDED_DRAWS];
    uint32_t draw_count;
};

struct KelvoSceneBillboardState {
    KelvoSceneStoredBillboard *records;   // 2,304, made with the vertices on the first billboard
    KelvoSceneBillboardVertex *vertices;  // 2,304 x 12
    uint32_t count, dropped;
    KelvoBuffer *buffer;
    uint32_t buffer_size;
    uint32_t emitted;  // vertices on the GPU this frame
    int32_t velocity_present, lens_present;
    KelvoShader *stage_vertex, *stage_fragment, *velocity_vertex, *velocity_fragment, *lens_vertex, *lens_fragment;
    KelvoGraphicsPipeline *stage_pipelines[3];
    KelvoGraphicsPipeline *velocity_pipelines[2];  // without and with temporal upscaling
    KelvoGraphicsPipeline *lens_pipelines[3];
    KelvoSampler *sampler, *depth_sampler;
    int32_t created, failed;            // the first preparation's outcome is final
    int32_t lens_created, lens_failed;  // likewise for the lens draws
    KelvoSceneRecordedDraws stage_draws[2], velocity_draws, lens_draws;
};

// ---- Mesh overlays: small triangle lists laid over a model, moved with its mesh table ----

struct KelvoSceneMeshOverlayVertex {
    float position[3];  // model space
    float uv[2];
    float mesh_index;  // the entry of the mesh table that moves it
};
static_assert(sizeof(KelvoSceneMeshOverlayVertex) == 24, "overlay vertex layout");

struct KelvoSceneMeshOverlay {
    const KelvoSceneMeshOverlayVertex *vertices;  // a triangle list
    uint32_t vertex_count;                        // must be nonzero
    KelvoTexture *texture;                        // must be non-null
    float model[16];
    const QorRemasterMeshTable *mesh_table;  // null: the identity table
    float fragment_params[3][4];             // handed unchanged to the fragment shader
    float vertex_param;                      // handed unchanged to the vertex shader
    uint8_t blend;                           // as billboards; 3 or more means 0
    uint8_t cull;                            // 0 none, 1 front, 2 back; 3 or more means 0
};

struct KelvoSceneStoredOverlay {
    KelvoTexture *texture;
    const QorRemasterMeshTable *mesh_table;
    uint32_t first_vertex, vertex_count;
    uint32_t table_index;  // set by the storage preparation
    float model[16];
    float fragment_params[3][4];
    float vertex_param;
    uint8_t blend, cull;
};

struct KelvoSceneOverlayState {
    KelvoSceneStoredOverlay overlays[KELVO_SCENE_MAX_OVERLAYS];
    uint32_t count, dropped;
    KelvoSceneMeshOverlayVertex *pool;  // grows by doubling from 4,096 up to 262,144 vertices
    uint32_t pool_count, pool_capacity;
    KelvoBuffer *buffer;
    uint32_t buffer_size;
    int32_t uploaded;
    KelvoShader *vertex_shader, *fragment_shader;
    KelvoGraphicsPipeline *pipelines[3][3];  // blend x cull
    int32_t created, failed;
    uint32_t drawn;  // overlays drawn by the last draw
};

// ---- Post settings: the SSAO block followed by the motion-blur block ----

struct KelvoSceneMotionBlurSettings {
    int32_t mode;  // 0 off, 2 tiled, other values the plain reconstruction
    float amount;
    int32_t camera_motion;           // the prepass fills camera velocity
    int32_t debug_view;              // shows the velocity instead of blurring
    int32_t direct_temporal_motion;  // take the upscaler's retained dilated motion vectors
};
static_assert(sizeof(KelvoSceneMotionBlurSettings) == 20, "five 32-bit fields");

struct KelvoScenePostSettings {
    KelvoSceneSsaoSettings ssao;
    KelvoSceneMotionBlurSettings motion_blur;
};
static_assert(sizeof(KelvoScenePostSettings) == 60, "the SSAO block, then motion blur");

// The post stage's objects: the visibility targets of ambient occlusion, motion-blur targets,
// pipelines and per-frame flags.
struct KelvoScenePostState {
    KelvoTexture *visibility, *visibility_blur;  // RG8, half the render size rounded up
    KelvoShader *ssao_fragment, *blur_fragment, *blur_lq_fragment, *ssao_debug_fragment;
    KelvoGraphicsPipeline *ssao, *blur, *blur_lq, *ssao_debug;
    int32_t ssao_debug_failed;
    KelvoTexture *velocity_rt;        // "scene.velocity", render size
    KelvoTexture *temporal_velocity;  // "scene.mb_temporal_velocity", output size
    KelvoTexture *motion_blur_rt;     // "scene.motion_blur", output size
    KelvoTexture *tile, *neighbor;    // ceil(output / 32) per axis
    KelvoTexture *noise;              // "scene.ssao_noise", 4 x 4
    KelvoSampler *point_sampler, *linear_sampler;
    KelvoShader *fullscreen_vertex;
    KelvoShader *camera_fill_fragment, *velocity_viz_fragment, *temporal_velocity_fragment, *reconstruct_fragment,
        *neighbormax_fragment;
    KelvoGraphicsPipeline *camera_fill, *velocity_viz, *velocity_viz_single, *temporal_velocity_pipeline, *reconstruct,
        *neighbormax;
    KelvoComputePipeline *tilemax, *temporal_tilemax, *fsr_tilemax;
    int32_t mb_ready, mb_failed;
    int32_t ssao_ready, ssao_failed;
    int32_t motion_from_upscaler, tilemax_ready;  // per frame
};

struct KelvoTemporalUpscaler;

// The upscaler and the scene's targets and pipelines around it.
struct KelvoSceneTemporalState {
    KelvoTemporalUpscaler *upscaler;
    KelvoTexture *fsr_depth;   // "scene.fsr_depth", R32F, render size
    KelvoTexture *fsr_output;  // "scene.fsr_output", output size, made on demand
    int32_t output_failed;     // a failed creation of "scene.fsr_output" is remembered
    KelvoShader *fullscreen_vertex, *fill_fragment, *copy_fragment;
    KelvoGraphicsPipeline *fill_pipeline, *copy_pipeline;
    KelvoSampler *linear_sampler;
    int32_t attempted, ready;  // Ensure's one attempt per configuration
    int32_t output_borrowed;   // the scene output is the upscaler's history target
};

struct KelvoScene;
typedef void (*KelvoScenePassHook)(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, int32_t width,
                                   int32_t height, void *user);
typedef void (*KelvoSceneAfterMeshesFn)(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass,
                                        KelvoTexture *color_target, void *user);

struct KelvoSceneUniformBlob {
    uint8_t stage;  // 0 vertex, 1 fragment
    int32_t slot;
    uint32_t size;
    uint8_t data[KELVO_SCENE_MAX_UNIFORM_BYTES];
};

// Mesh-table index, previous mesh-table index, first local light, local-light count.
struct KelvoSceneTableIndex {
    uint32_t table, prev_table, first_light, light_count;
};
static_assert(sizeof(KelvoSceneTableIndex) == 16, "four 32-bit values");

// A grow-only staging array of 32-byte entries.
struct KelvoSceneStaging {
    uint8_t *data;
    uint32_t count, capacity;
};

struct KelvoSceneStorageBuffer {
    KelvoBuffer *buffer;
    uint32_t size;
};

struct KelvoScene {
    // Targets and sizes.
    KelvoTexture *color_rt, *depth_rt, *normal_rt, *msaa_color_rt, *msaa_depth_rt;
    int32_t max_width, max_height, render_width, render_height;
    KelvoTextureFormat color_format;
    int32_t sample_count;
    int32_t want_normals;
    float world_to_meters;
    // Camera.
    KelvoSceneCamera camera, camera_in_use;
    float prev_orientation[4];
    float view_proj[16], jittered_view_proj[16];
    float jitter[2];  // this frame's temporal jitter in render pixels
    float clear_color[4];
    // Hooks.
    KelvoScenePassHook hooks[KELVO_SCENE_HOOK_COUNT];
    void *hook_users[KELVO_SCENE_HOOK_COUNT];
    KelvoSceneAfterMeshesFn after_meshes;
    void *after_meshes_user;
    // Per-frame arrays.
    KelvoSceneMeshInstance instances[KELVO_SCENE_MAX_INSTANCES];
    uint32_t instance_count, instances_dropped;
    KelvoSceneMeshInstance casters[KELVO_SCENE_MAX_CASTERS];
    uint32_t caster_count, casters_dropped;
    KelvoSceneTableIndex instance_tables[KELVO_SCENE_MAX_INSTANCES];
    KelvoSceneTableIndex caster_tables[KELVO_SCENE_MAX_CASTERS];
    KelvoScenePointLight lights[KELVO_SCENE_MAX_LIGHTS];
    uint32_t light_count, lights_dropped;
    KelvoSceneUniformBlob blobs[KELVO_SCENE_MAX_UNIFORM_BLOBS];
    uint32_t blob_count, blobs_dropped;
    // The key light's shadow request, fits, maps and statistics.
    KelvoSceneShadowState shadows;
    // Environment of the frame.
    KelvoTexture *env_cube;
    KelvoSampler *env_sampler;
    KelvoTexture *sky_cube;
    float sky_matrix[9];
    float sky_intensity;
    // Dynamic storage: the mesh-table registry, staging arrays and GPU buffers.
    const QorRemasterMeshTable *table_keys[KELVO_SCENE_TABLE_SLOTS];
    uint32_t table_values[KELVO_SCENE_TABLE_SLOTS];
    uint8_t table_used[KELVO_SCENE_TABLE_SLOTS];  // a null key is the identity table, so use is kept apart
    QorRemasterMeshTable *tables;
    uint32_t table_count, table_capacity;
    KelvoSceneStaging local_lights, point_lights, cluster_lights;
    uint32_t cluster_light_count;
    KelvoSceneStorageBuffer mesh_table_buffer, local_light_buffer, point_light_buffer, cluster_light_buffer;
    int32_t storage_prepared;
    int32_t storage_failed;  // latched: further failures stay silent until a success
    // Temporal settings and state.
    KelvoSceneTemporalSettings temporal;
    int32_t active_temporal_mode;
    uint64_t frame_counter;
    int32_t history_reset;
    KelvoSceneTemporalState temporal_state;
    // Motion context.
    float prev_view_proj[16];
    int32_t motion_this_frame, history_valid;
    // The output of the last render.
    KelvoTexture *output_rt;
    // Samplers: the scene's own per temporal mode, and variants of the caller's.
    KelvoSampler *mesh_samplers[KELVO_SCENE_TEMPORAL_MODES];
    KelvoSampler *caller_sampler;
    KelvoSampler *caller_variants[KELVO_SCENE_TEMPORAL_MODES];
    // The sky pass, made on first use; a failed shader load is remembered.
    KelvoShader *sky_vertex, *sky_fragment;
    KelvoGraphicsPipeline *sky_pipeline;
    int32_t sky_shader_failed;
    // Billboards and mesh overlays of the frame.
    KelvoSceneBillboardState billboards;
    KelvoSceneOverlayState overlays;
    // Post settings and the objects of their passes.
    KelvoScenePostSettings post;
    KelvoScenePostState post_state;
    // The PBR shaders and pipelines, and the clustered lights' settings, grid and buffers.
    KelvoScenePbrState pbr;
    KelvoSceneClusterState clusters;
    // What the last render recorded: the labels of the passes it opened.
    const char *pass_labels[KELVO_SCENE_MAX_PASS_LABELS];
    uint32_t pass_count;
};

KelvoScene *KelvoScene_Create(const KelvoSceneDesc *desc);
void KelvoScene_Destroy(KelvoScene *scene);
// 1 when the frame may be recorded; 0 and the caller skips the frame.
int KelvoScene_Begin(KelvoScene *scene, const KelvoSceneCamera *camera);
void KelvoScene_AddMeshInstance(KelvoScene *scene, const KelvoSceneMeshInstance *instance);
void KelvoScene_AddShadowCaster(KelvoScene *scene, const KelvoSceneMeshInstance *instance);
int KelvoScene_AddLight(KelvoScene *scene, const KelvoScenePointLight *light);
// Copies the record; beyond 2,304 a frame dropped with one warning.
void KelvoScene_AddBillboard(KelvoScene *scene, const KelvoSceneBillboard *billboard);
// Copies the record and its vertices; beyond 64 overlays or 262,144 vertices dropped with one
// warning. The two further arguments are not used.
void KelvoScene_AddMeshOverlay(KelvoScene *scene, const KelvoSceneMeshOverlay *overlay, const void *unused_a,
                               const void *unused_b);
void KelvoScene_SetFrameUniformData(KelvoScene *scene, int32_t stage, int32_t slot, const void *data, uint32_t size);
// Hooks persist across frames; slots other than 0-5 are ignored.
void KelvoScene_SetPassHook(KelvoScene *scene, int32_t slot, KelvoScenePassHook hook, void *user);
// Cleared by every Begin.
void KelvoScene_SetAfterMeshes(KelvoScene *scene, KelvoSceneAfterMeshesFn fn, void *user);
void KelvoScene_SetClearColor(KelvoScene *scene, float r, float g, float b, float a);
// For this frame only; a null matrix is the identity.
void KelvoScene_SetSkyCube(KelvoScene *scene, KelvoTexture *cube, const float matrix[9], float intensity);
void KelvoScene_SetPbrEnvironmentMap(KelvoScene *scene, KelvoTexture *cube, KelvoSampler *sampler);
void KelvoScene_SetPbrDebugViews(KelvoScene *scene, int32_t selection);
int KelvoScene_SetMeshSampler(KelvoScene *scene, KelvoSampler *sampler);
// Copies the record; null clears it. A change of the direct temporal motion flag releases the
// temporal and post resources and asks for a history reset.
void KelvoScene_SetPost(KelvoScene *scene, const KelvoScenePostSettings *settings);
void KelvoScene_SetTemporal(KelvoScene *scene, const KelvoSceneTemporalSettings *settings);
struct KelvoSceneTemporalProfileInfo;
// Zeroes the record, then fills it from the upscaler when there is one; whether it did.
int KelvoScene_GetTemporalProfileInfo(const KelvoScene *scene, KelvoSceneTemporalProfileInfo *out);
void KelvoScene_SetMotionContext(KelvoScene *scene, const float prev_view_proj[16], int32_t motion);
// The sky pass's frustum: tan of the half angles and the projection centre with this frame's jitter.
void KelvoScene_SkyFrustum(const KelvoScene *scene, float out[4]);
KelvoTexture *KelvoScene_SceneRt(const KelvoScene *scene);
KelvoTexture *KelvoScene_ColorTexture(const KelvoScene *scene);
KelvoTexture *KelvoScene_ColorRt(const KelvoScene *scene);
KelvoTexture *KelvoScene_DepthRt(const KelvoScene *scene);
KelvoTexture *KelvoScene_NormalRt(const KelvoScene *scene);
int32_t KelvoScene_SampleCount(const KelvoScene *scene);
void KelvoScene_RtDims(const KelvoScene *scene, int32_t *out_width, int32_t *out_height);
void KelvoScene_RenderDims(const KelvoScene *scene, int32_t *out_width, int32_t *out_height);
const float *KelvoScene_ViewProj(const KelvoScene *scene);
const float *KelvoScene_JitteredViewProj(const KelvoScene *scene);
// Reads only the camera: the scene may be null (a view built before any scene exists).
void KelvoScene_ComputeViewProj(const KelvoScene *scene, const KelvoSceneCamera *camera, float out[16]);
// 1 when the frame was recorded; 0 with the failure text on the command buffer.
int KelvoScene_Render(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
