/*
 * Supplies the 2D pictures and fonts of the front end and the flight view, from remastered files
 * under a root folder or from the game's own data. A sync call finds or makes a row for each file
 * or group a snapshot names, stamps it with the snapshot's generation, loads what is missing, then
 * releases loaded rows with another stamp. The caller records the generation through the matching
 * commit call; until then the need-sync test keeps answering yes. Lookups rely on rows an earlier
 * sync filled. Loaders share three results: OK, not found (the other source may be tried) and
 * failed (give up).
 */
#include "remaster/ui/assets.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>

#include "gamedata/qor_font.h"
#include "host/capture/snapshot_export.h"
#include "host/snapshot/snapshot.h"
#include "platform/host_file.h"
#include "platform/image.h"
#include "platform/kelvo.h"
#include "platform/log.h"

static const char *const kChannel = "qor.remaster";
// Glyph and picture pixels per classic pixel of the game's own data once upscaled.
static const int32_t kOriginalScale = 4;
// Handed out as the scale of a font from either source, so it has to agree with kOriginalScale, by
// which the game's own fonts are enlarged.
static const float kFontScale = 4.0f;
// The sizes loaded by the first front-end synchronisation. The summary it logs states the total as
// a literal 4, so a change to this list has to be made there too.
static const int32_t kFrontendFontIds[4] = {10, 12, 15, 20};

#define PATH_BYTES 1024

// Picks which half of a group row a helper works on: image cache, original atlas, loaded flag,
// source and generation. A group can be loaded on both sides at once, and each side is released on
// its own.
enum Side { SIDE_FRONTEND = 0, SIDE_FLIGHT = 1 };

// Each resolver starts a generation of its own, so a lookup cached against an earlier resolver
// never matches a later one.
static int32_t s_generation_counter;

// Steps a generation and skips 0, the value QorRemasterAssets_Generation gives for a null
// resolver. After -1 the sum is 0, so the result is 1.
static int32_t next_generation(int32_t generation)
{
    // Added as unsigned because signed overflow is undefined in C++; past the largest int32_t the
    // count goes on through the negative values.
    generation = (int32_t)((uint32_t)generation + 1u);
    return generation ? generation : 1;
}

