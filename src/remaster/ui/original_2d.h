// The game's own 2D data for the remastered renderers: front-end images (CBM, FLC, BMP), sprite
// groups of the DAT files listed in "RESDATA.TXT" and the "TIMES%d.ABP" fonts, read through the
// file system and decoded to RGBA8. Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gamedata/qor_2d.h"

struct KelvoVfs;

#define QOR_ORIGINAL_2D_MAX_DATS 64
#define QOR_ORIGINAL_2D_MAX_DAT_GROUPS 512
#define QOR_ORIGINAL_2D_PATH_BYTES 512
// No file of the game's 2D data is read past this size.
#define QOR_ORIGINAL_2D_FILE_LIMIT 67108864u

enum {
    QOR_ORIGINAL_2D_OK = 0,
    QOR_ORIGINAL_2D_NOT_FOUND = 1,
    QOR_ORIGINAL_2D_FAILED = 2,
};

struct QorRemasterOriginal2dDat {
    char path[QOR_ORIGINAL_2D_PATH_BYTES];
    int16_t group_ids[QOR_ORIGINAL_2D_MAX_DAT_GROUPS];
    int32_t group_count;
};
static_assert(sizeof(QorRemasterOriginal2dDat) == 512 + 1024 + 4, "DAT entry layout");

struct QorRemasterOriginal2d {
    KelvoVfs *vfs;
    QorRemasterOriginal2dDat dats[QOR_ORIGINAL_2D_MAX_DATS];
    int32_t dat_count;
    int32_t dat_list_loaded;  // "RESDATA.TXT" read whole, on the first group request; a failed read is retried
};
static_assert(sizeof(QorRemasterOriginal2d) == sizeof(void *) + 64 * sizeof(QorRemasterOriginal2dDat) + 8,
              "original loader layout");

// Null without a file system.
QorRemasterOriginal2d *QorRemasterOriginal2d_Create(KelvoVfs *vfs);
void QorRemasterOriginal2d_Destroy(QorRemasterOriginal2d *loader);

// Each returns QOR_ORIGINAL_2D_OK, _NOT_FOUND or _FAILED with the reason in `error` (a file that
// does not decode is named in it); the frames are appended to `out` (freed again on failure).
int QorRemasterOriginal2d_LoadFrontend(QorRemasterOriginal2d *loader, const char *source_path, Qor2dFrameSet *out,
                                       char *error, size_t error_size);
int QorRemasterOriginal2d_LoadDatGroup(QorRemasterOriginal2d *loader, int32_t group_id, Qor2dFrameSet *out, char *error,
                                       size_t error_size);
// Font ids 1 to 255; `out` must be zeroed.
int QorRemasterOriginal2d_LoadFrontendFont(QorRemasterOriginal2d *loader, int32_t font_id, Qor2dFontAtlas *out,
                                           char *error, size_t error_size);
