/*
 * Renders one craft per call: the mesh is submitted to a private scene, the scene is lit and
 * rendered, bloom is taken from its colour, and the result is tone mapped into the slot's texture.
 * The scene, present chain, bloom and sampler are made on demand and shared by the slots through
 * one static state, while the targets are separate, so drawing one slot leaves the pictures of the
 * others alone. A craft without a mesh is no failure here; the render goes on with nothing
 * submitted. Shutdown releases the lot, and a later render builds it again.
 */
#include "remaster/flight/preview.h"

#include <math.h>
#include <string.h>

#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "remaster/flight/flight_pose.h"
#include "remaster/flight/flight_settings.h"
#include "remaster/flight/ship.h"
#include "remaster/ui/assets.h"
#include "remaster/ui/qor_remaster.h"
#include "scene/scene.h"
#include "scene/scene_bloom.h"
#include "scene/scene_present.h"

static const char channel[] = "qor.remaster";

// `msaa` is the sample count the current scene was made with, 0 when there is none. `flicker` is
// the state of a random generator and must not be 0 when it is stepped.
struct PreviewState {
    KelvoScene *scene;
    int32_t msaa;
    KelvoScenePresentChain *present;
    KelvoSceneBloom *bloom;
    KelvoSampler *sampler;
    KelvoTexture *targets[QOR_REMASTER_PREVIEW_SLOTS];
    uint32_t flicker;
    QorRemasterPreviewFrameInfo info;
};

static PreviewState s;

void QorRemasterPreview_Shutdown(void)
{
    for (KelvoTexture *t : s.targets) Kelvo_DestroyRenderTarget(t);
    Kelvo_DestroySampler(s.sampler);
    KelvoSceneBloom_Destroy(s.bloom);
    KelvoScenePresentChain_Destroy(s.present);
    KelvoScene_Destroy(s.scene);
    // Clears the pointers just destroyed, so a second Shutdown cannot release them again and the
    // next render starts from nothing.
    memset(&s, 0, sizeof s);
}

void QorRemasterPreview_GetFrameInfo(QorRemasterPreviewFrameInfo *out)
{
    if (out) *out = s.info;
}

KelvoTexture *QorRemasterPreview_SlotTarget(int32_t slot)
{
    return slot >= 0 && slot < QOR_REMASTER_PREVIEW_SLOTS ? s.targets[slot] : nullptr;
}

// Returns null so that the render can mark the command buffer as failed and leave in one
// statement.
static KelvoTexture *fail(KelvoCommandBuffer *cb, const char *message)
{
    Kelvo_CommandBufferSetFailure(cb, message);
    return nullptr;
}

