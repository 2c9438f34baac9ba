// Command buffers with a sticky failure, chunked staging memory, the cycle registry and
// batched buffer and texture uploads.
#include <SDL3/SDL_gpu.h>
#include <SDL3/SDL_pixels.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_surface.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/render_backend_internal.h"

// Records buffer uploads, texture uploads and texture copies on a wrapped SDL command buffer, then
// submits or cancels it. CPU data moves in two steps: a batch is checked and written into a slice
// of a mapped transfer buffer, then a copy pass records the moves from that slice to the
// destinations. The transfer chunks and the cycle registry belong to the command buffer and last
// until submit or cancel, which both free the wrapper. The first failure sticks: later uploads and
// copies are refused, and submit cancels instead. Uploads and copies must be recorded outside
// render and compute passes.
static const uint32_t first_chunk_size = 65536u;
static const uint32_t largest_grown_chunk = 16u * 1024u * 1024u;
static const char recording_failed[] = "GPU command buffer recording failed";

void KelvoRender_FailCommandBuffer(KelvoCommandBuffer *cb, const char *format, ...)
{
    // Only the first failure is kept: a later one on the same command buffer neither replaces the
    // stored text nor raises the counter again. With a null command buffer the renderer error is
    // still set, but nothing else is.
    if (cb && cb->failed) return;
    char message[512];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    KelvoRender_Error("%s", message);
    if (!cb) return;
    Kelvo_CopyString(cb->failure, sizeof cb->failure, message);
    cb->failed = 1;
    g_kelvo.render_stats.command_buffer_failures++;
}

void Kelvo_CommandBufferSetFailure(KelvoCommandBuffer *cb, const char *message)
{
    // The message goes in as an argument, not as the format, so a percent sign in the caller's
    // text is printed as it stands.
    KelvoRender_FailCommandBuffer(cb, "%s", message && message[0] ? message : "GPU command-buffer preparation failed");
}

// Returns null without setting an error when there is no device. The caller owns the result and
// must pass it to submit or cancel exactly once, since both free it.
KelvoCommandBuffer *Kelvo_AcquireCommandBuffer(void)
{
    if (!g_kelvo.render.device) return nullptr;
    KelvoCommandBuffer *cb = (KelvoCommandBuffer *)SDL_calloc(1, sizeof *cb);
    if (!cb) {
        KelvoRender_Error("Could not allocate the Kelvo command-buffer wrapper");
        return nullptr;
    }
    cb->command_buffer = SDL_AcquireGPUCommandBuffer(g_kelvo.render.device);
    if (!cb->command_buffer) {
        KelvoRender_Error("SDL_AcquireGPUCommandBuffer failed: %s", KelvoRender_SdlError());
        SDL_free(cb);
        return nullptr;
    }
    cb->next_chunk_size = first_chunk_size;
    cb->owned = 1;
    return cb;
}

static void release_command_buffer(KelvoCommandBuffer *cb)
{
    if (cb->chunk_count > 0) {
        g_kelvo.render_stats.submits_with_chunks++;
        if (cb->one_shot) g_kelvo.render_stats.one_shot_submits_with_chunks++;
    }
    // SDL keeps a released transfer buffer alive until the submitted work that reads it has
    // finished, so the chunks can be released straight after the submit.
    for (int32_t i = 0; i < cb->chunk_count; ++i)
        SDL_ReleaseGPUTransferBuffer(g_kelvo.render.device, cb->chunks[i].buffer);
    SDL_free(cb->chunks);
    SDL_free(cb->cycles);
    SDL_free(cb);
}

// The pass record lives inside the wrapper, so it is zeroed instead of freed. A KelvoComputePass
// pointer obtained earlier then points at an empty record.
static void end_open_compute_pass(KelvoCommandBuffer *cb)
{
    if (!cb->compute_pass_active) return;
    SDL_EndGPUComputePass(cb->compute_pass.pass);
    memset(&cb->compute_pass, 0, sizeof cb->compute_pass);
    cb->compute_pass_active = 0;
}

