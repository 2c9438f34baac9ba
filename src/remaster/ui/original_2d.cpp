/*
 * Loads the game's 2D pictures, sprite groups and fonts through a virtual file system and hands
 * the raw bytes to decoders. The three public loaders share one file reader and one error helper,
 * and release the result again when decoding fails. A sprite group request first fills the
 * loader's index of DAT files from a list file, keeps that index for later requests, then gathers
 * the group from each indexed DAT that names it. Pictures and fonts need no index.
 */
#include "remaster/ui/original_2d.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gamedata/qor_dat.h"
#include "gamedata/qor_flc.h"
#include "gamedata/qor_font.h"
#include "gamedata/qor_frontend_image.h"
#include "platform/vfs.h"

QorRemasterOriginal2d *QorRemasterOriginal2d_Create(KelvoVfs *vfs)
{
    if (!vfs) return nullptr;
    // The zeroed block makes a new loader start with dat_count and dat_list_loaded at 0, so the
    // first group request reads the list.
    QorRemasterOriginal2d *loader = (QorRemasterOriginal2d *)calloc(1, sizeof(QorRemasterOriginal2d));
    if (loader) loader->vfs = vfs;
    return loader;
}

// The DAT entries lie inside the loader's own block, so one free releases them; the file system
// stays with the caller. Null is accepted, as free accepts it.
void QorRemasterOriginal2d_Destroy(QorRemasterOriginal2d *loader) { free(loader); }

// The game names its files with backslashes and in any case: the name as given is tried first,
// then in upper case. 0 read, 1 not found, 2 read failure.
static int read_game_file(QorRemasterOriginal2d *loader, int root, const char *name, uint8_t **out_data,
                          uint64_t *out_size)
{
    *out_data = nullptr;
    *out_size = 0;
    char path[QOR_ORIGINAL_2D_PATH_BYTES];
    snprintf(path, sizeof path, "%s", name ? name : "");
    for (char *c = path; *c; ++c)
        if (*c == '\\') *c = '/';
    if (!path[0]) return QOR_ORIGINAL_2D_NOT_FOUND;
    // Two spellings are tried in all: "Menu\a.cbm" is looked up as "Menu/a.cbm", then as
    // "MENU/A.CBM".
    if (!KelvoVfs_Exists(loader->vfs, root, path)) {
        for (char *c = path; *c; ++c) *c = (char)toupper((unsigned char)*c);
        if (!KelvoVfs_Exists(loader->vfs, root, path)) return QOR_ORIGINAL_2D_NOT_FOUND;
    }
    // Read into a local pointer, so that *out_data stays null after a failed read and callers that
    // return early have nothing to free. After a success the caller owns the block and releases it
    // with free.
    void *data = nullptr;
    if (!KelvoVfs_ReadAll(loader->vfs, root, path, QOR_ORIGINAL_2D_FILE_LIMIT, &data, out_size))
        return QOR_ORIGINAL_2D_FAILED;
    *out_data = (uint8_t *)data;
    return QOR_ORIGINAL_2D_OK;
}

static int fail(char *error, size_t error_size, int result, const char *format, ...)
    __attribute__((format(__printf__, 4, 5)));
// Writes the reason and hands result back, so a caller can report and return in one statement. A
// null or zero-sized buffer loses the text but not the result; a long text is cut to the buffer.
static int fail(char *error, size_t error_size, int result, const char *format, ...)
{
    if (error && error_size) {
        va_list args;
        va_start(args, format);
        vsnprintf(error, error_size, format, args);
        va_end(args);
    }
    return result;
}

static int add_dat(QorRemasterOriginal2d *loader, const char *name, char *error, size_t error_size)
{
    // The first free slot is filled here but counts only once dat_count moves past it at the end,
    // so a DAT that fails leaves no half-filled entry in the index. The caller has checked that a
    // slot is free.
    QorRemasterOriginal2dDat *dat = &loader->dats[loader->dat_count];
    memset(dat, 0, sizeof *dat);
    snprintf(dat->path, sizeof dat->path, "%s", name);
    uint8_t *data = nullptr;
    uint64_t size = 0;
    if (read_game_file(loader, KELVO_VFS_ROOT_GAME_DATA, name, &data, &size) != QOR_ORIGINAL_2D_OK)
        return fail(error, error_size, 0, "listed DAT unavailable: %s", name);
    char reason[256] = "";
    int count = 0;
    // Only the group ids are kept; the DAT's bytes are freed at once and read again when a group
    // is asked for.
    int ok = Qor2d_DatListGroups(data, (size_t)size, dat->group_ids, QOR_ORIGINAL_2D_MAX_DAT_GROUPS, &count, reason,
                                 sizeof reason);
    free(data);
    if (!ok) return fail(error, error_size, 0, "%s: %s", name, reason);
    dat->group_count = count;
    loader->dat_count++;
    return 1;
}

