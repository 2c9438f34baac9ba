// The hangar's records in a film: its block in the start block and the options record that
// follows the Esc key of a recorded visit.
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

enum { HANGAR_FILM_CRAFT_STATE_BYTES = 46, HANGAR_FILM_VALUES = 5 };

static int32_t *const k_hangarFilmValues[HANGAR_FILM_VALUES] = {
    &g_hangarReservedFilmState0,        &g_hangarHullDamageWarningPlayed, &g_hangarEvacuateWarningPlayed,
    &g_hangarLaunchMirrorAttachOffsets, &g_hangarReturnToFlightAvailable,
};

// The shuttle's and the crane's 46 bytes are zero, and the scene objects write none, until the
// animated hangar objects with their film block are built; the five hangar values travel as they are.
int32_t Hangar_FilmWriteSceneObjectState(void)
{
    const uint8_t zero[2 * HANGAR_FILM_CRAFT_STATE_BYTES] = {};
    Film_WriteBytesBuffered(zero, sizeof zero);
    for (int32_t *value : k_hangarFilmValues) Film_WriteBytesBuffered(value, 4);
    return 1;
}

// Skips the shuttle and the crane until the animated hangar objects with their film block are built.
int32_t Hangar_FilmReadSceneObjectState(void)
{
    uint8_t skipped[2 * HANGAR_FILM_CRAFT_STATE_BYTES];
    int32_t values[HANGAR_FILM_VALUES];
    if (!Film_ReadBytes(skipped, sizeof skipped) || !Film_ReadBytes(values, sizeof values)) return 1;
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
        Film_WriteBytesBuffered(&status, 1);
        Film_WriteBytesBuffered(&status, 1);
    }
    Film_WriteBytesBuffered(&g_debrisDensityLevel, 4);
}

void Hangar_ReadFilmOptionsBlock(void)
{
    uint8_t settings[4];
    if (!Film_ReadBytes(settings, 4)) return;
    if (settings[1] > 2 || settings[3] > 2) return (void)Film_Damaged("hangar difficulty", settings[1] | settings[3]);
    uint8_t status[2];
    if (flight_pilot_mode() != 3) {
        if (!Film_ReadBytes(status, 2)) return;
        FlightGroup *g = Hangar_PlayerFlightGroup();
        if (g) g->status = status[1];
    }
    int32_t density;
    if (!Film_ReadBytes(&density, 4)) return;
    if (density < 0 || density > 7) return (void)Film_Damaged("hangar debris density", density);
    g_flightCollisionsEnabled = settings[0] != 0;
    g_flightDifficulty = settings[1];
    g_filmHeaderCollisionsEnabled = settings[2];
    g_filmHeaderDifficulty = settings[3];
    g_debrisDensityLevel = density;
}
