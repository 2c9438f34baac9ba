/*
 * Reads ISO9660 disc images, with plain 2,048-byte or raw 2,352-byte sectors, given directly or
 * through a cue sheet. Opening settles the sector layout, checks the volume descriptor, then walks
 * the directory tree into one flat array sorted by case-insensitive path and closes the host file.
 * Stat and glob work on that array alone, without touching the disc. Opening a file inside the
 * image opens the host file again, so each stream has its own position and copies what it needs
 * from the image. Host reads of image data go through one bounds-checked function, and the table
 * at the end offers all this to the file system.
 */
#include "platform/vfs_iso9660.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_stdinc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/kelvo.h"
#include "platform/vfs.h"

// The maximum sizes and the depth bound the memory and recursion that a malformed image can cause.
// ISO_PATH_MAX leaves out the terminator, so path buffers are one byte larger.
enum {
    ISO_LOGICAL_SECTOR = 2048,
    ISO_RAW_SECTOR = 2352,
    ISO_RAW_DATA_OFFSET = 16,
    ISO_CACHE_SECTORS = 16,
    ISO_PATH_MAX = 1023,
    ISO_MAX_DESCRIPTOR_SIZE = 65536,
    ISO_MAX_DIRECTORY_SIZE = 33554432,
    ISO_MAX_DEPTH = 32,
};

// Where the logical sectors of a data track lie in the host file.
struct IsoDisc {
    SDL_IOStream *io;
    uint64_t image_size;
    // Byte offset in the host file of the track's sector 0, which is the sector that extents count
    // from.
    int64_t track_start;
    int32_t sector_size;
    // Bytes in front of the user data in each stored sector: 0 for 2,048-byte sectors, 16 for raw
    // ones.
    int32_t data_offset;
};

// Returns 0 so that a failing function can set its message and leave in one statement.
static int iso_error(const char *message)
{
    SDL_SetError("%s", message);
    return 0;
}

static uint32_t rd32le(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
static uint32_t rd32be(const uint8_t *p)
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | (uint32_t)p[3];
}

