/*
 * Loads groups of sprite images from DAT files on demand and hands out pointers to single records.
 * SpriteResource_LoadCatalog must run first: it reads a text list of DAT paths and fills
 * g_spriteCatalog with each file's groups. SpriteResource_LoadGroup sizes one buffer from those
 * entries, walks the list again and has read_group_images fill it with an index sorted by image
 * id, followed by the records. Resolving a sprite or asking for a group's count or ids loads a
 * missing group. The tables and scratch objects are shared without locking, and record pointers
 * last until their group is unloaded.
 */
#include "gamedata/sprite_resource.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "gamedata/data_file.h"
#include "host/runtime/file_io.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "platform/log.h"

// Kept after the catalogue is loaded, since each group load opens that file again.
char g_resdataPath[256];
int32_t g_resourceFileCount;
// Groups of the listed DAT files in list order, each file's run closed by an entry of group -1. A
// file with groups 5 and 7, a missing file and a file with group 5 give 5, 7, -1, -1, 5, -1.
SpriteCatalogEntry g_spriteCatalog[SPRITE_CATALOG_CAPACITY];
SpriteGroupSlot g_spriteGroups[SPRITE_GROUP_SLOTS];
int32_t g_spriteResourceUsePixelFormat555;

static void snapshot_groups_reset(void) { QorSnapshot_NoteSpriteGroupsReset(); }
static void snapshot_group_load(int16_t group) { QorSnapshot_NoteSpriteGroupLoad(group); }
static void snapshot_group_free(int16_t group) { QorSnapshot_NoteSpriteGroupFree(group); }

// The frame snapshot hears of every group load, free and reset unless a test replaces it.
static const SpriteResourceSnapshotHooks frame_snapshot_hooks = {snapshot_groups_reset, snapshot_group_load,
                                                                 snapshot_group_free};
static SpriteResourceSnapshotHooks snapshot_hooks = frame_snapshot_hooks;

#define INDEX_ENTRY_SIZE 8
#define RESOLVE_PROBES 17

// The hooks are copied, so the caller's struct may go away. Null brings the frame snapshot back,
// and a null member just silences that event.
void SpriteResource_SetSnapshotHooks(const SpriteResourceSnapshotHooks *hooks)
{
    snapshot_hooks = hooks ? *hooks : frame_snapshot_hooks;
}

static void note_reset(void)
{
    if (snapshot_hooks.groups_reset) snapshot_hooks.groups_reset();
}
static void note_load(int16_t group)
{
    if (snapshot_hooks.group_load) snapshot_hooks.group_load(group);
}
static void note_free(int16_t group)
{
    if (snapshot_hooks.group_free) snapshot_hooks.group_free(group);
}

// Opens a listed file, retrying with the path upper-cased.
static DataFile *open_listed(const char *path)
{
    DataFile *file = DataFile_Open(path);
    if (file) return file;
    char upper[512];
    Kelvo_CopyString(upper, sizeof upper, path);
    // The cast matters where char is signed: toupper is undefined for negative values other than
    // EOF.
    for (char *p = upper; *p; ++p) *p = (char)toupper((unsigned char)*p);
    return DataFile_Open(upper);
}

struct CatalogText {
    char text[SPRITE_CATALOG_TEXT_LIMIT + 1];
    size_t size;
    size_t pos;
};

// Reads at most the first 10,000 bytes of the catalogue: 1, or 0 with the failure logged.
static int read_catalog_text(CatalogText *catalog, const char *open_failure)
{
    DataFile *file = open_listed(g_resdataPath);
    if (!file) {
        Kelvo_LogError("qor.assets", open_failure, g_resdataPath);
        return 0;
    }
    int64_t size = DataFile_Size(file);
    // A negative size counts as a failed read below, while an oversized file is cut to the limit,
    // perhaps in the middle of a path.
    catalog->size = size < 0 ? 0 : size > SPRITE_CATALOG_TEXT_LIMIT ? SPRITE_CATALOG_TEXT_LIMIT : (size_t)size;
    catalog->pos = 0;
    int ok = size >= 0 && DataFile_Read(file, catalog->text, catalog->size);
    DataFile_Close(file);
    if (!ok) {
        Kelvo_LogError("qor.assets", "Failed to read sprite resource catalog '%s'", g_resdataPath);
        return 0;
    }
    catalog->text[catalog->size] = 0;
    return 1;
}

