// The sprite catalogue and group loader over arbitrary files: the input holds the catalogue
// text, a zero byte, then the bytes of the one DAT file it may name ("A.DAT"). Every group of
// the catalogue is loaded, resolved and converted, then everything is freed.
#include <SDL3/SDL_log.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/file_tree.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/sprite_texture.h"
#include "platform/kelvo.h"
#include "support/scratch_dir.h"

static void no_log(void *, int, SDL_LogPriority, const char *) {}

static const std::string &fuzz_folder(void)
{
    static std::string folder;
    if (folder.empty()) {
        folder = velmora_test::ScratchRoot("fuzz-resdata", true);
        SDL_SetLogOutputFunction(no_log, nullptr);
        KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, folder.c_str());
    }
    return folder;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &folder = fuzz_folder();
    const uint8_t *split = size ? (const uint8_t *)memchr(data, 0, size) : nullptr;
    size_t text_size = split ? (size_t)(split - data) : size;
    std::vector<uint8_t> catalog(size ? data : nullptr, size ? data + text_size : nullptr);
    std::vector<uint8_t> dat;
    if (split) dat.assign(split + 1, data + size);
    if (!formats::WriteFile(folder, "Resdata.txt", catalog) || !formats::WriteFile(folder, "A.DAT", dat)) return 0;

    SpriteResource_LoadCatalog("Resdata.txt");
    for (int e = 0; e < SPRITE_CATALOG_CAPACITY && e < 64; ++e) {
        int group = g_spriteCatalog[e].group_id;
        if (group == -1) continue;
        int slot = SpriteResource_LoadGroup(group);
        int count = SpriteResource_GetGroupSpriteCount(group);
        for (int p = 0; slot >= 0 && p < count && p < 8; ++p) {
            const SpriteRecord *sprite = SpriteResource_SpriteAtPosition(slot, p);
            if (!sprite || SpriteResource_ResolveSprite(group, (int)SpriteResource_GetSpriteId(sprite)) != sprite)
                abort();
            // Keep the expanded textures small; the sizes come from the header alone.
            if (SpriteResource_GetSpriteWidth(sprite) * SpriteResource_GetSpriteHeight(sprite) > 65536) continue;
            for (int format : {1, 3 | SPRITE_TEX_BORDER_FLAG, 4, 6, 10}) {
                SpriteTexLevelImage levels[4] = {};
                SpriteTexture_ConvertSprite(sprite, format, levels, 0, 4);
                SpriteTexture_FreeTexLevelImages(levels, 4);
            }
        }
        SpriteResource_ResolveSprite(group, 0xFFFF);
        SpriteResource_UnloadGroup(group);
    }
    SpriteResource_FreeGroups();
    return 0;
}