static int ascii_lower(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// The first key must stay the same comparison that iso_find_entry uses in its binary search. The
// exact comparison only settles the order of paths that differ in case alone.
static int entry_compare(const void *a, const void *b)
{
    const KelvoIso9660Entry *ea = (const KelvoIso9660Entry *)a, *eb = (const KelvoIso9660Entry *)b;
    int c = KelvoVfs_CompareNoCase(ea->path, eb->path);
    return c ? c : strcmp(ea->path, eb->path);
}

// Reads raw host bytes at `at`; all inside the image or nothing.
static int read_raw(const IsoDisc *disc, uint64_t at, void *out, size_t length)
{
    // Written as a subtraction because at + length could wrap around. The first test makes sure
    // that image_size - at does not.
    if (at > disc->image_size || length > disc->image_size - at) return 0;
    if (SDL_SeekIO(disc->io, (Sint64)at, SDL_IO_SEEK_SET) < 0) return 0;
    return SDL_ReadIO(disc->io, out, length) == length;
}

// Reads `length` bytes of the track's logical (2,048-byte-sector) address space.
static int iso_read_logical(const IsoDisc *disc, uint64_t offset, uint8_t *out, size_t length)
{
    // Sectors without headers lie back to back, so a logical range is also one contiguous range in
    // the host file.
    if (disc->sector_size == ISO_LOGICAL_SECTOR)
        return read_raw(disc, (uint64_t)disc->track_start + offset, out, length);
    // Holds 16 raw sectors, 37,632 bytes, which is a lot for the stack. Being thread_local, it
    // lets several threads read at once without overwriting each other's sectors.
    static thread_local uint8_t scratch[ISO_RAW_SECTOR * ISO_CACHE_SECTORS];
    while (length > 0) {
        uint64_t sector = offset / ISO_LOGICAL_SECTOR;
        size_t in = (size_t)(offset % ISO_LOGICAL_SECTOR);
        // For offset 5,000 in a raw image with track_start 0, sector is 2 and in is 904. The
        // sector's data begins at 2 * 2,352 + 16 = 4,720, so the read starts at host byte 5,624.
        uint64_t raw = (uint64_t)disc->track_start + sector * ISO_RAW_SECTOR + (uint64_t)disc->data_offset;
        // Handles an unaligned start or a tail shorter than a sector by reading just those data
        // bytes. After an unaligned start, offset is on a sector boundary or the request is
        // finished.
        if (in != 0 || length < ISO_LOGICAL_SECTOR) {
            size_t piece = ISO_LOGICAL_SECTOR - in < length ? ISO_LOGICAL_SECTOR - in : length;
            if (!read_raw(disc, raw + in, out, piece)) return 0;
            out += piece;
            offset += piece;
            length -= piece;
            continue;
        }
        // At least 1 here, since shorter lengths took the branch above, so the loop always
        // advances.
        size_t whole = length / ISO_LOGICAL_SECTOR;
        if (whole > ISO_CACHE_SECTORS) whole = ISO_CACHE_SECTORS;
        if (!read_raw(disc, (uint64_t)disc->track_start + sector * ISO_RAW_SECTOR, scratch, whole * ISO_RAW_SECTOR))
            return 0;
        // Drops the header and trailing bytes of each raw sector, packing the 2,048 data bytes
        // together in out.
        for (size_t i = 0; i < whole; ++i)
            memcpy(out + i * ISO_LOGICAL_SECTOR, scratch + i * ISO_RAW_SECTOR + disc->data_offset, ISO_LOGICAL_SECTOR);
        out += whole * ISO_LOGICAL_SECTOR;
        offset += whole * ISO_LOGICAL_SECTOR;
        length -= whole * ISO_LOGICAL_SECTOR;
    }
    return 1;
}

/* ---- cue sheets ---- */

static int starts_with_word(const char *line, size_t length, const char *word)
{
    size_t n = strlen(word);
    // Leaves room for the separator after the word, so line[n] below is inside the line. A bare
    // "FILE" does not match.
    if (length <= n) return 0;
    for (size_t i = 0; i < n; ++i)
        if (ascii_lower((unsigned char)line[i]) != ascii_lower((unsigned char)word[i])) return 0;
    return line[n] == ' ' || line[n] == '\t';
}

static int is_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// What has been gathered from the sheet so far. The counters let the caller insist on exactly one
// FILE and one TRACK once all lines are read.
struct CueSheet {
    char file_name[1024];
    char mode[32];
    int files, tracks, index1_seen, have_position;
    unsigned minutes, seconds, frames;
};

// Takes one trimmed line that the caller has ended with a zero, which the sscanf calls need in
// order to stop at the end of the line. Statements other than FILE, TRACK and INDEX are accepted
// and ignored.
static int parse_cue_line(CueSheet *cue, const char *line, size_t length)
{
    if (starts_with_word(line, length, "FILE")) {
        const char *open = (const char *)memchr(line, '"', length);
        // The name must stand in double quotes, and both searches stay within the line. A missing
        // opening quote leaves close null and so fails in the same test as a missing closing one.
        const char *close = open ? (const char *)memchr(open + 1, '"', length - (size_t)(open + 1 - line)) : nullptr;
        if (!close || close - open - 1 > ISO_PATH_MAX)
            return iso_error("disc descriptor has an invalid FILE statement");
        memcpy(cue->file_name, open + 1, (size_t)(close - open - 1));
        cue->file_name[close - open - 1] = 0;
        cue->files++;
    } else if (length > 5 && starts_with_word(line, length, "TRACK")) {
        unsigned number = 0;
        char mode[32] = {};
        // The width of 31 leaves room for the terminator in mode. Skipping six characters passes
        // "TRACK" and its separator.
        if (sscanf(line + 6, "%u %31s", &number, mode) != 2 || number == 0)
            return iso_error("disc descriptor has an invalid TRACK statement");
        memcpy(cue->mode, mode, sizeof mode);
        cue->tracks++;
    } else if (length > 5 && starts_with_word(line, length, "INDEX")) {
        unsigned number, m, s, f;
        // An INDEX that does not parse is not an error here. Without a readable INDEX 01,
        // index1_seen stays 0 and the sheet is refused at the end.
        if (sscanf(line + 6, "%u %u:%u:%u", &number, &m, &s, &f) == 4) {
            cue->minutes = m;
            cue->seconds = s;
            cue->frames = f;
            cue->have_position = 1;
            if (number == 1) cue->index1_seen = 1;
        }
    }
    return 1;
}

// Fills the image path, sector layout and track start from a cue sheet.
static int iso_parse_descriptor(const char *path, KelvoIso9660 *image)
{
    SDL_IOStream *io = SDL_IOFromFile(path, "rb");
    if (!io) return 0;
    Sint64 size = SDL_GetIOSize(io);
    if (size < 1 || size > ISO_MAX_DESCRIPTOR_SIZE) {
        SDL_CloseIO(io);
        return iso_error("disc descriptor has an invalid size");
    }
    char *text = (char *)SDL_malloc((size_t)size + 1);
    int ok = text && SDL_ReadIO(io, text, (size_t)size) == (size_t)size;
    SDL_CloseIO(io);
    if (!ok) {
        SDL_free(text);
        return iso_error("disc descriptor has an invalid size");
    }
    // The extra byte is also needed by the loop below: when the last line has no line break, end
    // reaches text + size and a zero is written there.
    text[size] = 0;

    CueSheet cue = {};
    for (char *line = text; ok && line < text + size;) {
        char *end = line;
        while (end < text + size && *end != '\r' && *end != '\n') ++end;
        // Taken before the trimming moves end backwards. After "\r\n" the next line starts at the
        // "\n" and is empty, so the length test below skips it.
        char *next = end < text + size ? end + 1 : end;
        while (line < end && is_space(*line)) ++line;
        while (end > line && is_space(end[-1])) --end;
        *end = 0;
        size_t length = (size_t)(end - line);
        if (length > 4) ok = parse_cue_line(&cue, line, length);
        line = next;
    }
    SDL_free(text);
    if (!ok) return 0;

    // A CD second has 75 frames, so the highest valid frame number is 74.
    if (cue.files != 1 || cue.tracks != 1 || !cue.index1_seen || cue.seconds >= 60 || cue.frames > 74)
        return iso_error("only single-track MODE1 disc descriptors are supported");
    if (SDL_strcasecmp(cue.mode, "MODE1/2352") == 0) {
        image->sector_size = ISO_RAW_SECTOR;
        image->sector_data_offset = ISO_RAW_DATA_OFFSET;
    } else if (SDL_strcasecmp(cue.mode, "MODE1/2048") == 0) {
        image->sector_size = ISO_LOGICAL_SECTOR;
        image->sector_data_offset = 0;
    } else {
        return iso_error("disc descriptor track is not MODE1/2048 or MODE1/2352");
    }
    // Only a bare file name is accepted, so the image is always looked for in the descriptor's own
    // folder.
    if (!cue.file_name[0] || strchr(cue.file_name, '/') || strchr(cue.file_name, '\\') ||
        strcmp(cue.file_name, ".") == 0 || strcmp(cue.file_name, "..") == 0)
        return iso_error("disc descriptor references an unsupported image path");
    const char *slash = strrchr(path, '/'), *back = strrchr(path, '\\');
    const char *last = slash > back ? slash : back;
    // Counts the separator too. For "games/disc.cue" it is 6, and with the file name "disc.bin"
    // the image path becomes "games/disc.bin".
    int folder_length = last ? (int)(last - path + 1) : 0;
    int written = snprintf(image->image_path, sizeof image->image_path, "%.*s%s", folder_length, path, cue.file_name);
    if (written < 0 || written > ISO_PATH_MAX) return iso_error("disc image path is too long");
    // Each frame is one sector. A position of 00:02:00 is 150 sectors, which is byte 352,800 with
    // raw sectors. The minutes are widened to 64 bits before multiplying so that large numbers do
    // not wrap.
    image->track_start =
        ((int64_t)((uint64_t)cue.minutes * 60 + cue.seconds) * 75 + cue.frames) * (int64_t)image->sector_size;
    return 1;
}

/* ---- the directory tree ---- */

static int is_primary_header(const uint8_t *h) { return h[0] == 1 && memcmp(h + 1, "CD001", 5) == 0 && h[6] == 1; }

// A directory record whose little- and big-endian copies agree; 1 with extent and length.
static int record_valid(const uint8_t *r, uint32_t *extent, uint32_t *length)
{
    // A record has 33 fixed bytes and at least one byte of name. Byte 1 is the length of an
    // extended attribute record, which would sit in front of the data, so only 0 is accepted.
    if (r[0] < 34 || r[1] != 0) return 0;
    if (rd32le(r + 2) != rd32be(r + 6) || rd32le(r + 10) != rd32be(r + 14)) return 0;
    *extent = rd32le(r + 2);
    *length = rd32le(r + 10);
    return 1;
}

static int extent_fits(const KelvoIso9660 *image, uint32_t extent, uint32_t length)
{
    // Rounds up, so 2,049 bytes need 2 sectors. The 64-bit sum keeps a length near the 32-bit
    // limit from wrapping.
    uint64_t sectors = ((uint64_t)length + ISO_LOGICAL_SECTOR - 1) / ISO_LOGICAL_SECTOR;
    // The first test must come first, as it keeps the unsigned subtraction from wrapping. An empty
    // file needs no sectors, but its extent must still lie inside the volume.
    return extent < image->volume_sectors && image->volume_sectors - extent >= sectors;
}

// Makes room for one more item, doubling the capacity when the array is full, for example 256 to
// 512. If that fails, the old array is untouched and still belongs to the image, which frees it
// later.
static int grow(void **array, int64_t *capacity, int64_t count, int64_t first_capacity, size_t item)
{
    if (count < *capacity) return 1;
    int64_t next = *capacity ? *capacity * 2 : first_capacity;
    void *grown = SDL_realloc(*array, (size_t)next * item);
    if (!grown) return iso_error("out of memory");
    *array = grown;
    *capacity = next;
    return 1;
}

static int add_entry(KelvoIso9660 *image, const char *path, uint32_t extent, uint32_t size, int folder)
{
    if (image->entry_count >= KELVO_ISO9660_MAX_ENTRIES) return iso_error("ISO9660 image contains too many entries");
    if (!grow((void **)&image->entries, &image->entry_capacity, image->entry_count, 256, sizeof(KelvoIso9660Entry)))
        return 0;
    char *copy = SDL_strdup(path);
    if (!copy) return iso_error("out of memory");
    // The count goes up only once the path has been copied, so KelvoIso9660_Destroy finds a valid
    // path in every counted entry. Callers may pass a path held on the stack.
    image->entries[image->entry_count++] = KelvoIso9660Entry{copy, extent, size, folder};
    return 1;
}

// The entry name of a record: version and one trailing dot dropped; 0 when it is unusable.
static int record_name(const uint8_t *name, size_t length, char *out)
{
    size_t n = 0;
    while (n < length && name[n] != ';') ++n;
    // "README.;1" has been cut to "README." by now and becomes "README", while "SETUP.EXE;1" gives
    // "SETUP.EXE".
    if (n > 0 && name[n - 1] == '.') --n;
    if (n == 0) return 0;
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = name[i];
        // A separator inside a name would look like an extra folder level in the flat path array,
        // so such a name is refused, as are control characters.
        if (c == '/' || c == '\\' || c < 32 || c == 127) return 0;
        out[i] = (char)c;
    }
    out[n] = 0;
    return 1;
}

