// Read-only ISO 9660 disc images (2,048-byte sectors, raw 2,352-byte MODE1 sectors, or a cue
// sheet naming either) as a root of the virtual file system. The directory tree is read once
// into a sorted table; files open as SDL I/O streams reading straight from the image.
#pragma once

#include <SDL3/SDL_iostream.h>
#include <stdint.h>

#include "platform/vfs.h"

struct KelvoIso9660Entry {
    char *path;  // names joined with "/", no leading separator; the root is ""
    uint32_t first_sector;
    uint32_t size;
    int32_t is_folder;
};

// One mounted image (the record a root's disc_image points at).
struct KelvoDiscImage {
    char image_path[1024];
    uint64_t image_size;
    int64_t track_start;         // byte offset of the data track's first sector
    int32_t sector_size;         // 2,048 or 2,352
    int32_t sector_data_offset;  // 0 or 16
    KelvoIso9660Entry *entries;  // sorted: case-insensitive, ties by bytes
    int64_t entry_count, entry_capacity;
    uint32_t volume_sectors;
    uint32_t *visited;  // directory extents seen; only while the tree is read
    int64_t visited_count, visited_capacity;
};
typedef KelvoDiscImage KelvoIso9660;

enum {
    KELVO_ISO9660_MAX_ENTRIES = 8192,
};

// The table through which the file system mounts these images (its default).
extern const KelvoVfsDiscOps g_kelvoIso9660DiscOps;

// Reads a cue sheet (".cue" or ".ins") or an image; null with the reason in SDL_GetError().
KelvoIso9660 *KelvoIso9660_Open(const char *path);
void KelvoIso9660_Destroy(KelvoIso9660 *image);
// A read-only stream of one file of the image; null for a folder or a path not found.
SDL_IOStream *KelvoIso9660_OpenFile(const KelvoIso9660 *image, const char *path, int case_insensitive);
int KelvoIso9660_Stat(const KelvoIso9660 *image, const char *path, int case_insensitive, KelvoVfsStat *out_stat);
// Lists the direct children of a folder as KelvoVfs_Glob does for host folders.
int KelvoIso9660_Glob(const KelvoIso9660 *image, const char *folder, const char *pattern, uint32_t flags,
                      int case_insensitive, KelvoVfsGlobCallback callback, void *userdata);
