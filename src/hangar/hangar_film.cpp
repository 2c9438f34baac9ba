// The hangar's records in a film: its block in the start block and the options record that
// follows the Esc key of a recorded visit.
#include <math.h>
#include <string.h>

#include "combat/collision.h"
#include "combat/debris.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "hangar/hangar_internal.h"
#include "host/flight_task.h"
#include "mission/mission.h"
#include "mission/object.h"

// Saves and restores the hangar's part of a film as plain bytes in a fixed order, so each reader
// must take exactly what its writer put down. The state block holds the scene objects, the
// shuttle, the roof crane and a few loose values; object records read back pass through
// take_record, which parks an object whose record does not fit. The options block holds flight
// settings and, outside pilot mode 3, the status of the player's flight group.
enum { HANGAR_FILM_VALUES = 5 };

// The order here is the order in the film, four bytes a value; writer and reader both walk this
// table.
static int32_t *const k_hangarFilmValues[HANGAR_FILM_VALUES] = {
    &g_hangarReservedFilmState0,        &g_hangarHullDamageWarningPlayed, &g_hangarEvacuateWarningPlayed,
    &g_hangarLaunchMirrorAttachOffsets, &g_hangarReturnToFlightAvailable,
};

// The clamp keeps the loops inside the array. The count itself is not written, so the reader
// expects as many records as its own count says.
static int32_t scene_object_count(void)
{
    return g_hangarSceneObjectCount < 0                      ? 0
           : g_hangarSceneObjectCount > HANGAR_SCENE_OBJECTS ? HANGAR_SCENE_OBJECTS
                                                             : g_hangarSceneObjectCount;
}

int32_t Hangar_FilmWriteSceneObjectState(void)
{
    // With two scene objects the block is four records of 46 bytes and 20 bytes of values, 204 in
    // all.
    for (int32_t i = 0; i < scene_object_count(); i++) Film_WriteBytesBuffered(&g_hangarSceneObjects[i], 46);
    Film_WriteBytesBuffered(&g_hangarShuttleState, 46);
    Film_WriteBytesBuffered(&g_hangarRoofCraneState, 46);
    for (int32_t *value : k_hangarFilmValues) Film_WriteBytesBuffered(value, 4);
    return 1;
}

static int in_hangar_region(int32_t slot)
{
    // A slot of -1 is accepted as no object. Otherwise, with 100 slots per region, region 2
    // accepts 200 to 299.
    if (slot == -1) return 1;
    const int32_t first = g_hangarSceneRegionIdx * g_objectSlotsPerRegion;
    return g_hangarSceneRegionIdx >= 0 && slot >= first && slot < first + g_objectSlotsPerRegion &&
           slot < g_objectTableSlotCount;
}

static int node_ok(int32_t n, int32_t lowest) { return n >= lowest && n < HANGAR_ROUTE_NODES; }

// Takes a record read from a film when it names what the object can be; else the object keeps its
// slot and stands parked where it is.
static void take_record(HangarSceneObject *live, const HangarSceneObject *read, int32_t last_state, int robot)
{
    const float speed = read->speed;
    // The record is taken whole or not at all. The caller gives the highest state: 2 for scene
    // objects, 10 for the shuttle, 1 for the crane. Only scene objects have their route nodes
    // checked, and prevNode may be -1.
    const int usable = in_hangar_region(read->slot) && read->state >= 0 && read->state <= last_state &&
                       isfinite(speed) && fabsf(speed) <= 10000.0f &&
                       (!robot || (node_ok(read->node, 0) && node_ok(read->prevNode, -1)));
    if (usable) {
        *live = *read;
        return;
    }
    live->state = 0;
    live->speed = 0.0f;
    live->node = 0, live->prevNode = -1;
    const ObjectSlot *o = Object_LiveSlot(live->slot);
    if (o) live->targetX = o->worldX, live->targetY = o->worldY, live->targetZ = o->worldZ;
}

int32_t Hangar_FilmReadSceneObjectState(void)
{
    HangarSceneObject read;
    for (int32_t i = 0; i < scene_object_count(); i++) {
        // A film that ends early stops the reading here. Objects already taken keep their new
        // records, and the result is still 1.
        if (!Film_ReadBytes(&read, 46)) return 1;
        take_record(&g_hangarSceneObjects[i], &read, 2, 1);
    }
    if (!Film_ReadBytes(&read, 46)) return 1;
    take_record(&g_hangarShuttleState, &read, 10, 0);
    if (!Film_ReadBytes(&read, 46)) return 1;
    take_record(&g_hangarRoofCraneState, &read, 1, 0);
    // Read in one piece into a local array, so the globals change only when all five values are
    // there.
    int32_t values[HANGAR_FILM_VALUES];
    if (!Film_ReadBytes(values, sizeof values)) return 1;
    for (int32_t i = 0; i < HANGAR_FILM_VALUES; ++i) *k_hangarFilmValues[i] = values[i];
    return 1;
}

// The pilot the flight flies (a played film's own record stands in the live one's place).
static int32_t flight_pilot_mode(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE); }

// The four settings bytes in the order the flight keeps them side by side.
void Hangar_WriteFilmOptionsBlock(void)
{
    const uint8_t settings[4] = {(uint8_t)(g_flightCollisionsEnabled != 0), g_flightDifficulty,
                                 g_filmHeaderCollisionsEnabled, g_filmHeaderDifficulty};
    Film_WriteBytesBuffered(settings, 4);
    if (flight_pilot_mode() != 3) {
        const FlightGroup *g = Hangar_PlayerFlightGroup();
        const uint8_t status = g ? g->status : 0;
        // The status goes out twice, and the reader applies the second copy. The record is 10
        // bytes with these two and 8 in mode 3.
        Film_WriteBytesBuffered(&status, 1);
        Film_WriteBytesBuffered(&status, 1);
    }
    Film_WriteBytesBuffered(&g_debrisDensityLevel, 4);
}

void Hangar_ReadFilmOptionsBlock(void)
{
    uint8_t settings[4];
    if (!Film_ReadBytes(settings, 4)) return;
    // Both difficulties must be 0 to 2. The report joins them into one number, so 1 and 4 are
    // shown as 5.
    if (settings[1] > 2 || settings[3] > 2) return (void)Film_Damaged("hangar difficulty", settings[1] | settings[3]);
    uint8_t status[2];
    // This must match the writer's test, or the density would be read from the wrong place.
    if (flight_pilot_mode() != 3) {
        if (!Film_ReadBytes(status, 2)) return;
        FlightGroup *g = Hangar_PlayerFlightGroup();
        if (g) g->status = status[1];
    }
    int32_t density;
    if (!Film_ReadBytes(&density, 4)) return;
    if (density < 0 || density > 7) return (void)Film_Damaged("hangar debris density", density);
    // These five settings are assigned after both range checks, so a short or damaged record
    // leaves them alone.
    g_flightCollisionsEnabled = settings[0] != 0;
    g_flightDifficulty = settings[1];
    g_filmHeaderCollisionsEnabled = settings[2];
    g_filmHeaderDifficulty = settings[3];
    g_debrisDensityLevel = density;
}