// Declared ahead because this function and parse_records call each other, one level of recursion
// for each folder.
static int iso_parse_directory(KelvoIso9660 *image, const IsoDisc *disc, const char *parent, uint32_t extent,
                               uint32_t length, int depth);

// Walks the records of one directory's bytes.
static int parse_records(KelvoIso9660 *image, const IsoDisc *disc, const char *parent, const uint8_t *bytes,
                         uint32_t length, int depth)
{
    uint32_t pos = 0;
    while (pos < length) {
        uint32_t record_length = bytes[pos];
        if (record_length == 0) {
            // Records do not cross sector boundaries, so a zero length marks the unused rest of a
            // sector. From pos 1,900 the walk goes on at 2,048.
            pos = (pos / ISO_LOGICAL_SECTOR + 1) * ISO_LOGICAL_SECTOR;
            continue;
        }
        // The record must end inside both the directory and its own sector. pos is below length
        // here, so the subtraction can't wrap.
        if (record_length > length - pos || pos % ISO_LOGICAL_SECTOR + record_length > ISO_LOGICAL_SECTOR)
            return iso_error("ISO9660 directory contains an invalid record");
        const uint8_t *r = bytes + pos;
        pos += record_length;
        // The first test guarantees that byte 32, the name length read by the second, belongs to
        // this record.
        if (record_length < 34 || record_length < 33u + r[32])
            return iso_error("ISO9660 directory contains a truncated record");
        uint32_t name_length = r[32];
        // The one-byte names 0 and 1 stand for the directory itself and its parent. Following them
        // would run into the cycle check and fail the whole image.
        if (name_length == 1 && (r[33] == 0 || r[33] == 1)) continue;
        // An entry stores only a first sector and a size, so a file must be one unbroken run. The
        // flag 0x80 marks a file that goes on in another record, and bytes 26 and 27 describe
        // interleaving.
        if ((r[25] & 0x80) || r[26] != 0 || r[27] != 0)
            return iso_error("ISO9660 image uses unsupported multi-extent or interleaved files");
        uint32_t child_extent = 0, child_length = 0;
        // The name length is a single byte, so 255 characters and the terminator always fit.
        char name[256];
        if (!record_valid(r, &child_extent, &child_length) || name_length == 0 ||
            !record_name(r + 33, name_length, name) || !extent_fits(image, child_extent, child_length))
            return iso_error("ISO9660 image contains invalid entry metadata");
        char path[ISO_PATH_MAX + 1];
        // The root passes an empty parent, so its children get no leading slash. This is the form
        // that iso_find_entry builds from a caller's path.
        int written = snprintf(path, sizeof path, "%s%s%s", parent, parent[0] ? "/" : "", name);
        if (written < 0 || written > ISO_PATH_MAX) return iso_error("ISO9660 entry path is too long");
        int folder = (r[25] & 0x02) != 0;
        if (!add_entry(image, path, child_extent, child_length, folder)) return 0;
        if (folder && !iso_parse_directory(image, disc, path, child_extent, child_length, depth + 1)) return 0;
    }
    return 1;
}

