// The sprite catalogue "Resdata.txt" and the DAT sprite groups: the catalogue lists the DAT
// files; a group's images are read on demand into one buffer per group slot and reached by
// group and image number in their stored form.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gamedata/qor_dat.h"

#define SPRITE_CATALOG_CAPACITY 1000
#define SPRITE_GROUP_SLOTS 200
#define SPRITE_CATALOG_TEXT_LIMIT 10000

struct SpriteCatalogEntry {
    int16_t group_id;  // -1: a file boundary or an unused entry
    uint16_t image_count;
    int32_t room;  // group length, plus 4 x its colour count in the 24-byte layout
};
static_assert(sizeof(SpriteCatalogEntry) == 8, "catalogue entries are 8 bytes");

enum SpriteGroupState {
    SPRITE_GROUP_FREE = 0,
    SPRITE_GROUP_RESOLVED = 1,  // being filled, or resolved into
    SPRITE_GROUP_LOADED = 2,
    SPRITE_GROUP_ALLOCATING = 3,
};

struct SpriteGroupSlot {
    int16_t group_id;  // -1: free
    int16_t sprite_count;
    int32_t index_size;  // 8 x the image counts of the group's catalogue entries
    int32_t buffer_size;
    uint8_t *buffer;  // the index, then the sprite records
    uint16_t state;
    uint8_t *index;
    uint8_t *sprite_data;
};

// A loaded image: its header and payload as stored, the 16-bit palette appended for the kinds
// that have one.
struct SpriteRecord {
    QorDatImageHeader header;
};

// Where the loader reports group loads, frees and resets: the frame snapshot by default; null
// hooks are not called.
struct SpriteResourceSnapshotHooks {
    void (*groups_reset)(void);
    void (*group_load)(int16_t group);
    void (*group_free)(int16_t group);
};

extern char g_resdataPath[256];
extern int32_t g_resourceFileCount;
extern SpriteCatalogEntry g_spriteCatalog[SPRITE_CATALOG_CAPACITY];
extern SpriteGroupSlot g_spriteGroups[SPRITE_GROUP_SLOTS];
extern int32_t g_spriteResourceUsePixelFormat555;

// Null restores the frame snapshot.
void SpriteResource_SetSnapshotHooks(const SpriteResourceSnapshotHooks *hooks);
int SpriteResource_LoadCatalog(const char *path);
int SpriteResource_LoadGroup(int group);
int SpriteResource_UnloadGroup(int group);
void SpriteResource_FreeGroups(void);
const SpriteRecord *SpriteResource_ResolveSprite(int group, int image);
int SpriteResource_GetGroupSpriteCount(int group);
int SpriteResource_GetGroupSpriteIds(int group, uint16_t *ids, int capacity);
int SpriteResource_SetPixelFormat555(int flag);
// The record at a position (ascending image id) of a loaded slot, or null.
const SpriteRecord *SpriteResource_SpriteAtPosition(int slot, int position);

uint32_t SpriteResource_GetSpriteType(const SpriteRecord *sprite);
uint32_t SpriteResource_GetSpriteWidth(const SpriteRecord *sprite);
uint32_t SpriteResource_GetSpriteHeight(const SpriteRecord *sprite);
uint32_t SpriteResource_GetSpriteColorKey(const SpriteRecord *sprite);
uint32_t SpriteResource_GetSpriteGroupId(const SpriteRecord *sprite);
uint32_t SpriteResource_GetSpriteId(const SpriteRecord *sprite);
uint32_t SpriteResource_GetSpritePixelDataSize(const SpriteRecord *sprite);
const uint8_t *SpriteResource_GetSpritePayload(const SpriteRecord *sprite);
uint8_t *SpriteResource_GetMutableSpritePayload(SpriteRecord *sprite);
const uint16_t *SpriteResource_GetSpritePalette16(const SpriteRecord *sprite);
uint32_t SpriteResource_GetSpriteAnchorX(const SpriteRecord *sprite);
uint32_t SpriteResource_GetSpriteAnchorY(const SpriteRecord *sprite);
const uint8_t *SpriteResource_GetRowData(const SpriteRecord *sprite);
// The payload header of a kind that has one (and a payload large enough to hold it), or null.
const QorDatPayloadHeader *SpriteResource_GetPayloadHeader(const SpriteRecord *sprite);
