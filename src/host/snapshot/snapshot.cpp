/*
 * Records what each game tick draws into one of three fixed snapshots and publishes it for
 * readers. A tick runs from BeginTick, through the emit calls, to Commit, which adds the derived
 * lists and asset captures, calls the dump hook and then rotates the slots. The 2D emits share one
 * order counter, so records kept in separate arrays can be merged back into drawing order.
 * Resource bindings and sprite groups live outside the ticks: the note calls maintain them, sprite
 * draws look bindings up, and Commit turns both into sorted lists with a generation number that
 * changes when the lists do. Everything is plain static state without locks.
 */
#include "host/snapshot/snapshot.h"

#include <string.h>

#include "host/runtime/host_clock.h"
#include "host/snapshot/snapshot_dump.h"
#include "host/snapshot/snapshot_registry.h"
#include "platform/log.h"

static const char *const snapshot_channel = "qor.snapshot";

// Three copies for the whole run; the write copy is never the current or the previous one.
static QorSnapshot g_slots[3];
// Commit moves these three indices. From the start values, write/current/previous go 0/-1/-1, then
// 1/0/-1, 2/1/0 and 0/2/1, after which the cycle repeats.
static int32_t g_write_slot = 0;
static int32_t g_current_slot = -1;
static int32_t g_previous_slot = -1;
static uint64_t g_tick_index;
static int32_t g_scene_kind;
static int32_t g_emit_target;
// The next order number for 2D records. BeginTick sets it back to 0, so numbers can be compared
// only within one tick.
static int32_t g_z_counter;
static QorSnapshotDumpFn g_dump_hook = QorSnapshotDump_Write;
static QorSnapshotSources g_sources;

// Entries below the count may be inactive: freeing a resource clears a flag, and a later note can
// take the slot over.
QorResourceBinding g_bindings[QOR_SNAPSHOT_MAX_BINDINGS];
int32_t g_binding_count;
int16_t g_frontend_active_groups[QOR_SNAPSHOT_MAX_SPRITE_GROUPS];
int32_t g_frontend_active_group_count;

// Name hashes beside the bindings, so that a sprite draw finds its binding without comparing
// every name. Kept in step by the notes, which are the only writers of the table.
static uint32_t binding_name_hash[QOR_SNAPSHOT_MAX_BINDINGS];

// Binding names are kept to 63 characters, so names are compared on those: a longer name
// still finds (and updates) its own entry instead of adding a new one at every load.
enum { BINDING_NAME_CHARS = 63 };

// Changes its answer at each Commit, so a pointer taken before a commit no longer names the copy
// being written.
static QorSnapshot *write_copy(void) { return &g_slots[g_write_slot]; }

// At most size - 1 characters; a null source gives an empty text.
static void copy_text(char *dest, size_t size, const char *src)
{
    // The size must be at least 1, because size - 1 would wrap at 0.
    size_t n = src ? strnlen(src, size - 1) : 0;
    if (n) memcpy(dest, src, n);
    dest[n] = 0;
}

// FNV-1a over at most `limit` characters.
static uint32_t text_hash(const char *text, size_t limit)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < limit && text[i]; i++) hash = (hash ^ (uint8_t)text[i]) * 16777619u;
    return hash;
}

// Shared by all 2D kinds: a sprite, a paint and a glyph emitted in that order get 0, 1 and 2.
static uint32_t next_z(void) { return (uint32_t)g_z_counter++; }

static void store_clip(int16_t clip[4])
{
    // The full 640 by 480 screen, with inclusive edges, stands when no clip source is set.
    int32_t rect[4] = {0, 0, 639, 479};
    if (g_sources.clip_rect) g_sources.clip_rect(rect);
    for (int i = 0; i < 4; i++) clip[i] = (int16_t)rect[i];
}

// ---------------------------------------------------------------- tick, commit, readers