static int iso_parse_directory(KelvoIso9660 *image, const IsoDisc *disc, const char *parent, uint32_t extent,
                               uint32_t length, int depth)
{
    if (length < 1 || length > ISO_MAX_DIRECTORY_SIZE || depth > ISO_MAX_DEPTH || !extent_fits(image, extent, length))
        return iso_error("ISO9660 image contains invalid entry metadata");
    // A directory extent may be entered only once. This stops folders that lead back to an
    // ancestor, and also refuses two folder records that share one extent.
    for (int64_t i = 0; i < image->visited_count; ++i)
        if (image->visited[i] == extent) return iso_error("ISO9660 directory cycle or alias detected");
    if (!grow((void **)&image->visited, &image->visited_capacity, image->visited_count, 64, sizeof(uint32_t))) return 0;
    image->visited[image->visited_count++] = extent;
    uint8_t *bytes = (uint8_t *)SDL_malloc(length);
    if (!bytes) return iso_error("out of memory");
    int ok = iso_read_logical(disc, (uint64_t)extent * ISO_LOGICAL_SECTOR, bytes, length);
    // Replaces any message that SDL set for the failed read.
    if (!ok) iso_error("ISO9660 directory contains an invalid record");
    ok = ok && parse_records(image, disc, parent, bytes, length, depth);
    // parse_records reads from this buffer while it descends into subfolders, so it can't be freed
    // earlier. One buffer stays allocated for each level of nesting.
    SDL_free(bytes);
    return ok;
}