// Returns 1 only when SDL took the submission. Every path past the null check frees the wrapper,
// so a caller that wants the upload figures must read them before this call.
int Kelvo_SubmitCommandBuffer(KelvoCommandBuffer *cb)
{
    if (!cb) return 0;
    int ok = 0;
    // An open pass is tested before the sticky failure, because the compute pass has to be ended
    // before the command buffer can be given up, whether or not recording had failed.
    if (cb->compute_pass_active) {
        Kelvo_LogError("kelvo", "Cannot submit a command buffer with an active compute pass");
        end_open_compute_pass(cb);
        if (cb->render_pass_active)
            KelvoRender_FailCommandBuffer(cb, "Cannot submit a command buffer with an active render pass");
        SDL_CancelGPUCommandBuffer(cb->command_buffer);
    } else if (cb->render_pass_active) {
        KelvoRender_FailCommandBuffer(cb, "Cannot submit a command buffer with an active render pass");
        SDL_CancelGPUCommandBuffer(cb->command_buffer);
    } else if (cb->failed) {
        SDL_CancelGPUCommandBuffer(cb->command_buffer);
    } else if (!SDL_SubmitGPUCommandBuffer(cb->command_buffer)) {
        KelvoRender_FailCommandBuffer(cb, "SDL_SubmitGPUCommandBuffer failed: %s", KelvoRender_SdlError());
    } else {
        ok = 1;
    }
    release_command_buffer(cb);
    return ok;
}

void Kelvo_CancelCommandBuffer(KelvoCommandBuffer *cb)
{
    if (!cb) return;
    end_open_compute_pass(cb);
    SDL_CancelGPUCommandBuffer(cb->command_buffer);
    release_command_buffer(cb);
}

int Kelvo_CommandBufferGetUploadUsage(const KelvoCommandBuffer *cb, KelvoUploadUsage *out)
{
    if (!cb || !out) return 0;
    out->bytes_staged = cb->bytes_staged;
    out->chunk_bytes = cb->chunk_bytes;
    out->upload_regions = cb->upload_regions;
    out->buffer_upload_regions = cb->buffer_upload_regions;
    out->texture_upload_regions = cb->texture_upload_regions;
    out->chunk_count = (uint32_t)cb->chunk_count;
    out->upload_batches = cb->upload_batches;
    out->largest_upload = cb->largest_upload;
    return 1;
}

// ---- Staging slices -------------------------------------------------------------------------

struct UploadSlice {
    // Points into the command buffer's chunk array, which a later begin_slice may move when it
    // grows. A slice must therefore be used up before the next one is begun.
    KelvoTransferChunk *chunk;
    uint32_t offset;
    uint32_t size;
    uint8_t *data;
};

// Rounds up to a multiple of 16: 36 becomes 48 and 48 stays 48. Sixteen bytes is also the largest
// texel or block size among the texture formats, so aligned offsets suit every one of them.
static uint64_t align16(uint64_t v) { return (v + 15u) & ~(uint64_t)15u; }

// Size of a new chunk for n bytes; 0 when it cannot be expressed.
static uint32_t chunk_size_for(KelvoCommandBuffer *cb, uint32_t n)
{
    // Starts from the larger of the remembered size and 64 KiB and doubles until the request fits.
    // For n = 100000, need is 100015, so 65536 doubles to 131072 and the next chunk will start at
    // 262144.
    uint64_t need = (uint64_t)n + 15u;
    uint64_t size = cb->next_chunk_size > first_chunk_size ? cb->next_chunk_size : first_chunk_size;
    while (size < need && size < largest_grown_chunk) size *= 2;
    if (size > largest_grown_chunk) size = largest_grown_chunk;
    if (size < need) {
        // 4294901760 is the largest multiple of 65536 that fits in 32 bits. Rounding anything
        // above it would give 2^32, which the cast at the end would turn into 0.
        if (need > 4294901760ull) {
            Kelvo_LogError("kelvo", "GPU upload chunk size overflow for %u bytes", n);
            return 0;
        }
        // Requests too big for a 16 MiB chunk get one sized for them, in steps of 64 KiB: n =
        // 20000000 gives 306 steps, or 20054016 bytes. Such a chunk leaves next_chunk_size
        // unchanged.
        size = (need + 65535u) & ~(uint64_t)65535u;
    }
    if (size < largest_grown_chunk) {
        uint64_t next = size * 2 < largest_grown_chunk ? size * 2 : largest_grown_chunk;
        if (next > cb->next_chunk_size) cb->next_chunk_size = (uint32_t)next;
    }
    return (uint32_t)size;
}

