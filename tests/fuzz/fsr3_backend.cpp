// The upscaler's backend callbacks and its checked dispatch on a GPU layer without a device, with
// arbitrary descriptions: resource types, formats, sizes, mip counts and initial data; jobs of any
// kind with any targets, bindings and constant sizes; pipeline requests for any pass and
// permutation; and dispatch requests over textures of any size, format and usage. Every failure
// is a code or a text, never a crash, and every object made is destroyed.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "scene/fsr3_fake_gpu.h"
#include "scene/temporal_upscaler.h"

namespace {

// Hands out the input piece by piece; once it is used up every read yields zeros, so callers never
// test for a failed read.
struct Input {
    const uint8_t *data;
    size_t left;
    void take(void *out, size_t size)
    {
        memset(out, 0, size);
        const size_t n = size < left ? size : left;
        memcpy(out, data, n);
        data += n;
        left -= n;
    }
    uint32_t u32()
    {
        uint32_t v = 0;
        take(&v, sizeof v);
        return v;
    }
    uint8_t byte()
    {
        uint8_t b = 0;
        take(&b, 1);
        return b;
    }
    // Mostly small, sometimes an edge: 0, just past the limit, or all ones.
    uint32_t size()
    {
        // Kinds 0, 1 and 2 give the edges and 3 to 7 give 1; the other 248 of 256 give 0 to 299.
        // An exhausted input gives 0.
        const uint8_t kind = byte();
        if (kind < 8) return kind == 0 ? 0 : kind == 1 ? 16385u : kind == 2 ? 0xFFFFFFFFu : 1;
        return u32() % 300u;
    }
    float number()
    {
        static const float edges[] = {0.0f, -1.0f, NAN, INFINITY, 1e-30f, 16.6f, 1.0f, 0.1f};
        return edges[byte() % 8];
    }
};

// Runs up to 48 callbacks in an order the input picks, ignoring their return codes: only a crash
// here or an object left alive at the end counts as failure.
void DriveBackend(Input &in, fsr3_fake::FakeGpu &gpu)
{
    KelvoFsr3Backend *backend = KelvoFsr3Backend_Create((int32_t)(in.byte() % 5), in.byte() & 1);
    if (!backend) return;
    FfxInterface iface = {};
    KelvoFsr3Backend_GetInterface(backend, &iface);
    // The states outlast single steps, so a job may name a pipeline that was never created, was
    // already destroyed or whose creation failed.
    FfxPipelineState states[4] = {};
    static uint32_t constants[1100];
    for (int op = 0; op < 48 && in.left; ++op) {
        switch (in.byte() % 6) {
            case 0: {
                FfxCreateResourceDescription d = {};
                d.resource_description = {in.byte() % 6u, in.byte() % 16u, in.size(), in.size(), 1, in.byte() % 16u, 0,
                                          in.byte() % 4u};
                d.id = in.byte() % 32u;
                d.init_data.type = in.byte() % 4u;
                // At most 23, so a read stays inside constants; a null buffer can still come with
                // a non-zero size.
                d.init_data.size = in.byte() % 24u;
                d.init_data.buffer = in.byte() & 1 ? constants : nullptr;
                in.take(d.init_data.value, sizeof d.init_data.value);
                FfxResourceInternal out = {};
                iface.fp_create_resource(&iface, &d, 0, &out);
                break;
            }
            case 1: {
                FfxGpuJobDescription job = {};
                job.job_type = in.byte() % 6u;
                // Bytes map to -8 through 247, so 3 gives -5: negative indices and ones beyond the
                // resources made are both tried.
                job.clear.target.internal_index = (int32_t)(in.byte()) - 8;
                job.compute.pipeline = in.byte() & 1 ? &states[in.byte() % 4] : nullptr;
                for (uint32_t i = 0; i < 3; ++i) job.compute.dimensions[i] = in.byte();
                for (uint32_t i = 0; i < 4; ++i) {
                    job.compute.srv_textures[i] = {{(int32_t)in.byte() - 8}, in.byte() % 8u};
                    job.compute.uav_textures[i] = {{(int32_t)in.byte() - 8}, in.byte() % 8u};
                    job.compute.srv_buffers[i].internal_index = (int32_t)in.byte() - 8;
                    job.compute.uav_buffers[i].internal_index = (int32_t)in.byte() - 8;
                }
                // Counts stay below the 1100 elements of constants, and half of the time the
                // pointer is null whatever the count.
                for (uint32_t i = 0; i < 3; ++i)
                    job.compute.cbs[i] = {in.byte() & 1 ? constants : nullptr, in.u32() % 1100u};
                iface.fp_schedule_gpu_job(&iface, &job);
                break;
            }
            case 2: {
                FfxPipelineState *state = &states[in.byte() % 4];
                iface.fp_create_pipeline(&iface, in.byte() & 1 ? (uint32_t)FFX_EFFECT_FSR3UPSCALER : in.byte(),
                                         in.byte() % 16u, in.u32() & 0x1FFu, nullptr, 0, state);
                // Changing the pass afterwards lets a state claim a pass other than the one it was
                // requested for.
                if (in.byte() & 1) state->pass = in.byte() % 16u;
                break;
            }
            case 3:
                // Scheduling and execution are separate steps, so resources and pipelines may be
                // destroyed between them.
                iface.fp_execute_gpu_jobs(&iface, in.byte() & 1 ? &gpu.command_buffer : nullptr, 0);
                break;
            case 4:
                iface.fp_destroy_resource(&iface, {(int32_t)in.byte() - 8}, 0);
                break;
            default:
                iface.fp_destroy_pipeline(&iface, &states[in.byte() % 4], 0);
                break;
        }
    }
    // Whatever the steps left undestroyed must go here, or gpu.live stays above zero and the
    // caller aborts.
    KelvoFsr3Backend_Destroy(backend);
}

// Users pick with byte() % 5, so the modulus must follow the table's length.
const KelvoTextureFormat formats[] = {KELVO_TEXTURE_FORMAT_RGBA16F, KELVO_TEXTURE_FORMAT_R32F,
                                      KELVO_TEXTURE_FORMAT_R16F, KELVO_TEXTURE_FORMAT_RG16F,
                                      KELVO_TEXTURE_FORMAT_RGBA8};

// Gives null for one byte value in eight, otherwise a texture of 0 to 79 per side that the caller
// must free.
KelvoTexture *AnyTexture(Input &in)
{
    if (in.byte() % 8 == 0) return nullptr;
    return fsr3_fake::FakeGpu::Texture((int32_t)(in.byte() % 80u), (int32_t)(in.byte() % 80u), 1,
                                       formats[in.byte() % 5], in.byte());
}

void DriveDispatch(Input &in, fsr3_fake::FakeGpu &gpu)
{
    // The modulus folds the edges from size() into small values: 16385 % 80 is 65 and 0xFFFFFFFF %
    // 80 is 15.
    KelvoTemporalUpscalerDesc desc = {in.size() % 80u,        in.size() % 80u, in.size() % 96u, in.size() % 96u,
                                      formats[in.byte() % 5], in.byte() & 1,   in.byte() & 1};
    KelvoTemporalUpscaler *upscaler = KelvoTemporalUpscaler_Create(&desc);
    if (!upscaler) return;
    // The upscaler is kept across up to four dispatches, so later ones meet the state earlier ones
    // left, failures included.
    for (int frame = 0; frame < 4 && in.left; ++frame) {
        KelvoTexture *textures[6] = {};
        for (KelvoTexture *&t : textures) t = AnyTexture(in);
        KelvoTemporalDispatch d = {};
        d.command_buffer = in.byte() % 8 ? &gpu.command_buffer : nullptr;
        d.color = textures[0], d.depth = textures[1], d.motion_vectors = textures[2], d.output = textures[3];
        d.reactive_mask = textures[4], d.transparency_and_composition_mask = textures[5];
        // Sizes are drawn independently of the textures above, so a request may ask for more than
        // its textures hold.
        d.render_width = in.size() % 80u, d.render_height = in.size() % 80u;
        d.output_width = in.size() % 96u, d.output_height = in.size() % 96u;
        d.jitter_x = d.jitter_y = d.motion_vector_scale_x = d.motion_vector_scale_y = in.number();
        d.frame_time_ms = in.number(), d.pre_exposure = in.number(), d.camera_near = in.number();
        d.vertical_fov = in.number(), d.sharpness = in.number();
        d.sharpening = in.byte() & 1, d.reset = in.byte() & 1, d.debug_view = in.byte() & 1;
        d.use_retained_motion = in.byte() & 1;
        const int ok = KelvoTemporalUpscaler_Dispatch(upscaler, &d);
        if (!ok && !KelvoTemporalUpscaler_LastError(upscaler)[0]) abort();  // a failure always says why
        for (KelvoTexture *t : textures) fsr3_fake::FakeGpu::Free(t);
    }
    KelvoTemporalUpscaler_Destroy(upscaler);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in = {data, size};
    fsr3_fake::FakeGpu gpu;
    gpu.Install();
    // An empty input reads 0 here and below, so it sets fail_pipelines and takes the backend path
    // with no steps.
    gpu.fail_pipelines = in.byte() % 16 == 0;
    if (in.byte() & 1)
        DriveDispatch(in, gpu);
    else
        DriveBackend(in, gpu);
    // Counted after the chosen driver has destroyed its objects, and read before Uninstall.
    const int leaked = gpu.live;
    gpu.Uninstall();
    if (leaked) abort();
    return 0;
}
