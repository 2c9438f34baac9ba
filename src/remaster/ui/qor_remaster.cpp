/*
 * Lays the HD picture over the classic one and decides, frame by frame, which of the two is drawn
 * and seen. BeginFrame runs first: it settles size and HDR changes, takes the view keys and turns
 * classic flight rendering on or off. Frame then reads the current snapshot, brings in needed
 * assets, draws a new HD texture when the tick or a flag calls for it, advances the cross-fade and
 * submits the result. Both work on one static state block, filled by Init and zeroed by Shutdown,
 * and reach much of the host through two replaceable tables of calls.
 */
#include "remaster/ui/qor_remaster.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "host/host_config.h"
#include "host/movie_task.h"
#include "host/port.h"
#include "host/presentation.h"
#include "host/snapshot/snapshot.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/time.h"
#include "platform/vfs.h"
#include "platform/window.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/flight_settings.h"
#include "remaster/flight/opt_mesh.h"
#include "remaster/flight/ship.h"
#include "remaster/ui/assets.h"
#include "remaster/ui/cutscene.h"
#include "remaster/ui/frontend.h"
#include "remaster/ui/hud.h"
#include "scene/scene_present.h"

static const char *const channel = "qor.remaster";

// settle_render_size tests the scene kinds as a range from SCENE_FRONTEND to SCENE_MODAL, so their
// values must stay contiguous.
enum {
    SCENE_FRONTEND = 1,
    SCENE_FLIGHT = 2,
    SCENE_MOVIE = 3,
    SCENE_FLIGHT_LOADING = 4,
    SCENE_MODAL = 5,
    SCANCODE_F2 = 59,
    SCANCODE_F5 = 62,
    SURFACE_EVENT_CLASSIC_PRESENTED = 4,
};

static struct {
    // Set as soon as Init has its options, even if a later step fails; init_result then answers
    // repeated calls.
    int32_t initialised;
    int32_t init_result;
    QorRemasterAssets *assets;
    // Its current value is the HD picture's opacity over the classic frame: 1 shows HD, 0 shows
    // classic, and values between are a fade.
    KelvoBlendRamp ramp;
    int32_t view_mode;
    // Where leaving the split view leads: HD or CLASSIC, never SPLIT.
    int32_t return_mode;
    // The snapshot tick already dealt with. The same tick again draws nothing new unless dirty or
    // a change of presentation asks for it.
    uint64_t last_tick;
    int32_t last_scene_kind;
    // The last HD picture, shown again on frames that draw none. Dropping it only clears this
    // pointer; the texture is not released here.
    KelvoTexture *output;
    int32_t output_scene_kind;
    // The picture goes out through the flight renderer's direct path and not as a texture layer,
    // so neither the opacity nor the split clip is applied to it.
    int32_t output_direct;
    int32_t output_resolved;
    int32_t output_hud_withheld;  // a flight output drawn without its HUD
    int32_t hud_withheld;         // this frame's flight picture is to leave its HUD out
    int32_t hdr_desired;
    int32_t hdr_reconfigure_pending;
    // A view change is waiting for a classic flight frame: wanted_mode is where it will go, and
    // deferral_serial is the classic frame serial at the time the wait began.
    int32_t switch_deferred;
    int32_t wanted_mode;
    int32_t fade_on_apply;
    uint64_t deferral_serial;
    // BeginFrame's last decision: no new classic flight picture is being drawn, so a switch to one
    // must wait and present may have to submit the retained one.
    int32_t classic_flight_suppressed;
    int32_t render_size[2];
    int32_t observed_size[2];
    int64_t size_change_time;
    // Asks for a flight or movie picture even on an unchanged tick.
    int32_t dirty;
    // Marks that the flight output was already dropped for the fully classic view, so that this
    // happens once and not on each frame.
    int32_t classic_latch;
    int32_t tunnel_preview_seen;
    int32_t msaa_sample_count;
} remaster_state;

// ---- Host services ----------------------------------------------------------------------------

static uint64_t real_serial(void) { return QorPort_GetClassicFlightFrameSerial(); }
static void real_set_classic(int enabled) { QorPort_SetClassicFlightRenderingEnabled(enabled); }
static void real_submit_retained(void) { QorPort_SubmitRetainedClassicFrame(); }

static const QorRemasterHostOps real_ops = {
    Kelvo_GetPresentationPixelSize,
    Kelvo_NowUs,
    real_serial,
    real_set_classic,
    real_submit_retained,
    QorSnapshot_Current,
    QorPresentation_Frame,
    QorPresentation_ClassicSafeFrame,
    Kelvo_AcquireCommandBuffer,
    Kelvo_SubmitCommandBuffer,
    Kelvo_CancelCommandBuffer,
    Kelvo_SubmitTextureLayer,
    Kelvo_SetOutputHdr,
    Kelvo_RequestFatalRendererError,
    QorRemasterFrontend_Render,
    QorRemasterFlight_Render,
    Kelvo_RenderDeviceIsSoftware,
};
static const QorRemasterHostOps *ops = &real_ops;

// The pointer is kept, not a copy of the table, so a table passed in must outlive its use. Null
// goes back to the real calls.
void QorRemaster_SetHostOps(const QorRemasterHostOps *host_ops) { ops = host_ops ? host_ops : &real_ops; }
const QorRemasterHostOps *QorRemaster_RealHostOps(void) { return &real_ops; }

// Filled by position: the four questions whether assets need work, the four steps that do it on a
// command buffer, then the four commits.
static const QorRemasterAssetSyncOps real_sync_ops = {
    QorRemasterAssets_FrontendAssetsNeedSync, QorRemasterShip_AssetsNeedSync,
    QorRemasterAssets_FlightTexturesNeedSync, QorRemasterFlight_ProcessAssetsNeedPrepare,
    QorRemasterAssets_SyncFrontendAssets,     QorRemasterShip_SyncAssets,
    QorRemasterAssets_SyncFlightTextures,     QorRemasterFlight_PrepareProcessAssets,
    QorRemasterShip_CommitSyncBatch,          QorRemasterAssets_CommitFrontendAssets,
    QorRemasterAssets_CommitFlightTextures,   QorRemasterFlight_CommitProcessAssets,
};
static const QorRemasterAssetSyncOps *sync_ops = &real_sync_ops;

void QorRemaster_SetAssetSyncOps(const QorRemasterAssetSyncOps *asset_ops)
{
    sync_ops = asset_ops ? asset_ops : &real_sync_ops;
}
const QorRemasterAssetSyncOps *QorRemaster_RealAssetSyncOps(void) { return &real_sync_ops; }