// Microseconds on a monotonic clock with no fixed meaning for its zero: use the difference of two
// calls, as the load times in the log do.
static uint64_t now_us(void)
{
    return (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The name of a source for the log; QOR_ASSET_SOURCE_NONE, like any other value, reads "missing".
static const char *source_name(int source)
{
    return source == QOR_ASSET_SOURCE_REMASTERED ? "remastered"
           : source == QOR_ASSET_SOURCE_ORIGINAL ? "original"
                                                 : "missing";
}

// 0 opened, 1 no such file (or a path part that is no folder), 2 any other failure.
static int probe_file(const char *path)
{
    // Opening the file tests that it can be read, not merely that it exists. A file that is there
    // but cannot be opened gives 2, which classify_file and classify_group treat as an error
    // instead of falling back to the other source.
    FILE *file = Kelvo_OpenHostFile(path, "rb", nullptr, 0);
    if (file) {
        fclose(file);
        return 0;
    }
    // errno is read straight after the failed open, before another library call can overwrite it.
    return errno == ENOENT || errno == ENOTDIR ? 1 : 2;
}

// ---- Front-end file rows --------------------------------------------------------------------

// A resource id as the snapshot holds it: up to 40 characters, not always terminated.
static size_t id_length(const char *id) { return strnlen(id, QOR_REMASTER_ASSETS_FILE_ID_BYTES); }

// FNV-1a over the id's bytes. It stops at the terminator or after 40 characters, exactly where
// id_equal stops, so two ids that compare equal hash alike whether or not they are terminated.
static uint32_t id_hash(const char *id)
{
    // The cast to uint8_t keeps the hash the same where plain char is signed.
    uint32_t hash = 2166136261u;
    for (size_t i = 0, n = id_length(id); i < n; ++i) hash = (hash ^ (uint8_t)id[i]) * 16777619u;
    return hash;
}

// Bounded like id_length: a 40-character id without a terminator equals the same id stored with
// one.
static int id_equal(const char *a, const char *b) { return strncmp(a, b, QOR_REMASTER_ASSETS_FILE_ID_BYTES) == 0; }

// Twice as many slots as rows, so the table is at most half full and a probe meets an empty slot.
// index_file relies on this, as its loop has no other end. The masks with kFileSlots - 1 need a
// power of two.
static const uint32_t kFileSlots = 2 * QOR_REMASTER_ASSETS_MAX_FILES;

// Gives the row of an id, or -1. Probing starts at the hash's slot and steps by one, wrapping at
// the end; the first empty slot proves the id absent, because index_file would have used that
// slot.
static int32_t find_file(const QorRemasterAssets *assets, const char *id)
{
    for (uint32_t i = 0, slot = id_hash(id) & (kFileSlots - 1); i < kFileSlots;
         ++i, slot = (slot + 1) & (kFileSlots - 1)) {
        // Slots hold the row number plus one, so that a zeroed table is an empty one: row 0 is
        // stored as 1.
        uint16_t entry = assets->fileIndex[slot];
        if (!entry) return -1;
        if (id_equal(assets->files[entry - 1].resourceId, id)) return entry - 1;
    }
    return -1;
}

// Enters a row under its resourceId, which must be set already. It does not look for the same id,
// so callers add a row only after find_file missed it, or into a table just cleared.
static void index_file(QorRemasterAssets *assets, int32_t row)
{
    uint32_t slot = id_hash(assets->files[row].resourceId) & (kFileSlots - 1);
    while (assets->fileIndex[slot]) slot = (slot + 1) & (kFileSlots - 1);
    assets->fileIndex[slot] = (uint16_t)(row + 1);
}

// The parts of a resource id as the path builders need them. name points into the id buffer of the
// same struct, so a copied FileName would still point into the one it was copied from.
struct FileName {
    char dir[QOR_REMASTER_ASSETS_FILE_ID_BYTES + 1];
    int dir_length;
    const char *name;
    char id[QOR_REMASTER_ASSETS_FILE_ID_BYTES + 1];
};

// A resource id splits at its first "/" into a directory part and a name; without one the
// directory part is empty.
static void split_id(const char *resource_id, FileName *out)
{
    // The id is copied first because the snapshot's may lack a terminator, which strchr needs.
    // "a/b/c" gives directory "a" and name "b/c"; "logo" gives an empty directory and name "logo".
    size_t length = id_length(resource_id);
    memcpy(out->id, resource_id, length);
    out->id[length] = 0;
    const char *slash = strchr(out->id, '/');
    out->dir_length = slash ? (int)(slash - out->id) : 0;
    memcpy(out->dir, out->id, (size_t)out->dir_length);
    out->dir[out->dir_length] = 0;
    out->name = slash ? slash + 1 : out->id;
}

// The texture file of a remastered front-end file: kind 3 the sprite, kind 4 the atlas page,
// kind 5 frame `index` of the folder.
static void file_texture_path(const QorRemasterAssets *assets, const QorRemasterFrontendFileRow *row, int32_t index,
                              char *out, size_t out_size)
{
    // The row must be classified first, since its kind selects the folder. Loading, dropping and
    // lookup each rebuild the path here, so the same row and index must keep giving the same text:
    // it is the key of the image cache. The index counts for a frame folder alone; 7 gives
    // "frame_07.ktx2".
    FileName n;
    split_id(row->resourceId, &n);
    if (row->kind == QOR_FRONTEND_FILE_SPRITE)
        snprintf(out, out_size, "%s/frontres/%.*s/sprites/%s.ktx2", assets->root, n.dir_length, n.dir, n.name);
    else if (row->kind == QOR_FRONTEND_FILE_ATLAS)
        snprintf(out, out_size, "%s/frontres/%.*s/atlas/%s.ktx2", assets->root, n.dir_length, n.dir, n.name);
    else
        snprintf(out, out_size, "%s/frontres/%.*s/atlas/%s/frame_%02d.ktx2", assets->root, n.dir_length, n.dir, n.name,
                 (int)index);
}

// Decides once, when the row is made, which remastered form the file has: a single sprite, then an
// atlas with its yaml, then a folder of frames. The first one found wins. Files added on disk
// later go unnoticed for as long as the row keeps its id.
static void classify_file(QorRemasterAssets *assets, QorRemasterFrontendFileRow *row)
{
    FileName n;
    split_id(row->resourceId, &n);
    char path[PATH_BYTES];
    snprintf(path, sizeof path, "%s/frontres/%.*s/sprites/%s.ktx2", assets->root, n.dir_length, n.dir, n.name);
    int probe = probe_file(path);
    // Anything but "no such file" settles the matter: a sprite that exists but cannot be opened
    // makes the row an error and is not hidden by an atlas of the same name.
    if (probe != 1) {
        row->kind = probe == 0 ? QOR_FRONTEND_FILE_SPRITE : QOR_FRONTEND_FILE_ERROR;
        return;
    }
    snprintf(path, sizeof path, "%s/frontres/%.*s/atlas/%s.yaml", assets->root, n.dir_length, n.dir, n.name);
    probe = probe_file(path);
    if (probe == 0) {
        // The frame rectangles are read here and stay in the row through unload_file, so loading
        // the file again needs its texture alone.
        row->kind = Kelvo_SpriteAtlasLoad(&row->atlas, path) ? QOR_FRONTEND_FILE_ATLAS : QOR_FRONTEND_FILE_ERROR;
        return;
    }
    // An atlas description that could not be opened is remembered. A frame folder still wins over
    // it, but without one the row becomes an error instead of missing, and load_file then does not
    // pass it off as absent.
    int other = probe == 2;
    snprintf(path, sizeof path, "%s/frontres/%.*s/atlas/%s/frame_00.ktx2", assets->root, n.dir_length, n.dir, n.name);
    probe = probe_file(path);
    if (probe == 0)
        row->kind = QOR_FRONTEND_FILE_FRAMES;
    else
        row->kind = other || probe == 2 ? QOR_FRONTEND_FILE_ERROR : QOR_FRONTEND_FILE_MISSING;
}

// Drops the textures numbered `from` and up and keeps those below. With 5 loaded and `from` 2,
// frames 2, 3 and 4 leave the cache and the count becomes 2; with `from` at or above the count
// nothing happens.
static void drop_file_textures(QorRemasterAssets *assets, QorRemasterFrontendFileRow *row, int32_t from)
{
    char path[PATH_BYTES];
    for (int32_t i = from; i < row->loadedTextures; ++i) {
        file_texture_path(assets, row, i, path, sizeof path);
        Kelvo_ImageCacheInvalidate(assets->frontendImages, path);
    }
    if (row->loadedTextures > from) row->loadedTextures = (uint16_t)from;
}

// Frees what the row has loaded but keeps its id, kind and atlas description, so it stays
// findable. Status 0 makes the next synchronisation that names it load it again, and lets
// make_file take it over when the table is full.
static void unload_file(QorRemasterAssets *assets, QorRemasterFrontendFileRow *row)
{
    drop_file_textures(assets, row, 0);
    Kelvo_RuntimeAtlasRelease(&row->original);
    // Cleared after the release because the same atlas is released again when the row is taken
    // over or the resolver destroyed.
    memset(&row->original, 0, sizeof row->original);
    row->status = 0;
}

// Re-enters every row from its resourceId, so a taken-over row must hold its new id before this
// runs.
static void rebuild_file_index(QorRemasterAssets *assets)
{
    memset(assets->fileIndex, 0, sizeof assets->fileIndex);
    for (int32_t i = 0; i < assets->fileCount; ++i) index_file(assets, i);
}

// A new row for the id, classified; a full table takes over a row that holds nothing and that
// this synchronisation has not named. -1 when none is left.
static int32_t make_file(QorRemasterAssets *assets, const char *id, uint64_t generation)
{
    int32_t row = -1;
    const int reused = assets->fileCount >= QOR_REMASTER_ASSETS_MAX_FILES;
    if (!reused) {
        row = assets->fileCount++;
    } else {
        // Status 0 alone is not enough: a file that this synchronisation named and found nowhere
        // has it too, and its row must not be taken away while the same pass is running.
        for (int32_t i = 0; i < assets->fileCount && row < 0; ++i)
            if (assets->files[i].status == 0 && assets->files[i].generation != generation) row = i;
        if (row < 0) return -1;
    }
    QorRemasterFrontendFileRow *r = &assets->files[row];
    // A taken-over row still owns its atlas description, which unload_file leaves alone. It has to
    // be freed before the memset wipes the pointers to it.
    Kelvo_SpriteAtlasFree(&r->atlas);
    Kelvo_RuntimeAtlasRelease(&r->original);
    memset(r, 0, sizeof *r);
    memcpy(r->resourceId, id, id_length(id));
    // Open addressing cannot unlink one key, so a taken-over row re-indexes the table.
    if (reused)
        rebuild_file_index(assets);
    else
        index_file(assets, row);
    // Comes after the id is copied, as the probed paths are built from it.
    classify_file(assets, r);
    return row;
}

// Loads the file's textures up to n; a failed load drops them all. 1 on success.
static int load_remastered_file(QorRemasterAssets *assets, KelvoCommandBuffer *cb, QorRemasterFrontendFileRow *row,
                                int32_t n)
{
    // Leaves at most n textures, then the loop adds the missing ones from the current count. With
    // 3 loaded and n 5, only frames 3 and 4 are loaded.
    drop_file_textures(assets, row, n);
    char path[PATH_BYTES];
    while (row->loadedTextures < n) {
        file_texture_path(assets, row, row->loadedTextures, path, sizeof path);
        if (!Kelvo_ImageCacheLoad(assets->frontendImages, cb, path)) {
            // A folder with some of its frames missing is not kept. With nothing loaded and status
            // 0, the next synchronisation starts again from frame 0.
            drop_file_textures(assets, row, 0);
            row->status = 0;
            return 0;
        }
        row->loadedTextures++;
    }
    row->status = QOR_ASSET_SOURCE_REMASTERED;
    return 1;
}

// Decoded frames onto runtime atlas pages. 1 on success.
static int pack_frames(KelvoRuntimeAtlas *atlas, KelvoCommandBuffer *cb, const Qor2dFrameSet *set, int32_t mips,
                       const char *label)
{
    // An empty set counts as a failure here, and the callers then report the atlas build as
    // failed.
    if (set->count < 1) return 0;
    KelvoRuntimeAtlasImage *images = (KelvoRuntimeAtlasImage *)calloc((size_t)set->count, sizeof *images);
    if (!images) return 0;
    for (int32_t i = 0; i < set->count; ++i) {
        const Qor2dFrame &f = set->frames[i];
        // The pixels are borrowed from the frame set, so the caller may free the set only after
        // this function returns, as both callers do.
        images[i] = {f.pixels, f.width, f.height, f.image_id, f.origin_x, f.origin_y};
    }
    KelvoRuntimeAtlasOptions options = {KELVO_TEXTURE_FORMAT_RGBA8_SRGB, 0, 0, mips, label};
    bool ok = Kelvo_RuntimeAtlasBuild(atlas, cb, images, set->count, &options);
    free(images);
    return ok ? 1 : 0;
}

// The game's own files are read as the game left them: a damaged one is warned about by name and
// counts as not found, so the other source (or nothing) is drawn and the program goes on, as the
// classic game does. Only a failed upload is a hard failure.
static int damaged_is_not_found(int result, int upload_failed)
{
    // Called for results other than OK and not found. A file that could not be decoded (FAILED, no
    // upload tried) becomes NOT_FOUND and the other source gets its turn; FAILED after a broken
    // upload stays FAILED and ends the synchronisation.
    return result == QOR_ORIGINAL_2D_FAILED && !upload_failed ? QOR_ORIGINAL_2D_NOT_FOUND : QOR_ORIGINAL_2D_FAILED;
}

// QOR_ORIGINAL_2D_OK with the frames packed, _NOT_FOUND (also after a warning for a damaged
// file), or _FAILED when the upload failed.
static int load_original_file(QorRemasterAssets *assets, KelvoCommandBuffer *cb, QorRemasterFrontendFileRow *row)
{
    // Decodes the file at the row's sourcePath, not its resourceId, and packs the frames into the
    // row's own runtime atlas. sync_file must therefore have stored the path first.
    uint64_t start = now_us();
    Qor2dFrameSet set = {};
    char error[256];
    int result = QorRemasterOriginal2d_LoadFrontend(assets->original, row->sourcePath, &set, error, sizeof error);
    if (result == QOR_ORIGINAL_2D_NOT_FOUND) return result;
    // The upload is tried only for a decoded set, so upload_failed tells a failed build apart from
    // a file that would not decode.
    int upload_failed = result == QOR_ORIGINAL_2D_OK && !pack_frames(&row->original, cb, &set, 0, row->sourcePath);
    if (upload_failed) {
        // The loader succeeded in this case, so the warning below needs a text of its own.
        snprintf(error, sizeof error, "runtime atlas build failed");
        result = QOR_ORIGINAL_2D_FAILED;
    }
    // Freed on success and on failure alike, now that the pages are built; what follows reads the
    // row and not the set.
    Qor2dFrameSet_Free(&set);
    if (result != QOR_ORIGINAL_2D_OK) {
        Kelvo_LogWarn(kChannel, "2D file '%s': original load failed: %s", row->resourceId, error);
        return damaged_is_not_found(result, upload_failed);
    }
    row->status = QOR_ASSET_SOURCE_ORIGINAL;
    Kelvo_LogInfo(kChannel, "2D file '%s': source=original pages=%d time_us=%llu", row->resourceId,
                  (int)row->original.atlas.pageCount, (unsigned long long)(now_us() - start));
    return QOR_ORIGINAL_2D_OK;
}

// How many textures the row should hold. A sprite or atlas has one; a frame folder has one for
// each frame the snapshot counts, and at least one, so a frame_count of 0 still loads frame_00.
static int32_t wanted_textures(const QorRemasterFrontendFileRow *row, const QorSnapshotFrontendFile *file)
{
    if (row->kind != QOR_FRONTEND_FILE_FRAMES) return 1;
    return file->frame_count > 1 ? file->frame_count : 1;
}

// Loads one named file by the policy; 0 only on a hard failure.
static int load_file(QorRemasterAssets *assets, KelvoCommandBuffer *cb, QorRemasterFrontendFileRow *row,
                     const QorSnapshotFrontendFile *file)
{
    // Relies on the order of the enum: sprite, atlas and frames compare at or above SPRITE, error
    // and missing below it.
    const int remastered_kind = row->kind >= QOR_FRONTEND_FILE_SPRITE;
    int source = QOR_ASSET_SOURCE_NONE;
    // With the original preferred, a remastered file is the fallback when the game's file is
    // absent or damaged. If that fallback is marked as an error, the load fails.
    if (assets->preferOriginal) {
        int result = load_original_file(assets, cb, row);
        if (result == QOR_ORIGINAL_2D_FAILED) return 0;
        if (result == QOR_ORIGINAL_2D_OK) {
            source = QOR_ASSET_SOURCE_ORIGINAL;
        } else if (row->kind == QOR_FRONTEND_FILE_ERROR) {
            return 0;
        } else if (remastered_kind) {
            if (!load_remastered_file(assets, cb, row, wanted_textures(row, file))) return 0;
            source = QOR_ASSET_SOURCE_REMASTERED;
        }
    } else if (remastered_kind) {
        // With the remaster preferred, a remastered file that exists but fails to load ends the
        // load; the original is not tried in its place. It is tried only for a file classified as
        // missing.
        if (!load_remastered_file(assets, cb, row, wanted_textures(row, file))) return 0;
        source = QOR_ASSET_SOURCE_REMASTERED;
    } else if (row->kind == QOR_FRONTEND_FILE_ERROR) {
        return 0;
    } else {
        int result = load_original_file(assets, cb, row);
        if (result == QOR_ORIGINAL_2D_FAILED) return 0;
        if (result == QOR_ORIGINAL_2D_OK) source = QOR_ASSET_SOURCE_ORIGINAL;
    }
    // A file found in neither source gets here too and counts as a success. Its status stays 0, so
    // lookups give nothing and a later generation that names it searches again.
    Kelvo_LogInfo(kChannel, "2D file '%s': source=%s", row->resourceId, source_name(source));
    return 1;
}

// Brings one named file up to date: finds or makes its row, stamps it, drops what belongs to
// another source path and loads what is lacking. Returns 0 when no row is left or on a hard
// failure.
static int sync_file(QorRemasterAssets *assets, KelvoCommandBuffer *cb, const QorSnapshotFrontendFile *file,
                     uint64_t generation)
{
    int32_t index = find_file(assets, file->resource_id);
    if (index < 0) index = make_file(assets, file->resource_id, generation);
    if (index < 0) {
        // The precision of 40 is needed because the snapshot's id may have no terminator.
        Kelvo_LogError(kChannel, "2D file '%.40s': load failed", file->resource_id);
        return 0;
    }
    QorRemasterFrontendFileRow *row = &assets->files[index];
    // Stamped before loading and also when nothing needs loading; otherwise the end of the
    // synchronisation would unload the row as stale.
    row->generation = generation;
    // The same id can come back with another source path. What is loaded then goes as a whole,
    // remastered textures included, and the status of 0 sends the row through load_file below.
    if (strncmp(row->sourcePath, file->source_path, sizeof row->sourcePath) != 0) {
        unload_file(assets, row);
        memcpy(row->sourcePath, file->source_path, sizeof row->sourcePath);
        row->sourcePath[sizeof row->sourcePath - 1] = 0;
    }
    int ok = 1;
    // A loaded row is left as it is, except that a remastered frame folder grows when the snapshot
    // counts more frames than are loaded. It does not shrink here, and an original atlas already
    // holds the frames of the whole file.
    if (row->status == 0)
        ok = load_file(assets, cb, row, file);
    else if (row->status == QOR_ASSET_SOURCE_REMASTERED && row->loadedTextures < wanted_textures(row, file))
        ok = load_remastered_file(assets, cb, row, wanted_textures(row, file));
    if (!ok) Kelvo_LogError(kChannel, "2D file '%s': load failed", row->resourceId);
    return ok;
}

// ---- Texture groups -------------------------------------------------------------------------

static QorRemasterGroupRow *find_group(QorRemasterAssets *assets, int32_t group_id)
{
    // Direct lookup by the id's 16 bits, with row number plus one stored and 0 for none. The cast
    // folds other ids into the range (65536 becomes 0), so the public lookups check the range
    // before they call this.
    uint16_t entry = assets->groupIndex[(uint16_t)group_id];
    return entry ? &assets->groups[entry - 1] : nullptr;
}

// Page 0 has no suffix: group 12 gives "group_12.ktx2", its third page "group_12_p2.ktx2". The
// text is also the page's key in the image cache, so loading, dropping and lookup must all build
// it here.
static void group_page_path(const QorRemasterAssets *assets, int32_t group_id, int32_t page, char *out, size_t out_size)
{
    if (page == 0)
        snprintf(out, out_size, "%s/resdata/atlas/group_%d.ktx2", assets->root, (int)group_id);
    else
        snprintf(out, out_size, "%s/resdata/atlas/group_%d_p%d.ktx2", assets->root, (int)group_id, (int)page);
}

// An atlas that gives no page count still has one texture, so the result is at least 1.
static int32_t group_page_count(const QorRemasterGroupRow *row)
{
    return row->atlas.pageCount > 1 ? row->atlas.pageCount : 1;
}

// Done once when the row is made. Absent lets a load go on to the original data, while unreadable
// makes the remastered load fail outright.
static void classify_group(QorRemasterAssets *assets, QorRemasterGroupRow *row)
{
    char path[PATH_BYTES];
    snprintf(path, sizeof path, "%s/resdata/atlas/group_%d.yaml", assets->root, (int)row->groupId);
    int probe = probe_file(path);
    if (probe == 0)
        row->atlasState =
            Kelvo_SpriteAtlasLoad(&row->atlas, path) ? QOR_GROUP_ATLAS_LOADED : QOR_GROUP_ATLAS_UNREADABLE;
    else
        row->atlasState = probe == 1 ? QOR_GROUP_ATLAS_ABSENT : QOR_GROUP_ATLAS_UNREADABLE;
}

// A full table takes over a row loaded on neither side. Null when none is left.
static QorRemasterGroupRow *find_or_make_group(QorRemasterAssets *assets, int32_t group_id)
{
    if (QorRemasterGroupRow *row = find_group(assets, group_id)) return row;
    int32_t index = -1;
    if (assets->groupCount < QOR_REMASTER_ASSETS_MAX_GROUPS) {
        index = assets->groupCount++;
    } else {
        // A row loaded on one side must stay even if the other side is unused, because both sides
        // share it and its atlas description.
        for (int32_t i = 0; i < assets->groupCount && index < 0; ++i)
            if (!assets->groups[i].frontendLoaded && !assets->groups[i].flightLoaded) index = i;
        if (index < 0) return nullptr;
        QorRemasterGroupRow *old = &assets->groups[index];
        // The old id must stop leading to this row before the row changes hands. The index is
        // direct, so clearing one entry is enough, unlike the file table, which has to be rebuilt.
        assets->groupIndex[(uint16_t)old->groupId] = 0;
        // Freed before the memset below wipes the pointers.
        Kelvo_SpriteAtlasFree(&old->atlas);
        Kelvo_RuntimeAtlasRelease(&old->frontendOriginal);
        Kelvo_RuntimeAtlasRelease(&old->flightOriginal);
    }
    QorRemasterGroupRow *row = &assets->groups[index];
    memset(row, 0, sizeof *row);
    row->groupId = (int16_t)group_id;
    assets->groupIndex[(uint16_t)group_id] = (uint16_t)(index + 1);
    classify_group(assets, row);
    return row;
}

// Each side has a cache of its own, so a page used by both is loaded in both, and dropping it on
// one side leaves the other side's texture in place.
static KelvoImageCache *side_cache(QorRemasterAssets *assets, int side)
{
    return side == SIDE_FLIGHT ? assets->flightImages : assets->frontendImages;
}

static KelvoRuntimeAtlas *side_original(QorRemasterGroupRow *row, int side)
{
    return side == SIDE_FLIGHT ? &row->flightOriginal : &row->frontendOriginal;
}

// Drops pages 0 to count - 1 from one side's cache. The count is a parameter because a load that
// breaks off has fewer pages to drop than the atlas names.
static void drop_group_pages(QorRemasterAssets *assets, const QorRemasterGroupRow *row, int side, int32_t count)
{
    char path[PATH_BYTES];
    for (int32_t p = 0; p < count; ++p) {
        group_page_path(assets, row->groupId, p, path, sizeof path);
        Kelvo_ImageCacheInvalidate(side_cache(assets, side), path);
    }
}

static int load_group_remastered(QorRemasterAssets *assets, KelvoCommandBuffer *cb, QorRemasterGroupRow *row, int side)
{
    // An absent description lets the caller try the original; one that exists but could not be
    // read is a failure, so the damage is not covered up by the other source.
    if (row->atlasState == QOR_GROUP_ATLAS_ABSENT) return QOR_ORIGINAL_2D_NOT_FOUND;
    if (row->atlasState != QOR_GROUP_ATLAS_LOADED) return QOR_ORIGINAL_2D_FAILED;
    char path[PATH_BYTES];
    for (int32_t p = 0, n = group_page_count(row); p < n; ++p) {
        group_page_path(assets, row->groupId, p, path, sizeof path);
        if (!Kelvo_ImageCacheLoad(side_cache(assets, side), cb, path)) {
            // When page p fails, pages 0 to p - 1 are dropped. The side is not marked loaded in
            // this case, so no later release would find them.
            drop_group_pages(assets, row, side, p);
            return QOR_ORIGINAL_2D_FAILED;
        }
    }
    return QOR_ORIGINAL_2D_OK;
}

// Packs a group of the game's data into the atlas of the given side. The decoded set is freed
// whether or not the upload worked, and a damaged group is warned about and turned into not found.
static int load_group_original(QorRemasterAssets *assets, KelvoCommandBuffer *cb, QorRemasterGroupRow *row, int side)
{
    uint64_t start = now_us();
    Qor2dFrameSet set = {};
    char error[256];
    int result = QorRemasterOriginal2d_LoadDatGroup(assets->original, row->groupId, &set, error, sizeof error);
    if (result == QOR_ORIGINAL_2D_NOT_FOUND) return result;
    KelvoRuntimeAtlas *atlas = side_original(row, side);
    // Flight pages are built with the mips argument set, front-end pages without it.
    int upload_failed = result == QOR_ORIGINAL_2D_OK &&
                        !pack_frames(atlas, cb, &set, side == SIDE_FLIGHT ? 1 : 0, "QOR original DAT group");
    if (upload_failed) {
        snprintf(error, sizeof error, "runtime atlas build failed");
        result = QOR_ORIGINAL_2D_FAILED;
    }
    Qor2dFrameSet_Free(&set);
    if (result != QOR_ORIGINAL_2D_OK) {
        Kelvo_LogWarn(kChannel, "2D group %d: original load failed: %s", (int)row->groupId, error);
        return damaged_is_not_found(result, upload_failed);
    }
    Kelvo_LogInfo(kChannel, "2D group %d: source=original pages=%d time_us=%llu", (int)row->groupId,
                  (int)atlas->atlas.pageCount, (unsigned long long)(now_us() - start));
    return QOR_ORIGINAL_2D_OK;
}

// The preferred source, then the other; a group found in neither is loaded with source none.
static int load_group_side(QorRemasterAssets *assets, KelvoCommandBuffer *cb, QorRemasterGroupRow *row, int side)
{
    const char *label = side == SIDE_FLIGHT ? "flight" : "frontend";
    const int order[2] = {assets->preferOriginal ? QOR_ASSET_SOURCE_ORIGINAL : QOR_ASSET_SOURCE_REMASTERED,
                          assets->preferOriginal ? QOR_ASSET_SOURCE_REMASTERED : QOR_ASSET_SOURCE_ORIGINAL};
    int source = QOR_ASSET_SOURCE_NONE;
    // Not found moves on to the second source; a failure ends the load at once, even when the
    // second source might have had the group.
    for (int source_try : order) {
        int result = source_try == QOR_ASSET_SOURCE_ORIGINAL ? load_group_original(assets, cb, row, side)
                                                             : load_group_remastered(assets, cb, row, side);
        if (result == QOR_ORIGINAL_2D_FAILED) {
            Kelvo_LogError(kChannel, "%s group %d: load failed", label, (int)row->groupId);
            return 0;
        }
        if (result == QOR_ORIGINAL_2D_OK) {
            source = source_try;
            break;
        }
    }
    // The side is marked loaded even with source none, so a group found nowhere is not searched
    // for again while generations keep naming it. Files differ: their status stays 0 and they are
    // retried.
    if (side == SIDE_FLIGHT) {
        row->flightLoaded = 1;
        row->flightSource = (uint8_t)source;
    } else {
        row->frontendLoaded = 1;
        row->frontendSource = (uint8_t)source;
    }
    Kelvo_LogInfo(kChannel, "%s group %d: source=%s", label, (int)row->groupId, source_name(source));
    return 1;
}

// Undoes load_group_side for one side, by the source that was used. The row, its id and its atlas
// description remain, so the group can be loaded again without reading the yaml.
static void release_group_side(QorRemasterAssets *assets, QorRemasterGroupRow *row, int side)
{
    uint8_t &loaded = side == SIDE_FLIGHT ? row->flightLoaded : row->frontendLoaded;
    uint8_t &source = side == SIDE_FLIGHT ? row->flightSource : row->frontendSource;
    // Runs while source is still set and the row still has its page count, as both are needed to
    // find the pages to drop.
    if (source == QOR_ASSET_SOURCE_REMASTERED) drop_group_pages(assets, row, side, group_page_count(row));
    if (source == QOR_ASSET_SOURCE_ORIGINAL) {
        KelvoRuntimeAtlas *atlas = side_original(row, side);
        Kelvo_RuntimeAtlasRelease(atlas);
        memset(atlas, 0, sizeof *atlas);
    }
    loaded = 0;
    source = QOR_ASSET_SOURCE_NONE;
}

// Texture pages one side holds, for the totals in the log; 0 for a side that is not loaded or was
// found in neither source.
static uint32_t group_side_pages(const QorRemasterGroupRow *row, int side)
{
    uint8_t source = side == SIDE_FLIGHT ? row->flightSource : row->frontendSource;
    if (source == QOR_ASSET_SOURCE_REMASTERED) return (uint32_t)group_page_count(row);
    if (source == QOR_ASSET_SOURCE_ORIGINAL)
        return (uint32_t)(side == SIDE_FLIGHT ? row->flightOriginal : row->frontendOriginal).atlas.pageCount;
    return 0;
}

// The group named by this generation on one side: found or made, stamped, loaded unless it is.
static int sync_group(QorRemasterAssets *assets, KelvoCommandBuffer *cb, int32_t group_id, int side,
                      uint64_t generation)
{
    QorRemasterGroupRow *row = find_or_make_group(assets, group_id);
    if (!row) {
        Kelvo_LogError(kChannel, "%s group %d: load failed", side == SIDE_FLIGHT ? "flight" : "frontend",
                       (int)group_id);
        return 0;
    }
    (side == SIDE_FLIGHT ? row->flightGeneration : row->frontendGeneration) = generation;
    // The generation above is stamped whether or not the side is loaded: an already loaded group
    // would otherwise be released as stale at the end of the pass.
    const uint8_t loaded = side == SIDE_FLIGHT ? row->flightLoaded : row->frontendLoaded;
    return loaded || load_group_side(assets, cb, row, side);
}

// Releases the side's groups this generation did not name; the pages kept.
static uint32_t release_stale_groups(QorRemasterAssets *assets, int side, uint64_t generation)
{
    // Must follow the last sync_group of the pass, or groups still to be named would be released
    // and loaded anew. Releasing last keeps the groups shared by two generations in memory, at the
    // price of holding old and new ones together for a while.
    uint32_t pages = 0;
    for (int32_t i = 0; i < assets->groupCount; ++i) {
        QorRemasterGroupRow *row = &assets->groups[i];
        const uint8_t loaded = side == SIDE_FLIGHT ? row->flightLoaded : row->frontendLoaded;
        const uint64_t named = side == SIDE_FLIGHT ? row->flightGeneration : row->frontendGeneration;
        if (loaded && named != generation) release_group_side(assets, row, side);
        pages += group_side_pages(row, side);
    }
    return pages;
}

// ---- Fonts ----------------------------------------------------------------------------------

// The game's font onto a font atlas four times its size. 1 on success.
static int build_original_font(KelvoFontAtlas *atlas, KelvoCommandBuffer *cb, const Qor2dFontAtlas *font, int32_t mips,
                               const char *label)
{
    // Keeps the scaled values inside uint16_t: 16383 * 4 is 65532 and fits, while 16384 * 4 is
    // 65536 and would wrap to 0.
    const int32_t limit = 16384;
    if (!font->pixels || !font->glyphs || font->atlas_width < 1 || font->atlas_height < 1 ||
        font->atlas_width >= limit || font->atlas_height >= limit || font->cell_width < 0 ||
        font->cell_width >= limit || font->cell_height < 0 || font->cell_height >= limit || font->glyph_count == 0)
        return 0;
    KelvoFontGlyph *glyphs = (KelvoFontGlyph *)calloc(font->glyph_count, sizeof *glyphs);
    if (!glyphs) return 0;
    for (uint16_t i = 0; i < font->glyph_count; ++i) {
        const Qor2dGlyph &g = font->glyphs[i];
        if (g.x >= limit || g.y >= limit || g.width >= limit || g.height >= limit || g.advance >= limit) {
            free(glyphs);
            return 0;
        }
        // Positions, sizes and advance grow by the same factor as the picture, so each rectangle
        // still frames its glyph.
        glyphs[i] = {(uint16_t)(g.x * kOriginalScale), (uint16_t)(g.y * kOriginalScale),
                     (uint16_t)(g.width * kOriginalScale), (uint16_t)(g.height * kOriginalScale),
                     (uint16_t)(g.advance * kOriginalScale)};
    }
    int32_t width = 0, height = 0;
    // Nearest-neighbour enlargement turns each pixel into a 4 by 4 block, so glyph edges land
    // exactly on the scaled coordinates and neighbours do not bleed into each other.
    uint8_t *pixels = Kelvo_ImageUpscaleNearestRgba8(font->pixels, font->atlas_width, font->atlas_height,
                                                     kOriginalScale, &width, &height);
    int ok = 0;
    if (pixels) {
        // Never below the cell: with a line height of 12 and a cell height of 10 the baseline is
        // 10, or 40 once scaled. A negative line height gives 0. The cell height was checked
        // against the limit, so the scaled baseline fits too.
        int32_t baseline = font->line_height < font->cell_height ? font->line_height : font->cell_height;
        KelvoFontAtlasRgba8Desc desc = {};
        desc.pixels = pixels;
        desc.width = width;
        desc.height = height;
        // Bytes per row of the enlarged picture: a source 256 pixels wide becomes 1024, which is
        // 4096 bytes.
        desc.rowStride = (uint64_t)width * 4;
        desc.firstCode = font->first_char;
        desc.cellWidth = (uint16_t)(font->cell_width * kOriginalScale);
        desc.emSize = (uint16_t)(font->cell_height * kOriginalScale);
        desc.baseline = (uint16_t)((baseline > 0 ? baseline : 0) * kOriginalScale);
        desc.glyphs = glyphs;
        desc.glyphCount = font->glyph_count;
        desc.format = KELVO_TEXTURE_FORMAT_RGBA8_SRGB;
        desc.premultiplied = 0;
        desc.mips = mips;
        desc.label = label;
        ok = KelvoFontAtlas_InitRgba8(atlas, cb, &desc) ? 1 : 0;
    }
    // Both buffers belong to this function and are freed whatever the outcome; pixels may be null
    // here, which free accepts.
    free(pixels);
    free(glyphs);
    return ok;
}

static int load_frontend_font_remastered(QorRemasterAssets *assets, KelvoCommandBuffer *cb,
                                         QorRemasterFrontendFont *slot)
{
    // fnt has 8 bytes more than base, room for the extension even when base fills its buffer.
    char base[PATH_BYTES], fnt[PATH_BYTES + 8];
    snprintf(base, sizeof base, "%s/fonts/font%d", assets->root, (int)slot->fontId);
    snprintf(fnt, sizeof fnt, "%s.fnt", base);
    // Any failure to open the .fnt counts as not found, so the original font gets its turn. Once
    // the file opens, a failed load is a hard failure.
    if (probe_file(fnt) != 0) return QOR_ORIGINAL_2D_NOT_FOUND;
    if (!KelvoFontAtlas_Load(&slot->atlas, cb, base)) {
        Kelvo_LogError(kChannel, "frontend font %d: load failed", (int)slot->fontId);
        return QOR_ORIGINAL_2D_FAILED;
    }
    return QOR_ORIGINAL_2D_OK;
}

// Follows load_original_file: decode, build, free, then turn a damaged font into not found while a
// failed build stays a failure.
static int load_frontend_font_original(QorRemasterAssets *assets, KelvoCommandBuffer *cb, QorRemasterFrontendFont *slot)
{
    Qor2dFontAtlas font = {};
    char error[256];
    int result = QorRemasterOriginal2d_LoadFrontendFont(assets->original, slot->fontId, &font, error, sizeof error);
    if (result == QOR_ORIGINAL_2D_NOT_FOUND) return result;
    int upload_failed =
        result == QOR_ORIGINAL_2D_OK && !build_original_font(&slot->atlas, cb, &font, 0, "QOR original frontend font");
    if (upload_failed) {
        snprintf(error, sizeof error, "font atlas build failed");
        result = QOR_ORIGINAL_2D_FAILED;
    }
    Qor2dFontAtlas_Free(&font);
    if (result != QOR_ORIGINAL_2D_OK) {
        Kelvo_LogWarn(kChannel, "frontend font %d: original load failed: %s", (int)slot->fontId, error);
        return damaged_is_not_found(result, upload_failed);
    }
    return QOR_ORIGINAL_2D_OK;
}

int QorRemasterAssets_LoadFrontendFont(QorRemasterAssets *assets, KelvoCommandBuffer *command_buffer, int32_t font_id)
{
    if (!assets) return QOR_ORIGINAL_2D_FAILED;
    // A known id is answered from its slot without loading. A slot with source 0 records a font
    // found nowhere, so the search and its warnings are not repeated.
    for (int32_t i = 0; i < assets->frontendFontCount; ++i)
        if (assets->frontendFonts[i].fontId == font_id)
            return assets->frontendFonts[i].source ? QOR_ORIGINAL_2D_OK : QOR_ORIGINAL_2D_NOT_FOUND;
    if (assets->frontendFontCount >= QOR_REMASTER_ASSETS_MAX_FONTS) {
        Kelvo_LogError(kChannel, "frontend font %d: load failed", (int)font_id);
        return QOR_ORIGINAL_2D_FAILED;
    }
    // The slot just past the counted ones is filled first and counted only when the outcome is
    // known. A hard failure leaves it uncounted, so the next call clears it, uses it again and
    // retries.
    QorRemasterFrontendFont *slot = &assets->frontendFonts[assets->frontendFontCount];
    memset(slot, 0, sizeof *slot);
    slot->fontId = font_id;
    const int order[2] = {assets->preferOriginal ? QOR_ASSET_SOURCE_ORIGINAL : QOR_ASSET_SOURCE_REMASTERED,
                          assets->preferOriginal ? QOR_ASSET_SOURCE_REMASTERED : QOR_ASSET_SOURCE_ORIGINAL};
    for (int source : order) {
        int result = source == QOR_ASSET_SOURCE_ORIGINAL ? load_frontend_font_original(assets, command_buffer, slot)
                                                         : load_frontend_font_remastered(assets, command_buffer, slot);
        if (result == QOR_ORIGINAL_2D_FAILED) return result;
        if (result == QOR_ORIGINAL_2D_OK) {
            slot->source = (uint8_t)source;
            assets->frontendFontCount++;
            Kelvo_LogInfo(kChannel, "frontend font %d: source=%s", (int)font_id, source_name(source));
            return QOR_ORIGINAL_2D_OK;
        }
    }
    // The missing font takes up a slot as well; this is what lets the loop at the top answer for
    // it next time.
    assets->frontendFontCount++;
    Kelvo_LogWarn(kChannel, "frontend font %d: source=missing", (int)font_id);
    return QOR_ORIGINAL_2D_NOT_FOUND;
}

// The flight-font sheets of the game, decoded at most once per preparation.
struct FlightSheets {
    int state;  // -1 not read, else the loader's result
    Qor2dFrameSet set;
    // Kept with the state, because each tier that needs the sheets logs the same reason.
    char error[256];
};

static int load_flight_tier_original(QorRemasterAssets *assets, KelvoCommandBuffer *cb, int tier, FlightSheets *sheets)
{
    // The first tier that needs the game's sheets decodes them and later tiers reuse the result, a
    // failed one included.
    if (sheets->state < 0)
        sheets->state = QorRemasterOriginal2d_LoadDatGroup(assets->original, QOR_REMASTER_FLIGHT_FONT_GROUP,
                                                           &sheets->set, sheets->error, sizeof sheets->error);
    if (sheets->state == QOR_ORIGINAL_2D_NOT_FOUND) return sheets->state;
    if (sheets->state != QOR_ORIGINAL_2D_OK) {
        Kelvo_LogWarn(kChannel, "flight font tier %d: original load failed: %s", tier, sheets->error);
        // Nothing was uploaded yet, so a failure here can only be bad data and becomes not found.
        return damaged_is_not_found(sheets->state, 0);
    }
    Qor2dFontAtlas font = {};
    char error[256];
    // Sheets that decode but do not yield this tier count as not found for this tier alone; the
    // other tiers may still be built from them.
    if (!Qor2d_BuildFlightFontTier(&sheets->set, tier, &font, error, sizeof error)) {
        Qor2dFontAtlas_Free(&font);
        Kelvo_LogWarn(kChannel, "flight font tier %d: original data invalid: %s", tier, error);
        return QOR_ORIGINAL_2D_NOT_FOUND;
    }
    int ok = build_original_font(&assets->flightFonts[tier].atlas, cb, &font, 1, "QOR original flight font");
    Qor2dFontAtlas_Free(&font);
    // Unlike bad sheets, a failed atlas build is a hard failure, so attempt_flight_tier does not
    // go on to a remastered font.
    if (!ok) {
        Kelvo_LogWarn(kChannel, "flight font tier %d: original load failed: %s", tier, "font atlas build failed");
        return QOR_ORIGINAL_2D_FAILED;
    }
    return QOR_ORIGINAL_2D_OK;
}

static int load_flight_tier_remastered(QorRemasterAssets *assets, KelvoCommandBuffer *cb, int tier)
{
    char base[PATH_BYTES], fnt[PATH_BYTES + 8], ktx2[PATH_BYTES + 8];
    snprintf(base, sizeof base, "%s/flight/fonts/font_tier_%d", assets->root, tier);
    snprintf(fnt, sizeof fnt, "%s.fnt", base);
    snprintf(ktx2, sizeof ktx2, "%s.ktx2", base);
    // Both the metrics and the texture must open; with one of them missing the tier counts as not
    // found and the original may be used.
    if (probe_file(fnt) != 0 || probe_file(ktx2) != 0) return QOR_ORIGINAL_2D_NOT_FOUND;
    return KelvoFontAtlas_LoadKtx2(&assets->flightFonts[tier].atlas, cb, base) ? QOR_ORIGINAL_2D_OK
                                                                               : QOR_ORIGINAL_2D_FAILED;
}

static void attempt_flight_tier(QorRemasterAssets *assets, KelvoCommandBuffer *cb, int tier, FlightSheets *sheets)
{
    QorRemasterFlightFontTier *t = &assets->flightFonts[tier];
    // Set before any outcome is known, so a tier is tried once in the life of the resolver,
    // whether it loads, fails or is missing.
    t->attempted = 1;
    const int order[2] = {assets->preferOriginal ? QOR_ASSET_SOURCE_ORIGINAL : QOR_ASSET_SOURCE_REMASTERED,
                          assets->preferOriginal ? QOR_ASSET_SOURCE_REMASTERED : QOR_ASSET_SOURCE_ORIGINAL};
    for (int source : order) {
        int result = source == QOR_ASSET_SOURCE_ORIGINAL ? load_flight_tier_original(assets, cb, tier, sheets)
                                                         : load_flight_tier_remastered(assets, cb, tier);
        // Ends the tier with source and scale left as they were. The caller learns of it from the
        // missing texture, not from a result.
        if (result == QOR_ORIGINAL_2D_FAILED) {
            Kelvo_LogError(kChannel, "flight font tier %d: load failed", tier);
            return;
        }
        if (result == QOR_ORIGINAL_2D_OK) {
            t->source = (uint8_t)source;
            t->scale = kFontScale;
            Kelvo_LogInfo(kChannel, "flight font tier %d: source=%s", tier, source_name(source));
            return;
        }
    }
    Kelvo_LogWarn(kChannel, "flight font tier %d: source=missing", tier);
}

int QorRemasterAssets_PrepareFlightFonts(QorRemasterAssets *assets, KelvoCommandBuffer *command_buffer)
{
    if (!assets) return 0;
    // State -1 means the sheets were not read yet. The struct lives for this one call, so no
    // decoded pixels are kept between preparations.
    FlightSheets sheets = {-1, {}, ""};
    int usable = 1;
    for (int tier = 0; tier < 3; ++tier) {
        if (!assets->flightFonts[tier].attempted) attempt_flight_tier(assets, command_buffer, tier, &sheets);
        // Tests the texture and not the attempt, so a repeated call gives the same answer without
        // loading. One tier without a texture makes the result 0, though the other tiers can still
        // be looked up.
        if (!assets->flightFonts[tier].atlas.texture) usable = 0;
    }
    // Reached after all three tiers, since any of them may have read the sheets; if none did, the
    // set is still the empty one from above.
    Qor2dFrameSet_Free(&sheets.set);
    return usable;
}

// Looks among the fonts already loaded and loads nothing itself. out_scale is written only when a
// font is returned, so the caller should not read it after a null.
const KelvoFontAtlas *QorRemasterAssets_FrontendFont(const QorRemasterAssets *assets, int32_t font_id, float *out_scale)
{
    if (!assets) return nullptr;
    for (int32_t i = 0; i < assets->frontendFontCount; ++i) {
        const QorRemasterFrontendFont &slot = assets->frontendFonts[i];
        if (slot.fontId != font_id || !slot.source || !slot.atlas.texture) continue;
        if (out_scale) *out_scale = kFontScale;
        return &slot.atlas;
    }
    return nullptr;
}

const KelvoFontAtlas *QorRemasterAssets_FlightFont(const QorRemasterAssets *assets, int32_t tier, float *out_scale)
{
    // The range check has to come first, as the tier indexes the array of three.
    if (!assets || tier < 0 || tier > 2 || !assets->flightFonts[tier].atlas.texture) return nullptr;
    if (out_scale) *out_scale = assets->flightFonts[tier].scale;
    return &assets->flightFonts[tier].atlas;
}

// ---- Creation -------------------------------------------------------------------------------

QorRemasterAssets *QorRemasterAssets_Create(const char *root, int32_t prefer_original)
{
    // Zeroed memory is the valid empty state: no rows, an empty file index, no group entries and
    // no attempted fonts.
    QorRemasterAssets *assets = (QorRemasterAssets *)calloc(1, sizeof(QorRemasterAssets));
    if (!assets) return nullptr;
    snprintf(assets->root, sizeof assets->root, "%s", root ? root : "");
    assets->preferOriginal = prefer_original ? 1 : 0;
    assets->original = QorRemasterOriginal2d_Create(Kelvo_GetVfs());
    assets->frontendImages = Kelvo_ImageCacheCreate();
    assets->flightImages = Kelvo_ImageCacheCreate();
    // Destroy also cleans up a resolver of which only some parts were created, as the counts are
    // still 0 and the missing parts null.
    if (!assets->original || !assets->frontendImages || !assets->flightImages) {
        QorRemasterAssets_Destroy(assets);
        return nullptr;
    }
    // A start value that a snapshot is not expected to carry, so even generation 0 counts as new
    // and gets its first synchronisation.
    assets->syncedFrontendGeneration = UINT64_MAX;
    assets->syncedFlightGeneration = UINT64_MAX;
    s_generation_counter = next_generation(s_generation_counter);
    assets->generation = s_generation_counter;
    Kelvo_LogInfo(kChannel, "2D asset policy: prefer=%s alternate=%s",
                  assets->preferOriginal ? "original" : "remastered",
                  assets->preferOriginal ? "remastered" : "original");
    return assets;
}

// Releases what the rows and font slots own, then the caches, which take the remastered pages with
// them, so no page has to be dropped by path. A row or slot past its count owns nothing.
void QorRemasterAssets_Destroy(QorRemasterAssets *assets)
{
    if (!assets) return;
    for (int32_t i = 0; i < assets->frontendFontCount; ++i) KelvoFontAtlas_Release(&assets->frontendFonts[i].atlas);
    for (int32_t i = 0; i < assets->fileCount; ++i) {
        Kelvo_RuntimeAtlasRelease(&assets->files[i].original);
        Kelvo_SpriteAtlasFree(&assets->files[i].atlas);
    }
    for (int32_t i = 0; i < assets->groupCount; ++i) {
        Kelvo_RuntimeAtlasRelease(&assets->groups[i].frontendOriginal);
        Kelvo_RuntimeAtlasRelease(&assets->groups[i].flightOriginal);
        Kelvo_SpriteAtlasFree(&assets->groups[i].atlas);
    }
    for (QorRemasterFlightFontTier &tier : assets->flightFonts) KelvoFontAtlas_Release(&tier.atlas);
    Kelvo_ImageCacheDestroy(assets->frontendImages);
    Kelvo_ImageCacheDestroy(assets->flightImages);
    QorRemasterOriginal2d_Destroy(assets->original);
    free(assets);
}

const char *QorRemasterAssets_Root(const QorRemasterAssets *assets) { return assets ? assets->root : ""; }
int32_t QorRemasterAssets_Generation(const QorRemasterAssets *assets) { return assets ? assets->generation : 0; }

// ---- Synchronisation ------------------------------------------------------------------------

int QorRemasterAssets_FrontendAssetsNeedSync(const QorRemasterAssets *assets, const QorSnapshot *snapshot)
{
    // Compares for difference and not for order, so a generation that went back also asks for a
    // synchronisation.
    return assets && snapshot && snapshot->frontend_generation != assets->syncedFrontendGeneration;
}

int QorRemasterAssets_SyncFrontendAssets(QorRemasterAssets *assets, KelvoCommandBuffer *command_buffer,
                                         const QorSnapshot *snapshot)
{
    if (!assets || !snapshot) return 0;
    // The generation is not recorded as synced here; that is left to the commit call. After a
    // failure a repeated call with the same generation skips what is already loaded and goes on
    // with the rest.
    const uint64_t generation = snapshot->frontend_generation;
    if (generation == assets->syncedFrontendGeneration) return 1;
    // The count is clamped to the size of the snapshot's array before it is used as a bound.
    uint32_t file_count = snapshot->frontend_file_count;
    if (file_count > QOR_SNAPSHOT_MAX_FRONTEND_FILES) file_count = QOR_SNAPSHOT_MAX_FRONTEND_FILES;
    for (uint32_t i = 0; i < file_count; ++i)
        if (!sync_file(assets, command_buffer, &snapshot->frontend_files[i], generation)) return 0;

    uint32_t group_count = snapshot->sprite_group_count;
    if (group_count > QOR_SNAPSHOT_MAX_SPRITE_GROUPS) group_count = QOR_SNAPSHOT_MAX_SPRITE_GROUPS;
    for (uint32_t i = 0; i < group_count; ++i)
        if (!sync_group(assets, command_buffer, snapshot->sprite_groups[i], SIDE_FRONTEND, generation)) return 0;

    // Starts only after all files and groups were named and stamped. Unloading earlier would throw
    // away textures that a later entry of the same snapshot still needs.
    uint32_t textures = 0;
    for (int32_t i = 0; i < assets->fileCount; ++i) {
        QorRemasterFrontendFileRow *row = &assets->files[i];
        // Unloading comes before counting, so a stale row adds 0 to the total that is logged.
        if (row->status && row->generation != generation) unload_file(assets, row);
        textures +=
            row->status == QOR_ASSET_SOURCE_ORIGINAL ? (uint32_t)row->original.atlas.pageCount : row->loadedTextures;
    }
    textures += release_stale_groups(assets, SIDE_FRONTEND, generation);

    // The fonts do not depend on the snapshot and are prepared once. After a hard failure the flag
    // stays 0 and the next synchronisation tries again, with the fonts already in slots answered
    // from there. A missing font does not fail the call.
    if (!assets->frontendFontsPrepared) {
        int loaded = 0;
        for (int32_t id : kFrontendFontIds) {
            int result = QorRemasterAssets_LoadFrontendFont(assets, command_buffer, id);
            if (result == QOR_ORIGINAL_2D_FAILED) return 0;
            loaded += result == QOR_ORIGINAL_2D_OK;
        }
        assets->frontendFontsPrepared = 1;
        Kelvo_LogInfo(kChannel, "frontend fonts: %d/%u sizes loaded", loaded, 4u);
    }
    Kelvo_LogInfo(kChannel, "frontend assets prepared: generation=%llu files=%u groups=%u textures=%u",
                  (unsigned long long)generation, file_count, group_count, textures);
    return 1;
}

// Call this with the generation that was prepared. It only records that number; unlike the flight
// commit it does not advance the resolver's own generation.
void QorRemasterAssets_CommitFrontendAssets(QorRemasterAssets *assets, uint64_t generation)
{
    if (!assets) return;
    assets->syncedFrontendGeneration = generation;
    Kelvo_LogInfo(kChannel, "frontend assets committed: generation=%llu", (unsigned long long)generation);
}

int QorRemasterAssets_FlightTexturesNeedSync(const QorRemasterAssets *assets, const QorSnapshot *snapshot)
{
    return assets && snapshot && snapshot->texture_generation != assets->syncedFlightGeneration;
}

int QorRemasterAssets_SyncFlightTextures(QorRemasterAssets *assets, KelvoCommandBuffer *command_buffer,
                                         const QorSnapshot *snapshot)
{
    if (!assets || !snapshot) return 0;
    // There is no early return for a generation already synced, unlike in the front-end call: a
    // repeated call walks the slots again and finds the groups loaded.
    const uint64_t generation = snapshot->texture_generation;
    uint32_t type_count = snapshot->texture_slot_count;
    if (type_count > QOR_SNAPSHOT_MAX_TEXTURE_SLOTS) type_count = QOR_SNAPSHOT_MAX_TEXTURE_SLOTS;
    // The walk is also limited to the number of group rows, the most groups the table could hold.
    if (type_count > QOR_REMASTER_ASSETS_MAX_GROUPS) type_count = QOR_REMASTER_ASSETS_MAX_GROUPS;
    for (uint32_t i = 0; i < type_count; ++i) {
        int32_t group_id = 0, index_flag = 0, id = 0;
        // A slot without a texture binding is passed over. Several slots may lead to one group;
        // after the first, sync_group just stamps it again.
        if (!QorSnapshotExport_ModelTextureBinding(snapshot->texture_slots[i], &group_id, &index_flag, &id)) continue;
        if (!sync_group(assets, command_buffer, group_id, SIDE_FLIGHT, generation)) return 0;
    }
    // Not reached when a group failed, so the groups of the previous generation stay loaded after
    // a failed pass.
    uint32_t pages = release_stale_groups(assets, SIDE_FLIGHT, generation);
    Kelvo_LogInfo(kChannel, "flight texture assets prepared: generation=%llu live_types=%u pages=%u",
                  (unsigned long long)generation, type_count, pages);
    return 1;
}

void QorRemasterAssets_CommitFlightTextures(QorRemasterAssets *assets, uint64_t generation)
{
    if (!assets) return;
    assets->syncedFlightGeneration = generation;
    // The flight pages may have changed, so the resolver's generation moves on and frames a caller
    // cached against the old number no longer match.
    assets->generation = next_generation(assets->generation);
    Kelvo_LogInfo(kChannel, "flight texture assets committed: generation=%llu", (unsigned long long)generation);
}

// ---- Lookups --------------------------------------------------------------------------------

int QorRemasterSpriteFrame_FromAtlas(const KelvoSpriteAtlas *atlas, int32_t index, KelvoTexture *texture,
                                     int32_t texture_width, int32_t texture_height, QorRemasterSpriteFrame *out)
{
    // Nothing is written to out on a refusal. The texture itself is not checked here; the callers
    // in this code test it before they pass it on.
    if (!atlas || !out || !atlas->rects || index < 0 || index >= atlas->frameCount || texture_width < 1 ||
        texture_height < 1)
        return 0;
    // Four floats for each frame: x, y, width and height in texture pixels. The rectangle 64, 32,
    // 128, 64 on a 256 by 128 texture gives u from 0.25 to 0.75 and v from 0.25 to 0.75.
    const float *r = atlas->rects + (size_t)index * 4;
    const float w = (float)texture_width, h = (float)texture_height;
    out->texture = texture;
    out->u0 = r[0] / w;
    out->v0 = r[1] / h;
    out->u1 = (r[0] + r[2]) / w;
    out->v1 = (r[1] + r[3]) / h;
    // Adding a half before the cast rounds a positive size to the nearest pixel.
    out->width = (int32_t)(r[2] + 0.5f);
    out->height = (int32_t)(r[3] + 0.5f);
    // The classic size comes from the best source there is: the frame's own entry, else the ratio
    // of the whole atlas, else the frame's pixel size. An entry with width 0 counts as not given.
    if (atlas->classicW && atlas->classicH && atlas->classicW[index] > 0) {
        out->classicWidth = atlas->classicW[index];
        out->classicHeight = atlas->classicH[index];
    } else if (atlas->classicWidth > 0 && atlas->width > 0) {
        // One ratio, taken from the widths, serves both directions. A classic width of 640 over an
        // atlas 2560 wide is 0.25, so a frame 130 pixels wide becomes 32.5 and rounds to 33.
        const float s = (float)atlas->classicWidth / (float)atlas->width;
        out->classicWidth = (int32_t)(r[2] * s + 0.5f);
        out->classicHeight = (int32_t)(r[3] * s + 0.5f);
    } else {
        out->classicWidth = out->width;
        out->classicHeight = out->height;
    }
    return 1;
}

// The page a frame lies on; -1 when it is negative or past the atlas's pages.
static int32_t frame_page(const KelvoSpriteAtlas *atlas, int32_t index, int32_t page_count)
{
    // Callers pass the result of an id search straight in, so a negative index has to be refused
    // here.
    if (index < 0 || index >= atlas->frameCount) return -1;
    // An atlas without a page table has all its frames on page 0.
    int32_t page = atlas->pages ? atlas->pages[index] : 0;
    return page >= 0 && page < page_count ? page : -1;
}

int QorRemasterSpriteFrame_FromRuntimeAtlas(const KelvoRuntimeAtlas *atlas, int32_t index, QorRemasterSpriteFrame *out)
{
    if (!atlas || !atlas->pages) return 0;
    int32_t page = frame_page(&atlas->atlas, index, atlas->atlas.pageCount);
    // The page has to be known before its entry is read, and a page without a texture gives no
    // frame.
    if (page < 0 || !atlas->pages[page].texture) return 0;
    const KelvoRuntimeAtlasPage &p = atlas->pages[page];
    return QorRemasterSpriteFrame_FromAtlas(&atlas->atlas, index, p.texture, p.width, p.height, out);
}

// A remastered group's frame on the page texture it lies on, from the side's cache.
static int group_frame(QorRemasterAssets *assets, const QorRemasterGroupRow *row, int side, int32_t index,
                       QorRemasterSpriteFrame *out)
{
    int32_t page = frame_page(&row->atlas, index, group_page_count(row));
    if (page < 0) return 0;
    char path[PATH_BYTES];
    group_page_path(assets, row->groupId, page, path, sizeof path);
    // No command buffer is passed, so this counts on load_group_remastered having put the page
    // into the same side's cache under the same path.
    const KelvoCachedImage *image = Kelvo_ImageCacheLoad(side_cache(assets, side), nullptr, path);
    if (!image || !image->texture) return 0;
    return QorRemasterSpriteFrame_FromAtlas(&row->atlas, index, image->texture, image->width, image->height, out);
}

int QorRemasterAssets_FrontendSprite(QorRemasterAssets *assets, const char *resource_id, int32_t frame,
                                     QorRemasterSpriteFrame *out)
{
    if (!assets || !resource_id || !out) return 0;
    int32_t index = find_file(assets, resource_id);
    if (index < 0) return 0;
    QorRemasterFrontendFileRow *row = &assets->files[index];
    // A negative frame means the first one.
    if (frame < 0) frame = 0;
    if (row->status == QOR_ASSET_SOURCE_ORIGINAL)
        return QorRemasterSpriteFrame_FromRuntimeAtlas(&row->original, frame, out);
    if (row->status != QOR_ASSET_SOURCE_REMASTERED) return 0;
    // In a frame folder the frame number picks the texture. A sprite or atlas has one texture, and
    // for an atlas the number picks a rectangle further down.
    int32_t texture_index = row->kind == QOR_FRONTEND_FILE_FRAMES ? frame : 0;
    // A frame that was not loaded is refused: with 4 frames loaded, 3 is the last valid number.
    // This also keeps the cache from being asked for a path it never loaded.
    if (texture_index >= row->loadedTextures) return 0;
    char path[PATH_BYTES];
    file_texture_path(assets, row, texture_index, path, sizeof path);
    const KelvoCachedImage *image = Kelvo_ImageCacheLoad(assets->frontendImages, nullptr, path);
    if (!image || !image->texture || image->width < 1 || image->height < 1) return 0;
    // A sprite or a folder frame covers its whole texture, and its classic size is reported as its
    // pixel size.
    if (row->kind == QOR_FRONTEND_FILE_ATLAS)
        return QorRemasterSpriteFrame_FromAtlas(&row->atlas, frame, image->texture, image->width, image->height, out);
    *out = {image->texture, 0.0f, 0.0f, 1.0f, 1.0f, image->width, image->height, image->width, image->height};
    return 1;
}

int QorRemasterAssets_FrontendAtlasSprite(QorRemasterAssets *assets, int32_t group_id, int32_t sprite_id,
                                          QorRemasterSpriteFrame *out)
{
    // The range check protects find_group, whose cast would turn 65536 into group 0.
    if (!assets || !out || group_id < 0 || group_id > 65535) return 0;
    const QorRemasterGroupRow *row = find_group(assets, group_id);
    if (!row || !row->frontendLoaded) return 0;
    if (row->frontendSource == QOR_ASSET_SOURCE_ORIGINAL)
        return QorRemasterSpriteFrame_FromRuntimeAtlas(
            &row->frontendOriginal, Kelvo_SpriteAtlasFindById(&row->frontendOriginal.atlas, sprite_id), out);
    // A group loaded with source none stops here: it was looked for and found in neither source.
    if (row->frontendSource != QOR_ASSET_SOURCE_REMASTERED) return 0;
    return group_frame(assets, row, SIDE_FRONTEND, Kelvo_SpriteAtlasFindById(&row->atlas, sprite_id), out);
}

// Takes the frame's position in the atlas, where the front-end lookup takes a sprite id and
// searches for it.
int QorRemasterAssets_FlightAtlasFrame(QorRemasterAssets *assets, int32_t group_id, int32_t frame_index,
                                       QorRemasterSpriteFrame *out)
{
    if (!assets || !out || group_id < 0 || group_id > 65535) return 0;
    const QorRemasterGroupRow *row = find_group(assets, group_id);
    if (!row || !row->flightLoaded) return 0;
    if (row->flightSource == QOR_ASSET_SOURCE_ORIGINAL)
        return QorRemasterSpriteFrame_FromRuntimeAtlas(&row->flightOriginal, frame_index, out);
    if (row->flightSource != QOR_ASSET_SOURCE_REMASTERED) return 0;
    return group_frame(assets, row, SIDE_FLIGHT, frame_index, out);
}

int QorRemasterAssets_FlightModelFrame(QorRemasterAssets *assets, int32_t model_type, int32_t frame_number,
                                       QorRemasterSpriteFrame *out)
{
    int32_t group_id = 0, index_flag = 0, id = 0;
    if (!assets || !out || !QorSnapshotExport_ModelTextureBinding(model_type, &group_id, &index_flag, &id)) return 0;
    // With the flag set the frame number counts from 1: number 1 is index 0, and 0 becomes -1,
    // which frame_page refuses. Without the flag the number is ignored and the binding's id names
    // the frame.
    if (index_flag) return QorRemasterAssets_FlightAtlasFrame(assets, group_id, frame_number - 1, out);
    const QorRemasterGroupRow *row = find_group(assets, group_id);
    if (!row || !row->flightLoaded) return 0;
    // The search must use the atlas of the source that was loaded, as the index it gives is then
    // applied to that same atlas. With source none the lookup below returns 0 whatever was found.
    const KelvoSpriteAtlas *atlas =
        row->flightSource == QOR_ASSET_SOURCE_ORIGINAL ? &row->flightOriginal.atlas : &row->atlas;
    return QorRemasterAssets_FlightAtlasFrame(assets, group_id, Kelvo_SpriteAtlasFindById(atlas, id), out);
}