void QorSnapshot_BeginTick(void)
{
    // The slot still holds an older tick, so its counts must be cleared before the first emit. The
    // records themselves stay as they are, since append_record zeroes each one when it is handed
    // out.
    QorSnapshot *s = write_copy();
    s->tick = g_tick_index;
    s->scene_kind = g_scene_kind;
    s->draw_count = 0;
    s->paint_count = 0;
    s->glyph_count = 0;
    s->preview_count = 0;
    s->surface_event_count = 0;
    s->flight_object_count = 0;
    s->backdrop_count = 0;
    s->glow_mark_count = 0;
    s->trail_count = 0;
    s->trail_point_count = 0;
    s->particle_effect_count = 0;
    s->particle_count = 0;
    s->streak_count = 0;
    s->camera.valid = 0;
    s->camera.laser_target = 0;
    s->camera.laser_target_ratio = 0.0f;
    s->camera.laser_target_valid = 0;
    s->hyperspace_phase = 0;
    s->hyperspace_ticks = 0;
    s->cockpit.valid = 0;
    s->dropped = 0;
    // Filled sparsely, so cleared whole rather than by count.
    memset(&s->flight_map, 0, sizeof s->flight_map);
    memset(&s->hud, 0, sizeof s->hud);
    g_z_counter = 0;
    g_emit_target = QOR_EMIT_BACK_BUFFER;
}

// Remembered across ticks. It is stored at BeginTick and again at Commit, so a change made during
// a tick ends up in that tick's snapshot.
void QorSnapshot_SetSceneKind(int32_t scene_kind) { g_scene_kind = scene_kind; }

// Null turns dumping off.
void QorSnapshot_SetDumpHook(QorSnapshotDumpFn dump) { g_dump_hook = dump; }

// Copies the structure, so the caller's own may go away afterwards; null removes all the
// callbacks.
void QorSnapshot_SetSources(const QorSnapshotSources *sources)
{
    if (sources)
        g_sources = *sources;
    else
        g_sources = QorSnapshotSources{};
}

QorSnapshot *QorSnapshot_WriteCopy(void) { return write_copy(); }

// Makes both readers return null until the next commit and restarts the tick numbers. Bindings,
// sprite groups, sources and the dump hook are kept.
void QorSnapshot_Reset(void)
{
    g_write_slot = 0;
    g_current_slot = g_previous_slot = -1;
    g_tick_index = 0;
    g_scene_kind = 0;
    g_emit_target = 0;
    g_z_counter = 0;
}

// The copy stays unchanged through the next commit, when it becomes the previous one; the second
// commit after that frees its slot for writing.
const QorSnapshot *QorSnapshot_Current(void) { return g_current_slot < 0 ? nullptr : &g_slots[g_current_slot]; }

const QorSnapshot *QorSnapshot_Previous(void) { return g_previous_slot < 0 ? nullptr : &g_slots[g_previous_slot]; }

// The commit gathers the file list here first, then writes it sorted. An open-addressing
// index by id hash (entry + 1, 0 free) keeps each lookup short however many files there are.
enum { FILE_INDEX_SLOTS = 2048 };  // a power of two, twice the list's capacity
// Scratch space used during one commit. The order array holds indices into the files, so sorting
// moves 16-bit numbers instead of whole records.
static QorSnapshotFrontendFile gathered_files[QOR_SNAPSHOT_MAX_FRONTEND_FILES];
static uint32_t gathered_hash[QOR_SNAPSHOT_MAX_FRONTEND_FILES];
static uint16_t gathered_order[QOR_SNAPSHOT_MAX_FRONTEND_FILES];
static uint16_t gathered_index[FILE_INDEX_SLOTS];
static uint32_t gathered_count;