// ---- Cross-fade -------------------------------------------------------------------------------

void Kelvo_BlendRampInit(KelvoBlendRamp *ramp)
{
    if (!ramp) return;
    ramp->current = ramp->target = 1.0f;
    // In seconds: after 0.32 s about 63 percent of the way to a fixed target is covered.
    ramp->time_constant = 0.32f;
}

// Moves current towards the target by the share 1 - exp(-dt / time_constant), so the pace does not
// depend on the frame rate: two steps of 16 ms end where one of 32 ms does. A 16 ms step from 0
// towards 1 has k = 1 - exp(-0.05), about 0.049. The target used is the argument; ramp->target is
// left alone.
void Kelvo_BlendRampAdvance(KelvoBlendRamp *ramp, uint64_t frame_time_us, float target)
{
    if (!ramp) return;
    target = target < 0.0f ? 0.0f : target > 1.0f ? 1.0f : target;
    float dt = (float)frame_time_us * 1e-6f;
    if (!(dt > 0.0f)) return;
    double k = 1.0 - exp(-(double)dt / (double)ramp->time_constant);
    ramp->current = (float)(ramp->current + (target - ramp->current) * k);
    // An exponential approach only creeps up to its end, while the frame code compares the ramp
    // with 0 and 1 themselves before it leaves one of the pictures undrawn. The last half percent
    // is therefore skipped, which on the way from 0 to 1 happens after about 1.7 s.
    if (target <= 0.0f && ramp->current < 0.005f) ramp->current = 0.0f;
    if (target >= 1.0f && ramp->current > 0.995f) ramp->current = 1.0f;
}

void Kelvo_BlendRampToggle(KelvoBlendRamp *ramp)
{
    if (ramp) ramp->target = ramp->target >= 0.5f ? 0.0f : 1.0f;
}

int Kelvo_BlendRampIsSolid(const KelvoBlendRamp *ramp)
{
    return ramp && (ramp->current <= 0.005f || ramp->current >= 0.995f);
}

// ---- Video options ----------------------------------------------------------------------------

static const float paper_white_levels[7] = {0.0f, 100.0f, 150.0f, 200.0f, 250.0f, 300.0f, 400.0f};

// Translates the live settings back into option numbers, the reverse of SetVideoOptions. A setting
// that matches no option exactly is still given one: a shadow atlas of 1024, for example, reads as
// shadow quality 0.
void QorRemaster_GetVideoOptions(QorModernVideoOptions *out)
{
    if (!out) return;
    memset(out, 0, sizeof *out);
    KelvoSceneSsaoSettings ssao;
    KelvoSceneShadowSettings shadows;
    QorRemasterMotionBlurSettings blur;
    QorRemasterTemporalSettings temporal;
    QorRemasterFlight_GetSsao(&ssao);
    QorRemasterFlight_GetShadows(&shadows);
    QorRemasterFlight_GetMotionBlur(&blur);
    QorRemasterFlight_GetTemporal(&temporal);
    out->ssao_quality = (uint32_t)ssao.quality;
    out->shadow_quality = shadows.atlas_size >= 8192 ? 1 : 0;
    // The option counts the opposite way to the temporal mode: mode 1 is option 4 and mode 4 is
    // option 1. Modes outside 1 to 4 read as 0, off.
    out->fsr_upscaling = temporal.mode >= 1 && temporal.mode <= 4 ? (uint32_t)(5 - temporal.mode) : 0;
    int32_t samples = remaster_state.msaa_sample_count;
    out->msaa = samples == 2 ? 1 : samples == 4 ? 2 : samples == 8 ? 3 : 0;
    out->motion_blur_quality = (uint32_t)blur.quality;
    out->motion_blur_amount = blur.shutter;
    out->hdr_output = (uint32_t)remaster_state.hdr_desired;
    float gamma = Kelvo_OutputSdrContentGamma();
    // 2.3 is the midpoint of the two fixed gammas, 2.2 and 2.4, that SetVideoOptions writes; it
    // writes 0 for option 2.
    out->sdr_content_gamma = gamma <= 0.0f ? 2 : gamma >= 2.3f ? 1 : 0;
    float nits = Kelvo_OutputPaperWhiteNits();
    if (nits <= 0.0f) {
        out->paper_white_nits = 0;
    } else {
        // The nearest level; an equal distance goes to the lower one.
        uint32_t best = 1;
        for (uint32_t i = 2; i <= 6; ++i)
            if (fabsf(nits - paper_white_levels[i]) < fabsf(nits - paper_white_levels[best])) best = i;
        out->paper_white_nits = best;
    }
}

// One bad field rejects the whole set before a setting is touched. The upper limits also keep the
// option numbers inside the tables that SetVideoOptions indexes. hdr_output needs no limit, since
// a non-zero value of whatever size counts as on.
static int video_options_valid(const QorModernVideoOptions *o)
{
    float amount = o->motion_blur_amount;
    return o->ssao_quality <= 2 && o->shadow_quality <= 1 && o->fsr_upscaling <= 4 && o->msaa <= 3 &&
           !(o->fsr_upscaling != 0 && o->msaa != 0) && o->motion_blur_quality <= 2 && isfinite(amount) &&
           amount >= 0.0f && amount <= 1.0f && o->sdr_content_gamma <= 2 && o->paper_white_nits <= 6;
}

void QorRemaster_SetVideoOptions(const QorModernVideoOptions *o)
{
    if (!o || !video_options_valid(o)) return;
    // Each settings block is read, changed and written back, so the fields that no option covers
    // keep their values.
    KelvoSceneSsaoSettings ssao;
    QorRemasterFlight_GetSsao(&ssao);
    ssao.quality = (int32_t)o->ssao_quality;
    QorRemasterFlight_SetSsao(&ssao);
    KelvoSceneShadowSettings shadows;
    QorRemasterFlight_GetShadows(&shadows);
    shadows.atlas_size = o->shadow_quality == 1 ? 8192 : 4096;
    QorRemasterFlight_SetShadows(&shadows);
    QorRemasterMotionBlurSettings blur;
    QorRemasterFlight_GetMotionBlur(&blur);
    blur.quality = (int32_t)o->motion_blur_quality;
    blur.shutter = o->motion_blur_amount;
    QorRemasterFlight_SetMotionBlur(&blur);
    static const int32_t samples[4] = {1, 2, 4, 8};
    remaster_state.msaa_sample_count = samples[o->msaa];
    QorRemasterTemporalSettings temporal;
    QorRemasterFlight_GetTemporal(&temporal);
    // Undoes the mapping in GetVideoOptions: option 1 becomes mode 4 and option 4 becomes mode 1.
    temporal.mode = o->fsr_upscaling >= 1 ? 5 - (int32_t)o->fsr_upscaling : 0;
    QorRemasterFlight_SetTemporal(&temporal);
    static const float gammas[3] = {2.2f, 2.4f, 0.0f};
    Kelvo_SetOutputSdrContentGamma(gammas[o->sdr_content_gamma]);
    Kelvo_SetOutputPaperWhiteNits(paper_white_levels[o->paper_white_nits]);
    QorRemaster_SetHdrDesired((int)o->hdr_output);
}