// The next catalogue line (first 255 characters kept, line breaks stripped); 0 at the end.
static int next_catalog_line(CatalogText *catalog, char *line)
{
    // An empty line still returns 1 with an empty string, which is how SpriteResource_LoadCatalog
    // finds the end of its list. `line` needs 256 bytes.
    if (catalog->pos >= catalog->size) return 0;
    size_t n = 0;
    while (catalog->pos < catalog->size) {
        char c = catalog->text[catalog->pos++];
        if (c == '\n') break;
        if (n < 255) line[n++] = c;
    }
    while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n')) --n;
    line[n] = 0;
    return 1;
}

struct DatDirectory {
    int record_size;
    int group_count;
    QorDatGroupRecord groups[QOR_DAT_MAX_GROUPS];
};

// Reads a DAT directory, leaving the file at its end; 1/0.
static int read_directory(DataFile *file, DatDirectory *dir)
{
    uint8_t header[QOR_DAT_HEADER_SIZE];
    uint8_t record[24];
    if (!DataFile_Read(file, header, sizeof header)) return 0;
    // `record` has 24 bytes, so the record size taken from the header must not exceed that. The
    // first record carries the group count in its first two bytes; the group records follow.
    dir->record_size = QorDat_RecordSize(header);
    if (!DataFile_Read(file, record, (size_t)dir->record_size)) return 0;
    dir->group_count = record[0] | (record[1] << 8);
    if (dir->group_count > QOR_DAT_MAX_GROUPS) return 0;
    for (int g = 0; g < dir->group_count; ++g) {
        if (!DataFile_Read(file, record, (size_t)dir->record_size)) return 0;
        QorDat_ReadGroupRecord(record, dir->record_size, &dir->groups[g]);
    }
    return 1;
}

// A file cut short keeps its directory; the groups past its end are named now, not when a
// screen first draws them.
static void warn_groups_past_end(DataFile *file, const DatDirectory *dir, const char *name)
{
    // Has to run straight after read_directory: the current position is taken as the start of the
    // data, from which the group offsets count.
    const int64_t size = DataFile_Size(file), data_start = File_Tell(file);
    int32_t past = 0;
    for (int g = 0; g < dir->group_count; ++g)
        if ((uint64_t)data_start + dir->groups[g].data_offset + dir->groups[g].length > (uint64_t)size) past++;
    if (past)
        Kelvo_LogWarn("qor.assets", "Sprite DAT '%s' is cut short: %d of its groups lie past its end", name, past);
}

// Reused by catalogue and group loads alike, so a pointer into the directory lasts until the next
// read_directory.
static DatDirectory scratch_directory;
static CatalogText scratch_catalog;

static void clear_slot(SpriteGroupSlot *slot)
{
    free(slot->buffer);
    memset(slot, 0, sizeof *slot);
    // Set after the memset because a zeroed slot would pass for one that holds group 0.
    slot->group_id = -1;
}

