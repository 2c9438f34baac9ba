// A GPU layer without a device for the upscaler's backend: objects are plain records with their
// sizes, formats and usages, passes are counted by label, and every call can be made to fail.
// Tests and the fuzz target install it with `FakeGpu::Install` and remove it when done.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "scene/fsr3_backend.h"

namespace fsr3_fake {

struct FakeGpu {
    int live = 0;                        // objects made and not yet destroyed
    int made = 0;                        // objects made in all
    int uploads = 0;                     // buffer and texture uploads
    int fail_pipelines = 0;              // compute pipelines are refused
    std::vector<std::string> passes;     // compute pass labels in recording order
    std::vector<std::string> pipelines;  // compute pipeline stems in creation order
    uint32_t dispatches = 0;
    KelvoCommandBuffer command_buffer = {};

    static FakeGpu *&Current()
    {
        static FakeGpu *current = nullptr;
        return current;
    }

    static KelvoTexture *Texture(int32_t w, int32_t h, int32_t mips, KelvoTextureFormat format, uint32_t usage)
    {
        KelvoTexture *t = (KelvoTexture *)calloc(1, sizeof(KelvoTexture));
        t->width = w, t->height = h, t->mip_count = mips > 0 ? mips : 1, t->format = format, t->usage = usage;
        Current()->live++;
        Current()->made++;
        return t;
    }
    static void Free(void *p)
    {
        if (!p) return;
        free(p);
        Current()->live--;
    }
    template <typename T>
    static T *Object()
    {
        Current()->live++;
        Current()->made++;
        return (T *)calloc(1, sizeof(T));
    }

    void Install()
    {
        Current() = this;
        static const KelvoFsr3Gpu table = {
            [](const KelvoTextureDesc *d) { return Texture(d->width, d->height, d->mip_count, d->format, d->usage); },
            [](KelvoTexture *t) { Free(t); },
            [](const KelvoRenderTargetDesc *d) {
                return Texture(d->width, d->height, 1, d->format,
                               d->extra_usage | KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_COLOR_TARGET);
            },
            [](KelvoTexture *t) { Free(t); },
            [](const KelvoBufferDesc *d) {
                KelvoBuffer *b = Object<KelvoBuffer>();
                b->size = d->size, b->usage = d->usage;
                return b;
            },
            [](KelvoBuffer *b) { Free(b); },
            [](const KelvoSamplerDesc *) { return Object<KelvoSampler>(); },
            [](KelvoSampler *s) { Free(s); },
            [](const KelvoComputePipelineDesc *d) -> KelvoComputePipeline * {
                if (Current()->fail_pipelines) return nullptr;
                Current()->pipelines.push_back(d->stem ? d->stem : "");
                return Object<KelvoComputePipeline>();
            },
            [](KelvoComputePipeline *p) { Free(p); },
            []() { return &Current()->command_buffer; },
            [](KelvoCommandBuffer *) { return 1; },
            [](KelvoCommandBuffer *) {},
            [](KelvoCommandBuffer *, KelvoBuffer *, uint32_t, const void *, uint32_t) { return ++Current()->uploads; },
            [](KelvoCommandBuffer *, const KelvoTextureUpload *) { return ++Current()->uploads; },
            [](const KelvoComputePassDesc *d) {
                Current()->passes.push_back(d->label ? d->label : "");
                return &Current()->command_buffer.compute_pass;
            },
            [](KelvoComputePass *) {},
            [](KelvoComputePass *, KelvoComputePipeline *) {},
            [](KelvoComputePass *, uint32_t, KelvoTexture *, KelvoSampler *) {},
            [](KelvoComputePass *, uint32_t, KelvoTexture *) {},
            [](KelvoComputePass *, uint32_t, KelvoBuffer *) {},
            [](KelvoComputePass *, uint32_t, const void *, uint32_t) {},
            [](KelvoComputePass *, uint32_t, uint32_t, uint32_t) { Current()->dispatches++; },
        };
        KelvoFsr3Backend_SetGpu(&table);
    }
    void Uninstall()
    {
        KelvoFsr3Backend_SetGpu(nullptr);
        Current() = nullptr;
    }
    size_t Count(const char *label) const
    {
        size_t n = 0;
        for (const std::string &p : passes) n += p == label;
        return n;
    }
};

}  // namespace fsr3_fake