// Reserves n bytes in the newest chunk, or in a new one when they do not fit, and returns them
// mapped. On success the caller must call end_slice before recording copies from the slice; on
// failure nothing is mapped and the command buffer has failed.
static int begin_slice(KelvoCommandBuffer *cb, uint64_t n, UploadSlice *out)
{
    if (n > 4294967280ull) {
        KelvoRender_FailCommandBuffer(cb, recording_failed);
        return 0;
    }
    // Only the newest chunk is tried, so the unused tail of an older chunk stays unused.
    KelvoTransferChunk *chunk = cb->chunk_count > 0 ? &cb->chunks[cb->chunk_count - 1] : nullptr;
    uint64_t offset = chunk ? align16(chunk->used) : 0;
    // The offset is compared with the size first, so the unsigned subtraction after it cannot
    // wrap. With used = 100 in a 65536-byte chunk, the slice starts at 112 and up to 65424 bytes
    // fit.
    if (!chunk || offset > chunk->size || chunk->size - offset < n) {
        uint32_t size = chunk_size_for(cb, (uint32_t)n);
        if (size == 0) {
            KelvoRender_FailCommandBuffer(cb, recording_failed);
            return 0;
        }
        // The registry grows before the transfer buffer is created, so a failed reallocation
        // leaves no buffer without an entry to release it.
        if (cb->chunk_count == cb->chunk_capacity) {
            int32_t capacity = cb->chunk_capacity ? cb->chunk_capacity * 2 : 4;
            if (cb->chunk_capacity > 268435455 / 2) {
                Kelvo_LogError("kelvo", "GPU upload chunk registry overflow");
                KelvoRender_FailCommandBuffer(cb, recording_failed);
                return 0;
            }
            void *grown = SDL_realloc(cb->chunks, (size_t)capacity * sizeof *cb->chunks);
            if (!grown) {
                Kelvo_LogError("kelvo", "GPU upload chunk registry allocation failed");
                KelvoRender_FailCommandBuffer(cb, recording_failed);
                return 0;
            }
            cb->chunks = (KelvoTransferChunk *)grown;
            cb->chunk_capacity = capacity;
        }
        SDL_GPUTransferBufferCreateInfo info = {};
        info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
        info.size = size;
        SDL_GPUTransferBuffer *buffer = SDL_CreateGPUTransferBuffer(g_kelvo.render.device, &info);
        if (!buffer) {
            KelvoRender_FailCommandBuffer(cb, "SDL_CreateGPUTransferBuffer failed for %u-byte upload chunk: %s", size,
                                          KelvoRender_SdlError());
            return 0;
        }
        // From here the chunk is released with the command buffer, even if mapping it below fails.
        chunk = &cb->chunks[cb->chunk_count++];
        *chunk = {buffer, size, 0};
        offset = 0;
        cb->chunk_bytes += size;
        g_kelvo.render_stats.chunks_created++;
        g_kelvo.render_stats.chunk_bytes += size;
    }
    // Mapped without cycling, so this is the same memory that uploads recorded earlier from this
    // chunk still read. The slice starts at or after `used`, which leaves their bytes untouched.
    uint8_t *mapped = (uint8_t *)SDL_MapGPUTransferBuffer(g_kelvo.render.device, chunk->buffer, false);
    if (!mapped) {
        KelvoRender_FailCommandBuffer(cb, "SDL_MapGPUTransferBuffer failed for %u-byte upload slice: %s", (uint32_t)n,
                                      KelvoRender_SdlError());
        return 0;
    }
    *out = {chunk, (uint32_t)offset, (uint32_t)n, mapped + offset};
    return 1;
}