int SpriteResource_LoadCatalog(const char *path)
{
    note_reset();
    // Only marks the slots empty; SpriteResource_FreeGroups is what releases buffers. Static
    // memory starts with group id 0, so without this step no slot would look free.
    for (SpriteGroupSlot &slot : g_spriteGroups) slot.group_id = -1;
    for (SpriteCatalogEntry &entry : g_spriteCatalog) entry.group_id = -1;
    Kelvo_CopyString(g_resdataPath, sizeof g_resdataPath, path);

    CatalogText *catalog = &scratch_catalog;
    if (!read_catalog_text(catalog, "Failed to open sprite resource catalog '%s'")) return -1;
    g_resourceFileCount = 0;
    if (catalog->size == 0) {
        Kelvo_LogWarn("qor.assets", "Sprite resource catalog '%s' is empty", g_resdataPath);
        return 0;
    }

    int used = 0;
    char line[256];
    if (catalog->text[catalog->size - 1] != '\n')
        Kelvo_LogWarn("qor.assets", "Sprite resource catalog '%s' ends inside a line; it may be cut short",
                      g_resdataPath);
    while (next_catalog_line(catalog, line) && line[0]) {
        DatDirectory *dir = &scratch_directory;
        dir->group_count = 0;
        DataFile *file = open_listed(line);
        // A listed file that is not there holds no groups; the rest of the catalogue still loads.
        if (!file) Kelvo_LogWarn("qor.assets", "Sprite DAT '%s' named in catalog '%s' is missing", line, g_resdataPath);
        if (file) {
            int ok = read_directory(file, dir);
            if (ok) warn_groups_past_end(file, dir, line);
            DataFile_Close(file);
            if (!ok) {
                Kelvo_LogError("qor.assets", "Failed to read sprite DAT directory '%s'", line);
                return -1;
            }
        }
        // The file's entries and its boundary entry must fit the table.
        if (used + dir->group_count + 1 > SPRITE_CATALOG_CAPACITY) {
            Kelvo_LogError("qor.assets", "Sprite resource catalog '%s' needs more than %d entries", g_resdataPath,
                           SPRITE_CATALOG_CAPACITY);
            return -1;
        }
        for (int g = 0; g < dir->group_count; ++g) {
            const QorDatGroupRecord &record = dir->groups[g];
            SpriteCatalogEntry &entry = g_spriteCatalog[used++];
            entry.group_id = record.group_id;
            entry.image_count = record.image_count;
            // 24-byte records carry a colour count, and 4 bytes per colour are added to leave
            // space for the 16-bit palettes written behind the images: a length of 1000 with 256
            // colours reserves 2024 bytes.
            entry.room = (int32_t)(record.length + (dir->record_size == 24 ? 4u * record.color_count : 0u));
        }
        // Written for a missing file as well: SpriteResource_LoadGroup steps through lines and
        // boundaries side by side, and a boundary too few would pair later paths with the wrong
        // groups.
        g_spriteCatalog[used++] = {-1, 0, 0};
        ++g_resourceFileCount;
    }
    return 0;
}

// -1 marks empty slots, so a request for group -1 gets "not found" rather than an empty slot.
static int find_slot(int group)
{
    for (int i = 0; i < SPRITE_GROUP_SLOTS; ++i)
        if (g_spriteGroups[i].group_id == group && group != -1) return i;
    return -1;
}

// Drops the low bits of each channel: 255, 128, 64 becomes 0xFC08 in 5-6-5 form and 0x7E08 in
// 5-5-5 form.
static uint16_t to_rgb16(const uint8_t *rgb, int use555)
{
    uint16_t r = rgb[0], g = rgb[1], b = rgb[2];
    if (use555) return (uint16_t)(((r << 7) & 0x7C00) | ((g << 2) & 0x03E0) | (b >> 3));
    return (uint16_t)(((r << 8) & 0xF800) | ((g << 3) & 0x07E0) | (b >> 3));
}

// Places an image into the sorted index; 0 when it was dropped (its id is already there).
static int index_insert(SpriteGroupSlot *slot, uint16_t image_id, uint32_t offset)
{
    // An entry is 8 bytes: the id with its low byte first, a 4-byte offset into the sprite data
    // and two zero bytes. Inserting id 5 between 3 and 9 moves 9 up one entry. The caller must
    // have checked that another entry fits.
    uint8_t *index = slot->index;
    int count = slot->sprite_count, at = 0;
    while (at < count && (uint16_t)(index[at * 8] | (index[at * 8 + 1] << 8)) < image_id) ++at;
    if (at < count && (uint16_t)(index[at * 8] | (index[at * 8 + 1] << 8)) == image_id) return 0;
    memmove(index + (at + 1) * 8, index + at * 8, (size_t)(count - at) * 8);
    uint8_t *entry = index + at * 8;
    entry[0] = (uint8_t)image_id;
    entry[1] = (uint8_t)(image_id >> 8);
    memcpy(entry + 2, &offset, 4);
    entry[6] = entry[7] = 0;
    ++slot->sprite_count;
    return 1;
}