int32_t QorRemaster_MsaaSampleCount(void)
{
    return remaster_state.msaa_sample_count ? remaster_state.msaa_sample_count : 1;
}

int QorRemaster_SetHdrDesired(int on)
{
    int value = on ? 1 : 0;
    if (value != remaster_state.hdr_desired) remaster_state.hdr_reconfigure_pending = 1;
    remaster_state.hdr_desired = value;
    return value;
}

int QorRemaster_GetHdrDesired(void) { return remaster_state.hdr_desired; }

// ---- Start-up and shutdown --------------------------------------------------------------------

// A software rasterizer draws the HD frame at its shipped levels far too slowly to fly by, so the
// costly levels the user has not chosen start at their cheapest: SSAO off, no MSAA, no motion
// blur, the tone map's bloom read with one tap, and the shadows at the standard option with the
// lowest atlas, cascade count and filter the shadow settings take. The render scale stays whole:
// on lavapipe the temporal upscaler's passes at the output size cost more than the smaller frame
// saves. Said once in the log; nothing is saved, so the same options start at their shipped
// levels on a graphics card. Returns 1 when the shadows are to be lowered once the options are
// applied.
static int choose_software_levels(QorModernVideoOptions *video, const QorRemasterInitOptions *options)
{
    const uint32_t mask = options->video_presence_mask;
    char name[256] = "";
    if (!ops->render_device_is_software || !ops->render_device_is_software(name, sizeof name)) return 0;
    char chosen[160] = "";
    size_t used = 0;
    auto note = [&](const char *what) {
        int n = snprintf(chosen + used, sizeof chosen - used, "%s%s", used ? ", " : "", what);
        // snprintf returns the length it wanted, not the length it wrote. Capping used at 159
        // keeps sizeof chosen - used from wrapping: with 150 used and 20 more wanted, the sum of
        // 170 is cut to 159, and a later note has room for the terminator only.
        if (n > 0) used = used + (size_t)n < sizeof chosen ? used + (size_t)n : sizeof chosen - 1;
    };
    if (!(mask & QOR_VIDEO_PRESENT_SSAO) && video->ssao_quality != 0) video->ssao_quality = 0, note("SSAO off");
    const int lower_shadows = !(mask & QOR_VIDEO_PRESENT_SHADOW);
    // Option 0 alone would still give an atlas of 4096, so the return value tells the caller to go
    // below what the options can express.
    if (lower_shadows) video->shadow_quality = 0, note("shadows at 1024 with 2 cascades");
    if (!(mask & QOR_VIDEO_PRESENT_MSAA) && video->msaa != 0) video->msaa = 0, note("MSAA off");
    if (!(mask & QOR_VIDEO_PRESENT_MOTION_BLUR_QUALITY) && video->motion_blur_quality != 0)
        video->motion_blur_quality = 0, note("motion blur off");
    // No setting of the user's names the bloom kernel, so the start just takes the one tap.
    if (KelvoScenePresent_BloomKernel() != 0) KelvoScenePresent_SetBloomKernel(0), note("bloom kernel 1 tap");
    if (used)
        Kelvo_LogInfo(channel, "software rasterizer '%s': HD starts at lower quality (%s); the video options change it",
                      name, chosen);
    return lower_shadows;
}

static void lower_shadows(void)
{
    KelvoSceneShadowSettings shadows;
    QorRemasterFlight_GetShadows(&shadows);
    shadows.atlas_size = 1024;
    shadows.cascade_count = 2;
    shadows.filter_quality = 0;
    QorRemasterFlight_SetShadows(&shadows);
}

// The configured overrides over the current options; FSR and MSAA exclude each other, MSAA last.
static void apply_configured_video(const QorRemasterInitOptions *options)
{
    // The set starts from the live values because SetVideoOptions writes all its fields at once;
    // those without a mask bit have to carry their present values.
    QorModernVideoOptions video;
    QorRemaster_GetVideoOptions(&video);
    const QorModernVideoOptions *v = &options->video;
    uint32_t mask = options->video_presence_mask;
    const int software_shadows = choose_software_levels(&video, options);
    if (mask & QOR_VIDEO_PRESENT_SSAO) video.ssao_quality = v->ssao_quality;
    if (mask & QOR_VIDEO_PRESENT_SHADOW) video.shadow_quality = v->shadow_quality;
    // With FSR and MSAA both configured on, this block clears msaa, and the next one restores it
    // and clears FSR, so MSAA wins. With both left on, SetVideoOptions would reject the whole set.
    if (mask & QOR_VIDEO_PRESENT_FSR) {
        video.fsr_upscaling = v->fsr_upscaling;
        if (v->fsr_upscaling != 0) video.msaa = 0;
    }
    if (mask & QOR_VIDEO_PRESENT_MSAA) {
        video.msaa = v->msaa;
        if (v->msaa != 0) video.fsr_upscaling = 0;
    }
    if (mask & QOR_VIDEO_PRESENT_MOTION_BLUR_QUALITY) video.motion_blur_quality = v->motion_blur_quality;
    if (mask & QOR_VIDEO_PRESENT_MOTION_BLUR_AMOUNT) video.motion_blur_amount = v->motion_blur_amount;
    if (mask & QOR_VIDEO_PRESENT_HDR) video.hdr_output = v->hdr_output;
    if (mask & QOR_VIDEO_PRESENT_SDR_GAMMA) video.sdr_content_gamma = v->sdr_content_gamma;
    if (mask & QOR_VIDEO_PRESENT_PAPER_WHITE) video.paper_white_nits = v->paper_white_nits;
    QorRemaster_SetVideoOptions(&video);
    // Must follow SetVideoOptions, which would set the atlas back to 4096.
    if (software_shadows) lower_shadows();
}

static int finish_init(int result)
{
    remaster_state.init_result = result;
    return result;
}

