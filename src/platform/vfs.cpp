/*
 * Turns a root number and a relative path into a host file, or into an entry of a disc image
 * mounted on that root. A call checks its root, goes to the disc operations if an image is
 * mounted, and otherwise joins the path to the root's folder. On a root marked case-insensitive,
 * names that fail as spelled are looked up component by component in sorted folder listings,
 * cached per root. Calls here that change a folder's entries, or a root itself, drop that cache,
 * since later lookups trust it. Whole-file saves go through a temporary file, a sync and a rename,
 * in that order.
 */
#include "platform/vfs.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_stdinc.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/vfs_iso9660.h"

#define VFS_PATH_MAX 1024  // host paths hold at most 1,023 characters

static const KelvoVfsDiscOps *disc_ops = &g_kelvoIso9660DiscOps;

// The table is kept by pointer and shared by every KelvoVfs. Images already mounted are read and
// destroyed through whichever table is set at that time, so it has to be one that understands
// them.
void KelvoVfs_SetDiscOps(const KelvoVfsDiscOps *ops) { disc_ops = ops; }

// ---- Roots ----------------------------------------------------------------------------------

static char *root_field(KelvoVfs *vfs, int root)
{
    switch (root) {
        case KELVO_VFS_ROOT_GAME_DATA:
            return vfs->asset_root;
        case KELVO_VFS_ROOT_USER:
            return vfs->user_root;
        case KELVO_VFS_ROOT_SPARE:
            return vfs->spare_root;
        case KELVO_VFS_ROOT_RESOURCES:
            return vfs->resource_root;
        default:
            return nullptr;
    }
}

// Must pass before a root indexes case_insensitive, dir_cache or disc_image.
static int valid_root(int root) { return root >= 0 && root < KELVO_VFS_ROOT_COUNT; }

static void forward_slashes(char *text)
{
    for (char *p = text; *p; ++p)
        if (*p == '\\') *p = '/';
}

static int is_separator(char c) { return c == '/' || c == '\\'; }

// Expects a root that root_field knows and a folder shorter than VFS_PATH_MAX; the callers check
// both. Stored roots use forward slashes on every platform, which later joins and folder splitting
// rely on.
static void store_root(KelvoVfs *vfs, int root, const char *folder)
{
    char *field = root_field(vfs, root);
    Kelvo_CopyString(field, VFS_PATH_MAX, folder);
    forward_slashes(field);
}

// Frees the names as well, so entries obtained from find_entry are dangling after this call.
static void drop_cache(KelvoVfs *vfs, int root)
{
    KelvoVfsDirCache *c = vfs->dir_cache[root];
    while (c) {
        KelvoVfsDirCache *next = c->next;
        for (uint64_t i = 0; i < c->count; ++i) SDL_free(c->entries[i].name);
        SDL_free(c->entries);
        SDL_free(c->directory);
        SDL_free(c);
        c = next;
    }
    vfs->dir_cache[root] = nullptr;
}

static void unmount_disc(KelvoVfs *vfs, int root)
{
    if (vfs->disc_image[root] && disc_ops && disc_ops->destroy) disc_ops->destroy(vfs->disc_image[root]);
    vfs->disc_image[root] = nullptr;
}

static void store_current_directory(KelvoVfs *vfs, int root)
{
    char *cwd = SDL_GetCurrentDirectory();
    // A directory that cannot be read, is empty or does not fit becomes ".", so the root still has
    // a usable folder.
    store_root(vfs, root, cwd && cwd[0] && strlen(cwd) < VFS_PATH_MAX ? cwd : ".");
    SDL_free(cwd);
}

static void store_root_or_current(KelvoVfs *vfs, int root, const char *folder)
{
    if (folder && folder[0] && strlen(folder) < VFS_PATH_MAX)
        store_root(vfs, root, folder);
    else
        store_current_directory(vfs, root);
}

// Fills a record whose memory the caller owns. The caches and images are zeroed without being
// freed, so a record already in use must go through KelvoVfs_DeinitInternal first.
int KelvoVfs_Init(KelvoVfs *vfs, const KelvoVfsDesc *desc)
{
    if (!vfs) return 0;
    memset(vfs->case_insensitive, 0, sizeof vfs->case_insensitive);
    memset(vfs->dir_cache, 0, sizeof vfs->dir_cache);
    memset(vfs->disc_image, 0, sizeof vfs->disc_image);
    KelvoVfsDesc d = desc ? *desc : KelvoVfsDesc{};
    store_root_or_current(vfs, KELVO_VFS_ROOT_GAME_DATA, d.asset_root);
    store_root_or_current(vfs, KELVO_VFS_ROOT_RESOURCES, d.resource_root);
    if (d.user_root) {
        store_root_or_current(vfs, KELVO_VFS_ROOT_USER, d.user_root);
    } else {
        char *pref = SDL_GetPrefPath(d.organisation ? d.organisation : "kelvo",
                                     d.application_name ? d.application_name : "kelvo");
        // Should SDL give no preference path, `pref` is null and the user root falls back to the
        // current directory.
        store_root_or_current(vfs, KELVO_VFS_ROOT_USER, pref);
        SDL_free(pref);
    }
    if (d.spare_root)
        store_root_or_current(vfs, KELVO_VFS_ROOT_SPARE, d.spare_root);
    else
        store_root(vfs, KELVO_VFS_ROOT_SPARE, vfs->user_root);
    // The spare root, when not described, has by now copied the user root, which is why the user
    // root is settled before it.
    return 1;
}

KelvoVfs *KelvoVfs_Create(const KelvoVfsDesc *desc)
{
    KelvoVfs *vfs = (KelvoVfs *)SDL_calloc(1, sizeof *vfs);
    if (!vfs) return nullptr;
    KelvoVfs_Init(vfs, desc);
    return vfs;
}

// Releases what the record holds but not the record itself, and leaves the root folders' text in
// place. KelvoVfs_Destroy adds the final free for records made by KelvoVfs_Create.
void KelvoVfs_DeinitInternal(KelvoVfs *vfs)
{
    if (!vfs) return;
    for (int i = 0; i < KELVO_VFS_ROOT_COUNT; ++i) {
        drop_cache(vfs, i);
        unmount_disc(vfs, i);
        vfs->case_insensitive[i] = 0;
    }
}

