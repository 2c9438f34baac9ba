// The 2D asset resolver: for every picture and font the remastered 2D renderers ask for, a
// remastered asset under the remaster root or the game's own 2D data packed into runtime
// atlases, chosen by the policy flag. Loading happens only while synchronising, on that frame's
// command buffer, keyed by the snapshot's generations; lookups never load. Logs on
// "qor.remaster". Main thread only.
#pragma once

#include <stdint.h>

#include "assets/font_atlas.h"
#include "assets/image_cache.h"
#include "assets/runtime_atlas.h"
#include "assets/sprite_atlas.h"
#include "remaster/ui/original_2d.h"

struct KelvoCommandBuffer;
struct QorSnapshot;

#define QOR_REMASTER_ASSETS_ROOT_BYTES 512
#define QOR_REMASTER_ASSETS_MAX_FILES 1024
#define QOR_REMASTER_ASSETS_MAX_GROUPS 600
#define QOR_REMASTER_ASSETS_MAX_FONTS 16
#define QOR_REMASTER_ASSETS_FILE_ID_BYTES 40
#define QOR_REMASTER_ASSETS_FILE_PATH_BYTES 256
// The group id of the flight-font sheets in the game's DAT files.
#define QOR_REMASTER_FLIGHT_FONT_GROUP 16000

// Sources everywhere.
enum {
    QOR_ASSET_SOURCE_NONE = 0,  // missing
    QOR_ASSET_SOURCE_REMASTERED = 1,
    QOR_ASSET_SOURCE_ORIGINAL = 2,
};

// What a front-end file is under the remaster root, found when its id is first met.
enum {
    QOR_FRONTEND_FILE_MISSING = 1,
    QOR_FRONTEND_FILE_ERROR = 2,
    QOR_FRONTEND_FILE_SPRITE = 3,  // "<dir>/sprites/<name>.ktx2"
    QOR_FRONTEND_FILE_ATLAS = 4,   // "<dir>/atlas/<name>.yaml" with its page
    QOR_FRONTEND_FILE_FRAMES = 5,  // "<dir>/atlas/<name>/frame_%02d.ktx2"
};

// A group's remastered atlas YAML.
enum {
    QOR_GROUP_ATLAS_LOADED = 0,
    QOR_GROUP_ATLAS_ABSENT = 1,
    QOR_GROUP_ATLAS_UNREADABLE = 2,
};

// What every lookup fills: the texture, the frame's UV rectangle on it, its size in pixels and
// the size the picture has in the 640x480 game.
struct QorRemasterSpriteFrame {
    KelvoTexture *texture;
    float u0, v0, u1, v1;
    int32_t width, height;
    int32_t classicWidth, classicHeight;
};

struct QorRemasterFrontendFont {
    int32_t fontId;
    uint8_t source;
    KelvoFontAtlas atlas;
};

struct QorRemasterFrontendFileRow {
    char resourceId[QOR_REMASTER_ASSETS_FILE_ID_BYTES];  // the key
    char sourcePath[QOR_REMASTER_ASSETS_FILE_PATH_BYTES];
    uint8_t kind;
    uint8_t status;  // 0 not loaded, else the source
    uint16_t loadedTextures;
    uint64_t generation;         // the front-end generation that last named the file
    KelvoSpriteAtlas atlas;      // kind 4
    KelvoRuntimeAtlas original;  // status 2
};
static_assert(sizeof(QorRemasterFrontendFileRow) == 304 + 8 + sizeof(KelvoSpriteAtlas) + sizeof(KelvoRuntimeAtlas),
              "file row layout");

struct QorRemasterGroupRow {
    int16_t groupId;  // the key
    uint8_t atlasState;
    uint8_t frontendLoaded, flightLoaded;
    uint8_t frontendSource, flightSource;
    uint64_t frontendGeneration, flightGeneration;
    KelvoSpriteAtlas atlas;  // from "group_%d.yaml" (state 0)
    KelvoRuntimeAtlas frontendOriginal, flightOriginal;
};
static_assert(sizeof(QorRemasterGroupRow) == 8 + 16 + sizeof(KelvoSpriteAtlas) + 2 * sizeof(KelvoRuntimeAtlas),
              "group row layout");

struct QorRemasterFlightFontTier {
    uint8_t attempted;
    uint8_t source;
    float scale;
    KelvoFontAtlas atlas;
};

