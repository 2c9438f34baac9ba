// Sprite atlases: where each frame of a sprite group lies on its texture pages, with its origin,
// optional id and classic 640x480 size. Read from the atlas YAML (leniently from disk, strictly
// through the file system) and written back in one fixed form. Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct KelvoVfs;

// Caller-owned; the arrays belong to the record. ids, pages and the classic sizes are null when
// no frame carries them.
struct KelvoSpriteAtlas {
    float *rects;  // x, y, w, h on the page per frame, pixels
    int16_t *originX;
    int16_t *originY;
    int32_t *ids;  // -1: none
    int16_t *pages;
    int16_t *classicW;
    int16_t *classicH;
    int32_t pageCount;  // largest page + 1
    int32_t frameCount;
    int32_t width, height;                // page size
    int32_t classicWidth, classicHeight;  // the group's classic size, 0 when not given
};
static_assert(sizeof(KelvoSpriteAtlas) == 7 * sizeof(void *) + 6 * 4, "atlas layout");

// Failures log on "kelvo.scene" and leave the record zeroed.
bool Kelvo_SpriteAtlasLoad(KelvoSpriteAtlas *atlas, const char *path);
// Integers only, every frame inside its page, pages 0..32,767.
bool Kelvo_SpriteAtlasLoadVfs(KelvoSpriteAtlas *atlas, KelvoVfs *vfs, int root, const char *path);
// Writes through "<path>.tmp" and a rename; the reason of a failure goes to the buffer, not the log.
bool Kelvo_SpriteAtlasSave(const KelvoSpriteAtlas *atlas, const char *path, char *message, size_t message_size);
void Kelvo_SpriteAtlasFree(KelvoSpriteAtlas *atlas);
// The first frame with the id; -1 for a negative id, an atlas without ids or no match.
int32_t Kelvo_SpriteAtlasFindById(const KelvoSpriteAtlas *atlas, int32_t id);