int QorRemaster_Init(const QorRemasterInitOptions *options)
{
    if (remaster_state.initialised) return remaster_state.init_result;
    // Checked before initialised is set, so a call without options can still be followed by a
    // proper one.
    if (!options) {
        Kelvo_LogError(channel, "resolved initialization options are required");
        return 0;
    }
    // Set before the first step that can fail: a failed start is not tried again until Shutdown
    // has cleared the state.
    remaster_state.initialised = 1;
    char error[256];
    if (!QorRemasterOptMesh_Init(Kelvo_GetVfs(), error, sizeof error)) {
        Kelvo_LogError(channel, "OPT mesh initialization failed: %s", error);
        return finish_init(0);
    }
    QorRemasterShip_Configure(options->opt_smoothing_angle_degrees, options->opt_emissive_strength,
                              options->opt_projectile_emissive_strength, options->engine_emissive_strength,
                              options->force_opt_models);
    // The order matters from here on: the flight configuration supplies the default sample count
    // and HDR wish, and apply_configured_video starts from those live values, so it has to come
    // after them.
    if (!QorRemasterFlight_InitConfig(Kelvo_GetVfs())) return finish_init(0);
    int32_t samples = 1, hdr = 0;
    if (!QorRemasterFlight_GetPresentationDefaults(&samples, &hdr)) return finish_init(0);
    remaster_state.msaa_sample_count = samples;
    remaster_state.hdr_desired = hdr ? 1 : 0;
    if (!QorRemasterHud_Init(Kelvo_GetVfs())) return finish_init(0);
    apply_configured_video(options);

    // Setting the options may have raised the flag, but HDR is applied right here, so the first
    // BeginFrame need not repeat it. A failure at this point is only logged, whereas in BeginFrame
    // it is fatal.
    remaster_state.hdr_reconfigure_pending = 0;
    if (!ops->set_output_hdr(remaster_state.hdr_desired)) Kelvo_LogWarn(channel, "HDR output initialization failed");
    Kelvo_LogInfo(channel, "HDR output: desired %s, %s (headroom %.2f)", remaster_state.hdr_desired ? "on" : "off",
                  Kelvo_OutputHdrStatusName(Kelvo_OutputHdrStatus()), (double)Kelvo_OutputHdrHeadroom());

    char root[1024];
    snprintf(root, sizeof root, "%s/remaster", Kelvo_AssetRoot() ? Kelvo_AssetRoot() : "");
    remaster_state.assets = QorRemasterAssets_Create(root, options->prefer_original_2d_assets);
    Kelvo_BlendRampInit(&remaster_state.ramp);
    remaster_state.view_mode = remaster_state.return_mode = QOR_VIEW_HD;
    int32_t w = 0, h = 0;
    if (!ops->presentation_pixel_size(&w, &h)) {
        w = 1920;
        h = 1080;
    }
    remaster_state.render_size[0] = remaster_state.observed_size[0] = w;
    remaster_state.render_size[1] = remaster_state.observed_size[1] = h;
    // Without assets usable() stays 0, so BeginFrame keeps classic flight rendering on and Frame
    // returns at once.
    if (!remaster_state.assets) {
        Kelvo_LogError(channel, "asset resolver init failed");
        return finish_init(0);
    }
    return finish_init(1);
}

// The renderers are shut down before the assets they were given to draw with. The zeroed state
// lets Init run again; the host and sync tables are not part of it and stay as they were set.
void QorRemaster_Shutdown(void)
{
    QorRemasterHud_Shutdown();
    QorRemasterCutscene_Shutdown();
    QorRemasterFrontend_Shutdown();
    QorRemasterFlight_Shutdown();
    QorRemasterShip_Shutdown();
    QorRemasterAssets_Destroy(remaster_state.assets);
    memset(&remaster_state, 0, sizeof remaster_state);
}

int32_t QorRemaster_ViewMode(void) { return remaster_state.view_mode; }
KelvoBlendRamp QorRemaster_BlendRamp(void) { return remaster_state.ramp; }
int QorRemaster_SwitchDeferred(void) { return remaster_state.switch_deferred; }

// ---- View keys --------------------------------------------------------------------------------

static const char *mode_name(int32_t mode)
{
    return mode == QOR_VIEW_SPLIT ? "SPLIT" : mode == QOR_VIEW_CLASSIC ? "CLASSIC" : "HD";
}

static void set_ramp(float value) { remaster_state.ramp.current = remaster_state.ramp.target = value; }

static void set_view(int32_t mode)
{
    remaster_state.view_mode = mode;
    Kelvo_LogInfo(channel, "view mode: %s", mode_name(mode));
}

// While classic flight rendering is off there is no classic picture to switch to yet: the switch
// waits for the next classic flight frame. Returns 1 when it was deferred.
static int defer(int32_t wanted, int32_t fade_on_apply)
{
    // The flag holds the previous frame's decision, since the keys are handled before BeginFrame
    // makes the new one. Once switch_deferred is set, that same BeginFrame turns classic rendering
    // on again, and the serial recorded here later shows that a new frame has come.
    if (!remaster_state.classic_flight_suppressed) return 0;
    remaster_state.switch_deferred = 1;
    remaster_state.wanted_mode = wanted;
    remaster_state.fade_on_apply = fade_on_apply;
    remaster_state.deferral_serial = ops->classic_flight_frame_serial();
    return 1;
}

// Swaps the whole picture between HD and classic, with a fade. From a split view the ramp is first
// set to the side being left, so that the fade starts there: 1 on the way to classic, 0 on the way
// to HD. Going to HD does not wait, as it needs no classic frame.
static void classic_toggle(void)
{
    int32_t view = remaster_state.view_mode;
    if (!remaster_state.switch_deferred) {
        if (remaster_state.return_mode == QOR_VIEW_HD && (view == QOR_VIEW_HD || view == QOR_VIEW_SPLIT)) {
            if (view == QOR_VIEW_SPLIT) set_ramp(1.0f);
            remaster_state.return_mode = QOR_VIEW_CLASSIC;
            if (!defer(QOR_VIEW_CLASSIC, 1)) set_view(QOR_VIEW_CLASSIC);
        } else {
            if (view == QOR_VIEW_SPLIT) set_ramp(0.0f);
            remaster_state.return_mode = QOR_VIEW_HD;
            set_view(QOR_VIEW_HD);
        }
        return;
    }
    // return_mode shows which side the waiting switch leads to. On the classic side a second press
    // calls it off; otherwise a waiting split view becomes a waiting switch to classic.
    if (remaster_state.return_mode == QOR_VIEW_CLASSIC) {
        if (remaster_state.wanted_mode == QOR_VIEW_SPLIT) set_ramp(0.0f);
        remaster_state.switch_deferred = 0;
        remaster_state.return_mode = QOR_VIEW_HD;
        set_view(QOR_VIEW_HD);
    } else {
        if (remaster_state.wanted_mode == QOR_VIEW_SPLIT) set_ramp(1.0f);
        remaster_state.return_mode = QOR_VIEW_CLASSIC;
        remaster_state.wanted_mode = QOR_VIEW_CLASSIC;
        remaster_state.fade_on_apply = 1;
    }
}