// Adds a file or merges it into the entry with the same id: the first non-empty path stays and the
// larger frame count wins. Ids seen with 4 and then 9 frames end as one entry with 9.
static void gather_file(const char *id, const char *path, uint32_t frames)
{
    const size_t id_size = sizeof gathered_files[0].resource_id;
    uint32_t hash = text_hash(id, id_size);
    // The mask works as a remainder because the slot count is a power of two: hash 5000 starts at
    // slot 904, and goes on to 905 if that is taken. The list fills at most half the index, so a
    // free slot always ends the search.
    uint32_t slot = hash & (FILE_INDEX_SLOTS - 1);
    for (; gathered_index[slot]; slot = (slot + 1) & (FILE_INDEX_SLOTS - 1)) {
        // Stored values are one above the entry number, which leaves 0 to mean free: entry 2 is
        // stored as 3.
        uint32_t i = gathered_index[slot] - 1u;
        QorSnapshotFrontendFile *f = &gathered_files[i];
        // The hash is compared first to spare most string comparisons; the text still decides,
        // since different ids can share a hash.
        if (gathered_hash[i] != hash || strncmp(f->resource_id, id, id_size) != 0) continue;
        if (!f->source_path[0]) copy_text(f->source_path, sizeof f->source_path, path);
        if (frames > f->frame_count) f->frame_count = (uint16_t)frames;
        return;
    }
    // A full list leaves the file out; it is not a dropped record.
    if (gathered_count >= QOR_SNAPSHOT_MAX_FRONTEND_FILES) return;
    QorSnapshotFrontendFile *f = &gathered_files[gathered_count];
    copy_text(f->resource_id, id_size, id);
    copy_text(f->source_path, sizeof f->source_path, path);
    f->frame_count = (uint16_t)frames;
    gathered_hash[gathered_count] = hash;
    gathered_index[slot] = (uint16_t)(gathered_count + 1);
    gathered_count++;
}

static void commit_frontend_files(QorSnapshot *s)
{
    gathered_count = 0;
    memset(gathered_index, 0, sizeof gathered_index);
    for (int32_t i = 0; i < g_binding_count; i++) {
        const QorResourceBinding *b = &g_bindings[i];
        if (b->active) gather_file(b->resource_id, b->path, b->frame_count);
    }
    // A draw carries its own copy of the resource id and path, so a file drawn and then freed
    // within the tick is still listed. Atlas draws are left out here and counted as sprite groups
    // instead.
    for (uint32_t i = 0; i < s->draw_count; i++) {
        const QorSnapshotDraw *d = &s->draws[i];
        if (d->kind == QOR_DRAW_ATLAS || !d->resource_id[0]) continue;
        gather_file(d->resource_id, d->resource_path, d->frame_count ? d->frame_count : 1);
    }
    // Stable insertion sort of the order, then one copy per entry into the record.
    for (uint32_t i = 0; i < gathered_count; i++) {
        uint16_t item = (uint16_t)i;
        uint32_t j = i;
        // Shifts larger ids up by one until the new one fits. The fixed order matters because
        // lists are compared entry by entry later.
        while (j > 0 &&
               strcmp(gathered_files[gathered_order[j - 1]].resource_id, gathered_files[item].resource_id) > 0) {
            gathered_order[j] = gathered_order[j - 1];
            j--;
        }
        gathered_order[j] = item;
    }
    for (uint32_t i = 0; i < gathered_count; i++) s->frontend_files[i] = gathered_files[gathered_order[i]];
    s->frontend_file_count = gathered_count;
}

// Ignores negative ids and repeats, and leaves the list as it is once full, without counting a
// dropped record.
static void add_sprite_group(QorSnapshot *s, int32_t group)
{
    if (group < 0 || s->sprite_group_count >= QOR_SNAPSHOT_MAX_SPRITE_GROUPS) return;
    for (uint32_t i = 0; i < s->sprite_group_count; i++)
        if (s->sprite_groups[i] == group) return;
    s->sprite_groups[s->sprite_group_count++] = (int16_t)group;
}

static void commit_sprite_groups(QorSnapshot *s)
{
    s->sprite_group_count = 0;
    for (int32_t i = 0; i < g_frontend_active_group_count; i++) add_sprite_group(s, g_frontend_active_groups[i]);
    for (uint32_t i = 0; i < s->draw_count; i++)
        if (s->draws[i].kind == QOR_DRAW_ATLAS) add_sprite_group(s, s->draws[i].atlas_group);
    // Sorted so that loading the same groups in another order does not look like a change.
    for (uint32_t i = 1; i < s->sprite_group_count; i++) {
        int16_t id = s->sprite_groups[i];
        uint32_t j = i;
        while (j > 0 && s->sprite_groups[j - 1] > id) {
            s->sprite_groups[j] = s->sprite_groups[j - 1];
            j--;
        }
        s->sprite_groups[j] = id;
    }
}