// Lines end at CR or LF; a line too long for a path is no name of a DAT.
static int parse_dat_list(QorRemasterOriginal2d *loader, const uint8_t *text, size_t size, char *error,
                          size_t error_size)
{
    size_t at = 0;
    while (at < size) {
        while (at < size && (text[at] == '\r' || text[at] == '\n')) ++at;
        if (at >= size) break;
        size_t end = at;
        while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
        size_t length = end - at;
        const uint8_t *line = text + at;
        // Moved on before the length test, since the continue below would otherwise meet the same
        // long line forever.
        at = end;
        if (length > QOR_ORIGINAL_2D_PATH_BYTES - 1) continue;
        // Tested before add_dat writes to dats[dat_count]: with 64 entries in place, one more name
        // fails the whole list.
        if (loader->dat_count >= QOR_ORIGINAL_2D_MAX_DATS)
            return fail(error, error_size, 0, "RESDATA.TXT exceeds DAT file capacity");
        char name[QOR_ORIGINAL_2D_PATH_BYTES];
        memcpy(name, line, length);
        name[length] = 0;
        if (!add_dat(loader, name, error, error_size)) return 0;
    }
    if (loader->dat_count == 0) return fail(error, error_size, 0, "RESDATA.TXT contains no DAT files");
    return 1;
}

// Read once per loader once it was read whole; a list that failed is read again at the next
// request, so a missing list keeps reporting itself rather than an empty one.
static int load_dat_list(QorRemasterOriginal2d *loader, char *error, size_t error_size)
{
    if (loader->dat_list_loaded) return QOR_ORIGINAL_2D_OK;
    loader->dat_count = 0;
    uint8_t *text = nullptr;
    uint64_t size = 0;
    int read = read_game_file(loader, KELVO_VFS_ROOT_GAME_DATA, "RESDATA.TXT", &text, &size);
    if (read != QOR_ORIGINAL_2D_OK)
        return fail(error, error_size, read, "RESDATA.TXT %s",
                    read == QOR_ORIGINAL_2D_NOT_FOUND ? "not found" : "read failed");
    int ok = parse_dat_list(loader, text, (size_t)size, error, error_size);
    free(text);
    // One unreadable DAT fails the list as a whole, and the entries added before it are dropped,
    // so the next request starts from the first slot again.
    if (!ok) {
        loader->dat_count = 0;
        return QOR_ORIGINAL_2D_FAILED;
    }
    loader->dat_list_loaded = 1;
    return QOR_ORIGINAL_2D_OK;
}

static int dat_lists_group(const QorRemasterOriginal2dDat *dat, int16_t id)
{
    for (int32_t i = 0; i < dat->group_count; ++i)
        if (dat->group_ids[i] == id) return 1;
    return 0;
}

int QorRemasterOriginal2d_LoadDatGroup(QorRemasterOriginal2d *loader, int32_t group_id, Qor2dFrameSet *out, char *error,
                                       size_t error_size)
{
    if (error && error_size) error[0] = 0;
    if (!loader || !out) return fail(error, error_size, QOR_ORIGINAL_2D_FAILED, "invalid DAT group request");
    if (group_id < 0 || group_id > 65535)
        return fail(error, error_size, QOR_ORIGINAL_2D_FAILED, "DAT group %d is out of range", (int)group_id);
    int listed = load_dat_list(loader, error, error_size);
    if (listed != QOR_ORIGINAL_2D_OK) return listed;
    // The index stores ids as signed 16-bit values, so the id is wrapped the same way before it is
    // compared: 40000 becomes -25536.
    const int16_t id = (int16_t)(uint16_t)group_id;
    // The loop does not stop at the first match: a group may be spread over several DATs, and its
    // frames are appended in the order the list names them.
    for (int32_t d = 0; d < loader->dat_count; ++d) {
        const QorRemasterOriginal2dDat *dat = &loader->dats[d];
        if (!dat_lists_group(dat, id)) continue;
        uint8_t *data = nullptr;
        uint64_t size = 0;
        if (read_game_file(loader, KELVO_VFS_ROOT_GAME_DATA, dat->path, &data, &size) != QOR_ORIGINAL_2D_OK) {
            Qor2dFrameSet_Free(out);
            return fail(error, error_size, QOR_ORIGINAL_2D_FAILED, "DAT group %d source unavailable: %s", (int)group_id,
                        dat->path);
        }
        char reason[256] = "";
        int ok = Qor2d_DatAppendGroup(data, (size_t)size, id, out, reason, sizeof reason);
        free(data);
        if (!ok) {
            Qor2dFrameSet_Free(out);
            return fail(error, error_size, QOR_ORIGINAL_2D_FAILED, "%s: %s", dat->path, reason);
        }
    }
    // This tests the whole frame set, so out has to be empty at the start: frames already in it
    // would hide a missing group.
    if (out->count == 0)
        return fail(error, error_size, QOR_ORIGINAL_2D_NOT_FOUND, "DAT group %d not found", (int)group_id);
    return QOR_ORIGINAL_2D_OK;
}