static void end_slice(KelvoCommandBuffer *cb, const UploadSlice *slice, int written)
{
    // The chunk must be unmapped before a copy command reads from it, so this also runs when
    // filling the slice failed. In that case `used` stays put and the bytes do not count as
    // staged.
    SDL_UnmapGPUTransferBuffer(g_kelvo.render.device, slice->chunk->buffer);
    if (!written) return;
    slice->chunk->used = slice->offset + slice->size;
    // The slice size includes the padding between the batch's regions, but not the gap skipped to
    // align the start of the slice.
    cb->bytes_staged += slice->size;
    g_kelvo.render_stats.bytes_staged += slice->size;
}

// ---- Cycle registry -------------------------------------------------------------------------

// Whether this write may cycle the destination; -1 fails the command buffer.
static int resolve_cycle(KelvoCommandBuffer *cb, const void *destination, uint8_t kind, int wants_cycle)
{
    // Entries last for the whole command buffer, so the rule holds across batches. If a buffer
    // that cycles on upload is written twice, the first write returns 1 and the second 0, and both
    // end up in the same fresh storage.
    for (int32_t i = 0; i < cb->cycle_count; ++i) {
        KelvoCycleEntry *e = &cb->cycles[i];
        if (e->destination != destination || e->kind != kind) continue;
        // A later write lands in the storage of the first one; cycling again would lose it.
        if (wants_cycle && !e->cycled) {
            // Cycling now would move the destination to new storage and leave the earlier write
            // behind in the old one, so the whole command buffer fails.
            Kelvo_LogError("kelvo", "Upload destination was cycled after an earlier non-cycling write");
            KelvoRender_FailCommandBuffer(cb, recording_failed);
            return -1;
        }
        return 0;
    }
    if (cb->cycle_count == cb->cycle_capacity) {
        int32_t capacity = cb->cycle_capacity ? cb->cycle_capacity * 2 : 16;
        void *grown =
            cb->cycle_capacity <= 0x3FFFFFFF ? SDL_realloc(cb->cycles, (size_t)capacity * sizeof *cb->cycles) : nullptr;
        if (!grown) {
            KelvoRender_FailCommandBuffer(cb, recording_failed);
            return -1;
        }
        cb->cycles = (KelvoCycleEntry *)grown;
        cb->cycle_capacity = capacity;
    }
    cb->cycles[cb->cycle_count++] = {destination, kind, (uint8_t)(wants_cycle ? 1 : 0)};
    return wants_cycle ? 1 : 0;
}

// ---- Buffer uploads -------------------------------------------------------------------------

static int can_record_upload(KelvoCommandBuffer *cb, const char *refusal)
{
    // These cases return quietly: a failed command buffer has already recorded its reason. Misuse
    // below is recorded as a failure, which also spoils whatever was recorded before it.
    if (!cb || !cb->command_buffer || cb->failed) return 0;
    if (!cb->owned || cb->render_pass_active || cb->compute_pass_active) {
        KelvoRender_FailCommandBuffer(cb, "%s", refusal);
        return 0;
    }
    return 1;
}

static void count_batch(KelvoCommandBuffer *cb, uint32_t count, uint32_t largest)
{
    cb->upload_regions += count;
    cb->upload_batches++;
    if (largest > cb->largest_upload) cb->largest_upload = largest;
    g_kelvo.render_stats.upload_batches++;
    if (largest > g_kelvo.render_stats.largest_upload) g_kelvo.render_stats.largest_upload = largest;
}