// Reads the group's images of one DAT file into the slot. 0 on success, else the load's result.
static int read_group_images(SpriteGroupSlot *slot, int group, const char *dat_path, uint32_t *used)
{
    DataFile *file = open_listed(dat_path);
    if (!file) {
        Kelvo_LogError("qor.assets", "Failed to open sprite DAT '%s' for group %d", dat_path, group);
        return -1;
    }
    DatDirectory *dir = &scratch_directory;
    if (!read_directory(file, dir)) {
        DataFile_Close(file);
        Kelvo_LogError("qor.assets", "Failed to read sprite DAT directory '%s' for group %d", dat_path, group);
        return -1;
    }
    const QorDatGroupRecord *record = nullptr;
    for (int g = 0; g < dir->group_count && !record; ++g)
        if (dir->groups[g].group_id == group) record = &dir->groups[g];
    if (!record) {
        DataFile_Close(file);
        Kelvo_LogError("qor.assets", "Sprite group %d missing from DAT '%s'", group, dat_path);
        return -2;
    }
    int result = 0;
    if (record->data_offset && !DataFile_Skip(file, record->data_offset)) result = -1;
    // The room is shared by all DAT files of the group: `used` carries on from the previous file
    // and stays at or below `room`, so `room - *used` cannot wrap.
    uint32_t room = (uint32_t)(slot->buffer_size - slot->index_size);
    for (uint32_t i = 0; i < record->image_count && result == 0; ++i) {
        QorDatImageHeader header;
        if (!DataFile_Read(file, &header, sizeof header)) {
            result = -1;
            break;
        }
        // Images of another group are stepped over but still count towards image_count.
        if (header.group_id != group) {
            if (!DataFile_Skip(file, header.payload_size)) result = -1;
            continue;
        }
        // Every record must fit the room left in the buffer and the index its slots.
        uint64_t size = 18 + (uint64_t)header.payload_size;
        if (size > room - *used || slot->sprite_count >= slot->index_size / INDEX_ENTRY_SIZE) {
            result = -1;
            break;
        }
        uint8_t *at = slot->sprite_data + *used;
        memcpy(at, &header, sizeof header);
        if (!DataFile_Read(file, at + 18, header.payload_size)) {
            result = -1;
            break;
        }
        if (QorDat_KindHasPayloadHeader(header.kind)) {
            QorDatPayloadHeader ph;
            if (header.payload_size < sizeof ph) {
                result = -1;
                break;
            }
            memcpy(&ph, at + 18, sizeof ph);
            if (QorDat_KindHasPalette16(header.kind)) {
                // The order of the tests matters: the subtraction holds only once palette_offset
                // is known to lie within the payload, and the colour limit keeps the products
                // small.
                if (ph.color_count < 1 || ph.color_count > 256 || ph.palette_offset > header.payload_size ||
                    header.payload_size - ph.palette_offset < 3 * ph.color_count ||
                    size + 2 * ph.color_count > room - *used) {
                    result = -1;
                    break;
                }
                // The converted palette goes right behind the payload: with 100 payload bytes and
                // 16 colours it starts at byte 118 of the record, which grows to 150 bytes.
                uint8_t *palette16 = at + size;
                const uint8_t *palette = at + 18 + ph.palette_offset;
                for (uint32_t c = 0; c < ph.color_count; ++c) {
                    uint16_t v = to_rgb16(palette + 3 * c, g_spriteResourceUsePixelFormat555);
                    memcpy(palette16 + 2 * c, &v, 2);
                }
                size += 2 * ph.color_count;
            }
        }
        // For an id already indexed `used` stays put and the next record overwrites this one, so
        // the first image with an id wins, even across DAT files.
        if (index_insert(slot, header.image_id, *used)) *used += (uint32_t)size;
    }
    DataFile_Close(file);
    return result;
}