static int iso_parse_volume(KelvoIso9660 *image, const IsoDisc *disc)
{
    uint8_t pvd[ISO_LOGICAL_SECTOR];
    int found = 0;
    // Volume descriptors begin at sector 16, one in each sector. The search stops at the primary
    // one, so pvd still holds it after the loop, and it gives up after 64 sectors if the list
    // never ends.
    for (uint32_t sector = 16; sector < 80 && !found; ++sector) {
        if (!iso_read_logical(disc, (uint64_t)sector * ISO_LOGICAL_SECTOR, pvd, sizeof pvd)) break;
        if (memcmp(pvd + 1, "CD001", 5) != 0 || pvd[6] != 1)
            return iso_error("disc image has an invalid ISO9660 volume descriptor");
        // Type 255 closes the list, so no primary descriptor can follow.
        if (pvd[0] == 255) break;
        if (pvd[0] == 1) found = 1;
    }
    const char *unsupported = "disc image has an unsupported ISO9660 primary volume descriptor";
    if (!found) return iso_error(unsupported);
    uint32_t volume = rd32le(pvd + 80);
    uint32_t block_le = (uint32_t)pvd[128] | ((uint32_t)pvd[129] << 8);
    uint32_t block_be = ((uint32_t)pvd[130] << 8) | (uint32_t)pvd[131];
    // These fields are stored in both byte orders and the copies must agree. The rest of the code
    // assumes 2,048-byte blocks, so other block sizes are refused.
    if (volume != rd32be(pvd + 84) || block_le != ISO_LOGICAL_SECTOR || block_be != ISO_LOGICAL_SECTOR)
        return iso_error(unsupported);
    // open_image has already made sure that the track starts before the end of the image, so the
    // subtraction can't wrap. The division drops a partial last sector, and each volume sector
    // must be present in full.
    if (volume == 0 || (image->image_size - (uint64_t)image->track_start) / (uint64_t)image->sector_size < volume)
        return iso_error("ISO9660 volume extends beyond the disc image");
    // Has to be set before the root is checked, because extent_fits measures against it.
    image->volume_sectors = volume;

    uint32_t root_extent = 0, root_length = 0;
    // The root has no message of its own in the format's checks; its metadata one serves.
    if (!record_valid(pvd + 156, &root_extent, &root_length) || !extent_fits(image, root_extent, root_length))
        return iso_error("ISO9660 image contains invalid entry metadata");
    // The root is stored under the empty path, which is what "", "/" and "." become in
    // iso_find_entry.
    if (!add_entry(image, "", root_extent, root_length, 1)) return 0;
    if (!iso_parse_directory(image, disc, "", root_extent, root_length, 0)) return 0;

    // Sorting waits until the walk is complete. The binary search in iso_find_entry depends on
    // this order.
    qsort(image->entries, (size_t)image->entry_count, sizeof(KelvoIso9660Entry), entry_compare);
    // After sorting, paths that differ only in case are neighbours, so comparing pairs is enough.
    // An image holding both "Readme" and "README" is refused, which leaves one answer to a
    // case-insensitive lookup.
    for (int64_t i = 1; i < image->entry_count; ++i)
        if (KelvoVfs_CompareNoCase(image->entries[i - 1].path, image->entries[i].path) == 0)
            return iso_error("ISO9660 image contains ambiguous case-insensitive paths");
    return 1;
}

static int has_primary_at(const IsoDisc *disc, uint64_t at)
{
    uint8_t header[7];
    return read_raw(disc, at, header, sizeof header) && is_primary_header(header);
}

static int detect_layout(KelvoIso9660 *image, IsoDisc *disc)
{
    // A size set at this point came from a cue sheet, so that layout is only confirmed, not
    // guessed. For a raw track at byte 0 the header is expected at 16 + 16 * 2,352 = 37,648.
    if (image->sector_size) {
        uint64_t at = (uint64_t)image->track_start + (uint64_t)image->sector_data_offset + 16ull * image->sector_size;
        if (!has_primary_at(disc, at))
            return iso_error("disc data track does not contain an ISO9660 primary volume descriptor");
    } else if (image->image_size > 32774 && has_primary_at(disc, 32768)) {
        // Sector 16 of a plain image is at 16 * 2,048 = 32,768, and its seven header bytes end at
        // 32,774. The data offset keeps the 0 it was allocated with.
        image->sector_size = ISO_LOGICAL_SECTOR;
    } else if (image->image_size > 37654 && has_primary_at(disc, 37648)) {
        // The same header in a raw image lies 16 bytes into its sector, at 37,648.
        image->sector_size = ISO_RAW_SECTOR;
        image->sector_data_offset = ISO_RAW_DATA_OFFSET;
    } else {
        return iso_error("disc image is not a supported ISO9660 MODE1 image");
    }
    disc->sector_size = image->sector_size;
    disc->data_offset = image->sector_data_offset;
    return 1;
}

static int has_descriptor_extension(const char *path)
{
    const char *dot = strrchr(path, '.');
    return dot && (SDL_strcasecmp(dot, ".cue") == 0 || SDL_strcasecmp(dot, ".ins") == 0);
}