// Checks every entry before staging anything, then packs all of them into one slice and one copy
// pass. An empty batch returns 0 without failing the command buffer, whereas one bad entry,
// including one of size 0, fails it.
int Kelvo_UploadBufferBatchCmd(KelvoCommandBuffer *cb, const KelvoBufferUpload *uploads, uint32_t count)
{
    if (!can_record_upload(cb, "Buffer uploads require an owned command buffer with no active render or compute pass"))
        return 0;
    if (!uploads || count == 0) return 0;
    uint64_t total = 0;
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const KelvoBufferUpload *u = &uploads[i];
        // The size is compared with the room left after the offset, so offset + size is never
        // formed and cannot overflow. In a 256-byte buffer, offset 200 leaves 56 bytes and a size
        // of 57 is refused.
        if (!u->buffer || !u->buffer->buffer || !u->data || u->size == 0 || u->offset > u->buffer->size ||
            u->size > u->buffer->size - u->offset) {
            KelvoRender_FailCommandBuffer(cb, "Invalid buffer upload descriptor at batch index %u", i);
            return 0;
        }
        // The two loops below repeat this sum and must stay in step with it. Sizes 10 and 20 give
        // offsets 0 and 16 and a total of 36.
        total = align16(total) + u->size;
        if (u->size > largest) largest = u->size;
    }
    if (total > 0xFFFFFFFFull) {
        KelvoRender_FailCommandBuffer(cb, recording_failed);
        return 0;
    }
    UploadSlice slice;
    if (!begin_slice(cb, total, &slice)) return 0;
    uint64_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        at = align16(at);
        memcpy(slice.data + at, uploads[i].data, uploads[i].size);
        at += uploads[i].size;
    }
    end_slice(cb, &slice, 1);

    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cb->command_buffer);
    if (!copy) {
        KelvoRender_FailCommandBuffer(cb, "SDL_BeginGPUCopyPass failed for batched buffer upload: %s",
                                      KelvoRender_SdlError());
        return 0;
    }
    at = 0;
    uint64_t storage_bytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const KelvoBufferUpload *u = &uploads[i];
        at = align16(at);
        int cycle = resolve_cycle(cb, u->buffer, 0, u->buffer->cycle_on_upload == 1);
        if (cycle < 0) {
            // The pass is ended even though moves may already be recorded in it. They do not reach
            // the GPU, because resolve_cycle has failed the command buffer and submit will cancel
            // it.
            SDL_EndGPUCopyPass(copy);
            return 0;
        }
        // The chunk pointer is still valid after end_slice, as no other slice has been begun
        // since.
        SDL_GPUTransferBufferLocation from = {slice.chunk->buffer, slice.offset + (uint32_t)at};
        SDL_GPUBufferRegion to = {u->buffer->buffer, u->offset, u->size};
        SDL_UploadToGPUBuffer(copy, &from, &to, cycle == 1);
        if (u->buffer->usage & KELVO_BUFFER_USAGE_GRAPHICS_STORAGE_READ) storage_bytes += u->size;
        at += u->size;
    }
    SDL_EndGPUCopyPass(copy);
    cb->buffer_upload_regions += count;
    g_kelvo.render_stats.buffer_upload_regions += count;
    g_kelvo.render_stats.storage_read_buffer_bytes += storage_bytes;
    count_batch(cb, count, largest);
    return 1;
}

int Kelvo_UploadBufferDataCmd(KelvoCommandBuffer *cb, KelvoBuffer *buffer, uint32_t offset, const void *data,
                              uint32_t size)
{
    KelvoBufferUpload upload = {buffer, offset, data, size};
    return Kelvo_UploadBufferBatchCmd(cb, &upload, 1);
}

// Records one upload on a command buffer of its own and submits it.
static int upload_one_shot(int (*record)(KelvoCommandBuffer *, const void *), const void *what)
{
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    if (!cb) return 0;
    // Set before recording, so that the release counts the chunks as one-shot whichever way the
    // command buffer ends.
    cb->one_shot = 1;
    if (!record(cb, what)) {
        Kelvo_CancelCommandBuffer(cb);
        return 0;
    }
    // Submit frees the command buffer on success and on failure alike, so it must not be touched
    // afterwards. A return of 1 means submitted, not that the GPU has finished.
    return Kelvo_SubmitCommandBuffer(cb);
}