// Enters the split view, or leaves it towards return_mode, without a fade: the ramp jumps to 1 for
// split and HD and to 0 for classic.
static void split_toggle(void)
{
    int32_t view = remaster_state.view_mode;
    if (!remaster_state.switch_deferred) {
        if (view != QOR_VIEW_SPLIT) {
            if (!defer(QOR_VIEW_SPLIT, 0)) {
                set_ramp(1.0f);
                set_view(QOR_VIEW_SPLIT);
            }
        } else if (remaster_state.return_mode == QOR_VIEW_HD) {
            set_ramp(1.0f);
            set_view(QOR_VIEW_HD);
        } else if (!defer(QOR_VIEW_CLASSIC, 0)) {
            set_ramp(0.0f);
            set_view(QOR_VIEW_CLASSIC);
        }
        return;
    }
    // With a switch already waiting, this changes its goal. The first press makes the goal the
    // split view; another goes back to classic, or calls the switch off when return_mode is HD.
    if (remaster_state.wanted_mode != QOR_VIEW_SPLIT) {
        remaster_state.wanted_mode = QOR_VIEW_SPLIT;
        remaster_state.fade_on_apply = 0;
    } else if (remaster_state.return_mode == QOR_VIEW_CLASSIC) {
        remaster_state.wanted_mode = QOR_VIEW_CLASSIC;
        remaster_state.fade_on_apply = 0;
    } else {
        remaster_state.switch_deferred = 0;
        set_ramp(1.0f);
        set_view(QOR_VIEW_HD);
    }
}

// ---- Begin of frame ---------------------------------------------------------------------------

static int usable(void) { return remaster_state.initialised && remaster_state.assets; }

// output_scene_kind keeps its old value, so it means something only while output is set; its
// readers test output first.
static void drop_output(void)
{
    remaster_state.output = nullptr;
    remaster_state.output_direct = 0;
    remaster_state.output_resolved = 0;
}

static void settle_render_size(void)
{
    int32_t w = 0, h = 0;
    if (!ops->presentation_pixel_size(&w, &h)) return;
    int64_t now = (int64_t)ops->now_us();
    // Each change of size restarts the wait, so the render size does not follow every step of a
    // window drag. A change seen at 1000000 us is still held back at 1149999 and taken at 1150000.
    if (w != remaster_state.observed_size[0] || h != remaster_state.observed_size[1]) {
        remaster_state.observed_size[0] = w;
        remaster_state.observed_size[1] = h;
        remaster_state.size_change_time = now;
        return;
    }
    if ((w == remaster_state.render_size[0] && h == remaster_state.render_size[1]) ||
        now - remaster_state.size_change_time <= 149999)
        return;
    remaster_state.render_size[0] = w;
    remaster_state.render_size[1] = h;
    const QorSnapshot *snapshot = ops->current_snapshot();
    int32_t kind = snapshot ? snapshot->scene_kind : 0;
    if (kind == SCENE_FLIGHT || kind == SCENE_MOVIE) drop_output();
    if (kind >= SCENE_FRONTEND && kind <= SCENE_MODAL) remaster_state.dirty = 1;
    Kelvo_LogInfo(channel, "physical render size: %dx%d", w, h);
}

void QorRemaster_BeginFrame(const KelvoInputState *input)
{
    // Without assets no HD picture can be drawn, so the classic flight renderer has to run.
    if (!usable()) {
        ops->set_classic_flight_rendering(1);
        return;
    }
    settle_render_size();
    // Cleared before the attempt, so a failure is reported once and not on each frame.
    if (remaster_state.hdr_reconfigure_pending) {
        remaster_state.hdr_reconfigure_pending = 0;
        if (!ops->set_output_hdr(remaster_state.hdr_desired)) {
            ops->request_fatal_renderer_error("HDR output reconfiguration");
            return;
        }
    }
    if (input) {
        if (input->key_pressed[SCANCODE_F5])
            classic_toggle();
        else if (input->key_pressed[SCANCODE_F2])
            split_toggle();
    }
    const QorSnapshot *snapshot = ops->current_snapshot();
    // The classic flight frame is left out only when nothing of it can show: an HD flight picture
    // exists and is fully opaque, the view is HD, and no switch is waiting for a classic frame.
    // This is decided after the keys, so a press already counts in the same frame.
    int suppress = snapshot && snapshot->scene_kind == SCENE_FLIGHT && snapshot->camera.valid &&
                   remaster_state.output && remaster_state.output_scene_kind == SCENE_FLIGHT &&
                   remaster_state.ramp.current >= 1.0f && remaster_state.view_mode == QOR_VIEW_HD &&
                   !remaster_state.switch_deferred;
    ops->set_classic_flight_rendering(suppress ? 0 : 1);
    remaster_state.classic_flight_suppressed = suppress;
}

// ---- Frame ------------------------------------------------------------------------------------

static void apply_deferred_switch(void)
{
    if (!remaster_state.switch_deferred || ops->classic_flight_frame_serial() == remaster_state.deferral_serial) return;
    int32_t mode = remaster_state.wanted_mode;
    remaster_state.view_mode = mode;
    // Without this jump the ramp would fade from where it stands, which classic_toggle asks for
    // through fade_on_apply and split_toggle does not.
    if (!remaster_state.fade_on_apply) set_ramp(mode == QOR_VIEW_CLASSIC ? 0.0f : 1.0f);
    Kelvo_LogInfo(channel, "view mode: %s", mode_name(mode));
    remaster_state.switch_deferred = 0;
}

static void drop_movie_output(void)
{
    // Other pictures may stay up until the new scene has drawn its own, but subtitles must not
    // outlast their movie.
    if (remaster_state.output && remaster_state.output_scene_kind == SCENE_MOVIE) drop_output();
}

