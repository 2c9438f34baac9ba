// Any bytes as an atlas YAML file, through both loaders: each either refuses them with the record
// zeroed, or gives frames whose arrays are all there and whose page count covers every page.
#include <SDL3/SDL_log.h>
#include <stdint.h>
#include <stdlib.h>

#include "assets/sprite_atlas.h"
#include "fuzz/fuzz_files.h"
#include "platform/vfs.h"

namespace {

void Check(const KelvoSpriteAtlas &atlas, bool ok)
{
    if (!ok) {
        if (atlas.rects || atlas.frameCount) abort();
        return;
    }
    if (atlas.frameCount < 1 || !atlas.rects || !atlas.originX || !atlas.originY || atlas.pageCount < 1) abort();
    if ((atlas.classicW == nullptr) != (atlas.classicH == nullptr)) abort();
    for (int32_t i = 0; i < atlas.frameCount; ++i) {
        if (atlas.pages && atlas.pages[i] >= atlas.pageCount) abort();
        for (int c = 0; c < 4; ++c)
            if (atlas.rects[i * 4 + c] != atlas.rects[i * 4 + c]) abort();
        if (atlas.ids && Kelvo_SpriteAtlasFindById(&atlas, atlas.ids[i]) > i) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL);
    const std::string &folder = FuzzGameFolder();
    std::string path = folder + "/fuzz_atlas.yaml";
    FuzzWriteFile(path, data, size);
    KelvoSpriteAtlas atlas = {};
    Check(atlas, Kelvo_SpriteAtlasLoad(&atlas, path.c_str()));
    Kelvo_SpriteAtlasFree(&atlas);
    static KelvoVfs *vfs = [&] {
        KelvoVfsDesc desc = {};
        desc.asset_root = desc.resource_root = desc.user_root = desc.spare_root = folder.c_str();
        return KelvoVfs_Create(&desc);
    }();
    if (vfs) {
        bool ok = Kelvo_SpriteAtlasLoadVfs(&atlas, vfs, 3, "fuzz_atlas.yaml");
        Check(atlas, ok);
        if (ok && (atlas.width < 1 || atlas.height < 1)) abort();
        Kelvo_SpriteAtlasFree(&atlas);
    }
    return 0;
}