// Compares position by position, which is enough only because both snapshots have had their lists
// sorted.
static int frontend_lists_equal(const QorSnapshot *a, const QorSnapshot *b)
{
    if (a->frontend_file_count != b->frontend_file_count || a->sprite_group_count != b->sprite_group_count) return 0;
    for (uint32_t i = 0; i < a->frontend_file_count; i++) {
        const QorSnapshotFrontendFile *fa = &a->frontend_files[i], *fb = &b->frontend_files[i];
        if (fa->frame_count != fb->frame_count) return 0;
        if (strncmp(fa->source_path, fb->source_path, sizeof fa->source_path) != 0) return 0;
        if (strncmp(fa->resource_id, fb->resource_id, sizeof fa->resource_id) != 0) return 0;
    }
    for (uint32_t i = 0; i < a->sprite_group_count; i++)
        if (a->sprite_groups[i] != b->sprite_groups[i]) return 0;
    return 1;
}

// Needs the two lists finished and the slots not yet rotated, since it compares against the last
// committed copy. With that copy at generation 4, equal lists give 4 and any difference gives 5.
// The first commit gets 1, or 0 when both lists are empty.
static void commit_frontend_generation(QorSnapshot *s)
{
    const QorSnapshot *current = QorSnapshot_Current();
    if (!current) {
        s->frontend_generation = (s->frontend_file_count || s->sprite_group_count) ? 1 : 0;
    } else if (frontend_lists_equal(s, current)) {
        s->frontend_generation = current->frontend_generation;
    } else {
        s->frontend_generation = current->frontend_generation + 1;
    }
}

static void warn_dropped(const QorSnapshot *s)
{
    // Kinds are masked to 0..7 so that an unexpected value cannot index outside the eight
    // counters.
    uint32_t draws[8] = {0}, paints[8] = {0};
    for (uint32_t i = 0; i < s->draw_count; i++) draws[s->draws[i].kind & 7]++;
    for (uint32_t i = 0; i < s->paint_count; i++) paints[s->paints[i].kind & 7]++;
    Kelvo_LogWarn(snapshot_channel,
                  "tick %llu: %u 2D records dropped (caps %d/%d); kept draws spr=%u opq=%u trl=%u rect=%u rtint=%u "
                  "rblend=%u rtb=%u atlas=%u | paints hl=%u vl=%u ln=%u aa=%u ftr=%u fill=%u out=%u px=%u | glyphs=%u",
                  (unsigned long long)s->tick, s->dropped, (int)QOR_SNAPSHOT_MAX_DRAWS, (int)QOR_SNAPSHOT_MAX_PAINTS,
                  draws[0], draws[1], draws[2], draws[3], draws[4], draws[5], draws[6], draws[7], paints[0], paints[1],
                  paints[2], paints[3], paints[4], paints[5], paints[6], paints[7], s->glyph_count);
}

// Must follow the tick's last emit, because later ones go into the next copy. The tick number
// rises only here, so BeginTick without a commit uses the same number again.
void QorSnapshot_Commit(void)
{
    QorSnapshot *s = write_copy();
    s->scene_kind = g_scene_kind;
    s->time = g_gameTime;
    // These defaults are set before the world callback, so values it writes for the same fields
    // stand.
    s->restore_enabled = 1;
    s->light_count = 0;
    s->cursor_visible = 0;
    commit_frontend_files(s);
    commit_sprite_groups(s);
    commit_frontend_generation(s);
    QorSnapshotExport_CaptureOptAssets(s);
    QorSnapshotExport_CaptureTextureAssets(s);
    // Runs before the drop warning, so drops it adds to the record are reported too.
    if (g_sources.commit_world) g_sources.commit_world(s);
    if (s->dropped) warn_dropped(s);
    // The hook sees the finished record while QorSnapshot_Current still returns the tick before
    // it.
    if (g_dump_hook) g_dump_hook(s);

    g_previous_slot = g_current_slot;
    g_current_slot = g_write_slot;
    // With three slots and at most two in use, one is always free.
    for (int32_t slot = 0; slot < 3; slot++) {
        if (slot != g_current_slot && slot != g_previous_slot) {
            g_write_slot = slot;
            break;
        }
    }
    g_tick_index++;
}

