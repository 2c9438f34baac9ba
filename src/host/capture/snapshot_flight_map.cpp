/*
 * Fills the snapshot's flight map section in three stages that share its counts and label pool.
 * The begin call clears the header and decides whether the map is open; the per-object call then
 * appends at most one entry for a slot; the end call adds the target and its destination. While
 * the map is closed, the last two do nothing. Objects must already be in the snapshot's flight
 * object list, because entries refer to them by index there. Label text lies outside the entries,
 * packed end to end in one byte array, and each entry holds an offset into it.
 */
#include "host/capture/snapshot_flight_map.h"

#include <stdio.h>
#include <string.h>

#include "flight/flight.h"
#include "gamedata/model/model_type.h"
#include "gamedata/string_table.h"
#include "host/runtime/trig2.h"
#include "host/snapshot/snapshot.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/targeting.h"

// The highlight values are stored as they stand in an entry's highlight_colour. The unidentified
// text is an index into the panel strings, and the chain depth sizes the visited list in
// effective_controller.
enum {
    LABEL_MAX_CHARS = 255,
    UNIDENTIFIED_CRAFT_TEXT = 28,
    MAP_DISTANCE_MAX = 9999,
    HIGHLIGHT_FOCUS = 47,
    HIGHLIGHT_TARGET = 59,
    CONTROLLER_CHAIN_DEPTH = 16,
};

// Null for an index outside the mission's groups, so callers have to test the result before
// reading a name or an iff.
static const FlightGroup *flight_group(uint8_t index)
{
    return index < MISSION_MAX_FLIGHT_GROUPS ? &g_missionFlightGroups[index] : nullptr;
}

// The team the local player flies for: that of its craft, 0 without one.
static int32_t local_team(const PlayerRecord *player)
{
    const ObjectSlot *o = player ? Object_LiveSlot(player->craftSlot) : nullptr;
    return o && o->mobileObject ? o->mobileObject->team : 0;
}

// How far the team has identified the craft; out-of-range teams count as identified.
static int32_t identification(const CraftRecord *craft, int32_t team)
{
    // build_label hides the name on a negative value, while highlight holds back hostile craft at
    // 0 as well. The range test keeps a bad team from reading outside teamInspection.
    return team >= 0 && team < CRAFT_TEAMS ? craft->teamInspection[team] : 1;
}

// Scales the longer side by a correction looked up from the ratio of the shorter to the longer.
// Equal sides take entry 256, so the table needs at least 257 entries; this also covers 0 and 0,
// which give 0 without a division.
uint32_t QorSnapshotFlightMap_Near(uint32_t a, uint32_t b)
{
    uint64_t m = a > b ? a : b, s = a > b ? b : a;
    uint32_t i;
    if (m == s) {
        i = 256;
    } else {
        uint64_t ms = m, ss = s;
        // The division below uses only the bits of ms above the low 16, which would be 0 for a
        // side under 65536. Shifting both sides alike keeps the ratio and makes the divisor at
        // least 1. For sides 3 and 4 the shift is 16, and 3 * 65536 / 4 = 49152, which gives index
        // 192, or 3/4 of 256.
        if (ms < (1u << 24)) {
            int shift = (ms << 8) < (1u << 24) ? 16 : 8;
            ms <<= shift;
            ss <<= shift;
        }
        i = (uint32_t)((ss / (ms >> 16)) >> 8) & 0xFF;
    }
    uint64_t t = g_squarerootable[i];
    // Adds m * t / 65536 to m, taking the low and high halves of m apart and rounding the low one.
    // The sum can pass 32 bits, so it is held at the largest 32-bit value instead of wrapping.
    uint64_t d = m + (((m & 0xFFFF) * t + 32768) >> 16) + t * (m >> 16);
    return d > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)d;
}

// Two 32-bit coordinates can lie further apart than a signed 32-bit value holds, so the difference
// is taken in 64 bits. Its size still fits the unsigned result.
static uint32_t axis_gap(int32_t a, int32_t b)
{
    int64_t d = (int64_t)a - (int64_t)b;
    return (uint32_t)(d < 0 ? -d : d);
}

