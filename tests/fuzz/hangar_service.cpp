// Any bytes as a landed craft and its model definition: the launcher ranges and capacities, the
// countermeasure capacity and shield strength, the craft's warhead types, hardpoints, system words
// and health, and the flight group's status bytes; then service steps and the ready screen's
// command pane drawn over them. Nothing may be read or written outside the records (the sanitizer
// build watches), and every step leaves the cooldown at 236.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "flight/flight_render.h"
#include "gamedata/model/model_def.h"
#include "hangar/hangar.h"
#include "hangar/hangar_internal.h"
#include "host/capture/snapshot_hud.h"
#include "hud/hud.h"
#include "support/fuzz_bytes.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

static int32_t count_glyph(uint8_t) { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzBytes in = {data, size};
    static const uint16_t craft_types[4] = {4, 12, 59, 14};
    reset_globals();
    const uint8_t shape = in.byte();
    const uint16_t type = craft_types[shape & 3];
    open_hangar_world(type);
    g_modelTypeTable[type].model_def = 30;
    ModelDef *d = &g_modelDefs[30];
    memset(d, 0, sizeof *d);
    for (int s = 0; s < 2; s++) {
        d->launcher_first[s] = in.byte(), d->launcher_last[s] = in.byte(), d->launcher_capacity[s] = in.byte();
    }
    d->countermeasure_capacity = in.byte();
    d->shield_strength = in.word() * 7;
    g_missionFlightGroups[0].status = in.byte(), g_missionFlightGroups[0].status2 = in.byte();
    CraftRecord *c = table[3].mobileObject->craft;
    c->warheadTypes[0] = (uint16_t)in.word(), c->warheadTypes[1] = (uint16_t)in.word();
    c->weaponCount = in.byte();
    for (CraftWeapon &w : c->weapon) w.kind = in.byte() & 7, w.ammunition = in.byte();
    c->systemFlags = (uint16_t)in.word(), c->systemFlagsWorking = (uint16_t)in.word();
    for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS; s++) c->systemHealth[s] = (int16_t)(in.byte() % 101);
    c->countermeasureType = in.byte() & 3, c->countermeasureCount = in.byte();
    c->beamKind = in.byte() % 6;
    c->hullDamage = in.word(), c->hullStrength = in.word();

    g_useHardware3D = 1;  // text through the counting callback, no device
    g_flightDrawCharFn = count_glyph;
    g_screenWidth = 640, g_screenHeight = 480;
    g_hudCmdPanelWidth = 240, g_hudCmdPanelHeight = 80;
    Hangar_PlaceCommandPane();
    g_inHangarReady = 1;
    const int steps = 1 + (shape >> 2 & 15);
    for (int k = 0; k < steps; k++) {
        Hangar_ServiceCraftStep();
        if (g_hangarServiceCooldown != 236) abort();
        QorSnapshotHud_BeginClassicFrame();
        Hangar_DrawReadyCommandPanel();
        QorSnapshotHud_EndClassicFrame();
    }
    g_flightDrawCharFn = nullptr;
    g_useHardware3D = 0;
    close_hangar_world();
    reset_globals();
    return 0;
}