// ---------------------------------------------------------------- 2D emits

void QorSnapshot_SetEmitTarget(int32_t target) { g_emit_target = target; }

// Names that agree in their first 63 characters count as the same; the hashes use the same limit,
// so both tests agree.
static int names_equal(const char *stored, const char *name) { return strncmp(stored, name, BINDING_NAME_CHARS) == 0; }

// Skips freed bindings, so a draw that names one gets no resource id or path.
static const QorResourceBinding *find_active_binding(const char *name)
{
    uint32_t hash = text_hash(name, BINDING_NAME_CHARS);
    for (int32_t i = 0; i < g_binding_count; i++) {
        const QorResourceBinding *b = &g_bindings[i];
        if (binding_name_hash[i] == hash && b->active && names_equal(b->name, name)) return b;
    }
    return nullptr;
}

// The next record of a 2D kind, zeroed and given its order number; null, counted as dropped,
// when the kind is full.
template <typename Record, size_t Capacity>
static Record *append_record(Record (&records)[Capacity], uint32_t *count)
{
    // The drop is counted before an order number is taken, so the numbers of kept records have no
    // gaps.
    if (*count >= Capacity) {
        write_copy()->dropped++;
        return nullptr;
    }
    Record *r = &records[(*count)++];
    memset(r, 0, sizeof *r);
    r->z = next_z();
    return r;
}

static QorSnapshotDraw *append_draw(int32_t kind)
{
    // Target and clip are recorded at the moment of the draw, so later changes to either affect
    // only later draws.
    QorSnapshot *s = write_copy();
    QorSnapshotDraw *d = append_record(s->draws, &s->draw_count);
    if (!d) return nullptr;
    d->kind = (uint8_t)kind;
    d->target = (uint8_t)g_emit_target;
    store_clip(d->clip);
    return d;
}

// The binding is resolved now, not at commit, so the draw keeps the file that was behind the name
// when it was drawn. Without a name or an active binding the resource fields stay zero and the
// commit lists no file for it.
void QorSnapshot_EmitSprite(int32_t kind, const char *name, int32_t frame, const int16_t *source_rect, int32_t dest_x,
                            int32_t dest_y, int32_t frame_width, int32_t frame_height, uint32_t tint,
                            uint32_t opaque_fill, int32_t orientation)
{
    QorSnapshotDraw *d = append_draw(kind);
    if (!d) return;
    if (name) {
        copy_text(d->name, sizeof d->name, name);
        const QorResourceBinding *b = find_active_binding(name);
        if (b) {
            memcpy(d->resource_id, b->resource_id, sizeof d->resource_id);
            copy_text(d->resource_path, sizeof d->resource_path, b->path);
            d->frame_count = b->frame_count;
        }
    }
    // The four values are x, y, width and height. The flag separates a missing rectangle from one
    // that is all zeros.
    if (source_rect) {
        d->has_source_rect = 1;
        d->source_x = source_rect[0];
        d->source_y = source_rect[1];
        d->source_w = source_rect[2];
        d->source_h = source_rect[3];
    }
    d->frame = (int16_t)frame;
    d->frame_width = (int16_t)frame_width;
    d->frame_height = (int16_t)frame_height;
    d->dest_x = (int16_t)dest_x;
    d->dest_y = (int16_t)dest_y;
    d->tint = tint;
    d->opaque_fill = opaque_fill;
    d->orientation = orientation;
}

// Identified by group and index instead of a resource name; the commit adds the group to the
// snapshot's list even if no load was noted for it.
void QorSnapshot_EmitAtlasSprite(int32_t group, int32_t index, int32_t dest_x, int32_t dest_y, int32_t width,
                                 int32_t height)
{
    QorSnapshotDraw *d = append_draw(QOR_DRAW_ATLAS);
    if (!d) return;
    d->atlas_group = (int16_t)group;
    d->atlas_index = (int16_t)index;
    d->dest_x = (int16_t)dest_x;
    d->dest_y = (int16_t)dest_y;
    d->frame_width = (int16_t)width;
    d->frame_height = (int16_t)height;
}