// Map units from the focus object; the product is taken in 64 bits, so that a far object
// reads the largest distance instead of a wrapped small one.
static uint16_t map_distance(const ObjectSlot *o, const ObjectSlot *focus)
{
    uint32_t dx = axis_gap(o->worldX, focus->worldX);
    uint32_t dy = axis_gap(o->worldY, focus->worldY);
    uint32_t dz = axis_gap(o->worldZ, focus->worldZ);
    uint64_t product = (uint64_t)QorSnapshotFlightMap_Near(QorSnapshotFlightMap_Near(dx, dy), dz) * 161u;
    // 655359999 is 10000 * 65536 - 1, the last product whose shifted value is 9999, so both paths
    // meet without a step. A length of 65536 gives 161.
    if (product > 655359999u) return MAP_DISTANCE_MAX;
    return (uint16_t)(product >> 16);
}

void QorSnapshotFlightMap_Begin(QorSnapshot *snapshot)
{
    QorSnapshotFlightMap *map = &snapshot->flight_map;
    // The tick start cleared the whole section; entries and labels are trusted only below
    // their counts, so the header is all that needs clearing again.
    memset(map, 0, offsetof(QorSnapshotFlightMap, entries));
    const PlayerRecord *player = Player_Local();
    // CaptureObject reads the local player without a null test and relies on active being set only
    // when there is one.
    map->active = player && player->mapViewMode != 0;
}

// Category and active-range marker of a slot; 0 when the map does not show it.
static int map_category(int32_t slot, uint8_t genus, uint8_t *out_category, uint8_t *out_marker)
{
    *out_marker = 0;
    // Slots of the active region are judged by genus alone. When the result is 0 the category
    // stays unwritten, so the caller must not read it.
    if (slot >= g_activeRegionObjectSlotStart && slot < g_explosionObjectSlotEnd) {
        if (genus > OBJECT_GENUS_PLATFORM) return 0;
        switch (genus) {
            case OBJECT_GENUS_STARFIGHTER:
            case OBJECT_GENUS_SMALL_CRAFT:
            case OBJECT_GENUS_UTILITY_CRAFT:
            case OBJECT_GENUS_LARGE_CRAFT:
            case OBJECT_GENUS_STARSHIP:
            case OBJECT_GENUS_STATION:
            case OBJECT_GENUS_BUOY:
            case OBJECT_GENUS_CONTAINER:
            case OBJECT_GENUS_COURSE_OBJECT:
            case OBJECT_GENUS_PLATFORM:
                *out_category = 0;
                return 1;
            case OBJECT_GENUS_DEBRIS:
            case OBJECT_GENUS_EXPLOSION:
                *out_category = 2;
                *out_marker = 1;
                return 1;
            case OBJECT_GENUS_PLAYER_PROJECTILE:
            case OBJECT_GENUS_PROJECTILE:
                *out_category = 1;
                *out_marker = 1;
                return 1;
            default:
                return 0;
        }
    }
    // Mines and power nodes among the static slots share category 2 with debris and explosions,
    // but their marker stays 0.
    if (slot >= g_objScanStart && slot < g_regionStaticObjectSlotEnd &&
        (genus == OBJECT_GENUS_MINE || genus == OBJECT_GENUS_POWER_NODE)) {
        *out_category = 2;
        return 1;
    }
    return 0;
}

// A label under construction. The extra byte keeps room for the terminator at full length, and
// length does not count it.
struct LabelText {
    char text[LABEL_MAX_CHARS + 1];
    size_t length;
};

// Accepts null as empty text. Text past the limit is cut off, and the label is terminated after
// each call, so pieces can be appended in turn.
static void label_append(LabelText *label, const char *text)
{
    for (; text && *text && label->length < LABEL_MAX_CHARS; text++) label->text[label->length++] = *text;
    label->text[label->length] = 0;
}

static void label_number(LabelText *label, uint32_t number)
{
    char digits[12];
    snprintf(digits, sizeof digits, "%u", number);
    label_append(label, digits);
}