// The shared resources; the scene remade when the MSAA count changed.
static int prepare_resources(void)
{
    const int32_t msaa = QorRemaster_MsaaSampleCount();
    // A missing shared resource also causes a new scene, not only a changed sample count. When
    // only the count changes, say from 4 to 1, the present chain, bloom and sampler are kept.
    if (!s.scene || s.msaa != msaa || !s.present || !s.bloom || !s.sampler) {
        KelvoScene_Destroy(s.scene);
        const KelvoSceneDesc desc = {QOR_REMASTER_PREVIEW_WIDTH,
                                     QOR_REMASTER_PREVIEW_HEIGHT,
                                     KELVO_TEXTURE_FORMAT_RGBA16F,
                                     1,
                                     msaa,
                                     0,
                                     0.0f,
                                     0.0244140625f};
        s.scene = KelvoScene_Create(&desc);
        // Stays 0 after a failure, so the state never claims a sample count for a scene that does
        // not exist.
        s.msaa = s.scene ? msaa : 0;
        if (!s.scene) {
            Kelvo_LogError(channel, "preview: scene create failed");
            return 0;
        }
        s.info.scene_created = 1;
        // Alpha is cleared to 0 as well, which keeps the empty background distinct from opaque
        // black.
        KelvoScene_SetClearColor(s.scene, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    // Taken again each time: a change of the flight's filtering replaces its sampler.
    KelvoScene_SetMeshSampler(s.scene, fl_mesh_sampler());
    if (!s.present) {
        s.present = KelvoScenePresentChain_Create(KELVO_TEXTURE_FORMAT_RGBA16F);
        KelvoScenePresentChain_SetSceneCoverage(s.present, 1);
    }
    if (!s.present) {
        Kelvo_LogError(channel, "preview: present resources create failed");
        return 0;
    }
    if (!s.bloom) s.bloom = KelvoSceneBloom_Create(QOR_REMASTER_PREVIEW_WIDTH, QOR_REMASTER_PREVIEW_HEIGHT);
    if (!s.sampler) {
        KelvoSamplerDesc desc = {};
        desc.min_filter = desc.mag_filter = 1;
        s.sampler = Kelvo_CreateSampler(&desc);
    }
    if (!s.bloom || !s.sampler) {
        Kelvo_LogError(channel, "preview: bloom resources create failed");
        return 0;
    }
    return 1;
}

// The part of a path after its last folder separator.
static const char *file_name(const char *path)
{
    // Starts at the whole text, so a name without a separator comes back unchanged:
    // "FLIGHTMODELS\A1.OPT" gives "A1.OPT", and "A1.OPT" gives itself. A trailing separator gives
    // an empty name.
    const char *name = path;
    for (const char *c = path; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

static void submit_model(const QorSnapshotModelPreview *view, const QorRemasterSpriteFrame *glow)
{
    // One byte longer than the record's field, which may be filled to its end without a
    // terminator; the scan in file_name needs one.
    char name[sizeof view->model_name + 1];
    memcpy(name, view->model_name, sizeof view->model_name);
    name[sizeof view->model_name] = 0;
    const KelvoSceneMesh *mesh = QorRemasterShip_MeshForName(file_name(name));
    if (!mesh) return;
    // A zero, negative, infinite or NaN scale falls back to the plain unit size, so it cannot
    // collapse or spoil the matrix.
    const float v =
        view->scale > 0.0f && isfinite(view->scale) ? view->scale * QOR_REMASTER_MODEL_UNIT : QOR_REMASTER_MODEL_UNIT;
    KelvoSceneMeshInstance instance = {};
    instance.mesh = mesh;
    const float *o = view->object_view_matrix;  // rows: the model axes in view space
    for (int i = 0; i < 3; ++i) {
        // Transposes while scaling: the record's rows become columns of the model matrix, for
        // example model[1] = o[3] * v. The offset goes unscaled into elements 3, 7 and 11.
        for (int j = 0; j < 3; ++j) instance.model[i * 4 + j] = o[j * 3 + i] * v;
        instance.model[i * 4 + 3] = view->view_offset[i];
    }
    instance.model[15] = 1.0f;
    // The previous matrix equals the current one, so the instance shows no motion of its own
    // between frames.
    memcpy(instance.prev_model, instance.model, sizeof instance.model);
    instance.variant = (uint8_t)view->mesh_switch_index;
    instance.no_local_lights = 1;
    instance.no_history = 1;
    instance.cull = 2;
    KelvoScene_AddMeshInstance(s.scene, &instance);
    // Without a glow sprite the craft is still drawn, just without engine glows, and the flicker
    // state does not advance.
    if (!glow || !glow->texture) return;
    // A xorshift step, which would stay at 0 for ever if started there; the render seeds it for
    // that reason. The low four bits then lower the value passed on from 0.6 (bits 0) to 0.5625
    // (bits 15).
    uint32_t x = s.flicker;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s.flicker = x;
    QorRemasterShip_SubmitEngineGlows(s.scene, mesh, instance.model, v, nullptr, 0, 0.6f - (float)(x & 15) * 0.0025f,
                                      nullptr, nullptr, glow);
}

KelvoTexture *QorRemasterPreview_Render(KelvoCommandBuffer *cb, const QorSnapshotModelPreview *view, int32_t slot,
                                        const QorSnapshotLight *lights, uint32_t light_count,
                                        const QorRemasterSpriteFrame *glow_sprite)
{
    if (!cb || !view || slot < 0 || slot >= QOR_REMASTER_PREVIEW_SLOTS || view->dest_w == 0 || view->dest_h == 0)
        return nullptr;
    // Comes after the argument test, so a refused call leaves the numbers of the previous render
    // readable.
    memset(&s.info, 0, sizeof s.info);
    if (!s.flicker) s.flicker = 0x2545F491u;
    if (!prepare_resources()) return fail(cb, "Model-preview resource preparation failed");
    s.info.msaa_samples = s.msaa;
    // Made on the slot's first use and kept until Shutdown. Its size is fixed, so neither another
    // window nor another sample count calls for a new one.
    if (!s.targets[slot]) {
        const KelvoRenderTargetDesc desc = {
            QOR_REMASTER_PREVIEW_WIDTH, QOR_REMASTER_PREVIEW_HEIGHT, KELVO_TEXTURE_FORMAT_RGBA16F, 1, 0,
            "qor.preview.present"};
        s.targets[slot] = Kelvo_CreateRenderTarget(&desc);
        if (!s.targets[slot]) return fail(cb, "Model-preview render-target creation failed");
    }
    KelvoSceneCamera camera = {};
    // The camera takes no pose from the record, because the model matrix already leads into view
    // space.
    camera.orientation[0] = 1.0f;
    // A window 1024 wide gives atan(1), a half angle of 45 degrees; 512 gives about 26.6. The
    // angles follow the window while the texture stays 4:3, so a window of another shape is
    // stretched in the texture and looks right again when drawn at the window's proportions.
    camera.half_angle_x = atanf((float)view->dest_w / 1024.0f);
    camera.half_angle_y = atanf((float)view->dest_h / 1024.0f);
    camera.near_plane = 64.0f;
    if (!KelvoScene_Begin(s.scene, &camera)) return fail(cb, "Model-preview scene initialization failed");
    KelvoSceneSsaoSettings ssao = {};
    QorRemasterFlight_GetSsao(&ssao);
    const KelvoScenePostSettings post = {ssao, {}};
    KelvoScene_SetPost(s.scene, &post);
    KelvoScene_SetMotionContext(s.scene, nullptr, 0);
    const float ao[5] = {ssao.intensity, ssao.power, (float)QOR_REMASTER_PREVIEW_WIDTH,
                         (float)QOR_REMASTER_PREVIEW_HEIGHT, ssao.direct};
    // Both the quality and the intensity have to be above 0; otherwise the lighting gets null
    // instead of the occlusion values.
    const int has_ao = ssao.quality > 0 && ssao.intensity > 0.0f;
    float ambient[6][3];
    QorRemasterShip_GetAmbientCube(ambient);
    // The count is forced to 0 when there is no light array, so a stale count never goes along
    // with a null pointer.
    QorRemasterShip_SetPbrEnv(s.scene, lights, lights ? light_count : 0, view->camera_matrix, nullptr,
                              has_ao ? ao : nullptr, nullptr, ambient, nullptr);
    submit_model(view, glow_sprite);
    s.info.instances = s.scene->instance_count;
    s.info.billboards = s.scene->billboards.count;
    if (!KelvoScene_Render(s.scene, cb)) return nullptr;
    KelvoTexture *colour = KelvoScene_SceneRt(s.scene);
    if (!colour) return fail(cb, "Model-preview scene produced no output");
    KelvoTexture *bloom = nullptr;
    // At 0 the bloom pass is skipped, and the present chain gets a null texture with intensity 0.
    const float intensity = KelvoSceneBloom_Intensity();
    if (intensity > 0.0f) {
        if (!KelvoSceneBloom_Apply(s.bloom, cb, colour, QOR_REMASTER_PREVIEW_WIDTH, QOR_REMASTER_PREVIEW_HEIGHT,
                                   QOR_REMASTER_PREVIEW_HEIGHT))
            return fail(cb, "Model-preview bloom recording failed");
        if (!(bloom = KelvoSceneBloom_ColorRt(s.bloom))) return fail(cb, "Model-preview bloom produced no output");
    }
    // The only step that draws into the slot's target. A failure before it leaves the slot's
    // earlier picture as it was.
    if (!KelvoScenePresentChain_DrawToTarget(s.present, cb, s.targets[slot], "Velmora model preview tonemap", colour,
                                             s.sampler, bloom, bloom ? intensity : 0.0f, QOR_REMASTER_PREVIEW_WIDTH,
                                             QOR_REMASTER_PREVIEW_HEIGHT))
        return fail(cb, "Model-preview tonemap failed");
    return Kelvo_RenderTargetGetTexture(s.targets[slot]);
}