// Coordinates and extras are cut to 16 bits, and the meaning of the extras is left to the paint
// kind.
void QorSnapshot_EmitPaint(int32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t extra_a,
                           int32_t extra_b, uint32_t colour)
{
    QorSnapshot *s = write_copy();
    QorSnapshotPaint *p = append_record(s->paints, &s->paint_count);
    if (!p) return;
    p->kind = (uint8_t)kind;
    p->target = (uint8_t)g_emit_target;
    p->x0 = (int16_t)x0;
    p->y0 = (int16_t)y0;
    p->x1 = (int16_t)x1;
    p->y1 = (int16_t)y1;
    p->extra_a = (int16_t)extra_a;
    p->extra_b = (int16_t)extra_b;
    p->colour = colour;
    store_clip(p->clip);
}

void QorSnapshot_EmitGlyph(int32_t font, int32_t character, int32_t x, int32_t y, uint32_t colour)
{
    // Colour 0 is passed through as it is and never offered to the translation callback.
    if (colour != 0 && g_sources.glyph_colour) colour = g_sources.glyph_colour(colour);
    QorSnapshot *s = write_copy();
    QorSnapshotGlyph *g = append_record(s->glyphs, &s->glyph_count);
    if (!g) return;
    g->target = (uint8_t)g_emit_target;
    g->character = (uint8_t)character;
    g->font = (int16_t)font;
    g->x = (int16_t)x;
    g->y = (int16_t)y;
    g->colour = colour;
    store_clip(g->clip);
}

void QorSnapshot_EmitModelPreview(const QorSnapshotModelPreview *view)
{
    if (!view) return;
    QorSnapshot *s = write_copy();
    QorSnapshotModelPreview *p = append_record(s->previews, &s->preview_count);
    if (!p) return;
    // The structure copy overwrites the whole record, including the order number just assigned, so
    // that is saved and put back. The target is also set after the copy, and the name is forced to
    // end inside its array.
    const uint32_t z = p->z;
    *p = *view;
    p->model_name[sizeof p->model_name - 1] = 0;
    p->z = z;
    p->target = (uint8_t)g_emit_target;
}

// Takes its order number from the same counter as the draws, which places the event between them,
// but records neither target nor clip.
void QorSnapshot_EmitSurfaceEventAux(int32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                                     uint32_t extra)
{
    QorSnapshot *s = write_copy();
    QorSnapshotSurfaceEvent *e = append_record(s->surface_events, &s->surface_event_count);
    if (!e) return;
    e->kind = (uint8_t)kind;
    e->colour = (uint16_t)colour;
    e->extra = (uint16_t)extra;
    e->x0 = (int16_t)x0;
    e->y0 = (int16_t)y0;
    e->x1 = (int16_t)x1;
    e->y1 = (int16_t)y1;
}

void QorSnapshot_EmitSurfaceEvent(int32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    QorSnapshot_EmitSurfaceEventAux(kind, x0, y0, x1, y1, 0, 0);
}

// ---------------------------------------------------------------- resource bindings

// "\" to "/", ASCII lower case, the extension cut (a "." followed by no "/"), a leading
// "frontres/" dropped, at most 39 characters.
static void resource_id_from_path(const char *path, char out_id[40])
{
    // The working copy holds 255 characters; a longer path is cut before the extension is looked
    // for.
    char text[256];
    size_t n = strnlen(path, sizeof text - 1);
    for (size_t i = 0; i < n; i++) {
        char c = path[i];
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        text[i] = c;
    }
    text[n] = 0;
    // For example, "FRONTRES\MAIN\TITLE.LST" becomes "main/title". In "disk.1/title" the last dot
    // is followed by a slash, so it belongs to a directory and nothing is cut.
    char *dot = strrchr(text, '.');
    if (dot && !strchr(dot, '/')) *dot = 0;
    const char *start = strncmp(text, "frontres/", 9) == 0 ? text + 9 : text;
    copy_text(out_id, 40, start);
}