static void track_scene(const QorSnapshot *snapshot)
{
    int32_t kind = snapshot->scene_kind;
    int preview = QorRemasterFlight_HyperspaceTunnelPreviewEnabled() ? 1 : 0;
    if (kind == SCENE_FLIGHT) {
        const QorSnapshotCamera *camera = &snapshot->camera;
        // With the tunnel preview on, and outside both a hyperspace phase and the map, each frame
        // is marked to be drawn anew even on an unchanged tick; so is the frame in which the
        // preview goes on or off.
        if (camera->valid && (preview != remaster_state.tunnel_preview_seen ||
                              (preview && !camera->hyperspace_phase && !camera->map_mode)))
            remaster_state.dirty = 1;
        remaster_state.tunnel_preview_seen = preview;
        if (remaster_state.last_scene_kind != SCENE_FLIGHT) {
            remaster_state.last_scene_kind = SCENE_FLIGHT;
            drop_movie_output();
        }
        return;
    }
    remaster_state.tunnel_preview_seen = preview;
    int changed = kind != remaster_state.last_scene_kind;
    if (remaster_state.dirty && kind == SCENE_MOVIE) {
        if (changed) drop_output();
    } else if (remaster_state.dirty) {
        remaster_state.dirty = 0;
        if (changed) drop_movie_output();
    } else if (changed) {
        if (kind == SCENE_MOVIE)
            drop_output();
        else
            drop_movie_output();
    }
    remaster_state.last_scene_kind = kind;
    remaster_state.classic_latch = 0;
}

static int has_classic_presented_event(const QorSnapshot *snapshot)
{
    for (uint32_t i = 0; i < snapshot->surface_event_count && i < QOR_SNAPSHOT_MAX_SURFACE_EVENTS; ++i)
        if (snapshot->surface_events[i].kind == SURFACE_EVENT_CLASSIC_PRESENTED) return 1;
    return 0;
}

static void consume_tick(const QorSnapshot *snapshot)
{
    remaster_state.last_tick = snapshot->tick;
    remaster_state.dirty = 0;
}

struct AssetNeeds {
    int frontend, ship, flight_textures, process;
};

// Synchronises the HD assets on one command buffer, committed only after it was submitted.
// Returns 0 after a fatal error; *out_partial is set when the ship batch stopped at its budget.
static int synchronise_assets(const QorSnapshot *snapshot, const AssetNeeds *needs, int *out_partial)
{
    *out_partial = 0;
    KelvoCommandBuffer *cb = ops->acquire_command_buffer();
    if (!cb) {
        ops->request_fatal_renderer_error("HD asset command-buffer acquisition");
        return 0;
    }
    Kelvo_GpuDebugPush(cb, "Velmora HD asset synchronization");
    const char *failure = nullptr;
    // 1 stands for a finished or unneeded ship batch, -1 for a failure, and other values for a
    // batch stopped at its budget.
    int32_t ship = 1;
    if (needs->frontend && !sync_ops->sync_frontend(remaster_state.assets, cb, snapshot))
        failure = "Frontend asset preparation failed";
    if (!failure && needs->ship) {
        ship = sync_ops->sync_ship(cb, snapshot, 67108864ull, 4096u);
        if (ship == -1) failure = "Ship model asset preparation failed";
    }
    // Flight textures and process assets wait until the ship batch is complete: on a partial frame
    // they are neither prepared nor committed, and a later frame asks about them again.
    int partial = needs->ship && ship != 1;
    if (!failure && !partial) {
        if (needs->flight_textures && !sync_ops->sync_flight_textures(remaster_state.assets, cb, snapshot))
            failure = "Flight texture asset preparation failed";
        else if (needs->process && !sync_ops->prepare_process(cb, remaster_state.assets))
            failure = "Flight process asset preparation failed";
    }
    Kelvo_GpuDebugPop(cb);
    KelvoUploadUsage usage;
    // The message is set on the buffer, which is then cancelled, so none of its recorded work is
    // submitted and no commit is reached.
    if (failure) {
        Kelvo_CommandBufferSetFailure(cb, failure);
        Kelvo_CommandBufferGetUploadUsage(cb, &usage);
        ops->cancel_command_buffer(cb);
        ops->request_fatal_renderer_error("HD asset preparation");
        return 0;
    }
    Kelvo_CommandBufferGetUploadUsage(cb, &usage);
    if (!ops->submit_command_buffer(cb)) {
        ops->request_fatal_renderer_error("HD asset upload submission");
        return 0;
    }
    if (needs->ship) sync_ops->commit_ship();
    if (needs->frontend) sync_ops->commit_frontend(remaster_state.assets, snapshot->frontend_generation);
    if (needs->flight_textures && !partial)
        sync_ops->commit_flight_textures(remaster_state.assets, snapshot->texture_generation);
    if (needs->process && !partial) sync_ops->commit_process();
    *out_partial = partial;
    return 1;
}

// The front end's target: the render size scaled by the 4:3 safe frame's share of the
// presentation frame. 0 for a minimised window, which has no such frame.
static int frontend_target_size(int32_t *out_w, int32_t *out_h)
{
    // Only the ratio of the two rectangles counts: a render size of 1920x1080 with a frame of
    // 960x540 and a safe frame of 720x540 gives 1920 * 720 / 960 = 1440 by 1080. The product is
    // formed in 64 bits so that it cannot overflow.
    KelvoRect frame = ops->presentation_frame();
    KelvoRect safe = ops->classic_safe_frame();
    if (frame.w < 1 || frame.h < 1 || safe.w < 1 || safe.h < 1) return 0;
    *out_w = (int32_t)((int64_t)remaster_state.render_size[0] * safe.w / frame.w);
    *out_h = (int32_t)((int64_t)remaster_state.render_size[1] * safe.h / frame.h);
    return *out_w >= 1 && *out_h >= 1;
}

// Whether this frame's flight picture leaves its HUD out: while it is presented at an opacity
// below 1 (the ramp as step 10 will advance it), the classic frame under it shows its own HUD;
// the split view shows each picture apart, both with theirs.
static int flight_hud_withheld(uint64_t frame_time_us)
{
    if (remaster_state.view_mode == QOR_VIEW_SPLIT) return 0;
    // Works on a copy: Frame advances the real ramp later, after the picture is drawn, with the
    // same frame time. At 0.5 on the way to 1, a 16 ms step takes the copy to about 0.52, so the
    // HUD stays out; in the frame where it snaps to 1 the HUD is drawn.
    KelvoBlendRamp next = remaster_state.ramp;
    const float target = remaster_state.view_mode != QOR_VIEW_CLASSIC ? 1.0f : 0.0f;
    next.target = target;
    Kelvo_BlendRampAdvance(&next, frame_time_us, target);
    return next.current < 1.0f;
}

