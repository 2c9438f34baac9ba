/*
 * Turns a finished snapshot into text, one record to a line, when its tick is on a list from the
 * environment or a request file is found. QorSnapshotDump_Write is the entry: it first answers a
 * request file, then compares the snapshot's tick with the list, which is parsed on the first call
 * and kept in globals. Both paths end in write_dump, which prints a line of totals and runs the
 * section writers in a fixed order, so both kinds of dump share one layout. Loops over the
 * snapshot's arrays stop at the stored count or the array's capacity, whichever comes first.
 */
#include "host/snapshot/snapshot_dump.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host/snapshot/snapshot.h"
#include "platform/host_file.h"
#include "platform/log.h"

// Entries from g_dump_tick_count on carry no meaning: read_request fills the front of the array
// and leaves the rest as it was.
int32_t g_dump_ticks[8];
int32_t g_dump_tick_count = -1;

static const char *const dump_channel = "qor.snapshot";

// Takes a plain char of either sign and ignores the locale; isspace would need a cast to unsigned
// char first.
static int is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One number of the list: blanks, an optional sign and digits, then blanks up to the "," or
// the end. 0 when the item is anything else.
static int parse_item(const char *text, const char **out_rest, int32_t *out_value)
{
    while (is_blank(*text)) text++;
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE left here
    // would reject a good number.
    errno = 0;
    long value = strtol(text, &end, 10);
    // end == text means no digits were read, as in "abc" or the gap in "5,,6". Where long has 32
    // bits an oversized number shows up as ERANGE, and where it has 64 bits the comparison catches
    // it, so 3000000000 is refused on both.
    if (end == text || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return 0;
    while (is_blank(*end)) end++;
    // Blanks may follow the number but nothing else before the comma: "12 ,13" passes, "12x" and
    // "12 13" do not.
    if (*end && *end != ',') return 0;
    *out_value = (int32_t)value;
    *out_rest = *end ? end + 1 : end;
    return 1;
}

// A value that is not a list of numbers is ignored whole: guessing a tick from it would dump
// files nobody asked for.
static void read_request(void)
{
    // Moves the count off -1 before any return, so an unset or malformed variable also counts as
    // read and the warning is not repeated at the next commit.
    g_dump_tick_count = 0;
    const char *value = getenv("QOR_SNAPSHOT_DUMP_TICK");
    if (!value) return;
    // Numbers collect here and reach g_dump_ticks after the list has parsed, so "5,x" leaves no
    // tick active rather than tick 5.
    int32_t ticks[8];
    int32_t count = 0;
    // Stops after eight numbers, so a ninth item is neither used nor checked. A trailing comma, as
    // in "5,", is accepted because rest then points at the terminator.
    for (const char *rest = value; *rest && count < 8;) {
        if (!parse_item(rest, &rest, &ticks[count])) {
            Kelvo_LogWarn(dump_channel, "QOR_SNAPSHOT_DUMP_TICK '%s' is not a list of tick numbers; ignored", value);
            return;
        }
        count++;
    }
    for (int32_t i = 0; i < count; i++) g_dump_ticks[i] = ticks[i];
    g_dump_tick_count = count;
}

// Keeps a glyph record on one line: a control byte such as 0x0A, or a byte above 0x7E, comes out
// as '?'.
static char printable(uint8_t c) { return c >= 0x20 && c <= 0x7E ? (char)c : '?'; }

static void dump_frontend(FILE *f, const QorSnapshot *s)
{
    fprintf(f, "cursor vis %u pos %d,%d sprite '%s'\n", s->cursor_visible, s->cursor_x, s->cursor_y, s->cursor_sprite);
    fprintf(f, "restore_enabled %u events %u\n", s->restore_enabled, s->surface_event_count);
    for (uint32_t i = 0; i < s->surface_event_count && i < QOR_SNAPSHOT_MAX_SURFACE_EVENTS; i++) {
        const QorSnapshotSurfaceEvent *e = &s->surface_events[i];
        fprintf(f, "event z%u k%u rect %d,%d,%d,%d\n", e->z, e->kind, e->x0, e->y0, e->x1, e->y1);
    }
    for (uint32_t i = 0; i < s->draw_count && i < QOR_SNAPSHOT_MAX_DRAWS; i++) {
        const QorSnapshotDraw *d = &s->draws[i];
        // The precision limits the read to the size of the name array, so a name that fills it
        // without a terminating zero still prints. "%.*s" takes an int, hence the cast of sizeof.
        fprintf(f,
                "draw z%u k%u t%u '%.*s' f%d g%d i%d src %d,%d,%d,%d dst %d,%d tint %08x opaque_fill %08x "
                "orientation %d clip %d,%d,%d,%d\n",
                d->z, d->kind, d->target, (int)sizeof d->name, d->name, d->frame, d->atlas_group, d->atlas_index,
                d->source_x, d->source_y, d->source_w, d->source_h, d->dest_x, d->dest_y, d->tint, d->opaque_fill,
                d->orientation, d->clip[0], d->clip[1], d->clip[2], d->clip[3]);
    }
    for (uint32_t i = 0; i < s->paint_count && i < QOR_SNAPSHOT_MAX_PAINTS; i++) {
        const QorSnapshotPaint *p = &s->paints[i];
        fprintf(f, "paint z%u k%u t%u %d,%d-%d,%d d%d,%d col %08x\n", p->z, p->kind, p->target, p->x0, p->y0, p->x1,
                p->y1, p->extra_a, p->extra_b, p->colour);
    }
    for (uint32_t i = 0; i < s->glyph_count && i < QOR_SNAPSHOT_MAX_GLYPHS; i++) {
        const QorSnapshotGlyph *g = &s->glyphs[i];
        fprintf(f, "glyph z%u t%u f%d '%c' %d,%d col %08x\n", g->z, g->target, g->font, printable(g->character), g->x,
                g->y, g->colour);
    }
    for (uint32_t i = 0; i < s->preview_count && i < QOR_SNAPSHOT_MAX_PREVIEWS; i++) {
        const QorSnapshotModelPreview *p = &s->previews[i];
        fprintf(f, "preview z%u '%.*s' wf%u ypr %u,%u,%u pos %d,%d,%d dst %d,%d,%d,%d\n", p->z,
                (int)sizeof p->model_name, p->model_name, p->wireframe, p->yaw, p->pitch, p->roll, p->position[0],
                p->position[1], p->position[2], p->dest_x, p->dest_y, p->dest_w, p->dest_h);
    }
}

static void dump_world(FILE *f, const QorSnapshot *s)
{
    for (uint32_t i = 0; i < s->flight_object_count && i < QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS; i++) {
        const QorSnapshotFlightObject *o = &s->flight_objects[i];
        fprintf(f,
                "fobj sig %u slot %u type %u genus %u fg %u region %u render_region %u class %u iff %d pos %d,%d,%d "
                "ypr %u,%u,%u spd %u\n",
                o->signature, o->slot, o->type, o->genus, o->flight_group, o->region, o->render_region, o->slot_class,
                o->iff, o->position[0], o->position[1], o->position[2], o->yaw, o->pitch, o->roll, o->speed);
    }
    for (uint32_t i = 0; i < s->trail_count && i < QOR_SNAPSHOT_MAX_TRAILS; i++) {
        const QorSnapshotTrail *t = &s->trails[i];
        // A trail holds no points itself: it names a run in the shared trail_points array, printed
        // as first index + length. The texture goes through 16 bits, so -1 shows as 65535.
        fprintf(f, "trail owner %u:%u kind %u tex %u:%u points %u+%u width %.2f bias %.3f fade %.3f,%.3f color %08x\n",
                t->owner_slot, t->owner_signature, t->kind, (unsigned)(uint16_t)t->texture, t->texture_frame,
                t->first_point, t->point_count, t->width, t->bias, t->fade_start, t->fade_end, t->colour);
        // With first_point 10 and point_count 3 this prints entries 10, 11 and 12 as p0, p1 and
        // p2. The capacity test is on the sum because a run can begin inside the array and end
        // beyond it.
        for (uint32_t k = 0; k < t->point_count && t->first_point + k < QOR_SNAPSHOT_MAX_TRAIL_POINTS; k++) {
            const QorSnapshotTrailPoint *p = &s->trail_points[t->first_point + k];
            fprintf(f, "trailpt %u:%u p%u %d,%d,%d spawn %d age %.5f tv %.5f\n", t->owner_slot, t->owner_signature, k,
                    p->position[0], p->position[1], p->position[2], p->spawn_time, p->age, p->texture_v);
        }
    }
    for (uint32_t i = 0; i < s->particle_effect_count && i < QOR_SNAPSHOT_MAX_PARTICLE_EFFECTS; i++) {
        const QorSnapshotParticleEffect *e = &s->particle_effects[i];
        fprintf(f,
                "peffect id %u owner %u:%u src %u render_region %u type %u mode %u tex %u particles %u+%u light %u "
                "emitter %.3f,%.3f,%.3f flags %08x\n",
                e->id, e->owner_slot, e->owner_signature, e->source, e->render_region, e->type, e->mode, e->texture,
                e->first_particle, e->particle_count, e->light, (double)e->emitter_int[0] + e->emitter_frac[0],
                (double)e->emitter_int[1] + e->emitter_frac[1], (double)e->emitter_int[2] + e->emitter_frac[2],
                e->flags);
        for (uint32_t k = 0; k < e->particle_count && e->first_particle + k < QOR_SNAPSHOT_MAX_PARTICLES; k++) {
            const QorSnapshotParticle *p = &s->particles[e->first_particle + k];
            double pos[3], tail[3];
            for (int a = 0; a < 3; a++) {
                // Whole part and fraction are added in double to keep the fraction at large
                // coordinates: 10000000 + 0.25 prints as 10000000.250, where a float sum would
                // round to 10000000.
                pos[a] = (double)p->position_int[a] + p->position_frac[a];
                tail[a] = (double)p->tail_int[a] + p->tail_frac[a];
            }
            // k is the place within the effect's run, not the index in the particles array; eid
            // ties the line to its peffect line.
            fprintf(f,
                    "particle eid %u id %u p%u pos %.3f,%.3f,%.3f tail %.3f,%.3f,%.3f frame %u size %.6f argb %08x\n",
                    e->id, p->id, k, pos[0], pos[1], pos[2], tail[0], tail[1], tail[2], p->frame, p->size, p->colour);
        }
    }
}

static void dump_view(FILE *f, const QorSnapshot *s)
{
    const QorSnapshotCamera *c = &s->camera;
    // The camera line is missing when the camera is not valid, so a reader of the dump must not
    // count on it.
    if (c->valid)
        fprintf(f,
                "camera pos %d,%d,%d focus %d ypr %u,%u,%u ext %u ckpt %u hyp %u region %u map %u film %u hangar %u "
                "floor %d launchref %d gt %d\n",
                c->position[0], c->position[1], c->position[2], c->focus_slot, c->yaw, c->pitch, c->roll,
                c->exterior_view, c->cockpit_view, c->hyperspace_phase, c->region, c->map_mode, c->film_overlay,
                c->hangar, c->floor, c->launch_reference, (int32_t)s->time);
    // Printed whether or not the camera is valid, and also with no streaks.
    fprintf(f, "hyperspace phase %u ticks %u streaks %u\n", s->hyperspace_phase, s->hyperspace_ticks, s->streak_count);
    for (uint32_t i = 0; i < s->streak_count && i < QOR_SNAPSHOT_MAX_STREAKS; i++) {
        const QorSnapshotStreak *h = &s->streaks[i];
        fprintf(f, "hyperstreak %u off %d,%d,%d half %d roll %u\n", i, h->offset[0], h->offset[1], h->offset[2],
                h->half_length, h->roll);
    }
    const QorSnapshotCockpit *k = &s->cockpit;
    if (k->valid)
        fprintf(f, "cockpit '%.*s' ext '%.*s' seat %u look %u tog %u hp %.1f,%.1f,%.1f pan %.0f,%.0f,%.0f\n",
                (int)sizeof k->model_name, k->model_name, (int)sizeof k->exterior_model_name, k->exterior_model_name,
                k->seat, k->look, k->toggle, k->head_position[0], k->head_position[1], k->head_position[2],
                k->view_pan[0], k->view_pan[1], k->view_pan[2]);
}

static void dump_hud(FILE *f, const QorSnapshotHud *h)
{
    // This line comes out even when the HUD is not valid, so the dump itself shows why the lines
    // below are absent.
    fprintf(f,
            "hud valid %u enabled %u frame %u epoch %u scale %.3f mode %08x player %u:%u panes %u glyphs %u dropped %u "
            "scope_errors %u radar_radius %u blips %u marker %u:%u@%d,%d boxes %u\n",
            h->valid, h->enabled, h->frame_captured, h->epoch, h->scale, h->mode, h->craft_slot, h->craft_signature,
            h->pane_count, h->glyph_count, h->glyphs_dropped, h->scope_errors, h->radar_radius, h->blip_count,
            h->radar_marker_valid, h->radar_marker_scope, h->radar_marker_x, h->radar_marker_y, h->box_count);
    // The value must be exactly 1, not merely nonzero. Otherwise the craft, reticle, target, crt
    // and box lines are left out, although the box total is already printed.
    if (h->valid != 1) return;
    fprintf(f,
            "hud craft type %u model %u speed %u throttle %u output %u hull %d/%d shield %d,%d/%d flash %u/%u side %u "
            "features %04x/%04x systems %04x/%04x\n",
            h->craft_type, h->model, h->speed, h->throttle, h->engine_output, h->hull, h->hull_maximum, h->shields[0],
            h->shields[1], h->shield_maximum, h->flash_a, h->flash_b, h->shield_side, h->features, h->features2,
            h->systems, h->systems2);
    fprintf(f,
            "hud reticle visible %u mode %u seat %u look %d,%d hardpoints %u/%u range %u lock %u threats %u/%u/%u/%u "
            "flash %u\n",
            h->reticle_visible, h->reticle_mode, h->seat, h->look_x, h->look_y, h->laser_hardpoints,
            h->warhead_hardpoints, h->in_range, h->lock, h->threats[0], h->threats[1], h->threats[2], h->threats[3],
            h->threat_flash);
    // The distance is a whole part and a fraction padded to two digits: 3 and 7 read 3.07, where a
    // plain %u would give 3.7.
    fprintf(f,
            "hud target valid %u id %u:%u component %u dist %u.%02u pct %u/%u/%u name '%.*s' status '%.*s' mfd %u "
            "pages %u,%u,%u enabled %u,%u,%u\n",
            h->target_valid, h->target_slot, h->target_signature, h->target_component, h->distance_whole,
            h->distance_fraction, h->target_shield, h->target_system, (unsigned)(uint16_t)h->target_hull,
            (int)sizeof h->target_name, h->target_name, (int)sizeof h->target_status, h->target_status, h->mfd,
            h->mfd_pages[0], h->mfd_pages[1], h->mfd_pages[2], h->mfd_enabled[0], h->mfd_enabled[1], h->mfd_enabled[2]);
    const QorSnapshotHudCrt *c = &h->crt;
    // The nine rows values print in index order as three groups of three, split by slashes.
    fprintf(f,
            "hud crt visible %u self %u map %u target %u:%u component %u marker %u exclude %u,%u viewport %ux%u "
            "projection %d,%u distance %d backstep %d,%d,%d rows %d,%d,%d/%d,%d,%d/%d,%d,%d focus %d,%d,%d\n",
            c->visible, c->self, c->map, c->target_slot, c->target_signature, c->component, c->marker, c->exclude_a,
            c->exclude_b, c->viewport_width, c->viewport_height, c->projection_a, c->projection_b, c->distance,
            c->backstep[0], c->backstep[1], c->backstep[2], c->rows[0], c->rows[1], c->rows[2], c->rows[3], c->rows[4],
            c->rows[5], c->rows[6], c->rows[7], c->rows[8], c->focus[0], c->focus[1], c->focus[2]);
    for (uint32_t i = 0; i < h->box_count && i < QOR_SNAPSHOT_HUD_MAX_BOXES; i++) {
        const QorSnapshotTargetBox *b = &h->boxes[i];
        fprintf(f, "hud box %u id %u:%u component %u color %u selected %u layer %u extent %d\n", i,
                (unsigned)(uint16_t)b->slot, b->signature, b->component, b->colour, b->selected, b->layer, b->extent);
    }
}

static void dump_scenery(FILE *f, const QorSnapshot *s)
{
    for (uint32_t i = 0; i < s->backdrop_count && i < QOR_SNAPSHOT_MAX_BACKDROPS; i++) {
        const QorSnapshotBackdrop *b = &s->backdrops[i];
        // Hidden backdrops are listed too: the loop does not filter on the flag, it reports it as
        // hid.
        fprintf(f,
                "backdrop type %u f%u side %u flags %u hid %u dir %.0f,%.0f,%.0f scale %u col %.2f,%.2f,%.2f i%.2f "
                "segs %u spf %u hh %d\n",
                b->type, b->frame, b->side, b->flags, b->hidden, b->direction[0], b->direction[1], b->direction[2],
                b->scale, b->colour[0], b->colour[1], b->colour[2], b->intensity, b->segments, b->spf, b->hh);
    }
    for (uint32_t i = 0; i < s->glow_mark_count && i < QOR_SNAPSHOT_MAX_GLOW_MARKS; i++) {
        const QorSnapshotGlowMark *g = &s->glow_marks[i];
        // The inverse scale gets six decimals because small values would vanish with fewer: 0.0025
        // would print as 0.00 with the two used for the centre.
        fprintf(f,
                "glow owner %u:%u pool %u:%u gen %u type %u frame %u age %u center %.2f,%.2f,%.2f inv %.6f,%.6f "
                "layer %.3f persistent %u\n",
                g->owner_slot, g->owner_signature, g->pool, g->index, g->generation, g->type, g->frame, g->age,
                g->centre[0], g->centre[1], g->centre[2], g->inverse_scale[0], g->inverse_scale[1], g->layer,
                g->persistent);
    }
}

static void write_dump(FILE *f, const QorSnapshot *s)
{
    // uint64_t is a different type from platform to platform, so the 64-bit values are cast to the
    // type %llu expects. The totals are the stored counts before any capacity limit; comparing
    // them with the number of lines below shows whether a list was cut.
    fprintf(f,
            "tick %llu scene %d draws %u paints %u glyphs %u previews %u frontend %u+%u/%llu opts %u/%llu textures "
            "%u/%llu flights %u trails %u/%u particles %u/%u dropped %u\n",
            (unsigned long long)s->tick, s->scene_kind, s->draw_count, s->paint_count, s->glyph_count, s->preview_count,
            s->frontend_file_count, s->sprite_group_count, (unsigned long long)s->frontend_generation,
            s->opt_asset_count, (unsigned long long)s->opt_generation, s->texture_slot_count,
            (unsigned long long)s->texture_generation, s->flight_object_count, s->trail_count, s->trail_point_count,
            s->particle_effect_count, s->particle_count, s->dropped);
    dump_frontend(f, s);
    dump_world(f, s);
    dump_view(f, s);
    dump_hud(f, &s->hud);
    dump_scenery(f, s);
}

// A request file present asks for this tick's dump: it is written beside the file under a
// temporary name and renamed into place, so a reader never sees half a dump, and the request is
// removed once the dump is there.
static void answer_dump_request(const QorSnapshot *snapshot)
{
    // Looked up at every call, unlike the tick list, since a request can turn up at any commit.
    const char *request = getenv("QOR_SNAPSHOT_DUMP_REQUEST");
    // 500 characters, five for ".part" and the terminating zero make 506, which fits the 512-byte
    // buffers, so neither name can be cut short.
    if (!request || !request[0] || strlen(request) > 500) return;
    // Opening for reading is only the test for existence; the content is not read.
    FILE *probe = Kelvo_OpenHostFile(request, "rb", nullptr, 0);
    if (!probe) return;
    fclose(probe);
    char done[512], partial[512];
    snprintf(done, sizeof done, "%s.txt", request);
    snprintf(partial, sizeof partial, "%s.part", request);
    FILE *f = Kelvo_OpenHostFile(partial, "w", nullptr, 0);
    if (!f) return;
    write_dump(f, snapshot);
    // Buffered text may reach the disk only at fclose, so its result decides whether the dump may
    // be renamed into place.
    const int written = fclose(f) == 0;
    // The request goes before the rename, so a driver that sees the .txt can create its next
    // request without this call removing it. It is also used up when writing fails.
    Kelvo_RemoveHostFile(request);
    // If the close or the rename fails, the .part file is deleted and no partial dump is left
    // behind.
    if (!written || !Kelvo_ReplaceHostFile(partial, done)) Kelvo_RemoveHostFile(partial);
}

void QorSnapshotDump_Write(const QorSnapshot *snapshot)
{
    // Does not depend on the tick list: a tick that is both requested and listed is written to two
    // files.
    answer_dump_request(snapshot);
    if (g_dump_tick_count < 0) read_request();
    for (int32_t i = 0; i < g_dump_tick_count; i++) {
        // The parser lets negative numbers through, and without the first test -1 would convert to
        // 18446744073709551615. A tick listed twice rewrites the same file.
        if (g_dump_ticks[i] < 0 || (uint64_t)g_dump_ticks[i] != snapshot->tick) continue;
        char name[64];
        // The longest name, with a 20-digit tick, takes 38 bytes including the zero.
        snprintf(name, sizeof name, "qor_snapshot_%llu.txt", (unsigned long long)snapshot->tick);
        FILE *f = Kelvo_OpenHostFile(name, "w", nullptr, 0);
        if (!f) continue;
        write_dump(f, snapshot);
        fclose(f);
        Kelvo_LogInfo(dump_channel, "dumped tick %llu to %s", (unsigned long long)snapshot->tick, name);
    }
}
