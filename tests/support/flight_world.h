// A small flight world for the tests: an object table with mobile and craft records that each
// test fills, per-slot render states, the player records, and every global the captures read
// reset. The one place where tests lay out the object and player records.
// Fuzz targets and benchmarks define FLIGHT_WORLD_NO_GTEST and get the builders without the fixture.
#pragma once

#ifndef FLIGHT_WORLD_NO_GTEST
#include <gtest/gtest.h>
#endif
#include <string.h>

#include <string>

#include "ai/pai_plan.h"
#include "audio/fsfx.h"
#include "audio/sound.h"
#include "classic_render/glow_mark.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_state.h"
#include "classic_render/renderer.h"
#include "combat/effects.h"
#include "combat/starfield.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "flight/flight_light.h"
#include "flight/flight_palette.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "frontend/frontend_display.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/pilot.h"
#include "gamedata/sprite_texture.h"
#include "gamedata/string_table.h"
#include "hangar/hangar.h"
#include "host/capture/snapshot_flight.h"
#include "host/capture/snapshot_hud.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/random.h"
#include "host/snapshot/snapshot.h"
#include "host/snapshot/snapshot_registry.h"
#include "hud/hud.h"
#include "hud/hud_message.h"
#include "legacy_api/ddraw.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/net_session.h"
#include "options/dinput.h"
#include "options/game_config.h"
#include "options/joystick.h"
#include "options/options_datapad.h"
#include "support/input_devices.h"