// A group of one craft shows its name alone, unless its numbers come from the name.
static int group_unnumbered(const FlightGroup *group) { return group->craftCount == 1 && !group->numberFromName; }

// Puts a label together from a lead chosen by iff and then, depending on what the object is and
// how well the team knows it, a name and number.
static void build_label(LabelText *label, const ObjectSlot *o, uint8_t iff, int32_t team)
{
    label->length = 0;
    label->text[0] = 0;
    const MobileObject *m = o->mobileObject;
    char first, second;
    switch (iff) {
        case 0:
            first = 'Q', second = 'R';
            break;
        case 1:
        case 4:
            first = 'I', second = 'J';
            break;
        case 2:
            first = 'E', second = 'F';
            break;
        case 5:
            // For iff 5 the lead differs between objects with and without a mobile object; the
            // other cases ignore that.
            first = m ? 'U' : 'V', second = 'V';
            break;
        default:
            first = 'M', second = 'N';
            break;
    }
    const char pair[5] = {(char)0xFE, first, (char)0xFE, second, 0};
    const FlightGroup *group = flight_group(o->flightGroup);
    // A mobile object without a craft record gets the first half of the lead and no text.
    if (m && !m->craft) {
        const char lead[3] = {(char)0xFE, first, 0};
        label_append(label, lead);
        return;
    }
    label_append(label, pair);
    if (!m) {
        if (group) label_append(label, group->name);
        return;
    }
    const CraftRecord *craft = m->craft;
    // An unidentified craft shows generic text with numbers counted from 1 in place of its name.
    // Flight group 2 and craft number 0 read "3-1" after the text; the craft's place stops at 999.
    if (identification(craft, team) < 0) {
        label_append(label, g_strPanelStrings[UNIDENTIFIED_CRAFT_TEXT]);
        label_number(label, (uint32_t)o->flightGroup + 1);
        label_append(label, "-");
        uint32_t place = (uint32_t)craft->craftNumber + 1;
        label_number(label, place > 999 ? 999 : place);
        return;
    }
    if (group) label_append(label, group->name);
    // A missing group does not suppress the number, so such a craft shows its number without a
    // name.
    if (craft->displayNumber > 0 && !(group && group_unnumbered(group))) {
        label_append(label, " ");
        label_number(label, craft->displayNumber > 999 ? 999 : (uint32_t)craft->displayNumber);
    }
}

static void store_label(QorSnapshotFlightMap *map, QorSnapshotMapEntry *entry, const LabelText *label)
{
    // A label that does not fit is left out whole. Its entry stays in the map with offset 0xFFFF,
    // and a shorter label may still fit later. A stored label of 4 characters moves the next
    // offset on by 5, as the terminator is kept.
    if ((size_t)map->label_bytes_used + label->length + 1 >= QOR_SNAPSHOT_MAP_LABEL_BYTES) return;
    memcpy(&map->labels[map->label_bytes_used], label->text, label->length + 1);
    entry->label_offset = map->label_bytes_used;
    map->label_bytes_used = (uint16_t)(map->label_bytes_used + label->length + 1);
}

// Values 1 and 4 count as one side here, as in build_label. The default equals HIGHLIGHT_TARGET,
// so those craft get the same colour as the target.
static uint8_t iff_highlight_colour(int8_t iff)
{
    switch (iff) {
        case 2:
            return 51;
        case 0:
            return 63;
        case 1:
        case 4:
            return 55;
        default:
            return 59;
    }
}

// The first match wins: the camera's object, then the target, then craft that have an owning
// player. An object that is both focus and target therefore shows the focus colour.
static void highlight(QorSnapshotMapEntry *entry, int32_t slot, const ObjectSlot *o, const PlayerRecord *player,
                      int32_t team)
{
    if (g_replayViewMode || !player->hud.mapHighlight) return;
    if (slot == player->camera.camObject) {
        entry->highlighted = 1;
        entry->highlight_colour = HIGHLIGHT_FOCUS;
        return;
    }
    if (slot == player->target) {
        entry->highlighted = 1;
        entry->highlight_colour = HIGHLIGHT_TARGET;
        return;
    }
    const CraftRecord *craft = o->mobileObject ? o->mobileObject->craft : nullptr;
    if (entry->category != 0 || o->ownerPlayer == -1 || !craft || Object_HasActiveDecoyBeam(slot)) return;
    // A hostile craft the team has not identified stays unmarked, so the map does not give it
    // away, unless locating players is enabled.
    if (!g_flightLocatePlayersEnabled && identification(craft, team) <= 0 && Object_IsHostileToTeam(slot, team)) return;
    entry->highlighted = 1;
    entry->highlight_colour = iff_highlight_colour((int8_t)o->mobileObject->iff);
}