// Returns the slot number, at once when the group is already held. Failures are -1 for bad data,
// reading or memory, -2 for a group not found, -3 when no slot is free and -14 when the final
// shrink fails. A failure after the slot is claimed clears it again.
int SpriteResource_LoadGroup(int group)
{
    int found = find_slot(group);
    if (found >= 0) return found;
    int free_slot = -1;
    for (int i = 0; i < SPRITE_GROUP_SLOTS && free_slot < 0; ++i)
        if (g_spriteGroups[i].group_id == -1) free_slot = i;
    if (free_slot < 0) return -3;

    int64_t count_sum = 0, room_sum = 0;
    // A group may be spread over several DAT files, so its images and bytes are summed over the
    // whole table.
    for (const SpriteCatalogEntry &entry : g_spriteCatalog) {
        if (entry.group_id != group || group == -1) continue;
        count_sum += entry.image_count;
        room_sum += (uint32_t)entry.room;
    }
    if (count_sum == 0 && room_sum == 0) {
        Kelvo_LogError("qor.assets", "Sprite group %d not found in catalog '%s'", group, g_resdataPath);
        return -2;
    }
    SpriteGroupSlot *slot = &g_spriteGroups[free_slot];
    int64_t index_size = INDEX_ENTRY_SIZE * count_sum;
    int64_t buffer_size = index_size + room_sum;
    memset(slot, 0, sizeof *slot);
    slot->group_id = (int16_t)group;
    slot->index_size = (int32_t)index_size;
    slot->buffer_size = (int32_t)buffer_size;
    slot->state = SPRITE_GROUP_ALLOCATING;
    // Beyond INT32_MAX the casts above have lost the real size, so no allocation is tried and the
    // slot is cleared as for a failed one.
    slot->buffer = buffer_size <= INT32_MAX ? (uint8_t *)malloc((size_t)buffer_size) : nullptr;
    if (!slot->buffer) {
        clear_slot(slot);
        Kelvo_LogError("qor.assets", "Failed to allocate sprite group %d (%d bytes)", group,
                       buffer_size <= INT32_MAX ? (int)buffer_size : -1);
        return -1;
    }
    slot->index = slot->buffer;
    slot->sprite_data = slot->buffer + slot->index_size;
    slot->state = SPRITE_GROUP_RESOLVED;

    CatalogText *catalog = &scratch_catalog;
    if (!read_catalog_text(catalog, "Failed to reopen sprite resource catalog '%s'")) {
        clear_slot(slot);
        return -1;
    }
    uint32_t used = 0;
    int entry = 0;
    char line[256];
    // `entry` moves through the table in step with the lines, one boundary per line, and only
    // files that list the group are opened.
    for (int n = 0; n < g_resourceFileCount && next_catalog_line(catalog, line); ++n) {
        int holds = 0;
        for (; entry < SPRITE_CATALOG_CAPACITY && g_spriteCatalog[entry].group_id != -1; ++entry)
            holds |= g_spriteCatalog[entry].group_id == group;
        ++entry;  // past the boundary
        if (!holds) continue;
        int result = read_group_images(slot, group, line, &used);
        if (result != 0) {
            clear_slot(slot);
            return result;
        }
    }

    slot->state = SPRITE_GROUP_LOADED;
    uint32_t needed = (uint32_t)slot->index_size + used;
    // Dropped duplicates and unneeded palette room leave the buffer larger than its content.
    // `needed` is 0 for a group without images; its buffer is freed outright, as realloc to size 0
    // is not portable.
    if (needed < (uint32_t)slot->buffer_size) {
        if (needed == 0) {
            free(slot->buffer);
            slot->buffer = nullptr;
        } else {
            uint8_t *shrunk = (uint8_t *)realloc(slot->buffer, needed);
            if (!shrunk) {
                clear_slot(slot);
                return -14;
            }
            slot->buffer = shrunk;
        }
        slot->buffer_size = (int32_t)needed;
    }
    // realloc may have moved the buffer, so both pointers are taken anew; the index holds offsets
    // and stays valid.
    slot->index = slot->buffer;
    slot->sprite_data = slot->buffer ? slot->buffer + slot->index_size : nullptr;
    note_load(slot->group_id);
    return free_slot;
}

int SpriteResource_UnloadGroup(int group)
{
    int i = find_slot(group);
    if (i < 0) return -2;
    clear_slot(&g_spriteGroups[i]);
    note_free((int16_t)group);
    return 0;
}