// Allocated zeroed by QorRemasterAssets_Create. Rows are never removed, only unloaded; a full
// table first reuses a row that no side holds loaded.
struct QorRemasterAssets {
    char root[QOR_REMASTER_ASSETS_ROOT_BYTES];
    int32_t preferOriginal;
    QorRemasterOriginal2d *original;
    KelvoImageCache *frontendImages;
    KelvoImageCache *flightImages;
    QorRemasterFrontendFont frontendFonts[QOR_REMASTER_ASSETS_MAX_FONTS];
    int32_t frontendFontCount;
    QorRemasterFrontendFileRow files[QOR_REMASTER_ASSETS_MAX_FILES];
    int32_t fileCount;
    QorRemasterGroupRow groups[QOR_REMASTER_ASSETS_MAX_GROUPS];
    int32_t groupCount;
    uint64_t syncedFrontendGeneration;  // all ones: nothing synchronised yet
    int32_t frontendFontsPrepared;
    QorRemasterFlightFontTier flightFonts[3];
    uint64_t syncedFlightGeneration;
    int32_t generation;
    // Row finders: a file id's hash slot and a group id's row, each row + 1 (0 empty).
    uint16_t fileIndex[2 * QOR_REMASTER_ASSETS_MAX_FILES];
    uint16_t groupIndex[65536];
};

// The root is the remaster root (at most 511 characters kept); prefer_original 1 prefers the
// game's own data, read through the program's file system. Logs the policy.
QorRemasterAssets *QorRemasterAssets_Create(const char *root, int32_t prefer_original);
void QorRemasterAssets_Destroy(QorRemasterAssets *assets);
// Empty text and 0 for a null resolver. The generation is never 0 and changes at every
// committed flight texture synchronisation.
const char *QorRemasterAssets_Root(const QorRemasterAssets *assets);
int32_t QorRemasterAssets_Generation(const QorRemasterAssets *assets);

// The snapshot's front-end asset generation differs from the committed one.
int QorRemasterAssets_FrontendAssetsNeedSync(const QorRemasterAssets *assets, const QorSnapshot *snapshot);
// Loads what the snapshot names and releases what it no longer names; 1 on success. Nothing is
// committed until QorRemasterAssets_CommitFrontendAssets after the command buffer's submission.
int QorRemasterAssets_SyncFrontendAssets(QorRemasterAssets *assets, KelvoCommandBuffer *command_buffer,
                                         const QorSnapshot *snapshot);
void QorRemasterAssets_CommitFrontendAssets(QorRemasterAssets *assets, uint64_t generation);
// The same for the groups bound to the snapshot's texture registry.
int QorRemasterAssets_FlightTexturesNeedSync(const QorRemasterAssets *assets, const QorSnapshot *snapshot);
int QorRemasterAssets_SyncFlightTextures(QorRemasterAssets *assets, KelvoCommandBuffer *command_buffer,
                                         const QorSnapshot *snapshot);
void QorRemasterAssets_CommitFlightTextures(QorRemasterAssets *assets, uint64_t generation);

// Loads font id into a front-end slot unless it has one: 0 loaded, 1 missing, 2 failure (a 17th
// id among them). The synchronisation loads ids 10, 12, 15 and 20 through it.
int QorRemasterAssets_LoadFrontendFont(QorRemasterAssets *assets, KelvoCommandBuffer *command_buffer, int32_t font_id);
// Each flight font tier is attempted once; 1 when all three are usable.
int QorRemasterAssets_PrepareFlightFonts(QorRemasterAssets *assets, KelvoCommandBuffer *command_buffer);

// Lookups: 1 with the frame filled, else 0. They never load.
int QorRemasterAssets_FrontendSprite(QorRemasterAssets *assets, const char *resource_id, int32_t frame,
                                     QorRemasterSpriteFrame *out);
int QorRemasterAssets_FrontendAtlasSprite(QorRemasterAssets *assets, int32_t group_id, int32_t sprite_id,
                                          QorRemasterSpriteFrame *out);
int QorRemasterAssets_FlightAtlasFrame(QorRemasterAssets *assets, int32_t group_id, int32_t frame_index,
                                       QorRemasterSpriteFrame *out);
// frame_number counts from 1.
int QorRemasterAssets_FlightModelFrame(QorRemasterAssets *assets, int32_t model_type, int32_t frame_number,
                                       QorRemasterSpriteFrame *out);
// The atlas frame rule: frame `index` of the atlas over a texture of the given size.
int QorRemasterSpriteFrame_FromAtlas(const KelvoSpriteAtlas *atlas, int32_t index, KelvoTexture *texture,
                                     int32_t texture_width, int32_t texture_height, QorRemasterSpriteFrame *out);
// A runtime atlas's frame on the page texture it names; 0 for a page that is negative, past the
// atlas's pages or empty.
int QorRemasterSpriteFrame_FromRuntimeAtlas(const KelvoRuntimeAtlas *atlas, int32_t index, QorRemasterSpriteFrame *out);

// The loaded atlas, else null; *out_scale is the glyph pixels per classic pixel (4).
const KelvoFontAtlas *QorRemasterAssets_FrontendFont(const QorRemasterAssets *assets, int32_t font_id,
                                                     float *out_scale);
const KelvoFontAtlas *QorRemasterAssets_FlightFont(const QorRemasterAssets *assets, int32_t tier, float *out_scale);