// Draws one HD frame; 0 after a fatal error.
static int draw_hd_frame(const QorSnapshot *snapshot, int transition, int direct_requested)
{
    KelvoCommandBuffer *cb = ops->acquire_command_buffer();
    if (!cb) {
        ops->request_fatal_renderer_error("HD frame command-buffer acquisition");
        return 0;
    }
    Kelvo_GpuDebugPush(cb, "Velmora HD frame");
    KelvoTexture *output = nullptr;
    int direct = 0, resolved = 0, failed = 0;
    int32_t kind = snapshot->scene_kind;
    int32_t rw = remaster_state.render_size[0], rh = remaster_state.render_size[1];
    // The flight renderer is asked for the direct or composed form of its picture, without a call
    // to render_flight.
    if (transition) {
        Kelvo_GpuDebugPush(cb, "Velmora flight presentation transition");
        output = QorRemasterFlight_ResolvePresentation(cb, direct_requested);
        // Asked of the renderer after the call, since requesting direct presentation does not
        // guarantee it.
        if (output) direct = QorRemasterFlight_DirectPresentationReady();
        resolved = output != nullptr;
        Kelvo_GpuDebugPop(cb);
        failed = !output;
    } else if (kind == SCENE_FRONTEND || kind == SCENE_FLIGHT_LOADING || kind == SCENE_MODAL) {
        int32_t w = 0, h = 0;
        frontend_target_size(&w, &h);
        Kelvo_GpuDebugPush(cb, "Velmora frontend reconstruction");
        output = ops->render_frontend(cb, snapshot, remaster_state.assets, w, h);
        Kelvo_GpuDebugPop(cb);
        failed = !output;
    } else if (kind == SCENE_FLIGHT) {
        Kelvo_GpuDebugPush(cb, "Velmora flight renderer");
        if (snapshot->camera.valid) {
            output = ops->render_flight(cb, snapshot, remaster_state.assets, rw, rh, direct_requested);
            direct = output ? QorRemasterFlight_DirectPresentationReady() : 0;
            failed = !output;
        }
        Kelvo_GpuDebugPop(cb);
    } else if (kind == SCENE_MOVIE) {
        Kelvo_GpuDebugPush(cb, "Velmora cutscene subtitles");
        // A null picture is not counted as a failure here; present_movie then leaves the classic
        // subtitles on.
        output = QorRemasterCutscene_Render(cb, snapshot, remaster_state.assets, rw, rh);
        Kelvo_GpuDebugPop(cb);
    }
    Kelvo_GpuDebugPop(cb);
    if (failed || cb->failed) {
        ops->cancel_command_buffer(cb);
        ops->request_fatal_renderer_error("HD render-target production");
        return 0;
    }
    if (!ops->submit_command_buffer(cb)) {
        ops->request_fatal_renderer_error("HD frame submission");
        return 0;
    }
    if (kind == SCENE_FLIGHT && direct != remaster_state.output_direct)
        Kelvo_LogInfo(channel, "flight presentation: %s (%dx%d)", direct ? "direct to swapchain" : "composed", rw, rh);
    // Taken over only after the submission succeeded, so a failed frame leaves the previous
    // picture and its flags matching each other.
    remaster_state.output = output;
    remaster_state.output_scene_kind = kind;
    remaster_state.output_direct = direct;
    remaster_state.output_resolved = resolved;
    // A transition shows a picture drawn earlier, so the flag goes on telling how that one was
    // drawn.
    if (kind == SCENE_FLIGHT && !transition) remaster_state.output_hud_withheld = remaster_state.hud_withheld;
    consume_tick(snapshot);
    return 1;
}

static void present_movie(void)
{
    if (remaster_state.view_mode != QOR_VIEW_HD || !remaster_state.output) return;
    KelvoTextureLayerDesc desc = {};
    desc.texture = remaster_state.output;
    desc.destination = ops->classic_safe_frame();
    desc.blend_mode = KELVO_BLEND_PREMULTIPLIED;
    // Read by its plain 8-bit format, as the classic subtitles it stands for are.
    desc.color_encoding = 0;
    if (!ops->submit_texture_layer(&desc)) {
        ops->request_fatal_renderer_error("cutscene subtitle presentation");
        return;
    }
    // Reached only once the HD subtitles are submitted. In the classic and split views, or without
    // an HD picture, the movie keeps its classic ones.
    QorMovieTask_SuppressClassicSubtitles();
}

static void present(const QorSnapshot *snapshot, int direct_requested)
{
    float opacity = remaster_state.ramp.current;
    // The HD picture is absent or too faint to see. If classic rendering was turned off for this
    // frame there is no fresh classic picture either, so the retained one is submitted in its
    // place.
    if (!remaster_state.output || opacity <= 0.001f) {
        if (remaster_state.classic_flight_suppressed) ops->submit_retained_classic_frame();
        return;
    }
    if (remaster_state.output_direct) {
        // A direct picture is sent while it is still asked for, or when the scene has moved on and
        // has no picture of its own yet.
        if ((snapshot->scene_kind != remaster_state.output_scene_kind || direct_requested) &&
            !QorRemasterFlight_SubmitDirectPresentation())
            ops->request_fatal_renderer_error("direct flight presentation");
        return;
    }
    KelvoTextureLayerDesc desc = {};
    desc.texture = remaster_state.output;
    desc.destination =
        remaster_state.output_scene_kind == SCENE_FLIGHT ? ops->presentation_frame() : ops->classic_safe_frame();
    desc.blend_mode = KELVO_BLEND_PREMULTIPLIED;
    // A front-end picture is read by its format, as the classic frame below it is (the front end
    // hands its picture on in the classic frame's plain 8-bit format).
    int frontend = remaster_state.output_scene_kind == SCENE_FRONTEND ||
                   remaster_state.output_scene_kind == SCENE_FLIGHT_LOADING ||
                   remaster_state.output_scene_kind == SCENE_MODAL;
    desc.color_encoding = remaster_state.output_resolved ? 1 : frontend ? 0 : 2;
    desc.tint_enabled = 1;
    // The picture is premultiplied, so colour and alpha have to be scaled alike: at opacity 0.25
    // all four tints are 0.25.
    desc.tint[0] = desc.tint[1] = desc.tint[2] = desc.tint[3] = opacity;
    if (remaster_state.view_mode == QOR_VIEW_SPLIT) {
        // Keeps the HD picture to the right half and leaves the left to the classic one: a
        // destination 1920 wide at x 0 is clipped to x 960, width 960.
        int32_t half = desc.destination.w / 2;
        desc.clip = {desc.destination.x + half, desc.destination.y, half, desc.destination.h};
    } else if (frontend && opacity >= 1.0f && QorRemasterFrontend_PictureIsOpaque(remaster_state.output)) {
        // The same pixels as blended, and the classic frame under it is left undrawn.
        desc.blend_mode = KELVO_BLEND_OPAQUE;
    }
    if (!ops->submit_texture_layer(&desc)) ops->request_fatal_renderer_error("HD texture-layer presentation");
}