void KelvoVfs_Destroy(KelvoVfs *vfs)
{
    if (!vfs) return;
    KelvoVfs_DeinitInternal(vfs);
    SDL_free(vfs);
}

static int settable_root(int root) { return root == KELVO_VFS_ROOT_GAME_DATA || root == KELVO_VFS_ROOT_RESOURCES; }

int KelvoVfs_SetRoot(KelvoVfs *vfs, int root, const char *folder)
{
    if (!vfs || !settable_root(root) || !folder || !folder[0] || strlen(folder) >= VFS_PATH_MAX) return 0;
    store_root(vfs, root, folder);
    // The cached listings and a mounted image belong to the old root; either would otherwise
    // answer for the new folder.
    drop_cache(vfs, root);
    unmount_disc(vfs, root);
    return 1;
}

int KelvoVfs_SetDiscRoot(KelvoVfs *vfs, int root, const char *image_path)
{
    if (!vfs || !settable_root(root) || !image_path || !image_path[0] || strlen(image_path) >= VFS_PATH_MAX) return 0;
    if (!disc_ops || !disc_ops->open) {
        SDL_SetError("disc images are not supported");
        return 0;
    }
    // The new image is opened before the old state is released, so a failed open leaves the root
    // as it was.
    KelvoDiscImage *image = disc_ops->open(image_path);
    if (!image) return 0;
    drop_cache(vfs, root);
    unmount_disc(vfs, root);
    vfs->disc_image[root] = image;
    // While an image is mounted, the root's text is the path of the image file, not a folder.
    // Open, Stat and Glob therefore test disc_image before they join paths.
    store_root(vfs, root, image_path);
    return 1;
}

int KelvoVfs_SetRootOptions(KelvoVfs *vfs, int root, int case_insensitive)
{
    if (!vfs || !valid_root(root) || (case_insensitive != 0 && case_insensitive != 1)) return 0;
    // Setting the value it already has keeps the cache.
    if (vfs->case_insensitive[root] == case_insensitive) return 1;
    vfs->case_insensitive[root] = case_insensitive;
    drop_cache(vfs, root);
    return 1;
}

const char *KelvoVfs_GetRoot(const KelvoVfs *vfs, int root)
{
    // The cast only satisfies root_field, which serves writers too; nothing is changed here. An
    // unknown root gives null.
    return vfs ? root_field((KelvoVfs *)vfs, root) : nullptr;
}

static int case_flag(const KelvoVfs *vfs, int root) { return vfs->case_insensitive[root] & 1; }

// ---- Joining and case resolution ------------------------------------------------------------

static const char *skip_separators(const char *path)
{
    while (is_separator(*path)) ++path;
    return path;
}

// Writes the root's folder, one separator and the path, with backslashes turned into slashes:
// "/data" and "\maps\a" become "/data/maps/a". Returns 0 for a root without a folder or for a
// result that does not fit.
int KelvoVfs_JoinPath(const KelvoVfs *vfs, int root, const char *path, char *out, size_t out_size)
{
    if (!vfs || !path || !out || !valid_root(root)) return 0;
    const char *folder = root_field((KelvoVfs *)vfs, root);
    if (!folder[0]) return 0;
    // A leading separator is dropped, so "/maps" is taken as relative to the root.
    path = skip_separators(path);
    size_t flen = strlen(folder), plen = strlen(path);
    int needs_separator = !is_separator(folder[flen - 1]);
    size_t total = flen + (size_t)needs_separator + plen;
    // The total leaves out the terminator, hence >=: 1,023 characters fit in a 1,024-byte buffer
    // and 1,024 do not.
    if (total >= VFS_PATH_MAX || total >= out_size) {
        SDL_SetError("path is too long");
        return 0;
    }
    memcpy(out, folder, flen);
    if (needs_separator) out[flen] = '/';
    // The extra byte copies the terminator along with the path.
    memcpy(out + flen + needs_separator, path, plen + 1);
    forward_slashes(out);
    return 1;
}

static int host_path_info(const char *path, SDL_PathInfo *info)
{
    SDL_PathInfo local;
    return SDL_GetPathInfo(path, info ? info : &local) ? 1 : 0;
}

static int exists_exactly(const char *path) { return host_path_info(path, nullptr); }

// Folds ASCII letters only; other bytes, including those of UTF-8 sequences, must match exactly.
// The sort and the search both use this order, so a change to it affects both.
int KelvoVfs_CompareNoCase(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        int ca = (unsigned char)*a, cb = (unsigned char)*b;
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        // Equal characters that are both the terminator end the loop with 0; if one string ends
        // first, its 0 differs from the other's character and ends it too.
        if (ca != cb || !ca) return ca - cb;
    }
}

static int compare_entries(const void *a, const void *b)
{
    const KelvoVfsDirEntry *x = (const KelvoVfsDirEntry *)a, *y = (const KelvoVfsDirEntry *)b;
    int c = KelvoVfs_CompareNoCase(x->name, y->name);
    // Names that differ only in case get a fixed order, such as "A.txt" before "a.txt", and stand
    // next to each other, which the ambiguity scan needs.
    return c ? c : strcmp(x->name, y->name);
}

struct ListingBuild {
    KelvoVfsDirEntry *entries;
    uint64_t count, capacity;
    int failed;
};

// Called by SDL once per folder entry. Failure is also recorded in `failed`, and the names
// gathered so far stay in the build record for cached_listing to free.
static SDL_EnumerationResult SDLCALL collect_entry(void *userdata, const char *, const char *name)
{
    ListingBuild *b = (ListingBuild *)userdata;
    if (b->count == b->capacity) {
        // Room grows 32, 64, 128 and so on. The old array stays valid when the realloc fails, so
        // it can still be cleaned up.
        uint64_t capacity = b->capacity ? b->capacity * 2 : 32;
        void *grown = SDL_realloc(b->entries, (size_t)capacity * sizeof *b->entries);
        if (!grown) {
            b->failed = 1;
            return SDL_ENUM_FAILURE;
        }
        b->entries = (KelvoVfsDirEntry *)grown;
        b->capacity = capacity;
    }
    char *copy = SDL_strdup(name);
    if (!copy) {
        b->failed = 1;
        return SDL_ENUM_FAILURE;
    }
    // The count rises only after the name is stored, so the cleanup frees exactly the filled
    // entries.
    b->entries[b->count].name = copy;
    b->entries[b->count].ambiguous = 0;
    b->count++;
    return SDL_ENUM_CONTINUE;
}