static int record_buffer_upload(KelvoCommandBuffer *cb, const void *what)
{
    return Kelvo_UploadBufferBatchCmd(cb, (const KelvoBufferUpload *)what, 1);
}

int Kelvo_UploadBufferData(KelvoBuffer *buffer, uint32_t offset, const void *data, uint32_t size)
{
    KelvoBufferUpload upload = {buffer, offset, data, size};
    return upload_one_shot(record_buffer_upload, &upload);
}

// ---- Texture uploads ------------------------------------------------------------------------

// Byte count of a valid region, 0 for an invalid one.
static uint64_t texture_region_bytes(const KelvoTextureUpload *u)
{
    const KelvoTexture *t = u->texture;
    if (!t || !t->texture || (!u->pixels && !u->packed_data) || u->width < 1 || u->height < 1) return 0;
    // A colour render target has a layer_count of 0, so no layer passes this test and uploads into
    // it are refused.
    if (u->mip_level < 0 || u->mip_level >= t->mip_count || u->layer < 0 || u->layer >= t->layer_count) return 0;
    if (u->x < 0 || u->y < 0 || !(t->usage & KELVO_TEXTURE_USAGE_UPLOAD)) return 0;
    // Each level halves the size, but never below one pixel: a 100-pixel side at level 7 shifts to
    // 0 and counts as 1. The bounds are then summed in 64 bits, so large x and width values cannot
    // wrap.
    int64_t mip_w = t->width >> u->mip_level, mip_h = t->height >> u->mip_level;
    if (mip_w < 1) mip_w = 1;
    if (mip_h < 1) mip_h = 1;
    if ((int64_t)u->x + u->width > mip_w || (int64_t)u->y + u->height > mip_h) return 0;
    // Packed data is taken at its stated size, so the caller must make packed_size match the
    // region in the texture's own format. A packed_size of 0 makes the region invalid.
    if (u->packed_data) return u->packed_size;
    int bpp = KelvoPixelFormat_BytesPerPixel(u->pixel_format);
    // CPU pixels can be converted only for the four 8-bit RGBA and BGRA formats, which is why the
    // result is always 4 bytes per pixel: a 3 by 2 region takes 24.
    if (u->pitch <= 0 || t->format < KELVO_TEXTURE_FORMAT_RGBA8 || t->format > KELVO_TEXTURE_FORMAT_BGRA8_SRGB ||
        bpp == 0 || (int64_t)u->pitch < (int64_t)u->width * bpp)
        return 0;
    return (uint64_t)u->width * (uint64_t)u->height * 4u;
}

// Converts CPU pixels into tightly packed rows of the texture's byte order.
static int convert_region(const KelvoTextureUpload *u, uint8_t *out)
{
    // Enough to tell BGRA from RGBA only because texture_region_bytes has already limited unpacked
    // uploads to formats 1 to 4.
    int blue_first = u->texture->format >= KELVO_TEXTURE_FORMAT_BGRA8;
    if (u->pixel_format == KELVO_PIXEL_FORMAT_INDEX8) {
        if (!u->palette) return 0;
        for (int32_t y = 0; y < u->height; ++y) {
            const uint8_t *row = (const uint8_t *)u->pixels + (size_t)y * (size_t)u->pitch;
            for (int32_t x = 0; x < u->width; ++x, out += 4) {
                // A source byte is at most 255, so a 256-entry palette covers every index. Index 5
                // reads bytes 20 to 23, and a BGRA texture receives them in the order 22, 21, 20,
                // 23.
                const uint8_t *c = u->palette + (size_t)row[x] * 4u;
                out[0] = c[blue_first ? 2 : 0];
                out[1] = c[1];
                out[2] = c[blue_first ? 0 : 2];
                out[3] = c[3];
            }
        }
        return 1;
    }
    // The same colour space is given for source and destination, so SDL changes only the pixel
    // layout and not the colour values.
    SDL_Colorspace space = u->color_encoding == 1 ? SDL_COLORSPACE_SRGB_LINEAR : SDL_COLORSPACE_SRGB;
    return SDL_ConvertPixelsAndColorspace(
               u->width, u->height, (SDL_PixelFormat)KelvoPixelFormat_ToSdl(u->pixel_format), space, 0, u->pixels,
               u->pitch, blue_first ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_ABGR8888, space, 0, out, u->width * 4)
               ? 1
               : 0;
}