void QorSnapshotFlightMap_CaptureObject(QorSnapshot *snapshot, int32_t slot, uint32_t object_index)
{
    QorSnapshotFlightMap *map = &snapshot->flight_map;
    if (!map->active || slot < 0 || slot >= g_objectTableSlotCount || slot >= 65536) return;
    // The object list must have taken in this slot before the call, or the entry would point at
    // nothing.
    if (object_index == 0xFFFF || object_index >= snapshot->flight_object_count) return;
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return;
    uint8_t category, marker;
    if (!map_category(slot, o->genus, &category, &marker)) return;
    // Tested after the category, so dropped counts only objects the map would have shown.
    if (map->entry_count >= QOR_SNAPSHOT_MAX_MAP_ENTRIES) {
        snapshot->dropped++;
        return;
    }
    QorSnapshotMapEntry *entry = &map->entries[map->entry_count++];
    // The begin call clears only the header, so a reused entry still holds old values until this
    // point.
    memset(entry, 0, sizeof *entry);
    entry->object_index = (uint16_t)object_index;
    // Offset 0 belongs to the first stored label, so "no label" needs a value of its own.
    entry->label_offset = 0xFFFF;
    entry->size = o->objectType < MODEL_TYPE_COUNT ? (uint32_t)g_modelTypeTable[o->objectType].value : 0;
    entry->box_extent = Targeting_GetObjectBoxExtent(slot);
    entry->category = category;
    entry->active_range_marker = marker;
    entry->icon = o->objectType < FLIGHT_MAP_ICON_TYPES ? g_flightMapIconByObjectType[o->objectType] : 0;

    const PlayerRecord *player = Player_Local();
    const int32_t team = local_team(player);
    const MobileObject *m = o->mobileObject;
    int build = 0;
    if (!m) {
        // Without a mobile object there is no iff on the object itself, so the flight group
        // supplies it, or 0 when there is no group.
        const FlightGroup *group = flight_group(o->flightGroup);
        entry->iff = group ? (uint8_t)group->iff : 0;
        entry->labelled = 1;
        // A mine is flagged as labelled but gets no text, so its offset stays 0xFFFF.
        build = o->genus != OBJECT_GENUS_MINE;
    } else {
        entry->iff = (uint8_t)m->iff;
        entry->heading[0] = m->moveDir[0];
        entry->heading[1] = m->moveDir[1];
        entry->motion_state_zero = m->motionClass == 0;
        // Slots in the craft range count as labelled even without a craft record; slots after it
        // need one.
        entry->labelled = slot < g_activeRegionCraftObjectSlotEnd || m->craft;
        build = entry->labelled;
    }
    if (build) {
        LabelText label;
        build_label(&label, o, entry->iff, team);
        store_label(map, entry, &label);
    }
    highlight(entry, slot, o, player, team);
    const ObjectSlot *focus = Object_LiveSlot(player->camera.camObject);
    // Distance stays 0 for projectiles and when the camera's object is gone.
    if (focus && !Object_GenusIsProjectile(o->genus)) entry->distance = map_distance(o, focus);
}

// A live entry of the object table, else null (the link may point at a freed slot).
static const ObjectSlot *table_entry(const ObjectSlot *entry)
{
    // Checks the address against the table before reading through it. A type of 0 marks a free
    // slot.
    if (!entry || !g_objectTable || entry < g_objectTable || entry >= g_objectTable + g_objectTableSlotCount)
        return nullptr;
    return entry->objectType ? entry : nullptr;
}