void QorRemaster_Frame(uint64_t frame_time_us)
{
    if (!usable()) return;
    apply_deferred_switch();
    const QorSnapshot *snapshot = ops->current_snapshot();
    if (!snapshot) return;
    track_scene(snapshot);
    int32_t kind = snapshot->scene_kind;

    int fully_classic = 0, camera_less = 0, direct_requested = 0, presentation_changed = 0;
    if (kind == SCENE_FLIGHT) {
        int valid = snapshot->camera.valid != 0;
        // The ramp must have run out as well: during the fade to classic the HD picture is still
        // visible and goes on being drawn.
        if (remaster_state.view_mode == QOR_VIEW_CLASSIC && remaster_state.ramp.current <= 0.0f) {
            fully_classic = 1;
            // Done on the first fully classic frame only. The flight history is invalidated
            // because frames will be missing before the next HD picture.
            if (!remaster_state.classic_latch) {
                remaster_state.classic_latch = 1;
                drop_output();
                QorRemasterFlight_InvalidateHistory();
            }
        } else if (remaster_state.classic_latch) {
            remaster_state.classic_latch = 0;
            remaster_state.dirty = 1;
        }
        if (!fully_classic) {
            // A direct picture is not blended with the classic frame, so it is asked for only
            // while classic rendering is suppressed and HD is fully opaque.
            direct_requested =
                valid && !remaster_state.switch_deferred && remaster_state.view_mode == QOR_VIEW_HD &&
                remaster_state.ramp.current >= 1.0f && remaster_state.classic_flight_suppressed &&
                QorRemasterFlight_CanDirectPresent(remaster_state.render_size[0], remaster_state.render_size[1]);
            int flight_output = remaster_state.output && remaster_state.output_scene_kind == SCENE_FLIGHT;
            // The picture exists in one form and the other is now needed; on an unchanged tick
            // this leads to a transition instead of a new render.
            presentation_changed = flight_output && remaster_state.output_direct != direct_requested;
            // A frame whose HUD should come or go is drawn again even on an unchanged tick.
            remaster_state.hud_withheld = flight_hud_withheld(frame_time_us);
            QorRemasterFlight_SetHudWithheld(remaster_state.hud_withheld);
            if (flight_output && valid && remaster_state.hud_withheld != remaster_state.output_hud_withheld)
                remaster_state.dirty = 1;
            if (!valid && flight_output) {
                // The last flight picture stays up while the camera is not valid. direct_requested
                // is 0 here, so a direct picture is turned into a composed one, and the tick
                // counts as handled.
                camera_less = 1;
                presentation_changed = remaster_state.output_direct;
                if (snapshot->tick != remaster_state.last_tick) consume_tick(snapshot);
            }
        }
    }

    // A front end shown fully classic would compose an HD picture no one sees. Only a tick that
    // changes what later pictures build on is still drawn; the others stay unconsumed, so the
    // frame after the view turns back to HD draws anew.
    const int frontend_kind = kind == SCENE_FRONTEND || kind == SCENE_FLIGHT_LOADING || kind == SCENE_MODAL;
    if (frontend_kind && remaster_state.view_mode == QOR_VIEW_CLASSIC && remaster_state.ramp.current <= 0.0f &&
        !remaster_state.switch_deferred && !QorRemasterFrontend_ChangesKeptTargets(snapshot))
        fully_classic = 1;

    if (!fully_classic) {
        int draw = 0, transition = 0;
        if (camera_less) {
            draw = transition = presentation_changed;
        } else if (snapshot->tick == remaster_state.last_tick && !remaster_state.dirty) {
            draw = transition = presentation_changed;
        } else if (kind == SCENE_FLIGHT_LOADING && !has_classic_presented_event(snapshot)) {
            // A loading tick in which the classic surface was not presented is passed over, and
            // the earlier picture stays.
            consume_tick(snapshot);
        } else {
            draw = 1;
        }
        // The assets are synchronised whether or not a frame is drawn: an unchanged tick and a
        // consumed flight-loading tick still bring in what the snapshot asks for.
        if (!camera_less) {
            AssetNeeds needs = {sync_ops->frontend_need(remaster_state.assets, snapshot), sync_ops->ship_need(snapshot),
                                sync_ops->flight_textures_need(remaster_state.assets, snapshot),
                                kind == SCENE_FLIGHT_LOADING && sync_ops->process_need()};
            if (needs.frontend || needs.ship || needs.flight_textures || needs.process) {
                int partial = 0;
                if (!synchronise_assets(snapshot, &needs, &partial)) return;
                // A ship batch stopped at its budget: the previous output stays until it is done.
                if (partial) draw = 0;
            }
        }
        // A minimised window has no presentation frame to draw for: the tick stays unconsumed,
        // so the frame is drawn once the window is back.
        int32_t fw = 0, fh = 0;
        int minimised = remaster_state.render_size[0] < 1 || remaster_state.render_size[1] < 1 ||
                        (kind != SCENE_FLIGHT && kind != SCENE_MOVIE && !frontend_target_size(&fw, &fh));
        if (draw && minimised) draw = 0;
        if (draw && !draw_hd_frame(snapshot, transition, direct_requested)) return;
    }

    if (kind == SCENE_MOVIE) {
        // A movie neither advances the ramp nor goes through present, so the ramp goes on from the
        // same value afterwards.
        present_movie();
        return;
    }
    // Without an HD picture the ramp heads for 0 as well, so the next one fades in from wherever
    // the ramp has got to.
    float target = remaster_state.output && remaster_state.view_mode != QOR_VIEW_CLASSIC ? 1.0f : 0.0f;
    remaster_state.ramp.target = target;
    Kelvo_BlendRampAdvance(&remaster_state.ramp, frame_time_us, target);
    present(snapshot, direct_requested);
}