// Ties a resource name to the file it was loaded from. A known name updates its own entry, active
// or not; a new one takes the first inactive slot, or else extends the table.
void QorSnapshot_NoteResourceBinding(const char *path, const char *name, int32_t frames)
{
    if (!path || !path[0] || !name || !name[0]) return;
    char id[40];
    resource_id_from_path(path, id);
    char kept_path[256];
    copy_text(kept_path, sizeof kept_path, path);
    // Counts outside 1..65535 become 1, so 0 and 70000 are both stored as 1.
    uint16_t frame_count = frames >= 1 && frames <= 65535 ? (uint16_t)frames : 1;
    uint32_t hash = text_hash(name, BINDING_NAME_CHARS);

    int32_t reuse = -1;
    for (int32_t i = 0; i < g_binding_count; i++) {
        QorResourceBinding *b = &g_bindings[i];
        if (binding_name_hash[i] == hash && names_equal(b->name, name)) {
            if (b->active && b->frame_count == frame_count && strcmp(b->resource_id, id) == 0 &&
                strcmp(b->path, kept_path) == 0)
                return;
            memcpy(b->resource_id, id, sizeof b->resource_id);
            memcpy(b->path, kept_path, sizeof b->path);
            b->frame_count = frame_count;
            b->active = 1;
            return;
        }
        // Only remembered here, because the name's own entry may come later in the table; taking
        // the slot at once could leave two entries for one name.
        if (!b->active && reuse < 0) reuse = i;
    }
    if (reuse < 0) {
        if (g_binding_count >= QOR_SNAPSHOT_MAX_BINDINGS) {
            Kelvo_LogWarn(snapshot_channel, "resource-binding table full; '%s' unmapped", name);
            return;
        }
        reuse = g_binding_count++;
    }
    QorResourceBinding *b = &g_bindings[reuse];
    memset(b, 0, sizeof *b);
    copy_text(b->name, sizeof b->name, name);
    memcpy(b->resource_id, id, sizeof b->resource_id);
    memcpy(b->path, kept_path, sizeof b->path);
    b->frame_count = frame_count;
    b->active = 1;
    // Must be written along with the name, or lookups would miss the new entry or test it against
    // the old occupant's hash.
    binding_name_hash[reuse] = hash;
}

void QorSnapshot_NoteResourceFree(const char *name)
{
    if (!name || !name[0]) return;
    uint32_t hash = text_hash(name, BINDING_NAME_CHARS);
    for (int32_t i = 0; i < g_binding_count; i++) {
        QorResourceBinding *b = &g_bindings[i];
        if (binding_name_hash[i] == hash && b->active && names_equal(b->name, name)) {
            // The name and hash stay in place, so loading the same name again revives this entry.
            b->active = 0;
            return;
        }
    }
}

// ---------------------------------------------------------------- sprite groups

void QorSnapshot_NoteSpriteGroupLoad(int32_t group)
{
    // Ids are kept as 16-bit values; a larger one would come back as some other group.
    if (group < 0 || group > INT16_MAX || g_frontend_active_group_count >= QOR_SNAPSHOT_MAX_SPRITE_GROUPS) return;
    // Loads are not counted: a group noted twice is held once, and a single free removes it.
    for (int32_t i = 0; i < g_frontend_active_group_count; i++)
        if (g_frontend_active_groups[i] == group) return;
    g_frontend_active_groups[g_frontend_active_group_count++] = (int16_t)group;
}

void QorSnapshot_NoteSpriteGroupFree(int32_t group)
{
    for (int32_t i = 0; i < g_frontend_active_group_count; i++) {
        if (g_frontend_active_groups[i] != group) continue;
        // The last entry fills the gap, which changes the order; the commit sorts its own copy, so
        // that does not show in a snapshot.
        g_frontend_active_groups[i] = g_frontend_active_groups[--g_frontend_active_group_count];
        return;
    }
}

void QorSnapshot_NoteSpriteGroupsReset(void) { g_frontend_active_group_count = 0; }