void SpriteResource_FreeGroups(void)
{
    for (SpriteGroupSlot &slot : g_spriteGroups) clear_slot(&slot);
    note_reset();
}

static uint16_t entry_id(const uint8_t *index, int position)
{
    return (uint16_t)(index[position * 8] | (index[position * 8 + 1] << 8));
}

static const SpriteRecord *entry_record(const SpriteGroupSlot *slot, int position)
{
    uint32_t offset;
    // Copied rather than read through a pointer, because the offset starts at byte 2 of its entry
    // and is not aligned for 32 bits.
    memcpy(&offset, slot->index + position * 8 + 2, 4);
    return (const SpriteRecord *)(slot->sprite_data + offset);
}

// The group's slot, loaded on demand; -1 when it cannot be loaded.
static int loaded_slot(int group)
{
    int i = find_slot(group);
    if (i < 0) i = SpriteResource_LoadGroup(group);
    return i < 0 || i >= SPRITE_GROUP_SLOTS ? -1 : i;
}

// The group's slot, loaded on demand and readied for resolving; -1 when it cannot be loaded.
static int ready_slot(int group)
{
    int i = loaded_slot(group);
    if (i < 0) return -1;
    SpriteGroupSlot *slot = &g_spriteGroups[i];
    if (slot->state != SPRITE_GROUP_RESOLVED) {
        // No buffer means the load found no images. The slot is cleared before the one retry, or
        // SpriteResource_LoadGroup would just return it as already held.
        if (!slot->buffer) {
            clear_slot(slot);
            i = SpriteResource_LoadGroup(group);
            if (i < 0 || i >= SPRITE_GROUP_SLOTS || !g_spriteGroups[i].buffer) return -1;
            slot = &g_spriteGroups[i];
        }
        slot->index = slot->buffer;
        slot->sprite_data = slot->buffer + slot->index_size;
        slot->state = SPRITE_GROUP_RESOLVED;
    }
    return i;
}

const SpriteRecord *SpriteResource_ResolveSprite(int group, int image)
{
    int i = ready_slot(group);
    if (i < 0) return nullptr;
    const SpriteGroupSlot *slot = &g_spriteGroups[i];
    int count = slot->sprite_count;
    if (count <= 0) return nullptr;
    // Probes the sorted ids with steps that halve down to 1. With 10 images, the last one is
    // reached through positions 5, 7, 8 and 9, on the fourth probe.
    int position = count / 2, step = count / 2;
    for (int probe = 0; probe < RESOLVE_PROBES; ++probe) {
        int id = entry_id(slot->index, position);
        if (id == image) return entry_record(slot, position);
        step /= 2;
        if (step == 0) step = 1;
        if (image < id) {
            position = position - step < 0 ? 0 : position - step;
        } else {
            position = position + step > count - 1 ? count - 1 : position + step;
        }
    }
    // Halving rounds down, so in a large group the probes can run out short of the goal; this pass
    // settles the answer, also for an id that is absent.
    for (int p = 0; p < count; ++p)
        if (entry_id(slot->index, p) == image) return entry_record(slot, p);
    return nullptr;
}

// Takes a slot number as SpriteResource_LoadGroup returns it, not a group id, and loads nothing.
// Positions follow ascending image ids.
const SpriteRecord *SpriteResource_SpriteAtPosition(int slot_number, int position)
{
    if (slot_number < 0 || slot_number >= SPRITE_GROUP_SLOTS) return nullptr;
    const SpriteGroupSlot *slot = &g_spriteGroups[slot_number];
    if (!slot->buffer || position < 0 || position >= slot->sprite_count) return nullptr;
    return entry_record(slot, position);
}

// A group without images gives 0, one that cannot be loaded -1. loaded_slot is enough here, as the
// buffer is not read.
int SpriteResource_GetGroupSpriteCount(int group)
{
    int i = loaded_slot(group);
    return i < 0 ? -1 : g_spriteGroups[i].sprite_count;
}