int Kelvo_UploadTextureBatchCmd(KelvoCommandBuffer *cb, const KelvoTextureUpload *uploads, uint32_t count)
{
    if (!can_record_upload(cb, "Texture uploads require an owned command buffer with no active render or compute pass"))
        return 0;
    if (!uploads || count == 0) return 0;
    uint64_t total = 0;
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t bytes = texture_region_bytes(&uploads[i]);
        total = align16(total) + bytes;
        // Tested inside the loop, so that the 32-bit cast of `bytes` below cannot lose anything.
        if (bytes == 0 || total > 0xFFFFFFFFull) {
            KelvoRender_FailCommandBuffer(cb, "Invalid texture upload descriptor at batch index %u", i);
            return 0;
        }
        if (bytes > largest) largest = (uint32_t)bytes;
    }
    UploadSlice slice;
    if (!begin_slice(cb, total, &slice)) return 0;
    uint64_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const KelvoTextureUpload *u = &uploads[i];
        at = align16(at);
        if (u->packed_data) {
            memcpy(slice.data + at, u->packed_data, u->packed_size);
        } else if (!convert_region(u, slice.data + at)) {
            // The chunk is unmapped before the failure is recorded; with 0 passed, the partly
            // written bytes are not claimed.
            end_slice(cb, &slice, 0);
            KelvoRender_FailCommandBuffer(cb, "Texture pixel conversion failed at batch index %u", i);
            return 0;
        }
        at += texture_region_bytes(u);
    }
    end_slice(cb, &slice, 1);

    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cb->command_buffer);
    if (!copy) {
        KelvoRender_FailCommandBuffer(cb, "SDL_BeginGPUCopyPass failed for batched texture upload: %s",
                                      KelvoRender_SdlError());
        return 0;
    }
    at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const KelvoTextureUpload *u = &uploads[i];
        at = align16(at);
        int cycle = resolve_cycle(cb, u->texture, 1, u->cycle != 0);
        if (cycle < 0) {
            SDL_EndGPUCopyPass(copy);
            return 0;
        }
        SDL_GPUTextureTransferInfo from = {};
        from.transfer_buffer = slice.chunk->buffer;
        from.offset = slice.offset + (uint32_t)at;
        // For packed data both fields stay 0, which SDL reads as rows packed tightly to the
        // region's own size.
        if (!u->packed_data) {
            from.pixels_per_row = (Uint32)u->width;
            from.rows_per_layer = (Uint32)u->height;
        }
        SDL_GPUTextureRegion to = {};
        to.texture = u->texture->texture;
        to.mip_level = (Uint32)u->mip_level;
        to.layer = (Uint32)u->layer;
        to.x = (Uint32)u->x;
        to.y = (Uint32)u->y;
        to.w = (Uint32)u->width;
        to.h = (Uint32)u->height;
        to.d = 1;
        SDL_UploadToGPUTexture(copy, &from, &to, cycle == 1);
        const KelvoRect region = {u->x, u->y, u->width, u->height};
        // A rectangle is passed only when the write is known to touch nothing else. Rectangles are
        // in mip 0 pixels, so other mips and layers pass null, and so does a write that really
        // cycled, because the texture's remaining pixels are then undefined. A second write to an
        // already cycled texture has cycle 0 and passes its rectangle.
        KelvoRender_MarkWritten(u->texture, u->mip_level == 0 && u->layer == 0 && cycle != 1 ? &region : nullptr);
        at += texture_region_bytes(u);
    }
    SDL_EndGPUCopyPass(copy);
    cb->texture_upload_regions += count;
    g_kelvo.render_stats.texture_upload_regions += count;
    count_batch(cb, count, largest);
    return 1;
}