// Fills in an image that the caller has zeroed. On failure it may be partly filled, and the caller
// has to destroy it.
static int open_image(const char *path, KelvoIso9660 *image)
{
    if (!path || !path[0]) return iso_error("disc image path is empty");
    if (has_descriptor_extension(path)) {
        if (!iso_parse_descriptor(path, image)) return 0;
    } else {
        if (strlen(path) > ISO_PATH_MAX) return iso_error("disc image path is too long");
        Kelvo_CopyString(image->image_path, sizeof image->image_path, path);
    }
    IsoDisc disc = {};
    disc.io = SDL_IOFromFile(image->image_path, "rb");
    if (!disc.io) return 0;
    Sint64 size = SDL_GetIOSize(disc.io);
    int ok = 1;
    // Also catches the negative value that SDL returns when it can't tell the size.
    if (size < 1) {
        ok = iso_error("disc image has an invalid size");
    } else if ((uint64_t)image->track_start >= (uint64_t)size) {
        ok = iso_error("disc data track begins beyond the image");
    }
    if (ok) {
        image->image_size = (uint64_t)size;
        disc.image_size = image->image_size;
        disc.track_start = image->track_start;
        ok = detect_layout(image, &disc) && iso_parse_volume(image, &disc);
    }
    // Reached on success and failure alike once the file is open. The visited list serves only the
    // directory walk, and clearing its pointer keeps KelvoIso9660_Destroy from freeing it again.
    SDL_CloseIO(disc.io);
    SDL_free(image->visited);
    image->visited = nullptr;
    image->visited_count = image->visited_capacity = 0;
    return ok;
}

KelvoIso9660 *KelvoIso9660_Open(const char *path)
{
    // The zeroed memory matters: a sector_size of 0 tells detect_layout to work out the layout
    // itself, and grow starts from null arrays with capacity 0.
    KelvoIso9660 *image = (KelvoIso9660 *)SDL_calloc(1, sizeof *image);
    if (!image) {
        iso_error("out of memory");
        return nullptr;
    }
    if (!open_image(path, image)) {
        KelvoIso9660_Destroy(image);
        return nullptr;
    }
    return image;
}

// Also takes a partly built image from a failed open. Streams opened from the image keep their own
// copies, so they go on working after this.
void KelvoIso9660_Destroy(KelvoIso9660 *image)
{
    if (!image) return;
    for (int64_t i = 0; i < image->entry_count; ++i) SDL_free(image->entries[i].path);
    SDL_free(image->entries);
    SDL_free(image->visited);
    SDL_free(image);
}

/* ---- lookups ---- */