// Ids come out ascending, so a short `capacity` gets the lowest ones. A result of 0 can mean a
// failed load as well as an empty group.
int SpriteResource_GetGroupSpriteIds(int group, uint16_t *ids, int capacity)
{
    if (!ids || capacity < 1) return 0;
    int i = loaded_slot(group);
    if (i < 0) return 0;
    int n = g_spriteGroups[i].sprite_count < capacity ? g_spriteGroups[i].sprite_count : capacity;
    for (int p = 0; p < n; ++p) ids[p] = entry_id(g_spriteGroups[i].index, p);
    return n;
}

// Affects groups loaded from now on; palettes converted earlier keep their format until their
// group is unloaded and loaded again.
int SpriteResource_SetPixelFormat555(int flag)
{
    g_spriteResourceUsePixelFormat555 = flag ? 1 : 0;
    return g_spriteResourceUsePixelFormat555;
}

uint32_t SpriteResource_GetSpriteType(const SpriteRecord *s) { return s ? s->header.kind : 0; }
uint32_t SpriteResource_GetSpriteWidth(const SpriteRecord *s) { return s ? s->header.width : 0; }
uint32_t SpriteResource_GetSpriteHeight(const SpriteRecord *s) { return s ? s->header.height : 0; }
uint32_t SpriteResource_GetSpriteColorKey(const SpriteRecord *s) { return s ? s->header.color_key : 0; }
// The cast holds a negative id to 16 bits: -1 comes back as 65535, not as 4294967295.
uint32_t SpriteResource_GetSpriteGroupId(const SpriteRecord *s) { return s ? (uint16_t)s->header.group_id : 0; }
uint32_t SpriteResource_GetSpriteId(const SpriteRecord *s) { return s ? s->header.image_id : 0; }
uint32_t SpriteResource_GetSpritePixelDataSize(const SpriteRecord *s) { return s ? s->header.payload_size : 0; }

const uint8_t *SpriteResource_GetSpritePayload(const SpriteRecord *s)
{
    return s ? (const uint8_t *)s + sizeof(QorDatImageHeader) : nullptr;
}

uint8_t *SpriteResource_GetMutableSpritePayload(SpriteRecord *s)
{
    return s ? (uint8_t *)s + sizeof(QorDatImageHeader) : nullptr;
}

// Goes by the payload size, not the kind, so the caller has to know that the image's kind carries
// this header, as SpriteResource_GetRowData checks first.
const QorDatPayloadHeader *SpriteResource_GetPayloadHeader(const SpriteRecord *s)
{
    if (!s || s->header.payload_size < sizeof(QorDatPayloadHeader)) return nullptr;
    return (const QorDatPayloadHeader *)SpriteResource_GetSpritePayload(s);
}

const uint16_t *SpriteResource_GetSpritePalette16(const SpriteRecord *s)
{
    const QorDatPayloadHeader *ph = SpriteResource_GetPayloadHeader(s);
    return ph ? (const uint16_t *)(SpriteResource_GetSpritePayload(s) + ph->palette16_offset) : nullptr;
}

// Returns the low 16 bits, so an anchor of -3 reads as 65533 and needs a cast to int16_t to become
// negative again.
uint32_t SpriteResource_GetSpriteAnchorX(const SpriteRecord *s)
{
    const QorDatPayloadHeader *ph = SpriteResource_GetPayloadHeader(s);
    return ph ? (uint16_t)ph->anchor_x : 0;
}

uint32_t SpriteResource_GetSpriteAnchorY(const SpriteRecord *s)
{
    const QorDatPayloadHeader *ph = SpriteResource_GetPayloadHeader(s);
    return ph ? (uint16_t)ph->anchor_y : 0;
}

// Kinds without a payload header begin with their row data, so the payload itself is returned; a
// payload too short for the header is treated the same way.
const uint8_t *SpriteResource_GetRowData(const SpriteRecord *s)
{
    if (!s) return nullptr;
    const uint8_t *payload = SpriteResource_GetSpritePayload(s);
    if (!QorDat_KindHasPayloadHeader(s->header.kind)) return payload;
    const QorDatPayloadHeader *ph = SpriteResource_GetPayloadHeader(s);
    return ph ? payload + ph->row_data_offset : payload;
}