// Returns the sorted listing of a host folder, reading it once and keeping it until drop_cache. A
// file added by another program meanwhile is not seen. The cache owns the result, and null means
// the folder could not be listed or memory ran out.
static const KelvoVfsDirCache *cached_listing(KelvoVfs *vfs, int root, const char *folder)
{
    for (const KelvoVfsDirCache *c = vfs->dir_cache[root]; c; c = c->next)
        if (strcmp(c->directory, folder) == 0) return c;

    ListingBuild b = {};
    int listed = SDL_EnumerateDirectory(folder, collect_entry, &b) && !b.failed;
    KelvoVfsDirCache *c = listed ? (KelvoVfsDirCache *)SDL_calloc(1, sizeof *c) : nullptr;
    char *directory = c ? SDL_strdup(folder) : nullptr;
    // One test covers every earlier failure: without a listing there is no cache record, and
    // without a record no directory copy. Nothing is cached then, so the next call tries again.
    if (!directory) {
        for (uint64_t i = 0; i < b.count; ++i) SDL_free(b.entries[i].name);
        SDL_free(b.entries);
        SDL_free(c);
        return nullptr;
    }
    if (b.count) qsort(b.entries, (size_t)b.count, sizeof *b.entries, compare_entries);
    // Walks runs of names equal but for case. Sorted as "A.txt", "a.txt", "b.txt", the first two
    // form a run of length 2 and are both marked; "b.txt" is left unmarked.
    for (uint64_t i = 0; i < b.count;) {
        uint64_t end = i + 1;
        while (end < b.count && KelvoVfs_CompareNoCase(b.entries[i].name, b.entries[end].name) == 0) ++end;
        if (end - i > 1) {
            for (uint64_t k = i; k < end; ++k) b.entries[k].ambiguous = 1;
            Kelvo_LogWarn("kelvo.vfs", "ambiguous case-insensitive names in '%s': '%s' and '%s'", folder,
                          b.entries[i].name, b.entries[i + 1].name);
        }
        i = end;
    }
    c->directory = directory;
    c->entries = b.entries;
    c->count = b.count;
    c->next = vfs->dir_cache[root];
    vfs->dir_cache[root] = c;
    return c;
}