int Kelvo_UploadTextureDataCmd(KelvoCommandBuffer *cb, const KelvoTextureUpload *upload)
{
    // A null upload still goes through the batch call, so recording inside an open pass fails the
    // command buffer in this case too.
    return upload ? Kelvo_UploadTextureBatchCmd(cb, upload, 1) : Kelvo_UploadTextureBatchCmd(cb, nullptr, 0);
}

static int record_texture_upload(KelvoCommandBuffer *cb, const void *what)
{
    return Kelvo_UploadTextureDataCmd(cb, (const KelvoTextureUpload *)what);
}

int Kelvo_UploadTextureData(const KelvoTextureUpload *upload) { return upload_one_shot(record_texture_upload, upload); }

int Kelvo_UploadDepthTargetD16RegionCmd(KelvoCommandBuffer *cb, KelvoTexture *depth_target, int32_t x, int32_t y,
                                        int32_t width, int32_t height, const void *data, uint64_t size)
{
    // D16 takes 2 bytes per pixel, so a 64 by 32 region must come with exactly 4096 bytes. A
    // mismatch returns 0 without failing the command buffer, and the upper limit keeps the later
    // cast to 32 bits exact.
    if (!depth_target || depth_target->format != KELVO_TEXTURE_FORMAT_D16 || depth_target->sample_count != 1 ||
        width <= 0 || height <= 0 || !data || size != (uint64_t)width * (uint64_t)height * 2u || size >= 0x100000000ull)
        return 0;
    // Zeroed fields select mip 0, layer 0 and no cycling, so depth values outside the region are
    // kept. The batch call still checks the bounds and the upload usage flag.
    KelvoTextureUpload upload = {};
    upload.texture = depth_target;
    upload.x = x;
    upload.y = y;
    upload.width = width;
    upload.height = height;
    upload.packed_data = data;
    upload.packed_size = (uint32_t)size;
    return Kelvo_UploadTextureDataCmd(cb, &upload);
}

// ---- Copies ---------------------------------------------------------------------------------

int Kelvo_CopyTextureCmd(KelvoCommandBuffer *cb, const KelvoTextureCopy *c)
{
    // Bad arguments only return 0 here, while the upload calls fail the command buffer for them.
    // No staging memory is needed, and a command buffer that is not owned is accepted.
    if (!cb || !cb->command_buffer || cb->failed || cb->render_pass_active || cb->compute_pass_active || !c) return 0;
    if (!c->source || !c->source->texture || !c->destination || !c->destination->texture) return 0;
    if (c->source_mip >= (uint32_t)c->source->mip_count || c->dest_mip >= (uint32_t)c->destination->mip_count ||
        c->width == 0 || c->height == 0)
        return 0;
    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cb->command_buffer);
    if (!copy) {
        Kelvo_LogError("kelvo", "SDL_BeginGPUCopyPass failed for texture copy: %s", KelvoRender_SdlError());
        KelvoRender_FailCommandBuffer(cb, recording_failed);
        return 0;
    }
    SDL_GPUTextureLocation from = {c->source->texture, c->source_mip, c->source_layer, c->source_x, c->source_y, 0};
    SDL_GPUTextureLocation to = {c->destination->texture, c->dest_mip, c->dest_layer, c->dest_x, c->dest_y, 0};
    // The cycle flag goes straight to SDL without passing through the cycle registry, so copies
    // neither see nor add entries there.
    SDL_CopyGPUTextureToTexture(copy, &from, &to, c->width, c->height, 1, c->cycle != 0);
    const KelvoRect region = {(int32_t)c->dest_x, (int32_t)c->dest_y, (int32_t)c->width, (int32_t)c->height};
    // A cycled copy leaves the pixels outside the region undefined, so it passes no rectangle,
    // just like a copy into another mip or layer.
    KelvoRender_MarkWritten(c->destination, c->dest_mip == 0 && c->dest_layer == 0 && !c->cycle ? &region : nullptr);
    SDL_EndGPUCopyPass(copy);
    return 1;
}