// The entry of a relative path ("." dropped, ".." never found), or null.
static const KelvoIso9660Entry *iso_find_entry(const KelvoIso9660 *image, const char *path, int case_insensitive)
{
    if (!image || !path) return nullptr;
    char joined[ISO_PATH_MAX + 1];
    size_t length = 0;
    const char *p = path;
    while (*p) {
        while (*p == '/' || *p == '\\') ++p;
        const char *start = p;
        while (*p && *p != '/' && *p != '\\') ++p;
        size_t n = (size_t)(p - start);
        // Skips empty and "." parts, so "/DATA//./MAPS/" is looked up as "DATA/MAPS".
        if (n == 0 || (n == 1 && start[0] == '.')) continue;
        if (n == 2 && start[0] == '.' && start[1] == '.') return nullptr;
        // Counts the separator that is added before every part but the first, so that joined can't
        // overflow.
        if (length + (length ? 1 : 0) + n > ISO_PATH_MAX) return nullptr;
        if (length) joined[length++] = '/';
        memcpy(joined + length, start, n);
        length += n;
    }
    joined[length] = 0;
    // Finds the first entry that does not sort before joined. If the path is absent, this is where
    // it would stand, or the end of the array.
    int64_t lo = 0, hi = image->entry_count;
    while (lo < hi) {
        int64_t mid = lo + (hi - lo) / 2;
        if (KelvoVfs_CompareNoCase(image->entries[mid].path, joined) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The search ignores case, so a case-sensitive lookup still has to compare the exact spelling
    // here.
    for (int64_t i = lo; i < image->entry_count && KelvoVfs_CompareNoCase(image->entries[i].path, joined) == 0; ++i)
        if (case_insensitive || strcmp(image->entries[i].path, joined) == 0) return &image->entries[i];
    return nullptr;
}

int KelvoIso9660_Stat(const KelvoIso9660 *image, const char *path, int case_insensitive, KelvoVfsStat *out_stat)
{
    if (!out_stat) return 0;
    // Cleared before the lookup, so a failed call leaves exists at 0.
    memset(out_stat, 0, sizeof *out_stat);
    const KelvoIso9660Entry *e = iso_find_entry(image, path, case_insensitive);
    if (!e) return iso_error("path not found in disc image");
    out_stat->size = e->size;
    out_stat->exists = 1;
    out_stat->is_folder = e->is_folder;
    return 1;
}

// Matches the whole text without recursion by remembering only the latest star. On a mismatch that
// star takes in one more character and matching resumes after it. With "*.txt" and "a.b.txt", the
// first dot matches but "b" does not, so the star grows until it covers "a.b".
static int iso_wildcard_match(const char *pattern, const char *text, int ignore_case)
{
    const char *star = nullptr, *resume = nullptr;
    while (*text) {
        int pc = (unsigned char)*pattern, tc = (unsigned char)*text;
        if (ignore_case) {
            pc = ascii_lower(pc);
            tc = ascii_lower(tc);
        }
        if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (*pattern && (*pattern == '?' || pc == tc)) {
            ++pattern;
            ++text;
        } else if (star) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return 0;
        }
    }
    while (*pattern == '*') ++pattern;
    // Text is used up here, so the pattern matches only if nothing but stars was left, as a star
    // may stand for no characters.
    return *pattern == 0;
}

int KelvoIso9660_Glob(const KelvoIso9660 *image, const char *folder, const char *pattern, uint32_t flags,
                      int case_insensitive, KelvoVfsGlobCallback callback, void *userdata)
{
    if (!image || !callback) return 0;
    if (!folder || !folder[0]) folder = ".";
    if (!pattern || !pattern[0]) pattern = "*";
    const KelvoIso9660Entry *dir = iso_find_entry(image, folder, case_insensitive);
    if (!dir || !dir->is_folder) return iso_error("folder not found in disc image");
    size_t prefix = strlen(dir->path);
    // With neither kind flag set, both this and want_folders come out true.
    int want_files = (flags & KELVO_VFS_GLOB_FILES) || !(flags & KELVO_VFS_GLOB_FOLDERS);
    int want_folders = (flags & KELVO_VFS_GLOB_FOLDERS) || !(flags & KELVO_VFS_GLOB_FILES);
    for (int64_t i = 0; i < image->entry_count; ++i) {
        const KelvoIso9660Entry *e = &image->entries[i];
        if (e == dir) continue;
        const char *name = e->path;
        if (prefix) {
            // For the folder "DATA", "DATA/MAP.BIN" passes and "DATA2/X" fails on the slash. An
            // exact comparison is enough even for a case-insensitive glob, because children were
            // stored with their folder's own spelling.
            if (strncmp(e->path, dir->path, prefix) != 0 || e->path[prefix] != '/') continue;
            name = e->path + prefix + 1;
        }
        // A slash left in the name means the entry lies deeper, so only direct children are
        // reported. The root has no prefix and relies on this test alone.
        if (!name[0] || strchr(name, '/')) continue;
        if (e->is_folder ? !want_folders : !want_files) continue;
        if (!iso_wildcard_match(pattern, name, (flags & KELVO_VFS_GLOB_IGNORE_CASE) != 0)) continue;
        KelvoVfsGlobEntry entry = {name, e->size, e->is_folder};
        // A callback that returns 0 ends the listing, and the call then returns 0 as well. The
        // entry's name points into the image's own path, so it lasts as long as the image does.
        if (!callback(userdata, &entry)) return 0;
    }
    return 1;
}

/* ---- file streams ---- */

struct KelvoIso9660File {
    char image_path[1024];
    IsoDisc disc;
    uint64_t first_byte;  // logical offset: first sector * 2,048
    uint64_t size;
    // Never greater than size. Seek and read both keep this, and the read depends on it when it
    // works out how many bytes are left.
    uint64_t position;
    uint8_t *cache;  // 2,352-byte images: 16 raw sectors
    // Track sector number of the first cached sector. It means something only while cache_count is
    // not 0.
    uint64_t cache_first;
    uint32_t cache_count;
};

static Sint64 SDLCALL iso_file_size(void *userdata) { return (Sint64)((KelvoIso9660File *)userdata)->size; }

static Sint64 SDLCALL iso_file_seek(void *userdata, Sint64 offset, SDL_IOWhence whence)
{
    KelvoIso9660File *f = (KelvoIso9660File *)userdata;
    Sint64 base = whence == SDL_IO_SEEK_SET ? 0 : whence == SDL_IO_SEEK_CUR ? (Sint64)f->position : (Sint64)f->size;
    if (whence != SDL_IO_SEEK_SET && whence != SDL_IO_SEEK_CUR && whence != SDL_IO_SEEK_END) {
        SDL_SetError("invalid seek origin");
        return -1;
    }
    // Checks for overflow before adding. The end itself is a valid position but nothing past it
    // is: in a 100-byte file, -10 from the end gives 90 and +1 from the end fails.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0 || (uint64_t)(base + offset) > f->size) {
        SDL_SetError("seek outside the disc image file");
        return -1;
    }
    f->position = (uint64_t)(base + offset);
    return (Sint64)f->position;
}

// Copies from the 16-sector cache of a raw-sector image, refilling it as needed.
static int read_cached(KelvoIso9660File *f, uint8_t *out, size_t length)
{
    // Counts only complete raw sectors, so a refill near the end of the image asks for fewer than
    // 16 rather than failing.
    uint64_t track_sectors = (f->disc.image_size - (uint64_t)f->disc.track_start) / ISO_RAW_SECTOR;
    uint64_t at = f->first_byte + f->position;
    while (length > 0) {
        uint64_t sector = at / ISO_LOGICAL_SECTOR;
        size_t in = (size_t)(at % ISO_LOGICAL_SECTOR);
        if (!f->cache_count || sector < f->cache_first || sector >= f->cache_first + f->cache_count) {
            if (sector >= track_sectors) return 0;
            uint64_t count =
                track_sectors - sector < ISO_CACHE_SECTORS ? track_sectors - sector : (uint64_t)ISO_CACHE_SECTORS;
            // Cleared before the read, because a failed read may have overwritten part of the
            // buffer. The old sectors must not be served from it afterwards.
            f->cache_count = 0;
            if (!read_raw(&f->disc, (uint64_t)f->disc.track_start + sector * ISO_RAW_SECTOR, f->cache,
                          (size_t)count * ISO_RAW_SECTOR))
                return 0;
            f->cache_first = sector;
            f->cache_count = (uint32_t)count;
        }
        size_t piece = ISO_LOGICAL_SECTOR - in < length ? ISO_LOGICAL_SECTOR - in : length;
        // With cache_first 100, sector 103 and in 10, the source is 3 * 2,352 + 16 + 10 = byte
        // 7,082 of the cache.
        memcpy(out, f->cache + (sector - f->cache_first) * ISO_RAW_SECTOR + (size_t)f->disc.data_offset + in, piece);
        out += piece;
        at += piece;
        length -= piece;
    }
    return 1;
}