// The entry equal to `name` ignoring case, or null.
static const KelvoVfsDirEntry *find_entry(const KelvoVfsDirCache *c, const char *name)
{
    // Binary search for the first entry not below `name`. In a run of ambiguous names that is the
    // run's first, and its mark stands for the whole run.
    uint64_t lo = 0, hi = c->count;
    while (lo < hi) {
        uint64_t mid = lo + (hi - lo) / 2;
        if (KelvoVfs_CompareNoCase(c->entries[mid].name, name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < c->count && KelvoVfs_CompareNoCase(c->entries[lo].name, name) == 0) return &c->entries[lo];
    return nullptr;
}

// current + separator + component into out; 0 when too long.
static int build_candidate(char *out, const char *current, const char *component, size_t component_len)
{
    size_t clen = strlen(current);
    int sep = clen > 0 && !is_separator(current[clen - 1]);
    // Refuses before writing, and leaves room for the terminator.
    if (clen + (size_t)sep + component_len >= VFS_PATH_MAX) return 0;
    memmove(out, current, clen);
    if (sep) out[clen] = '/';
    memcpy(out + clen + sep, component, component_len);
    out[clen + sep + component_len] = 0;
    return 1;
}

// Rebuilds a path with the spelling found on the host, one component at a time, starting from the
// root's folder. Works only on a root marked case-insensitive and returns 0 elsewhere. `policy`
// says how much of the end may be missing. An empty path gives the root's folder itself, without
// checking that it exists.
int Kelvo_ResolveCasePath(KelvoVfs *vfs, int root, const char *path, char *out, size_t out_size, int policy)
{
    if (!vfs || !path || !out || !valid_root(root) || !case_flag(vfs, root)) return 0;
    const char *folder = root_field(vfs, root);
    path = skip_separators(path);
    if (!folder[0] || strlen(folder) >= VFS_PATH_MAX || strlen(path) >= VFS_PATH_MAX) return 0;
    char rel[VFS_PATH_MAX];
    Kelvo_CopyString(rel, sizeof rel, path);
    forward_slashes(rel);

    char current[VFS_PATH_MAX], candidate[VFS_PATH_MAX];
    Kelvo_CopyString(current, sizeof current, folder);
    forward_slashes(current);

    const char *p = rel;
    while (*p) {
        const char *start = p;
        while (*p && *p != '/') ++p;
        size_t len = (size_t)(p - start);
        // Runs of slashes count as one, and a trailing slash does not add a component: in
        // "maps/a/" the "a" is the last.
        const char *rest = p;
        while (*rest == '/') ++rest;
        int last = *rest == 0;
        char component[VFS_PATH_MAX];
        memcpy(component, start, len);
        component[len] = 0;
        if (!build_candidate(candidate, current, component, len)) return 0;

        SDL_PathInfo info;
        // The name as given wins if the host accepts it, so a listing is read only for a component
        // that is not found.
        int found = host_path_info(candidate, &info);
        if (!found) {
            // These two do not appear in a folder listing, so there is no other spelling to look
            // for.
            if (strcmp(component, ".") == 0 || strcmp(component, "..") == 0) return 0;
            const KelvoVfsDirCache *listing = cached_listing(vfs, root, current);
            const KelvoVfsDirEntry *entry = listing ? find_entry(listing, component) : nullptr;
            if (!entry) {
                // For "SAVE/new/a.dat" with only "save" on the host, the missing part starts at
                // "new". KELVO_VFS_TAIL_MAY_BE_MISSING accepts it and yields "save/new/a.dat"
                // under the root; KELVO_VFS_LAST_MAY_BE_MISSING refuses, because "new" is not the
                // last component.
                if (!(policy == KELVO_VFS_TAIL_MAY_BE_MISSING || (policy == KELVO_VFS_LAST_MAY_BE_MISSING && last)))
                    return 0;
                // The candidate already ends in the missing component as the caller spelled it.
                // What follows cannot exist either, so it is added unchanged.
                if (!last) {
                    size_t clen = strlen(candidate);
                    int sep = !is_separator(candidate[clen - 1]);
                    if (clen + (size_t)sep + strlen(rest) >= VFS_PATH_MAX) return 0;
                    if (sep) candidate[clen++] = '/';
                    memcpy(candidate + clen, rest, strlen(rest) + 1);
                }
                if (strlen(candidate) >= out_size) return 0;
                memcpy(out, candidate, strlen(candidate) + 1);
                return 1;
            }
            // Two host names match and neither is the one asked for, so the lookup fails instead
            // of picking one.
            if (entry->ambiguous) return 0;
            if (!build_candidate(candidate, current, entry->name, strlen(entry->name))) return 0;
            // The listing may be older than the folder; a name that has since gone fails here.
            if (!host_path_info(candidate, &info)) return 0;
        }
        // More components follow, so this one has to be a folder.
        if (!last && info.type != SDL_PATHTYPE_DIRECTORY) return 0;
        memcpy(current, candidate, strlen(candidate) + 1);
        p = rest;
    }
    if (strlen(current) >= out_size) return 0;
    memcpy(out, current, strlen(current) + 1);
    return 1;
}

// The host's error text, kept across a retry so the caller sees the reason for its own name.
struct KeptError {
    // Longer messages are cut to fit.
    char text[256];
};
static void keep_error(KeptError *k) { Kelvo_CopyString(k->text, sizeof k->text, SDL_GetError()); }
static void restore_error(const KeptError *k)
{
    // Passing the text through "%s" keeps percent signs in it, such as those in a file name, from
    // being read as formats.
    if (k->text[0]) SDL_SetError("%s", k->text);
}

// ---- Files ----------------------------------------------------------------------------------

static const char *mode_text(int mode)
{
    switch (mode) {
        case KELVO_VFS_WRITE:
            return "wb";
        case KELVO_VFS_READ_UPDATE:
            // Updates in place and needs an existing file, unlike "w+b", which empties or creates
            // it. That is why mode_creates leaves this mode out.
            return "r+b";
        case KELVO_VFS_WRITE_UPDATE:
            return "w+b";
        case KELVO_VFS_APPEND:
            return "ab";
        default:
            return "rb";
    }
}

static int mode_creates(int mode)
{
    return mode == KELVO_VFS_WRITE || mode == KELVO_VFS_WRITE_UPDATE || mode == KELVO_VFS_APPEND;
}

// Takes over the stream: on success the file record owns it, and on failure it is closed here, so
// callers have nothing to clean up.
static int wrap_stream(SDL_IOStream *stream, KelvoVfsFile **out_file)
{
    KelvoVfsFile *file = (KelvoVfsFile *)SDL_calloc(1, sizeof *file);
    if (!file) {
        SDL_CloseIO(stream);
        return 0;
    }
    file->stream = stream;
    *out_file = file;
    return 1;
}

// Tries the path as given, then on a case-insensitive root once more with the host's spelling. On
// success the caller owns `*out_file` and ends it with KelvoVfs_Close; on failure it is null.
int KelvoVfs_Open(KelvoVfs *vfs, int root, const char *path, int mode, KelvoVfsFile **out_file)
{
    if (!out_file) return 0;
    *out_file = nullptr;
    if (!vfs || !path || !valid_root(root)) return 0;
    if (vfs->disc_image[root]) {
        // A mounted image can only be read, and its operations do their own case matching from the
        // flag.
        if (mode != KELVO_VFS_READ || !disc_ops || !disc_ops->open_file) return 0;
        SDL_IOStream *s = disc_ops->open_file(vfs->disc_image[root], path, case_flag(vfs, root));
        return s ? wrap_stream(s, out_file) : 0;
    }
    if (root == KELVO_VFS_ROOT_RESOURCES && mode != KELVO_VFS_READ) return 0;
    char joined[VFS_PATH_MAX];
    if (!KelvoVfs_JoinPath(vfs, root, path, joined, sizeof joined)) return 0;
    const char *text = mode_text(mode);
    SDL_IOStream *stream = SDL_IOFromFile(joined, text);
    if (!stream) {
        if (!case_flag(vfs, root)) return 0;
        KeptError kept;
        keep_error(&kept);
        char resolved[VFS_PATH_MAX];
        // If the file exists as named, the open failed for another reason and a different spelling
        // would not help. Otherwise a creating mode may lack the file itself, but its folders must
        // be found.
        if (exists_exactly(joined) ||
            !Kelvo_ResolveCasePath(vfs, root, path, resolved, sizeof resolved,
                                   mode_creates(mode) ? KELVO_VFS_LAST_MAY_BE_MISSING : KELVO_VFS_ALL_MUST_EXIST)) {
            restore_error(&kept);
            return 0;
        }
        stream = SDL_IOFromFile(resolved, text);
        if (!stream) return 0;
    }
    // A write-mode open may have created a file that a cached listing does not show.
    if (mode != KELVO_VFS_READ) drop_cache(vfs, root);
    return wrap_stream(stream, out_file);
}

// Returns 1 only if all `size` bytes arrived. At the end of a file the result is 0 while
// `*out_count` still tells how many bytes were read, so callers that accept short reads must look
// there. A size of 0 succeeds, even with a null buffer.
int KelvoVfs_Read(KelvoVfsFile *file, void *buffer, uint64_t size, uint64_t *out_count)
{
    if (out_count) *out_count = 0;
    if (!file || !file->stream || (!buffer && size)) return 0;
    size_t n = size ? SDL_ReadIO(file->stream, buffer, (size_t)size) : 0;
    if (out_count) *out_count = n;
    return n == size;
}

int KelvoVfs_Write(KelvoVfsFile *file, const void *data, uint64_t size, uint64_t *out_count)
{
    if (out_count) *out_count = 0;
    if (!file || !file->stream || (!data && size)) return 0;
    size_t n = size ? SDL_WriteIO(file->stream, data, (size_t)size) : 0;
    if (out_count) *out_count = n;
    // A short write counts as failure; `*out_count` holds what was accepted.
    return n == size;
}

int KelvoVfs_Seek(KelvoVfsFile *file, int64_t offset, int whence)
{
    if (!file || !file->stream || whence < 0 || whence > 2) return 0;
    static const SDL_IOWhence whences[3] = {SDL_IO_SEEK_SET, SDL_IO_SEEK_CUR, SDL_IO_SEEK_END};
    // A place before the start fails on every system: SDL's Windows streams let a backward seek
    // through, so the target is checked here.
    if (offset < 0) {
        // Finds what a negative offset is measured from. At position 10, an offset of -11 from the
        // current place gives -1 and is refused; -10 gives 0 and passes. A position or size that
        // cannot be read, -1, is refused too.
        int64_t base = whence == 0 ? 0 : whence == 1 ? SDL_TellIO(file->stream) : KelvoVfs_GetSize(file);
        if (base < 0 || base + offset < 0) return 0;
    }
    return SDL_SeekIO(file->stream, offset, whences[whence]) >= 0;
}

int64_t KelvoVfs_Tell(KelvoVfsFile *file)
{
    if (!file || !file->stream) return -1;
    return SDL_TellIO(file->stream);
}

int64_t KelvoVfs_GetSize(KelvoVfsFile *file)
{
    if (!file || !file->stream) return -1;
    int64_t size = SDL_GetIOSize(file->stream);
    if (size >= 0) return size;
    // The stream does not report a size, so it is measured by seeking to the end and then back.
    int64_t here = SDL_TellIO(file->stream);
    if (here < 0) return -1;
    int64_t end = SDL_SeekIO(file->stream, 0, SDL_IO_SEEK_END);
    // If the old position cannot be restored, the size is withheld, since the caller's next read
    // would start in the wrong place.
    if (SDL_SeekIO(file->stream, here, SDL_IO_SEEK_SET) < 0) return -1;
    return end;
}

// Reads a line with its "\n", turning "\r\n" into "\n". Returns 0 when nothing is left to read; a
// last line without a newline is still returned.
int KelvoVfs_ReadLine(KelvoVfsFile *file, char *buffer, uint64_t capacity)
{
    if (!buffer || capacity == 0) return 0;
    buffer[0] = 0;
    if (capacity == 1 || !file || !file->stream) return 0;
    uint64_t used = 0;
    // Keeps one byte for the terminator. A longer line comes back in pieces: "abcdef\n" with
    // capacity 4 gives "abc", "def" and then "\n".
    while (used < capacity - 1) {
        char c;
        if (SDL_ReadIO(file->stream, &c, 1) != 1) break;
        if (c == '\n') {
            if (used > 0 && buffer[used - 1] == '\r')
                buffer[used - 1] = '\n';
            else
                buffer[used++] = '\n';
            buffer[used] = 0;
            return 1;
        }
        buffer[used++] = c;
    }
    buffer[used] = 0;
    return used > 0;
}

int KelvoVfs_Flush(KelvoVfsFile *file)
{
    if (!file || !file->stream) return 0;
    return SDL_FlushIO(file->stream) ? 1 : 0;
}

// Frees the record even when closing fails, so the pointer is gone either way. Data still buffered
// may be written only now, so after writing a 0 here means the file may be incomplete.
int KelvoVfs_Close(KelvoVfsFile *file)
{
    if (!file) return 0;
    int ok = file->stream ? (SDL_CloseIO(file->stream) ? 1 : 0) : 1;
    SDL_free(file);
    return ok;
}

// Reads a whole file into a malloc block that the caller releases with free, not SDL_free. A
// `max_size` of 0 means no limit. An empty file counts as a failure, so a result of 1 comes with
// at least one byte.
int KelvoVfs_ReadAll(KelvoVfs *vfs, int root, const char *path, uint64_t max_size, void **out_data, uint64_t *out_size)
{
    if (out_data) *out_data = nullptr;
    if (out_size) *out_size = 0;
    if (!out_data || !out_size) return 0;
    KelvoVfsFile *file = nullptr;
    if (!KelvoVfs_Open(vfs, root, path, KELVO_VFS_READ, &file)) return 0;
    int64_t size = KelvoVfs_GetSize(file);
    void *data = nullptr;
    int ok = size > 0 && (max_size == 0 || (uint64_t)size <= max_size);
    if (!ok && size == 0) SDL_SetError("file is empty");
    if (!ok && size > 0) SDL_SetError("file is larger than %llu bytes", (unsigned long long)max_size);
    if (ok) {
        data = malloc((size_t)size);
        // A file that yields fewer bytes than its size said fails as a whole.
        ok = data && KelvoVfs_Read(file, data, (uint64_t)size, nullptr);
    }
    KelvoVfs_Close(file);
    if (!ok) {
        free(data);
        return 0;
    }
    *out_data = data;
    *out_size = (uint64_t)size;
    return 1;
}

char *KelvoVfs_ReadAllText(KelvoVfs *vfs, int root, const char *path, uint64_t max_size)
{
    void *data = nullptr;
    uint64_t size = 0;
    if (!KelvoVfs_ReadAll(vfs, root, path, max_size, &data, &size)) return nullptr;
    // Adds one byte for the terminator. ReadAll's block comes from malloc, so realloc may resize
    // it, and when that fails the old block still has to be freed.
    char *text = (char *)realloc(data, (size_t)size + 1);
    if (!text) {
        free(data);
        return nullptr;
    }
    text[size] = 0;
    return text;
}

// Cuts lines out of the text in place, so the buffer must be writable and the returned lines live
// inside it. Blank and comment-only lines come back as "", not null; null means the text is used
// up.
char *KelvoVfs_NextTextLine(char **next)
{
    char *cur = *next;
    if (!cur || !*cur) return nullptr;
    char *end = strchr(cur, '\n');
    // Ends this line at its newline and steps past it. Without a newline `end` is null, and
    // storing it makes the next call return null.
    if (end) *end++ = 0;
    *next = end;
    // Cuts at the first carriage return or '#': "speed=3 # fast\r" becomes "speed=3 ", with its
    // trailing space kept.
    cur[strcspn(cur, "\r#")] = 0;
    return cur;
}

// Writes path + ".tmp" beside the target and then moves it into place with KelvoVfs_Replace, so
// the target is not touched until the new data is complete. Sharing the folder lets the move be a
// plain rename.
int KelvoVfs_WriteAllAtomic(KelvoVfs *vfs, int root, const char *path, const void *data, uint64_t size)
{
    if (!vfs || !path || !path[0] || root == KELVO_VFS_ROOT_RESOURCES || (!data && size)) return 0;
    char temporary[VFS_PATH_MAX];
    size_t len = strlen(path);
    // ".tmp" adds 4 characters, and the 5 bytes copied below include its terminator.
    if (len + 4 >= sizeof temporary) return 0;
    memcpy(temporary, path, len);
    memcpy(temporary + len, ".tmp", 5);

    KelvoVfsFile *file = nullptr;
    if (!KelvoVfs_Open(vfs, root, temporary, KELVO_VFS_WRITE, &file)) return 0;
    int ok = KelvoVfs_Write(file, data, size, nullptr) && KelvoVfs_Flush(file);
    // The close stands first in the condition so that it runs even after a failed write.
    ok = KelvoVfs_Close(file) && ok;
    if (ok && KelvoVfs_Replace(vfs, root, temporary, path)) return 1;
    KeptError kept;
    // Removing the temporary file may set an error of its own; the caller should see why the save
    // failed.
    keep_error(&kept);
    KelvoVfs_Remove(vfs, root, temporary);
    restore_error(&kept);
    return 0;
}

// ---- Paths ----------------------------------------------------------------------------------

int KelvoVfs_Stat(KelvoVfs *vfs, int root, const char *path, KelvoVfsStat *out_stat)
{
    if (!vfs || !path || !out_stat || !valid_root(root)) return 0;
    // Cleared before the lookup, so a path that is not found leaves exists at 0.
    memset(out_stat, 0, sizeof *out_stat);
    if (vfs->disc_image[root])
        return disc_ops && disc_ops->stat ? disc_ops->stat(vfs->disc_image[root], path, case_flag(vfs, root), out_stat)
                                          : 0;
    char joined[VFS_PATH_MAX];
    if (!KelvoVfs_JoinPath(vfs, root, path, joined, sizeof joined)) return 0;
    SDL_PathInfo info;
    if (!host_path_info(joined, &info)) {
        char resolved[VFS_PATH_MAX];
        // On a root that is not case-insensitive the resolver returns 0 at once, so the first miss
        // is final there.
        if (!Kelvo_ResolveCasePath(vfs, root, path, resolved, sizeof resolved, KELVO_VFS_ALL_MUST_EXIST) ||
            !host_path_info(resolved, &info))
            return 0;
    }
    out_stat->size = info.size;
    out_stat->exists = 1;
    out_stat->is_folder = info.type == SDL_PATHTYPE_DIRECTORY;
    return 1;
}

int KelvoVfs_Exists(KelvoVfs *vfs, int root, const char *path)
{
    KelvoVfsStat st;
    return KelvoVfs_Stat(vfs, root, path, &st) && st.exists;
}

// Roots that accept changes: not the resources, not a mounted image.
static int changeable_root(const KelvoVfs *vfs, int root)
{
    return vfs && valid_root(root) && root != KELVO_VFS_ROOT_RESOURCES && !vfs->disc_image[root];
}

int KelvoVfs_CreateDirectory(KelvoVfs *vfs, int root, const char *path)
{
    // A path of nothing but separators would name the root itself and is refused.
    if (!changeable_root(vfs, root) || !path || !skip_separators(path)[0]) return 0;
    char target[VFS_PATH_MAX];
    if (case_flag(vfs, root)) {
        // Here the spelling is resolved first, not after a failure: SDL_CreateDirectory makes
        // missing parents, so "SAVE/new" would otherwise create a second "SAVE" beside an existing
        // "save".
        if (!Kelvo_ResolveCasePath(vfs, root, path, target, sizeof target, KELVO_VFS_TAIL_MAY_BE_MISSING)) return 0;
    } else if (!KelvoVfs_JoinPath(vfs, root, path, target, sizeof target)) {
        return 0;
    }
    if (!SDL_CreateDirectory(target)) return 0;
    drop_cache(vfs, root);
    return 1;
}

// The joined path, or its resolved spelling when it does not exist as named.
static int existing_spelling(KelvoVfs *vfs, int root, const char *path, char *out, int *out_exact)
{
    // When the name is found in no spelling, the function returns 0 but `out` still holds the
    // joined path and `*out_exact` is 0.
    if (!KelvoVfs_JoinPath(vfs, root, path, out, VFS_PATH_MAX)) return 0;
    *out_exact = exists_exactly(out);
    if (!*out_exact) {
        char resolved[VFS_PATH_MAX];
        if (!Kelvo_ResolveCasePath(vfs, root, path, resolved, sizeof resolved, KELVO_VFS_ALL_MUST_EXIST)) return 0;
        memcpy(out, resolved, strlen(resolved) + 1);
    }
    return 1;
}

int KelvoVfs_Remove(KelvoVfs *vfs, int root, const char *path)
{
    if (!changeable_root(vfs, root) || !path) return 0;
    char target[VFS_PATH_MAX];
    int exact = 0;
    // A name that is not found is still passed to SDL as joined, so SDL decides the result and
    // sets the error.
    if (!existing_spelling(vfs, root, path, target, &exact) &&
        !KelvoVfs_JoinPath(vfs, root, path, target, sizeof target))
        return 0;
    if (!SDL_RemovePath(target)) return 0;
    drop_cache(vfs, root);
    return 1;
}

// ---- Replacing a file so that a power cut leaves the old one or the new one --------------

static KelvoVfsReplaceCounts g_replaceCounts;
// How many coming KelvoVfs_Replace calls fail on purpose; each planted failure uses up one.
static int g_replaceFailures;

void KelvoVfs_GetReplaceCounts(KelvoVfsReplaceCounts *out)
{
    if (out) *out = g_replaceCounts;
}

void KelvoVfs_FailNextReplacements(int count) { g_replaceFailures = count > 0 ? count : 0; }

#if defined(_WIN32)
static int host_wide(const char *path, wchar_t *out, int capacity)
{
    // The length of -1 converts the terminator too. Malformed UTF-8 fails instead of being
    // altered, which would name a different file.
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, out, capacity) > 0;
}

// The data written through the C runtime still sits in the system's cache until flushed.
static int host_sync_file(const char *path)
{
    wchar_t wide[VFS_PATH_MAX];
    // SDL_SetError returns false, so returning its result reports the error and gives 0 in one
    // step, here and in the functions below.
    if (!host_wide(path, wide, VFS_PATH_MAX)) return SDL_SetError("could not sync %s: bad name", path);
    // FlushFileBuffers needs a handle with write access, though nothing is written through it.
    HANDLE h =
        CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return SDL_SetError("could not open %s to sync it", path);
    const BOOL ok = FlushFileBuffers(h);
    CloseHandle(h);
    return ok ? 1 : SDL_SetError("could not sync %s", path);
}

static int host_rename(const char *source, const char *target, int durable)
{
    if (!durable) return SDL_RenamePath(source, target);
    wchar_t from[VFS_PATH_MAX], to[VFS_PATH_MAX];
    if (!host_wide(source, from, VFS_PATH_MAX) || !host_wide(target, to, VFS_PATH_MAX))
        return SDL_SetError("could not rename %s: bad name", source);
    // Write-through: the move has reached the disc when the call returns.
    if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 1;
    return SDL_SetError("could not rename %s to %s (error %lu)", source, target, (unsigned long)GetLastError());
}

// The write-through move already carries the folder's entry to the disc.
static int host_sync_folder_of(const char *) { return 1; }
#else
static int host_sync_file(const char *path)
{
    // fsync accepts a read-only descriptor, so the file does not have to be opened for writing.
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SDL_SetError("could not open %s to sync it: %s", path, strerror(errno));
    const int ok = fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    const int err = errno;
    close(fd);
    return ok ? 1 : SDL_SetError("could not sync %s: %s", path, strerror(err));
}

// The durable flag has no work here: on this side the folder sync after the rename makes it last.
static int host_rename(const char *source, const char *target, int) { return SDL_RenamePath(source, target); }

// The rename lives in the folder's entries: synced, it survives a power cut too.
static int host_sync_folder_of(const char *path)
{
    char folder[VFS_PATH_MAX];
    const char *slash = strrchr(path, '/');
    // "dir/a" gives the folder "dir". With a length of 0, "/a" means "/" and a bare "a" means ".".
    const size_t len = slash ? (size_t)(slash - path) : 0;
    if (len + 1 >= sizeof folder) return SDL_SetError("could not sync the folder of %s: path too long", path);
    if (len == 0) {
        memcpy(folder, slash ? "/" : ".", 2);
    } else {
        memcpy(folder, path, len);
        folder[len] = 0;
    }
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return SDL_SetError("could not open folder %s to sync it: %s", folder, strerror(errno));
    const int ok = fsync(fd) == 0;
    const int err = errno;
    close(fd);
    return ok ? 1 : SDL_SetError("could not sync folder %s: %s", folder, strerror(err));
}
#endif

// Renames inside a root, finding either name's spelling on a case-blind root; `out_target`
// (VFS_PATH_MAX) receives the host path renamed to. `durable` asks for a write-through move.
static int rename_in_root(KelvoVfs *vfs, int root, const char *from, const char *to, int durable, char *target)
{
    if (!changeable_root(vfs, root) || !from || !to) return 0;
    char source[VFS_PATH_MAX];
    if (!KelvoVfs_JoinPath(vfs, root, from, source, sizeof source) ||
        !KelvoVfs_JoinPath(vfs, root, to, target, VFS_PATH_MAX))
        return 0;
    // The names are tried as given first; spellings are looked up only after that fails.
    if (!host_rename(source, target, durable)) {
        int source_exact = 0;
        // True when the source exists, but under another spelling. The retry below then has a
        // corrected source name to work with.
        int source_resolved = existing_spelling(vfs, root, from, source, &source_exact) && !source_exact;
        if (!source_resolved) KelvoVfs_JoinPath(vfs, root, from, source, sizeof source);
        int target_exact = exists_exactly(target);
        if (!source_resolved) {
            // Both names were already right as far as spelling goes, so a second attempt would
            // fail the same way.
            if (target_exact) return 0;
            // The source needed no correction, so the target's folders may be what was misspelled;
            // its last component may be new.
            if (!Kelvo_ResolveCasePath(vfs, root, to, target, VFS_PATH_MAX, KELVO_VFS_LAST_MAY_BE_MISSING)) return 0;
        } else if (!target_exact) {
            char resolved[VFS_PATH_MAX];
            // If the target cannot be resolved, the joined name stays, and the corrected source is
            // still worth a retry.
            if (Kelvo_ResolveCasePath(vfs, root, to, resolved, sizeof resolved, KELVO_VFS_LAST_MAY_BE_MISSING))
                memcpy(target, resolved, strlen(resolved) + 1);
        }
        if (!host_rename(source, target, durable)) return 0;
    }
    drop_cache(vfs, root);
    return 1;
}

int KelvoVfs_Rename(KelvoVfs *vfs, int root, const char *from, const char *to)
{
    char target[VFS_PATH_MAX];
    return rename_in_root(vfs, root, from, to, 0, target);
}

// Puts `from` in the place of `to` in three steps: sync the file's data, rename it, sync the
// folder. Renaming before the data is on the disc could leave the final name on an incomplete file
// after a power cut.
int KelvoVfs_Replace(KelvoVfs *vfs, int root, const char *from, const char *to)
{
    if (!changeable_root(vfs, root) || !from || !to) return SDL_SetError("could not replace a file: bad arguments");
    char source[VFS_PATH_MAX], target[VFS_PATH_MAX];
    int exact = 0;
    if (!existing_spelling(vfs, root, from, source, &exact))
        return SDL_SetError("could not find %s to put in place", from);
    if (!host_sync_file(source)) return 0;
    g_replaceCounts.file_syncs++;
    // Placed after the sync and before the rename, so a planted failure leaves the old file in
    // place.
    if (g_replaceFailures > 0) {
        g_replaceFailures--;
        return SDL_SetError("could not replace %s: a failure planted by a test", to);
    }
    // A file there already is replaced under its own spelling, so a case-blind root never ends
    // up holding the old and the new side by side.
    int target_exact = 0;
    if (existing_spelling(vfs, root, to, target, &target_exact)) {
        if (!host_rename(source, target, 1)) return 0;
        drop_cache(vfs, root);
    } else if (!rename_in_root(vfs, root, from, to, 1, target)) {
        return 0;
    }
    // The new file is in place whatever the folder's sync says; a failure there is only logged.
    if (host_sync_folder_of(target))
        g_replaceCounts.folder_syncs++;
    else
        Kelvo_LogWarn("kelvo.vfs", "%s", SDL_GetError());
    // Counts completed renames, including those whose folder sync failed, so it can be higher than
    // folder_syncs.
    g_replaceCounts.replaced++;
    return 1;
}

// Looks up each name found by the glob and passes the wanted kinds to the callback. Returns 0 if
// the callback stops the walk or a path is too long, so the caller cannot tell these two apart by
// the result.
static int walk_glob(const char *folder, char **names, int count, uint32_t flags, KelvoVfsGlobFn callback,
                     void *userdata)
{
    uint32_t kinds = flags & (KELVO_VFS_GLOB_FILES | KELVO_VFS_GLOB_FOLDERS);
    // Asking for neither files nor folders means both.
    if (!kinds) kinds = KELVO_VFS_GLOB_FILES | KELVO_VFS_GLOB_FOLDERS;
    size_t flen = strlen(folder);
    for (int i = 0; i < count; ++i) {
        char full[VFS_PATH_MAX];
        size_t nlen = strlen(names[i]);
        if (flen + 1 + nlen >= sizeof full) return 0;
        memcpy(full, folder, flen);
        full[flen] = '/';
        memcpy(full + flen + 1, names[i], nlen + 1);
        SDL_PathInfo info;
        // An entry may vanish between the glob and this lookup; it is skipped and the walk goes
        // on.
        if (!host_path_info(full, &info)) continue;
        uint32_t kind = info.type == SDL_PATHTYPE_FILE        ? KELVO_VFS_GLOB_FILES
                        : info.type == SDL_PATHTYPE_DIRECTORY ? KELVO_VFS_GLOB_FOLDERS
                                                              : 0;
        // Entries that are neither file nor folder have kind 0 and drop out here.
        if (!(kind & kinds)) continue;
        // The entry and its name are valid only during the callback; the names are freed when the
        // walk ends.
        KelvoVfsGlobEntry entry = {names[i], info.size, kind == KELVO_VFS_GLOB_FOLDERS};
        if (!callback(userdata, &entry)) return 0;
    }
    return 1;
}

int KelvoVfs_Glob(KelvoVfs *vfs, int root, const char *folder, const char *pattern, uint32_t flags,
                  KelvoVfsGlobFn callback, void *userdata)
{
    if (!vfs || !callback || !valid_root(root)) return 0;
    if (!folder || !folder[0]) folder = ".";
    if (!pattern || !pattern[0]) pattern = "*";
    if (vfs->disc_image[root])
        return disc_ops && disc_ops->glob ? disc_ops->glob(vfs->disc_image[root], folder, pattern, flags,
                                                           case_flag(vfs, root), callback, userdata)
                                          : 0;
    char joined[VFS_PATH_MAX];
    if (!KelvoVfs_JoinPath(vfs, root, folder, joined, sizeof joined)) return 0;
    // This flag governs how the pattern matches names. The root's own case setting affects only
    // how the folder is found.
    SDL_GlobFlags glob_flags = (flags & KELVO_VFS_GLOB_IGNORE_CASE) ? SDL_GLOB_CASEINSENSITIVE : 0;
    int count = 0;
    char **names = SDL_GlobDirectory(joined, pattern, glob_flags, &count);
    if (!names) {
        if (!case_flag(vfs, root)) return 0;
        KeptError kept;
        keep_error(&kept);
        char resolved[VFS_PATH_MAX];
        // As in KelvoVfs_Open: a folder that exists as named failed for another reason, so the
        // first error is given back.
        if (exists_exactly(joined) ||
            !Kelvo_ResolveCasePath(vfs, root, folder, resolved, sizeof resolved, KELVO_VFS_ALL_MUST_EXIST)) {
            restore_error(&kept);
            return 0;
        }
        // walk_glob builds its paths from `joined`, so it must hold the spelling that was actually
        // listed.
        memcpy(joined, resolved, strlen(resolved) + 1);
        names = SDL_GlobDirectory(joined, pattern, glob_flags, &count);
        if (!names) return 0;
    }
    int ok = walk_glob(joined, names, count, flags, callback, userdata);
    // SDL returns the array and its strings as one allocation, so a single free is enough.
    SDL_free(names);
    return ok;
}

// ---- The process record ---------------------------------------------------------------------

int Kelvo_InitVfs(const KelvoInitDesc *desc)
{
    // Fields not copied stay null, so the user root comes from SDL's preference path and the spare
    // root copies it. A null `desc` uses the defaults throughout.
    KelvoVfsDesc d = {};
    if (desc) {
        d.organisation = desc->organisation;
        d.application_name = desc->application_name;
        d.asset_root = desc->asset_root;
        d.resource_root = desc->resource_root_override;
    }
    return KelvoVfs_Init(Kelvo_GetVfs(), &d);
}