// The file's extension replaced by ".cbm", or ".cbm" appended when its last component has none.
static void cbm_name(const char *source, char *out, size_t out_size)
{
    // Scans back from the end to the first dot or separator. "art/menu.bmp" has its dot at index 8
    // and gives "art/menu.cbm"; "art.v2/menu" meets the slash first, keeps its full length and
    // gives "art.v2/menu.cbm".
    size_t length = strlen(source);
    size_t cut = length;
    for (size_t i = length; i > 0; --i) {
        char c = source[i - 1];
        if (c == '/' || c == '\\') break;
        if (c == '.') {
            cut = i - 1;
            break;
        }
    }
    snprintf(out, out_size, "%.*s.cbm", (int)cut, source);
}

static int extension_is_flc(const char *path)
{
    const char *dot = strrchr(path, '.');
    const char *slash = strrchr(path, '/');
    const char *backslash = strrchr(path, '\\');
    // A dot before the last separator belongs to a directory, as in "a.flc/b", and starts no
    // extension.
    if (!dot || (slash && slash > dot) || (backslash && backslash > dot)) return 0;
    return KelvoVfs_CompareNoCase(dot, ".flc") == 0;
}

int QorRemasterOriginal2d_LoadFrontend(QorRemasterOriginal2d *loader, const char *source_path, Qor2dFrameSet *out,
                                       char *error, size_t error_size)
{
    if (error && error_size) error[0] = 0;
    if (!loader || !source_path || !out)
        return fail(error, error_size, QOR_ORIGINAL_2D_FAILED, "invalid frontend file request");
    char cbm[QOR_ORIGINAL_2D_PATH_BYTES];
    cbm_name(source_path, cbm, sizeof cbm);
    uint8_t *data = nullptr;
    uint64_t size = 0;
    // A CBM under the user root takes precedence over one in the game data. Only "not found" moves
    // on to the next place; a file that exists but cannot be read ends the search with a failure.
    int read = read_game_file(loader, KELVO_VFS_ROOT_USER, cbm, &data, &size);
    if (read == QOR_ORIGINAL_2D_NOT_FOUND) read = read_game_file(loader, KELVO_VFS_ROOT_GAME_DATA, cbm, &data, &size);
    int ok = 0;
    const char *decoded = cbm;
    char reason[256] = "";
    if (read == QOR_ORIGINAL_2D_OK) {
        ok = Qor2d_DecodeCbm(data, (size_t)size, out, reason, sizeof reason);
    } else if (read == QOR_ORIGINAL_2D_NOT_FOUND) {
        // With no CBM in either root, the named file itself is read, from the game data only;
        // whatever does not end in .flc is decoded as a BMP.
        decoded = source_path;
        read = read_game_file(loader, KELVO_VFS_ROOT_GAME_DATA, source_path, &data, &size);
        if (read != QOR_ORIGINAL_2D_OK)
            return fail(error, error_size, read, "original frontend file %s: %s",
                        read == QOR_ORIGINAL_2D_NOT_FOUND ? "not found" : "read failed", source_path);
        ok = extension_is_flc(source_path) ? Qor2d_DecodeFlc(data, (size_t)size, out, reason, sizeof reason)
                                           : Qor2d_DecodeBmp(data, (size_t)size, out, reason, sizeof reason);
    } else {
        return fail(error, error_size, read, "original frontend file %s: %s", "read failed", cbm);
    }
    free(data);
    if (!ok) {
        Qor2dFrameSet_Free(out);
        return fail(error, error_size, QOR_ORIGINAL_2D_FAILED, "%s: %s", decoded, reason);
    }
    return QOR_ORIGINAL_2D_OK;
}

int QorRemasterOriginal2d_LoadFrontendFont(QorRemasterOriginal2d *loader, int32_t font_id, Qor2dFontAtlas *out,
                                           char *error, size_t error_size)
{
    if (error && error_size) error[0] = 0;
    if (!loader || !out) return fail(error, error_size, QOR_ORIGINAL_2D_FAILED, "invalid frontend font request");
    if (font_id < 1 || font_id > 255)
        return fail(error, error_size, QOR_ORIGINAL_2D_FAILED, "frontend font %d is out of range", (int)font_id);
    char name[32];
    snprintf(name, sizeof name, "TIMES%d.ABP", (int)font_id);
    uint8_t *data = nullptr;
    uint64_t size = 0;
    int read = read_game_file(loader, KELVO_VFS_ROOT_GAME_DATA, name, &data, &size);
    if (read != QOR_ORIGINAL_2D_OK)
        return fail(error, error_size, read, "frontend font %d %s", (int)font_id,
                    read == QOR_ORIGINAL_2D_NOT_FOUND ? "not found" : "read failed");
    char reason[256] = "";
    int ok = Qor2d_DecodeAbpFont(data, (size_t)size, out, reason, sizeof reason);
    free(data);
    if (!ok) {
        Qor2dFontAtlas_Free(out);
        return fail(error, error_size, QOR_ORIGINAL_2D_FAILED, "%s: %s", name, reason);
    }
    return QOR_ORIGINAL_2D_OK;
}
