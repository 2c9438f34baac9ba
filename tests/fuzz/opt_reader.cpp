// The remaster's OPT reader on arbitrary file bytes, then the glTF conversion of what it read:
// every index and plane the model hands out stays inside its arrays, and a converted document
// validates; a failure always says why.
#include <SDL3/SDL_log.h>
#include <stdint.h>
#include <stdlib.h>

#include "assets/opt2gltf.h"
#include "assets/opt_model.h"

// Loads the input as an OPT model, walks its textures and face groups, then converts the same
// model twice and frees it last. A broken rule ends in abort. Reads of an array's last element go
// to this volatile variable, so the compiler can't drop them and a memory checker can catch a read
// past the allocation.
static volatile uint8_t g_sink;

static void check_texture(const OptReaderTexture &t)
{
    // Widening before the multiply avoids 32-bit overflow. A zero or negative side gives area 0,
    // which aborts if pixels or alpha exist.
    const size_t area = t.width > 0 && t.height > 0 ? (size_t)t.width * (size_t)t.height : 0;
    if (t.pixels) {
        if (!area || (size_t)t.pixel_byte_count < area) abort();
        for (int32_t level = 0; level < t.mip_count; ++level) {
            int32_t w = 0, h = 0;
            size_t offset = opt_texture_mip_offset(&t, level, &w, &h);
            // With offset 64 and a 4 by 4 level, at least 80 bytes are needed and byte 79 is read.
            if (offset + (size_t)w * (size_t)h > (size_t)t.pixel_byte_count) abort();
            g_sink = t.pixels[offset + (size_t)w * (size_t)h - 1];
        }
    }
    if (t.alpha) {
        if (!area || (size_t)t.alpha_byte_count < area) abort();
        g_sink = t.alpha[area - 1];
    }
}

static void check_model(const OptReaderModel &m)
{
    for (int32_t i = 0; i < m.texture_count; ++i) check_texture(m.textures[i]);
    for (int32_t i = 0; i < m.mesh_count; ++i) {
        const OptReaderMesh &mesh = m.meshes[i];
        for (int32_t l = 0; l < mesh.lod_count; ++l)
            for (int32_t g = 0; g < mesh.lods[l].face_group_count; ++g) {
                const OptReaderFaceGroup &group = mesh.lods[l].face_groups[g];
                // -1 is the one value accepted outside the texture array: three textures allow -1
                // to 2.
                if (group.texture_index < -1 || group.texture_index >= m.texture_count) abort();
                if (group.texture_count < 1 || group.texture_count > OPT_READER_MAX_SWITCH) abort();
                for (int32_t s = 0; s < group.texture_count; ++s)
                    if (opt_face_group_texture(&group, s) < -1 || opt_face_group_texture(&group, s) >= m.texture_count)
                        abort();
                if (group.face_count > 0) g_sink = (uint8_t)group.faces[group.face_count - 1].vertex[3];
            }
    }
}

static void convert(const OptReaderModel *model, const OptGltfOptions &options)
{
    OptGltf *doc = nullptr;
    char message[OPT_GLTF_MESSAGE_SIZE];
    if (!OptGltf_BuildMemory(model, "fuzz", &options, &doc, message)) {
        // This path returns without freeing, so a failed build must leave the pointer null.
        if (doc || !message[0]) abort();
        return;
    }
    cgltf_data *data = OptGltf_Data(doc);
    // Validation comes first because the loops below follow the document's accessors.
    if (cgltf_validate(data) != cgltf_result_success) abort();
    for (size_t m = 0; m < data->meshes_count; ++m)
        for (size_t p = 0; p < data->meshes[m].primitives_count; ++p) {
            const cgltf_primitive &prim = data->meshes[m].primitives[p];
            const size_t vertices = prim.attributes[0].data->count;
            for (size_t i = 0; i < prim.indices->count; ++i)
                if (cgltf_accessor_read_index(prim.indices, i) >= vertices) abort();
        }
    for (size_t i = 0; i < data->images_count; ++i) {
        OptGltfImageView view;
        // Four bytes a pixel: a 2 by 2 image is read at byte 15. Images without a view are
        // skipped.
        if (OptGltf_ImageView(doc, &data->images[i], &view))
            g_sink = view.pixels[(size_t)view.width * view.height * 4 - 1];
    }
    OptGltf_Free(doc);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SDL_SetLogPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_CRITICAL);
    char message[OPT_READER_MESSAGE_SIZE];
    OptReaderModel *model = opt_load_memory(data, size, message);
    if (!model) {
        if (!message[0]) abort();
        return 0;
    }
    // The buffer starts uninitialised, so the loader must write it on success too, as an empty
    // string.
    if (message[0]) abort();
    check_model(*model);
    convert(model, OptGltfOptions{40.0f, 1, 1, nullptr, 0});
    convert(model, OptGltfOptions{-1.0f, 1, 0, nullptr, 0});
    opt_free(model);
    return 0;
}