static size_t SDLCALL iso_file_read(void *userdata, void *ptr, size_t size, SDL_IOStatus *status)
{
    KelvoIso9660File *f = (KelvoIso9660File *)userdata;
    uint64_t left = f->size - f->position;
    size_t count = size < left ? size : (size_t)left;
    // Plain images are read straight into the caller's buffer. Raw ones go through the cache, so
    // many small reads do not each touch the host file.
    int ok = f->disc.sector_size == ISO_LOGICAL_SECTOR
                 ? iso_read_logical(&f->disc, f->first_byte + f->position, (uint8_t *)ptr, count)
                 : read_cached(f, (uint8_t *)ptr, count);
    if (!ok) {
        *status = SDL_IO_STATUS_ERROR;
        SDL_SetError("disc image read failed");
        return 0;
    }
    // Moves only after a successful read, so a failed one can be repeated from the same place.
    f->position += count;
    // Set only when fewer bytes than requested were left. A read that ends exactly at the end of
    // the file does not report it, but the next one does.
    if (count < size) *status = SDL_IO_STATUS_EOF;
    return count;
}

// SDL calls this when the stream is closed. The state is freed even if closing the host file
// reports an error.
static bool SDLCALL iso_file_close(void *userdata)
{
    KelvoIso9660File *f = (KelvoIso9660File *)userdata;
    bool ok = SDL_CloseIO(f->disc.io);
    SDL_free(f->cache);
    SDL_free(f);
    return ok;
}

SDL_IOStream *KelvoIso9660_OpenFile(const KelvoIso9660 *image, const char *path, int case_insensitive)
{
    const KelvoIso9660Entry *e = iso_find_entry(image, path, case_insensitive);
    if (!e || e->is_folder) {
        iso_error(e ? "path is a folder in the disc image" : "path not found in disc image");
        return nullptr;
    }
    KelvoIso9660File *f = (KelvoIso9660File *)SDL_calloc(1, sizeof *f);
    if (!f) return nullptr;
    Kelvo_CopyString(f->image_path, sizeof f->image_path, image->image_path);
    // The host stream is filled in below. Having one for each opened file keeps reads of one from
    // moving the position of another.
    f->disc = IsoDisc{nullptr, image->image_size, image->track_start, image->sector_size, image->sector_data_offset};
    // A file whose first sector is 20 begins at logical byte 40,960. The widening keeps extents
    // beyond 4 GB from wrapping.
    f->first_byte = (uint64_t)e->first_sector * ISO_LOGICAL_SECTOR;
    f->size = e->size;
    if (image->sector_size == ISO_RAW_SECTOR) f->cache = (uint8_t *)SDL_malloc(ISO_RAW_SECTOR * ISO_CACHE_SECTORS);
    f->disc.io = SDL_IOFromFile(f->image_path, "rb");
    SDL_IOStreamInterface iface;
    // Clears the interface and sets its version. The write and flush callbacks stay null, as the
    // stream is for reading only.
    SDL_INIT_INTERFACE(&iface);
    iface.size = iso_file_size;
    iface.seek = iso_file_seek;
    iface.read = iso_file_read;
    iface.close = iso_file_close;
    SDL_IOStream *io =
        (f->disc.io && (f->cache || image->sector_size != ISO_RAW_SECTOR)) ? SDL_OpenIO(&iface, f) : nullptr;
    // iso_file_close takes over f only once SDL_OpenIO has succeeded, so until then everything has
    // to be released here.
    if (!io) {
        if (f->disc.io) SDL_CloseIO(f->disc.io);
        SDL_free(f->cache);
        SDL_free(f);
    }
    return io;
}

// ---- The file system's disc-image table ---------------------------------------------------

static KelvoDiscImage *disc_open(const char *image_path) { return KelvoIso9660_Open(image_path); }
// Like its neighbours, passes the image on without a cast, since both type names stand for the
// same type.
static void disc_destroy(KelvoDiscImage *image) { KelvoIso9660_Destroy(image); }
static SDL_IOStream *disc_open_file(KelvoDiscImage *image, const char *path, int case_insensitive)
{
    return KelvoIso9660_OpenFile(image, path, case_insensitive);
}
static int disc_stat(KelvoDiscImage *image, const char *path, int case_insensitive, KelvoVfsStat *out_stat)
{
    return KelvoIso9660_Stat(image, path, case_insensitive, out_stat);
}
static int disc_glob(KelvoDiscImage *image, const char *folder, const char *pattern, uint32_t flags,
                     int case_insensitive, KelvoVfsGlobFn callback, void *userdata)
{
    return KelvoIso9660_Glob(image, folder, pattern, flags, case_insensitive, callback, userdata);
}

// Filled by position, so the order must follow the fields of KelvoVfsDiscOps.
const KelvoVfsDiscOps g_kelvoIso9660DiscOps = {disc_open, disc_destroy, disc_open_file, disc_stat, disc_glob};
