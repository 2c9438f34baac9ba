// The draw list's add operations with arbitrary floats (NaN, infinities, huge sizes), scissors and
// records past the capacity, then rendered: the list never holds more than its capacity, counts
// every drop, and its render succeeds unless a depth-tested line asked for a depth buffer.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "remaster/ui/draw_list2d.h"
#include "scene/scene_internal.h"
#include "support/frontend_gpu.h"
#include "support/fuzz_bytes.h"

// Takes four bytes whichever way the value is made. Bit 7 of the word selects its raw bit pattern;
// otherwise bits 8-15 are read as a signed byte, so 0x00000500 gives 5.0 and 0x0000FF00 gives
// -1.0.
static float any_float(FuzzBytes &in)
{
    uint32_t bits =
        (uint32_t)in.byte() | (uint32_t)in.byte() << 8 | (uint32_t)in.byte() << 16 | (uint32_t)in.byte() << 24;
    float f;
    memcpy(&f, &bits, sizeof f);
    // Mostly small pixel values, so that some records land in the target.
    return (bits & 0x80u) ? f : (float)(int8_t)(bits >> 8);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without a GPU device there is nothing to render with, so the input is passed over rather
    // than counted as a failure.
    if (!frontend_gpu::Start()) return 0;
    static KelvoTexture *target = [] {
        KelvoRenderTargetDesc desc = {32, 32, KELVO_TEXTURE_FORMAT_RGBA8_SRGB, 1, 0, "fuzz target"};
        return Kelvo_CreateRenderTarget(&desc);
    }();
    // The target and the list are made once and reused by later runs; 64 records is few enough for
    // the 200 operations below to overflow.
    static KelvoDrawList *list = KelvoDrawList_Create(64);
    if (!target || !list) abort();
    FuzzBytes in = {data, size};
    KelvoDrawList_Begin(list, target, 32, 32, in.byte() & 1, nullptr);
    int32_t ops = 0;
    int depth_tested = 0;  // a projected line needs a pass with depth, which a self-contained render has not
    while (in.size > 0 && ops++ < 200) {
        // Values 5 and 6 both reach the default case, so sprites come up twice as often as any
        // other operation.
        uint8_t op = in.byte() % 7;
        float f[8];
        // Drawn before the switch, so every operation shares one layout: f[0] to f[3] for
        // geometry, f[4] to f[7] for colour.
        for (float &v : f) v = any_float(in);
        float colour[4] = {f[4], f[5], f[6], f[7]};
        int32_t scissor[4] = {in.word(), in.word(), in.word(), in.word()};
        const int32_t *clip = in.byte() & 1 ? scissor : nullptr;
        int32_t blend = in.byte() & 1;
        // Kept plus dropped counts every record offered, so the sum keeps growing after the list
        // is full.
        int32_t before = list->count + list->dropped;
        switch (op) {
            case 0:
                KelvoDrawList_AddFill(list, f[0], f[1], f[2], f[3], colour, blend, clip);
                break;
            case 1:
                KelvoDrawList_AddFrame(list, f[0], f[1], f[2], f[3], any_float(in), colour, blend, clip);
                break;
            case 2:
                KelvoDrawList_AddLine(list, f[0], f[1], f[2], f[3], any_float(in), colour, blend, clip);
                break;
            case 3:
                KelvoDrawList_AddProjectedLine(list, f[0], f[1], any_float(in), f[2], f[3], any_float(in),
                                               any_float(in), any_float(in), colour, blend, clip);
                break;
            case 4: {
                KelvoDrawListRRect r = {};
                r.rect[0] = f[0], r.rect[1] = f[1], r.rect[2] = f[2], r.rect[3] = f[3];
                for (float &v : r.shape) v = any_float(in);
                memcpy(r.params[0], colour, sizeof colour);
                // With no clip the record keeps the all-zero scissor from its initialiser.
                if (clip) memcpy(r.scissor, clip, sizeof r.scissor);
                KelvoDrawList_AddRRect(list, &r);
                break;
            }
            default: {
                KelvoDrawListSprite s = {};
                s.texture = KelvoSceneInternal_WhiteTexture();
                memcpy(s.dest, f, sizeof s.dest);
                memcpy(s.color, colour, sizeof colour);
                s.blend = blend;
                s.sampler = in.byte() & 1;
                if (clip) memcpy(s.scissor, clip, sizeof s.scissor);
                KelvoDrawList_AddSprite(list, &s);
                break;
            }
        }
        int32_t after = list->count + list->dropped;
        // The flag stays set once any projected line is found depth-tested; the count test keeps
        // the index from being -1 on an empty list.
        if (op == 3 && list->count > 0 && list->records[list->count - 1].depth_test) depth_tested = 1;
        // One operation may offer at most four records. Four offered with 63 of 64 places taken
        // leave count 64 and three more drops, a rise of exactly four.
        if (after < before || after > before + 4) abort();
        if (list->count > list->capacity) abort();
        for (int32_t i = 0; i < list->count; i++)
            if (list->records[i].kind > KELVO_DRAW_LIST_RRECT) abort();
    }
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    if (!cb) abort();
    KelvoDrawList_Render(list, cb);
    // A failure is accepted only when a depth-tested line was seen; otherwise its reason is
    // printed and flushed first, since abort() need not write out buffered output.
    if (cb->failed && !depth_tested) {
        printf("render: %s\n", cb->failure);
        fflush(stdout);
        abort();
    }
    // The accepted failure still holds an acquired command buffer, which is cancelled here instead
    // of submitted.
    if (cb->failed) {
        Kelvo_CancelCommandBuffer(cb);
        return 0;
    }
    if (!Kelvo_SubmitCommandBuffer(cb)) abort();
    return 0;
}
