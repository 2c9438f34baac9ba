// One HUD frame's threat scan and radar blips in a crowded region: 192 craft of two hostile
// sides, every fourth a capital ship with 30 turret mounts, and every projectile slot in flight.
#include <benchmark/benchmark.h>

#include "classic_render/render_scene_core.h"
#include "flight/flight_render.h"
#include "hud/hud.h"
#include "hud/hud_instruments.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

namespace {

enum { SLOTS = 512, CRAFT = 192, TURRETS = 30, RADAR_TYPE = 11 };

// Takes the place of the point drawing, so the blips are worked out but no pixels are written.
void draw_nothing(const FlightPoint *, uint16_t) {}

void build(void)
{
    open_world(SLOTS);
    g_activeRegionCraftObjectSlotEnd = CRAFT;
    // Projectiles take slots 192 to 383, as 512 * 3 / 4 = 384 is the exclusive end; the static
    // objects' range starts there.
    g_projectileObjectSlotStart = CRAFT, g_projectileObjectSlotEnd = SLOTS * 3 / 4;
    g_objScanStart = g_regionStaticObjectSlotEnd = SLOTS * 3 / 4;
    g_missionTeams[0].relation[1] = g_missionTeams[1].relation[0] = 0;
    g_modelTypeTable[RADAR_TYPE].list_flags |= 1;
    g_modelDefs[1].rackHardpoints[0].mesh = 1;
    for (int32_t s = 0; s < CRAFT; s++) {
        place(s, RADAR_TYPE, 0, (s % 16) * 3000, (s / 16) * 3000, (s % 7) * 500 + 1000);
        CraftRecord *c = give_craft(s);
        mobiles[s].team = (uint8_t)(s & 1);
        mobiles[s].iff = (uint8_t)(s & 1 ? 2 : 1);
        table[s].flightGroup = 255;
        c->systemFlags = c->systemFlagsWorking = 0x3FF;
        c->componentFlags = c->componentFlagsWorking = 0xFFFF;
        c->laserGroups = 1, c->weaponTypes[0] = 280, c->fireLink[0] = 1;
        // Every craft, and every turret below, aims at slot 0, the craft that fly(0) gives the
        // player, so the threat scan finds the greatest number of attackers.
        c->ai.target = 0, c->ai.maneuver = 12;
        c->hullStrength = 1000;
        c->modelDefIndex = 0xFFFF;
        // Slots 3, 7, 11 and so on: 48 ships with up to 30 mounts each. Their slots are odd, so
        // all are on team 1, against the player's team 0. Definition 1 is the one given a rack
        // hardpoint above.
        if (s % 4 == 3) {
            table[s].genus = 4;
            c->modelDefIndex = 1;
            c->weaponCount = TURRETS;
            for (int32_t j = 0; j < TURRETS && j < CRAFT_WEAPONS; j++)
                c->weapon[j].kind = 4, c->weapon[j].turretTarget = 0;
        }
    }
    for (int32_t s = g_projectileObjectSlotStart; s < g_projectileObjectSlotEnd; s++) {
        place(s, RADAR_TYPE, 2, (s % 32) * 700, (s / 32) * 700, -2000);
        give_mobile(s)->motionClass = 1;
    }
    fly(0);
    g_players[g_localPlayer].team = 0;
    g_useHardware3D = 1;
    g_flightDrawPointArrayFn = draw_nothing;
    g_screenWidth = 640, g_screenHeight = 480;
}

void BM_HudThreatScanAndBlips(benchmark::State &state)
{
    build();
    for (auto _ : state) {
        Hud_UpdateThreatIndicators();
        Hud_DrawRadarBlips();
    }
    // Read after the loop, so it is the last frame's count; a zero here would mean that no blips
    // were measured.
    state.counters["blips"] = (double)(g_radarForeBlipCount + g_radarAftBlipCount);
    g_flightDrawPointArrayFn = nullptr;
    reset_globals();
}
BENCHMARK(BM_HudThreatScanAndBlips)->Unit(benchmark::kMicrosecond);

}  // namespace