namespace flight_world {

enum { SLOTS = 2048 };

inline ObjectSlot table[SLOTS];
inline MobileObject mobiles[SLOTS];
inline CraftRecord crafts[SLOTS];
inline ObjectRenderState states[SLOTS];

// The step driver, input and camera state back to a flight's start.
inline void reset_flight_loop()
{
    QorTime_Reset();
    Flight_ResetLoopState();
    Hangar_ResetState(0);  // the small world has no hangar region
    NetSession_ResetInputHistory();
    Pilot_ResetRecord();
    input_devices::open_keyboard();
    DInput_ResetDeviceState();
    input_devices::attach_stick();
    FlightInput_ResetState();
    Config_ResetFlightControls();
    Hud_ResetMessageLogs();
    Mission_ResetFlightState();
    QorModernFlightTiming_Configure(8);
    QorModernFlightTiming_BeginSession(1);
}

inline int texture_frame_sets;

// The one-shot sounds the flight asked for (the first 32 since the count was last cleared).
enum { SOUNDS_LOGGED = 32 };
inline int32_t sounds_played[SOUNDS_LOGGED];
inline int32_t sounds_played_count;
// The sounds asked for at world positions, each with its place (the first 256 since cleared: a
// laser cycle asks for dozens).
enum { WORLD_SOUNDS_LOGGED = 256 };
struct WorldSound {
    int32_t sound, x, y, z;
};
inline WorldSound world_sounds_played[WORLD_SOUNDS_LOGGED];
inline int32_t world_sounds_played_count;
inline int32_t world_sounds_of(int32_t sound)
{
    int32_t n = 0;
    for (int32_t i = 0; i < world_sounds_played_count && i < WORLD_SOUNDS_LOGGED; i++)
        n += world_sounds_played[i].sound == sound;
    return n;
}
// The text the first emission of the message showed (see g_hudEmittedMessages); "(not emitted)"
// when it was not emitted.
inline std::string shown_text(int32_t message)
{
    for (int32_t i = 0; i < g_hudEmittedMessages.count && i < HUD_EMITTED_LOG; i++)
        if (g_hudEmittedMessages.log[i] == message) return g_hudEmittedMessages.shownLog[i];
    return "(not emitted)";
}

inline void note_sound(int32_t sound, int32_t, int32_t)
{
    if (sounds_played_count >= 0 && sounds_played_count < SOUNDS_LOGGED) sounds_played[sounds_played_count++] = sound;
}

inline void note_world_sound(int32_t sound, int32_t x, int32_t y, int32_t z, int32_t)
{
    if (world_sounds_played_count >= 0 && world_sounds_played_count < WORLD_SOUNDS_LOGGED)
        world_sounds_played[world_sounds_played_count++] = {sound, x, y, z};
}

inline void reset_globals()
{
    texture_frame_sets = 0;
    Object_ResetTable();
    RenderState_UseRecords(nullptr);
    Particle_ResetPools();
    FlightLight_ClearPointLights();
    Player_ResetRecords();
    input_devices::release_keys();
    GlowMark_ResetPools();
    Mission_ResetLoadedMission();
    ModelType_ResetTables();
    pai_ResetPlans();
    FlightStarfield_ClearHyperspaceStreaks();
    QorSnapshot_ForgetHyperspaceVisibleStreaks();
    sounds_played_count = 0;
    fsfx_SetPlaySoundObserver(note_sound);
    world_sounds_played_count = 0;
    fsfx_SetPlayWorldSoundObserver(note_world_sound);
    QorSnapshotHud_Reset();
    QorSnapshot_ResetAssetRegistries();
    GameRand_Reset();
    File_ClearFatalError();
    Hud_ResetState();
    Hud_FreeHUDResources();
    FlightView_ResetProjectionShift();
    reset_flight_loop();
}

// One region of all slots: 0-47 main slots, 48-63 the others; craft range 0-31, active range
// 0-47, explosions below 48; the pool sizes lay the same ranges when the step sets them.
inline void open_world(int32_t slots = 64)
{
    reset_globals();
    memset(table, 0, sizeof table);
    memset(mobiles, 0, sizeof mobiles);
    memset(crafts, 0, sizeof crafts);
    memset(states, 0, sizeof states);
    Object_UseOneRegionTable(table, slots);
    Object_UsePools(mobiles, SLOTS, crafts, SLOTS, nullptr, 0);  // saved worlds refer into them
    RenderState_UseRecords(states);
}

// A software flight frame of w x h 16-bit pixels at `pixels` (rows `*pitch` bytes apart) as the
// whole viewport, centred, with background colour 0 under the star field.
inline void software_star_frame(uint16_t *pixels, int32_t *pitch, int32_t w, int32_t h, int32_t proj_scale)
{
    g_useHardware3D = 0;
    g_flightSwFramebufferBase = (uint8_t *)pixels;
    g_flightLinePitchPtr = pitch;
    g_screenWidth = w, g_screenHeight = h;
    g_flightVpWidth = w, g_flightVpHeight = h;
    g_flightVpCenterX = w / 2, g_flightVpCenterY = h / 2;
    g_projScaleInt = proj_scale;
    g_projOffsetY = 0;
    g_flightColorEscapeBypassChar = 251;
    g_flightTextPalette[251] = 0;
}

inline ObjectSlot *place(int32_t slot, uint16_t type, uint8_t genus, int32_t x, int32_t y, int32_t z)
{
    ObjectSlot *o = &table[slot];
    o->signature = (uint16_t)(0x100 + slot);
    o->objectType = type;
    o->genus = genus;
    o->worldX = x;
    o->worldY = y;
    o->worldZ = z;
    o->ownerPlayer = -1;
    return o;
}

inline MobileObject *give_mobile(int32_t slot)
{
    MobileObject *m = &mobiles[slot];
    m->prevWorldPos[0] = table[slot].worldX;
    m->prevWorldPos[1] = table[slot].worldY;
    m->prevWorldPos[2] = table[slot].worldZ;
    m->axes[OBJECT_AXIS_SIDE][0] = 32767;
    m->axes[OBJECT_AXIS_UP][1] = 32767;
    m->axes[OBJECT_AXIS_FORWARD][2] = 32767;
    table[slot].mobileObject = m;
    return m;
}

inline CraftRecord *give_craft(int32_t slot)
{
    MobileObject *m = table[slot].mobileObject ? table[slot].mobileObject : give_mobile(slot);
    CraftRecord *c = &crafts[slot];
    c->ai.target = OBJECT_SLOT_NONE;
    c->ai.targetComponent = -1;
    c->carrierSlot = OBJECT_SLOT_NONE;
    c->pairSlot = c->pairOwnerSlot = c->aiLinkSlot = c->attachedSlot = -1;  // unlinked, as creation leaves it
    c->leaderSlot = -1;
    c->controllingObject = nullptr;
    const int16_t working = 100;  // every system working; the record is packed: no references into it
    for (int s = 0; s < CRAFT_DAMAGE_SYSTEMS; s++) memcpy(&c->systemHealth[s], &working, sizeof working);
    m->craft = c;
    return c;
}

// A computer craft of flight group 0 in the slot (at x = 1000 × slot), due to think on the plan,
// with a seed of its own; the slot's earlier records are cleared first.
inline CraftRecord *ai_craft(int32_t slot, uint8_t plan_id, int32_t interval = 236)
{
    memset(&crafts[slot], 0, sizeof crafts[slot]);
    memset(&mobiles[slot], 0, sizeof mobiles[slot]);
    place(slot, 4, 0, 1000 * slot, 0, 0);
    CraftRecord *c = give_craft(slot);
    table[slot].flightGroup = 0;
    c->ai.planId = c->ai.orderPlanId = plan_id;
    c->ai.thinkInterval = interval;
    c->ai.randomSeed = (uint16_t)(0x1234 + 77 * slot);
    c->ai.playerTarget = -1;
    c->ai.escortGroup = 255;
    c->ai.goalPitch = 0x4000;
    return c;
}

// Every slot below `craft_end` gets a mobile object and a craft record, every slot below
// `mobile_end` a mobile object, all of them free with no IFF: the pools as mission start-up links
// them. The region's slot ranges by genus follow the pool sizes of open_world.
inline void link_free_pools(int32_t craft_end, int32_t mobile_end)
{
    for (int32_t s = 0; s < mobile_end; s++) {
        table[s].mobileObject = &mobiles[s];
        table[s].ownerPlayer = -1;
        mobiles[s].iff = 255;
        mobiles[s].craft = s < craft_end ? &crafts[s] : nullptr;
    }
    Mission_SetActiveRegionObjectRanges(0);
}

// Flight group i of the loaded mission, the mission then holding at least i + 1 groups; it is
// in play with one planned craft of the type.
inline FlightGroup *mission_group(int32_t i, uint8_t craft_type, uint8_t team)
{
    FlightGroup *g = &g_missionFlightGroups[i];
    memset(g, 0, sizeof *g);
    g->craftType = craft_type;
    g->craftCount = 1;
    g->team = team;
    g->iff = team;
    g->boundPlayer = -1;
    if (g_missionHeader.flightGroupCount <= i) g_missionHeader.flightGroupCount = (int16_t)(i + 1);
    memset(&g_missionFgStats[i], 0, sizeof g_missionFgStats[i]);
    g_missionFgStats[i].inPlay = 1;
    g_missionFgStats[i].currentPoint = 0x8000;
    return g;
}

// The table as mission start-up sizes and links it for the regions and players (every region
// searched by the step): a mobile object for each main slot, a craft record for each craft slot.
inline void open_mission_world(int32_t regions, int32_t players = 1)
{
    open_world();
    Object_SizePools(regions, players, 0);
    g_objectTable = table;
    for (int32_t s = 0; s < g_regionObjectSlotEnd; s++) {
        const int32_t k = s % g_objectSlotsPerRegion;
        table[s].ownerPlayer = -1;
        if (k >= g_mainObjectSlotsPerRegion) continue;
        table[s].mobileObject = &mobiles[s];
        mobiles[s].iff = 255;
        mobiles[s].craft = k < g_craftObjectSlotsPerRegion ? &crafts[s] : nullptr;
    }
    g_activeMissionRegionCount = regions;
    Mission_SetActiveRegionObjectRanges(0);
}

// Craft type `craft_type` names `object_type`, a model type of the genus with the type flags and
// model definition row 1.
inline void mission_type(uint8_t craft_type, uint16_t object_type, uint8_t genus, uint16_t type_flags = 0)
{
    g_objectTypeTables[craft_type] = object_type;
    ModelTypeEntry *e = &g_modelTypeTable[object_type];
    e->type_class = genus;
    e->type_flags = type_flags;
    e->model_def = 1;
    e->value = 100;
}

// A live craft of the group in the slot: flying normally, computer-flown.
inline CraftRecord *group_craft(int32_t slot, uint8_t flight_group, uint16_t type = 10)
{
    place(slot, type, 0, 0, 0, 0);
    table[slot].flightGroup = flight_group;
    table[slot].region = (uint8_t)(g_objectSlotsPerRegion ? slot / g_objectSlotsPerRegion : 0);
    give_mobile(slot);
    CraftRecord *c = give_craft(slot);
    table[slot].mobileObject->motionClass = 0;
    c->outcomeRecorded = 0;
    return c;
}

// The local player flies the craft in the slot (bound with the slot's signature).
inline PlayerRecord *fly(int32_t slot)
{
    PlayerRecord *p = &g_players[g_localPlayer];
    p->craftSlot = slot;
    p->craftSignature = table[slot].signature;
    p->participation = 1;
    return p;
}

// Appends an input frame to the player's history (kept in time order by the caller).
inline InputFrame *push_frame(int32_t player, int32_t time, uint16_t key = 0, int8_t x = 0, int8_t y = 0, int8_t r = 0,
                              uint8_t mods = 0, int32_t kept = 0)
{
    InputFrame *f = &g_inputHistory[player][g_inputFrameCount[player]++];
    memset(f, 0, sizeof *f);
    f->pending = kept;
    f->time = time;
    f->action_key = key;
    f->axis_x = (uint8_t)x, f->axis_y = (uint8_t)y, f->axis_r = (uint8_t)r;
    f->modifiers = mods;
    return f;
}

// The pilot record's current mode and the current mission number of that mode.
inline void pilot_mode(int32_t mode, int32_t mission = 0)
{
    Pilot_SetInt(&g_pilotData, 42, mode);
    Pilot_SetInt(&g_pilotData, 46 + 4 * mode, mission);
}

// A computer-flown flying craft with a model definition row of its own (row = slot + 1).
inline CraftRecord *craft_with_def(int32_t slot, uint16_t type, uint8_t genus = 0)
{
    place(slot, type, genus, 0, 0, 0);
    CraftRecord *c = give_craft(slot);
    table[slot].yaw = 0, table[slot].pitch = 0x4000;
    table[slot].mobileObject->orientDirty = 1;
    uint16_t row = (uint16_t)(slot + 1);
    g_modelTypeTable[type].model_def = row;
    c->modelDefIndex = row;
    c->loadFactor = 0xFFFF;
    c->engineOutput = 0xFFFF;
    c->systemFlags = 0xFFFF;
    c->laserRate = c->shieldRate = c->beamRate = 2;
    c->carriedObject = c->linkParent = c->linkNext = OBJECT_SLOT_NONE;
    return c;
}

// The hangar's models, counted as loaded through an unused handle.
inline const uint16_t hangar_model_types[] = {1,   2,   3,   50,  80,  83,  84,  309, 310,
                                              311, 312, 313, 314, 315, 316, 489, 179, 308};

// A mission world of two regions whose last holds the hangar: the local player of flight group 0
// flies a craft of the type in slot 3 of region 0 at (x, y, z), at least 7 the detail level,
// every hangar text present and the hangar's state as a flight's start leaves it.
inline void open_hangar_world(uint16_t craft_type, int32_t x = 1000, int32_t y = 2000, int32_t z = 300)
{
    open_mission_world(2);
    for (uint16_t t : hangar_model_types) {
        g_modelTypeTable[t].type_class = 2;
        g_modelTypeTable[t].model_def = 0xFFFF;
        g_loadedModels[t] = 0x7000;
    }
    memset(&g_gameConfig.lod, 0, sizeof g_gameConfig.lod);
    g_gameConfig.lod[0] = 7;
    pilot_mode(0, 10);  // past the tips' missions
    mission_group(0, 1, 0);
    mission_type(1, craft_type, 0);
    g_modelTypeTable[craft_type].model_def = 0xFFFF;
    CraftRecord *c = group_craft(3, 0, craft_type);
    table[3].worldX = x, table[3].worldY = y, table[3].worldZ = z;
    table[3].yaw = 0x1234, table[3].pitch = 0x4100, table[3].roll = 0x20;
    table[3].region = 0;
    c->hullStrength = 100;
    c->throttle = 0x5000;
    fly(3);
    g_players[0].region = 0;
    g_players[0].flightGroup = 0;
    for (const char *&t : g_strHangarMenuTitles) t = "title";
    for (const char *&t : g_strHangarMenuItems) t = "item";
    for (const char *&t : g_strHangarMiscStrings) t = "misc";
    Hangar_ResetState(1);
}

inline void close_hangar_world()
{
    for (uint16_t t : hangar_model_types) g_loadedModels[t] = 0;
    for (const char *&t : g_strHangarMenuTitles) t = nullptr;
    for (const char *&t : g_strHangarMenuItems) t = nullptr;
    for (const char *&t : g_strHangarMiscStrings) t = nullptr;
    Hangar_ResetState(0);
    Flight_ResetLoopState();  // an obstacle-course run leaves its mode set
}

// A 640x480 flight display on a DirectDraw of its own (the software path unless `hardware`), for
// what draws or runs front-end modals over the flight; close_flight_display puts everything back.
inline DDDevice *g_testDisplayDevice, *g_testDisplaySavedDevice;
inline int open_flight_display(int32_t hardware = 0)
{
    if (DirectDrawCreate(nullptr, &g_testDisplayDevice, nullptr) != DD_OK) return 0;
    g_testDisplaySavedDevice = g_directDraw;
    g_directDraw = g_testDisplayDevice;
    g_useHardware3D = hardware;
    g_flightFullscreen = 1, g_flightPageFlip = 1;
    g_flightRenderToFrontend = 0;
    g_surfaceLockCount = 0;
    g_flightDisplayWidth = g_surfaceWidth = 640;
    g_flightDisplayHeight = g_surfaceHeight = 480;
    if (!FlightDisplay_Init()) return 0;
    g_surfacePitch = FlightDisplay_GetPrimarySurfacePitch();
    g_flightDisplaySurfacesActive = 1;
    return 1;
}
inline void close_flight_display()
{
    while (g_surfaceLockCount) FlightSurface_Unlock();
    FlightDisplay_FreeSurfaces();
    g_directDraw = g_testDisplaySavedDevice;
    if (g_testDisplayDevice) g_testDisplayDevice->vtbl->Release(g_testDisplayDevice);
    g_testDisplayDevice = nullptr;
    g_flightDisplaySurfacesActive = 0;
}

// One flight tick: start, capture, commit; the committed copy.
inline const QorSnapshot *capture_tick()
{
    QorSnapshot_BeginTick();
    QorSnapshot_SetSceneKind(QOR_SCENE_FLIGHT);
    QorSnapshot_CaptureFlight();
    QorSnapshot_Commit();
    return QorSnapshot_Current();
}

// Object type `type` as an animated texture of `count` one-level frames: frame i + 1 is
// widths[i] wide at level shift levels[i] (null: 0), width 0 a frame without texture. At most
// sixteen such types at once, 32 frames each. Every frame with a texture is the same 16 x 16
// hardware surface, as a level is after its upload.
inline SpriteTexLevelImage texture_frames[16][32];
inline Std3DTextureSurface texture_surface;
inline void texture_type(uint16_t type, int32_t count, const int32_t *widths, const int32_t *levels = nullptr)
{
    texture_surface.width = texture_surface.height = 16;
    SpriteTexLevelImage *f = texture_frames[texture_frame_sets++ & 15];
    memset(f, 0, sizeof texture_frames[0]);
    for (int32_t i = 0; i < count && i < 32; ++i) {
        f[i].image = widths[i] ? (uint8_t *)&texture_surface : nullptr;
        f[i].width = f[i].height = (uint16_t)widths[i];
        f[i].level = (uint8_t)(levels ? levels[i] : 0);
    }
    ModelTypeEntry *e = &g_modelTypeTable[type];
    e->frames = f;
    e->line = (uint16_t)count;
    e->type_flags = FEDISKIO_TEX_ANIMATED | FEDISKIO_TEX_ONE_LEVEL;
    e->kind_flags = MODEL_KIND_TEXTURE;
}

#ifndef FLIGHT_WORLD_NO_GTEST
class World : public ::testing::Test {
   protected:
    void SetUp() override
    {
        QorSnapshot_SetDumpHook(nullptr);
        open_world();
    }
    void TearDown() override { reset_globals(); }
};
#endif

}  // namespace flight_world