// The AI controller that decides where a craft flies: that of the object controlling it
// while the link still holds, else its own.
static const AiController *effective_controller(const CraftRecord *craft)
{
    const CraftRecord *visited[CONTROLLER_CHAIN_DEPTH];
    int32_t depth = 0;
    for (;;) {
        // Each craft is noted before its link is followed. If A is controlled by B and B by A, the
        // walk reaches B, finds A already visited and returns B's own controller.
        visited[depth++] = craft;
        const ObjectSlot *link = table_entry(craft->controllingObject);
        // A link whose slot now holds another object no longer counts (the AI clears it).
        if (!link || !link->mobileObject || (uint16_t)craft->controllerLinkSignature != link->signature)
            return &craft->ai;
        if (link->mobileObject->charData) return &link->mobileObject->charData->ai;
        const CraftRecord *next = link->mobileObject->craft;
        // A link to something without a craft, or a chain of 16 craft, ends the walk at the craft
        // reached so far. The depth test also keeps the next write inside visited.
        if (!next || depth >= CONTROLLER_CHAIN_DEPTH) return &craft->ai;
        for (int32_t i = 0; i < depth; i++)
            if (visited[i] == next) return &craft->ai;
        craft = next;
    }
}

static int navigation_point(const ObjectSlot *target, uint16_t code, int32_t out[3])
{
    if (target->flightGroup >= MISSION_MAX_FLIGHT_GROUPS) return 0;
    const FlightGroup *group = &g_missionFlightGroups[target->flightGroup];
    // 0x8000 stands for the group's current point, so it is replaced before the ranges are tested.
    // If the current point is itself 0x8000, start point 0 is used.
    if (code == 0x8000) code = g_missionFgStats[target->flightGroup].currentPoint;
    const MissionPoint *point;
    if (code >= 0x8000 && code <= 0x8003) {
        point = &group->startPoints[code - 0x8000];
    } else if (code > 0x8003 && code != 0xFFFF) {
        // The waypoints of the region's first order.
        uint32_t index = code - 0x8004u;
        if (target->region >= MISSION_ORDER_REGIONS || index >= MISSION_WAYPOINTS) return 0;
        point = &group->orders[target->region][0].waypoints[index];
    } else {
        return 0;
    }
    // Mission points are scaled by 256 and their y axis is turned round to match world positions:
    // (2, 3, 1) becomes (512, -768, 256).
    out[0] = point->x * 256;
    out[1] = -(point->y * 256);
    out[2] = point->z * 256;
    return 1;
}

void QorSnapshotFlightMap_End(QorSnapshot *snapshot)
{
    QorSnapshotFlightMap *map = &snapshot->flight_map;
    const PlayerRecord *player = Player_Local();
    if (!map->active || !player) return;
    // Stored before the target is looked up, so the slot is reported even when nothing lives
    // there; the signature and destination then stay 0.
    map->target_slot = (uint16_t)player->target;
    const ObjectSlot *target = Object_LiveSlot(player->target);
    if (!target) return;
    map->target_signature = target->signature;
    const CraftRecord *craft = target->mobileObject ? target->mobileObject->craft : nullptr;
    if (!craft) return;
    const int32_t slot = player->target;
    const int in_craft_range = slot >= g_activeRegionObjectSlotStart && slot < g_activeRegionCraftObjectSlotEnd;
    // Only targets in the active region's craft slots follow the controlling link; others use
    // their own controller.
    const uint16_t code = in_craft_range ? effective_controller(craft)->target : craft->ai.target;
    // 0xFFFF means no destination. Of the rest, a set top bit marks a navigation point and a clear
    // one an object slot.
    if (code == 0xFFFF) return;
    if (code & 0x8000) {
        map->destination_valid = (uint8_t)navigation_point(target, code, map->destination);
        return;
    }
    const ObjectSlot *destination = Object_LiveSlot(code);
    if (!destination) return;
    const int32_t position[3] = {destination->worldX, destination->worldY, destination->worldZ};
    memcpy(map->destination, position, sizeof map->destination);
    map->destination_valid = 1;
}
