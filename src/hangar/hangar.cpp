/*
 * Builds the hangar the player's craft stands in and runs it frame by frame until the craft
 * launches or the flight is left. Hangar_SetupReadyScene puts a hangar model and its props into
 * the last mission region, placed around the craft, and g_launchRefObjIdx then names the model
 * that later placements refer to. Hangar_UpdateLaunch, run only while g_inHangarReady is set,
 * advances tips, launch phase, moving props, input, sounds and alarm in that order, and ends the
 * visit on g_launchAnimDone or g_flightExitRequest. Object slots are handled per region, so code
 * that works in the hangar's region switches the active range and puts the player's back.
 */
#include "hangar/hangar.h"

#include <stdio.h>
#include <string.h>

#include "audio/music.h"
#include "audio/sound.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "combat/collision.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "flight/flight_object.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "hangar/hangar_internal.h"
#include "hangar/yard.h"
#include "hangar/yard_scores.h"
#include "host/capture/snapshot_hud.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/file_io.h"
#include "host/runtime/random.h"
#include "host/runtime/time.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"
#include "platform/log.h"

// Gate for Hangar_UpdateLaunch, which does nothing and returns 0 while this is zero.
uint8_t g_inHangarReady;
uint8_t g_hangarAutoCam;
// The region that holds the hangar model and its props, the mission's last one; -1 after a reset.
int32_t g_hangarSceneRegionIdx;
int32_t g_hangarInitialReadyEntryPending;
int32_t g_hangarReadyLoopRequested;
int32_t g_hangarReturnToFlightAvailable;
// The mission region searched for the player's mother ship in find_host_ship.
int32_t g_hangarSavedMissionRegionIdx;
int32_t g_hangarSourceObjIdx = OBJECT_SLOT_NONE;
int32_t g_hangarPlayerObjIdx = OBJECT_SLOT_NONE;
// Slot of the hangar model. Without it Hangar_SpawnObjectRelativeToLaunchRef places nothing, so it
// must be set before any prop.
int32_t g_launchRefObjIdx = OBJECT_SLOT_NONE;
// 308 for the carrier hangar, 179 for the family base, 0 when the flight has no hangar.
int32_t g_hangarBackdropObjectType;
// Height of the floor: the craft's centre less half its model's height. Props placed with FLOOR
// rest on it.
int32_t g_launchBaseZ;
int32_t g_launchSeqPhase;
int32_t g_launchTriggered;
int32_t g_launchAnimDone;
int32_t g_hangarMissionResolved;
// The next tip to show and the ticks to wait before it. Step 4 ends the mission tips and step 6
// the course tips.
int32_t g_hangarTipStep, g_hangarTipDelayMs;
int32_t g_hangarNextAmbientSoundTime;
// Kept in quarter ticks, that is g_gameTime * 4, so differences are compared with limits four
// times as large.
int32_t g_hangarEntryTime4x, g_hangarLastRandomCameraTime4x;
uint32_t g_hangarLastSoundUpdateTimestamp;
int32_t g_hangarServiceCooldown;
// Set while the options are open over the hangar; the configuration below is the one to compare
// with once they close.
int32_t g_hangarOptionsModalPending;
GameConfig g_hangarOptionsModalOldConfig;
int32_t g_hangarEvacuateWarningPlayed, g_hangarHullDamageWarningPlayed;
int32_t g_hangarReservedFilmState0;
int32_t g_hangarLaunchMirrorAttachOffsets;
// Gathers small steps so that work tied to a coarser rhythm runs only in frames where the second
// value is 1.
int32_t g_modernHangarLegacyCadenceTicks, g_modernHangarLegacyCadenceDue;
int32_t g_hangarCameraShot;
float g_hangarLaunchRollRate, g_hangarLaunchPitchRate, g_hangarLaunchMoveSpeed, g_hangarLaunchYawRate;
uint16_t g_hangarLaunchRollAngle;

HangarSceneObject g_hangarSceneObjects[HANGAR_SCENE_OBJECTS];
int32_t g_hangarSceneObjectCount;
// Slot -1 means that no such object was placed.
HangarSceneObject g_hangarShuttleState = {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0, 0};
HangarSceneObject g_hangarRoofCraneState = {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0, 0};
int32_t g_hangarRobotTargetObjIdx = OBJECT_SLOT_NONE, g_hangarRobotRouteTargetObjIdx = OBJECT_SLOT_NONE,
        g_hangarAnimatedRobotObjIdx = OBJECT_SLOT_NONE;

// --- shared helpers --------------------------------------------------------------------------

PlayerRecord *Hangar_LocalPlayer(void) { return &g_players[g_localPlayer & (MISSION_MAX_PLAYERS - 1)]; }

// State of goal category 0 for the player's team; 0 also when the team is out of range. Callers
// compare it with 1.
int32_t Hangar_SideGoalState(void)
{
    const int32_t team = Hangar_LocalPlayer()->team;
    if (team < 0 || team >= MISSION_TEAMS) return 0;
    return g_missionFlightRuntimeState.goalCategoryState[team][0];
}

// Null when the player's group number lies past the mission's groups, so the result has to be
// tested.
FlightGroup *Hangar_PlayerFlightGroup(void)
{
    const int32_t g = Hangar_LocalPlayer()->flightGroup;
    return g < MISSION_MAX_FLIGHT_GROUPS ? &g_missionFlightGroups[g] : nullptr;
}

const ModelDef *Hangar_ModelDefOfType(int32_t object_type)
{
    const int32_t row = GetModelIndexFromType(object_type);
    return row >= 0 && row < MODEL_DEF_COUNT ? &g_modelDefs[row] : nullptr;
}

// To be called after a slot's yaw, pitch or roll was written, or its matrices keep the old
// attitude. Pitch and yaw are worked in before roll, and the dirty flags are raised last. Slots
// without a mobile part are left alone.
void Hangar_RebuildRotation(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject) return;
    FVIEW_calcrotatemove(o->pitch, o->yaw, slot);
    FVIEW_calcrotateorient(o->roll, 0, slot);
    o->mobileObject->orientDirty = 1;
    o->mobileObject->moveDirDirty = 1;
}

void Hangar_SetSingleWhiteLight(void)
{
    // The old lights go first; otherwise repeated calls would pile up lights instead of leaving
    // one.
    FlightLight_ClearDirectionalLights();
    FlightLight_AddDirectionalLight(0, 0, 0xFFFF, 0.75f, 1.0f, 1.0f, 1.0f);
}

void Hangar_HoldCourseScoreTable(void)
{
    // Loaded on first need and then held for the visit, so later calls only pick the craft's part
    // of it again. A player without a live craft is looked up as type 0.
    if (!g_yardHighScoreTable) g_yardHighScoreTable = Yard_LoadOrCreateHighScoreTable();
    const ObjectSlot *o = Object_LiveSlot(Hangar_LocalPlayer()->craftSlot);
    Hangar_FindCourseCraftScoreTable(o ? o->objectType : 0);
}

// The result is looked up from the held table, so it has to be found again after another craft is
// chosen or the table is reloaded.
void Hangar_FindCourseCraftScoreTable(int32_t object_type)
{
    g_yardCurrentCraftScoreTable =
        g_yardHighScoreTable ? Yard_FindCraftScoreTableByObjectType(object_type, g_yardHighScoreTable) : nullptr;
}

void Hangar_FreeCourseScoreTable(void)
{
    Yard_FreeHighScoreTable(g_yardHighScoreTable);
    // Both pointers are cleared together. The first being null makes the next
    // Hangar_HoldCourseScoreTable load afresh.
    g_yardHighScoreTable = nullptr;
    g_yardCurrentCraftScoreTable = nullptr;
}

// Distance from the floor to the model's centre, used in both directions: down from the craft to
// find the floor, and up from the floor to stand a prop on it. Type 4 has a fixed 50 instead of
// half its height.
int32_t Hangar_GetLaunchModelZOffset(int32_t object_type)
{
    if (object_type == 4) return 50;
    return ModelBounds_GetSizeZ(object_type) / 2;
}

// --- the scene ---------------------------------------------------------------------------------

void Hangar_ClearSceneObjectCount(void) { g_hangarSceneObjectCount = 0; }

// Loads the model on first use and then looks again, so the answer tells whether the load worked.
// The range test comes first because the type indexes the table.
static int32_t model_loaded(int32_t object_type)
{
    if (object_type <= 0 || object_type >= MODEL_TYPE_COUNT) return 0;
    if (!g_loadedModels[object_type]) Hangar_LoadCraftModelByType(object_type);
    return g_loadedModels[object_type] != 0;
}

// A game-data folder without the hangar's own model file has no hangar, and says so only in the
// verbose log: the flight then starts in space, as it is meant to.
static int32_t hangar_model_present(int32_t type)
{
    // A model already in memory spares opening the file.
    if (g_loadedModels[type]) return 1;
    char path[MODEL_FILE_NAME_SIZE + 16];
    snprintf(path, sizeof path, "FlightModels\\%s", g_hangarModelFiles[type]);
    // The file is opened only to learn that it exists and is closed again; a type with an empty
    // file name counts as absent.
    KelvoVfsFile *f = g_hangarModelFiles[type][0] ? File_Open(0, path, "rb") : nullptr;
    if (!f) {
        Kelvo_LogVerbose("qor", "no hangar model for type %d: the flight has no hangar", (int)type);
        return 0;
    }
    File_Close(f);
    return 1;
}

// Leaves a craft record inert: nothing fires, targets or links, the hull is full.
static void make_inert(CraftRecord *c, int32_t object_type)
{
    memset(c, 0, CRAFT_RECORD_CLEARED_BYTES);
    // These fields are set after the clearing because zero is not their "none" value.
    c->modelDefIndex = (uint16_t)GetModelIndexFromType(object_type);
    c->leaderSlot = -1;
    c->ai.target = OBJECT_SLOT_NONE;
    c->ai.targetComponent = -1;
    c->ai.playerTarget = -1;
    c->carrierSlot = OBJECT_SLOT_NONE;
    c->lastAttacker = -1;
    c->lastHitBySlot = OBJECT_SLOT_NONE;
    c->hullStrength = 0x7FFF;
    c->carriedObject = c->linkParent = c->linkNext = OBJECT_SLOT_NONE;
}

// Places a prop by offsets from the hangar model and returns its slot. Failure is -1 when the
// model cannot be loaded and 0 when there is no hangar model or no free slot, so callers test for
// a result above 0. The hangar's region must be the active one while this runs.
int32_t Hangar_SpawnObjectRelativeToLaunchRef(int32_t object_type, int32_t x, int32_t y, int32_t z, int32_t heading,
                                              int32_t pitch)
{
    if (!model_loaded(object_type)) return -1;
    ObjectSlot *model = Object_LiveSlot(g_launchRefObjIdx);
    if (!model) return 0;
    ModelTypeEntry *e = &g_modelTypeTable[object_type];
    // This changes the entry shared by all objects of the type, and the changed flags are what the
    // new object's motionClass receives.
    e->list_flags |= 0x10;
    const uint16_t slot = Object_AllocSlotForGenus(e->type_class);
    if (slot == OBJECT_SLOT_NONE) return 0;
    ObjectSlot *o = &g_objectTable[slot];
    o->region = (uint8_t)g_hangarSceneRegionIdx;
    o->objectType = (uint16_t)object_type;
    o->genus = e->type_class;
    // Props are the same on every machine: shared, not locally signed.
    o->signature = 1;
    o->flightGroup = model->flightGroup;
    o->ownerPlayer = -1;
    o->spin = 0;
    MobileObject *m = o->mobileObject;
    if (m) {
        m->motionClass = e->list_flags;
        m->speed = m->speedFraction = 0;
        m->rollRate = m->spinRate = 0;
        m->driftActive = 0;
        m->strength = 0x7FFF;
        // The prop takes its side from the hangar model, so it counts as belonging to the player's
        // team.
        if (model->mobileObject) {
            m->iff = model->mobileObject->iff;
            m->team = model->mobileObject->team;
            m->nodeSwitchIndex = model->mobileObject->nodeSwitchIndex;
        }
        m->orientDirty = 1;
        if (m->craft) make_inert(m->craft, object_type);
    }
    o->roll = model->roll;
    // Angles are 16 bits and wrap at a full turn. The hangar model stands at pitch 0x4000, so a
    // prop with pitch 16384 ends at 0x8000.
    o->yaw = (uint16_t)(model->yaw + heading);
    o->pitch = (uint16_t)(model->pitch + pitch);
    // The offsets are added along the world axes and not turned with the model; they fit because
    // the model is set up with yaw and roll 0.
    o->worldX = model->worldX + x;
    o->worldY = model->worldY + y;
    // With the floor at 440 and a model 40 high, FLOOR gives 440 + 20 = 460. Other heights count
    // from the hangar model's origin, not from the floor.
    o->worldZ = z == 0x7FFFFFFF ? g_launchBaseZ + Hangar_GetLaunchModelZOffset(object_type) : model->worldZ + z;
    FlightObject_InitMeshAnimationDefaults(slot);
    Hangar_RebuildRotation(slot);
    return slot;
}

// One placed prop: its group (0 always, else the least detail level that shows it).
struct HangarProp {
    uint8_t detail;
    int16_t type;
    // Offsets from the hangar model's origin; z may be FLOOR instead.
    int32_t x, y, z;
    uint16_t heading, pitch;
};
// Must equal the value Hangar_SpawnObjectRelativeToLaunchRef tests for.
enum { FLOOR = 0x7FFFFFFF };

// Types 313, 314 and 309 are placed at detail 0 because spawn_prop_table notes their slots for the
// moving robots. At detail 6 the rows marked 7 are left out.
static const HangarProp carrier_props[] = {
    {0, 314, -1059, 1313, FLOOR, 38600, 0}, {0, 309, 725, -416, FLOOR, 23500, 0},
    {0, 313, -1352, 1440, FLOOR, 536, 0},   {0, 315, -1065, -56, FLOOR, 47736, 0},
    {7, 315, 2079, 733, FLOOR, 6400, 0},    {7, 315, -2488, 1215, FLOOR, 11864, 0},
    {7, 310, 794, -750, -848, 6800, 12500}, {7, 310, -803, -1464, FLOOR, 49200, 0},
    {7, 310, -1563, 944, FLOOR, 51436, 0},  {7, 83, -506, -2136, -722, 32836, 16480},
    {7, 83, -841, -1628, FLOOR, 53100, 0},  {7, 83, 1240, -2098, -722, 272, 16480},
    {7, 84, -834, -2034, FLOOR, 32336, 0},  {7, 80, -3474, -275, FLOOR, 29436, 0},
    {7, 2, -1038, -798, FLOOR, 7700, 0},    {7, 50, 1146, -1288, -741, 50536, 0},
    {6, 315, 820, -665, FLOOR, 49136, 0},   {6, 310, -873, -1456, -849, 60472, 20400},
    {6, 310, -3095, -592, FLOOR, 51436, 0}, {6, 83, -1751, -1996, FLOOR, 31172, 0},
    {6, 83, 979, -2103, FLOOR, 37036, 0},   {6, 84, -1374, -2068, FLOOR, 40536, 0},
    {6, 80, 2806, 1357, FLOOR, 20536, 0},   {6, 80, -195, -1910, FLOOR, 54372, 0},
    {6, 3, 2178, 506, -830, 40036, 1500},   {6, 2, 1100, -503, FLOOR, 49036, 0},
    {6, 1, -1003, 280, -825, 16600, 0},
};
// The carrier hangar's animated objects, placed after the props.
static const HangarProp carrier_robot0 = {0, 311, 227, 351, FLOOR, 58736, 0};
static const HangarProp carrier_robot1 = {0, 312, -70, 400, FLOOR, 0, 0};
// Kept apart from the table because its slot goes into g_hangarShuttleState, which has its own
// cycle and waiting time.
static const HangarProp carrier_shuttle = {0, 50, 1127, 959, -741, 43136, 0};
static const HangarProp carrier_crane = {0, 316, -1400, 786, -282, 0, 0};

// The Y values look remote because the base's origin is set 6800 beyond the craft. The first prop,
// at y -6618, stands at 182 from the craft, and its x of 821 becomes 821 - 142 = 679.
static const HangarProp family_props[] = {
    {0, 315, 821, -6618, FLOOR, 30600, 0},      {0, 314, 2431, -5447, FLOOR, 61536, 0},
    {0, 309, 626, -6397, FLOOR, 736, 0},        {0, 313, 1577, -6663, FLOOR, 500, 0},
    {6, 80, -1954, -7445, FLOOR, 31236, 0},     {6, 80, -1938, -7445, -4997, 31236, 0},
    {6, 83, -1231, -8544, -5003, 32736, 16384}, {6, 83, -1481, -8444, -5003, 45736, 16384},
    {6, 83, -1821, -8464, -5003, 32736, 16384}, {6, 84, -1834, -6154, FLOOR, 42736, 0},
    {6, 84, 1939, -8013, FLOOR, 31800, 0},      {7, 80, -1954, -7445, -4888, 31236, 0},
    {7, 80, -1978, -7386, -4781, 31736, 0},     {7, 310, 1484, -8339, -5133, 29700, 20400},
    {7, 310, 1384, -8339, FLOOR, 32036, 0},     {7, 83, -2061, -8344, -5003, 32736, 16384},
    {7, 83, -1511, -6734, FLOOR, 27736, 32768},
};
static const HangarProp family_robot0 = {0, 489, 1208, -6983, -4831, 0, 0};

static int32_t spawn_prop(const HangarProp *p)
{
    return Hangar_SpawnObjectRelativeToLaunchRef(p->type, p->x, p->y, p->z, p->heading, p->pitch);
}

// A fresh record: standing where it was placed, waiting at node 0 of the route graph.
static HangarSceneObject fresh_scene_object(int32_t slot)
{
    HangarSceneObject s;
    // Zero everywhere is the starting state, node 0 included; only the slot, the reference and the
    // target differ.
    memset(&s, 0, sizeof s);
    s.slot = slot;
    s.refObject = g_launchRefObjIdx;
    const ObjectSlot *o = Object_LiveSlot(slot);
    // The target is the object's present place, so it has nowhere to go until a route is chosen.
    // Without a live object the targets stay zero.
    if (o) s.targetX = o->worldX, s.targetY = o->worldY, s.targetZ = o->worldZ, s.targetHeading = (int16_t)o->yaw;
    return s;
}

static void add_scene_object(int32_t slot)
{
    // Takes the spawn result as it comes: failed spawns, 0 or -1, are dropped, as are objects
    // beyond the array's size.
    if (slot <= 0 || g_hangarSceneObjectCount >= HANGAR_SCENE_OBJECTS) return;
    g_hangarSceneObjects[g_hangarSceneObjectCount++] = fresh_scene_object(slot);
}

// The slot of the prop spawned, OBJECT_SLOT_NONE when none was.
static int32_t marker(int32_t slot) { return slot > 0 ? slot : OBJECT_SLOT_NONE; }

// Games with more than one player have a detail setting of their own, in the second entry.
static int32_t props_lod(void) { return g_gameConfig.lod[g_flightPlayerCount > 1 ? 1 : 0]; }

// The table's props of the detail level; the robot markers and the turning robot are noted.
static void spawn_prop_table(const HangarProp *props, size_t count)
{
    const int32_t lod = props_lod();
    for (size_t i = 0; i < count; i++) {
        // A prop skipped for detail uses no slot, so low settings also save objects.
        if (props[i].detail > lod) continue;
        const int32_t slot = spawn_prop(&props[i]);
        // Each of the three noted types occurs once in either table; a second one would replace
        // the first. A failed spawn is noted as OBJECT_SLOT_NONE, not as 0 or -1.
        if (props[i].type == 313) g_hangarRobotTargetObjIdx = marker(slot);
        if (props[i].type == 314) g_hangarRobotRouteTargetObjIdx = marker(slot);
        if (props[i].type == 309) g_hangarAnimatedRobotObjIdx = marker(slot);
    }
}

// The family base's marker in the player's region: its contents are copied there as craft.
static int32_t family_base_marker(int32_t region)
{
    const int32_t per = g_objectSlotsPerRegion;
    for (int32_t s = region * per; s < (region + 1) * per && s < g_objectTableSlotCount; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        // Type alone is not enough: the marker is the object of type 85 standing exactly at 25600
        // on all three axes.
        if (o->objectType == 85 && o->worldX == 25600 && o->worldY == 25600 && o->worldZ == 25600) return s;
    }
    return -1;
}

// Copies the furnished hangar into the player's region around the marker, so the base is there
// once the craft has left. Missions without a marker are unchanged. It reads the props from their
// slots, so they must have been spawned before.
static void copy_family_base_into_mission(int32_t region)
{
    const int32_t marker_slot = family_base_marker(region);
    if (marker_slot < 0) return;
    // Copied by value because the next line retires its slot, which happens even if nothing is
    // copied afterwards.
    ObjectSlot marker = g_objectTable[marker_slot];
    g_objectTable[marker_slot].objectType = 0;
    const ObjectSlot *model = Object_LiveSlot(g_launchRefObjIdx);
    if (!model || marker.flightGroup >= MISSION_MAX_FLIGHT_GROUPS) return;
    const FlightGroup *g = &g_missionFlightGroups[marker.flightGroup];
    const uint8_t iff = model->mobileObject ? model->mobileObject->iff : 0;
    const uint8_t team = model->mobileObject ? model->mobileObject->team : 0;
    const int32_t per = g_objectSlotsPerRegion;
    const int32_t first = g_hangarSceneRegionIdx * per;
    for (int32_t s = first; s < first + per && s < g_objectTableSlotCount; s++) {
        const ObjectSlot src = g_objectTable[s];
        const int32_t t = src.objectType;
        // Skips empty slots, the two hangar models, the robot of type 489 and props of type 80.
        if (t == 0 || t == 80 || t == 179 || t == 308 || t == 489) continue;
        // The copy must get a slot in the player's region, while the loop reads from the hangar's.
        Mission_SetActiveRegionObjectRanges(region);
        // The g_spawn values are the arguments of Mission_InitFlightGroupObjectSlot, and all are
        // set again for each object.
        g_currentFlightGroupIdx = marker.flightGroup;
        g_spawnGenusId = g_modelTypeTable[t].type_class;
        g_spawnIff = iff;
        g_spawnTeamId = team;
        g_spawnStatus1 = g->status;
        g_spawnStatus2 = g->status2;
        g_spawnLeaderObjIdx = -1;
        g_spawnCraftOrdinal = 0;
        // Keeps each object's distance from the hangar model: a prop 821 to the side of it lands
        // at 25600 + 821 = 26421, as the marker stands at 25600.
        g_spawnWorldX = marker.worldX + (src.worldX - model->worldX);
        g_spawnWorldY = marker.worldY + (src.worldY - model->worldY);
        g_spawnWorldZ = marker.worldZ + (src.worldZ - model->worldZ);
        g_spawnYaw = src.yaw;
        g_spawnPitch = (int16_t)src.pitch;
        g_spawnRegionIdx = (uint8_t)region;
        g_spawnUseExactPosition = 1;
        const uint16_t made = Mission_InitFlightGroupObjectSlot((uint16_t)t, OBJECT_SLOT_NONE);
        if (made == OBJECT_SLOT_NONE) continue;
        ObjectSlot *o = &g_objectTable[made];
        o->region = (uint8_t)region;
        o->roll = src.roll;
        if (o->mobileObject) o->mobileObject->iff = iff, o->mobileObject->team = team;
        Hangar_RebuildRotation(made);
    }
}

// Puts everything back to "no hangar". The caller says whether the first entry is still to come.
void Hangar_ResetState(int32_t first_entry_pending)
{
    g_inHangarReady = 0;
    g_hangarAutoCam = 0;
    g_hangarSceneRegionIdx = -1;
    g_hangarInitialReadyEntryPending = first_entry_pending;
    g_hangarReadyLoopRequested = 0;
    g_hangarSourceObjIdx = OBJECT_SLOT_NONE;
    // Cleared before the shuttle and crane records are made, since fresh_scene_object copies it
    // into them.
    g_launchRefObjIdx = OBJECT_SLOT_NONE;
    g_hangarBackdropObjectType = 0;
    g_launchSeqPhase = 0;
    g_launchTriggered = g_launchAnimDone = 0;
    g_hangarMissionResolved = 0;
    g_hangarOptionsModalPending = 0;
    g_hangarShuttleState = fresh_scene_object(-1);
    g_hangarRoofCraneState = fresh_scene_object(-1);
    g_hangarSceneObjectCount = 0;
    g_hangarRobotTargetObjIdx = g_hangarRobotRouteTargetObjIdx = g_hangarAnimatedRobotObjIdx = OBJECT_SLOT_NONE;
    g_hangarCamFocusObj = OBJECT_SLOT_NONE;
    // Best times still held go back to their file.
    Hangar_FreeCourseScoreTable();
}

// Prepares a visit: clears the last one, builds the menus, then places the hangar model, the props
// and the moving objects. When the model cannot be placed it returns early with g_launchRefObjIdx
// at none and g_hangarBackdropObjectType at 0, the menus being built all the same. Either way the
// player's region is active again at the end.
void Hangar_SetupReadyScene(void)
{
    PlayerRecord *p = Hangar_LocalPlayer();
    g_hangarSourceObjIdx = OBJECT_SLOT_NONE;
    g_hangarSceneObjectCount = 0;
    g_flightExitRequest = 0;
    g_hangarCameraShot = 0;
    g_hangarAutoCam = 0;
    g_launchTriggered = g_launchAnimDone = 0;
    g_launchSeqPhase = 0;
    g_hangarLaunchMoveSpeed = g_hangarLaunchRollRate = 0.0f;
    g_hangarShuttleState = fresh_scene_object(-1);
    g_hangarRoofCraneState = fresh_scene_object(-1);
    g_hangarRobotTargetObjIdx = g_hangarRobotRouteTargetObjIdx = g_hangarAnimatedRobotObjIdx = OBJECT_SLOT_NONE;
    g_hangarCamFocusObj = OBJECT_SLOT_NONE;
    g_hangarBackdropObjectType = 0;
    g_launchRefObjIdx = OBJECT_SLOT_NONE;
    // The first ambient sound is due at a game time between 944 and 944 + 7 * 236 = 2596.
    g_hangarNextAmbientSoundTime = (int32_t)(GameRand2() & 7) * 236 + 944;

    g_hangarSceneRegionIdx = g_missionRegionCount - 1;
    g_hangarPlayerObjIdx = p->craftSlot;
    const int32_t player_region = p->region;
    Mission_SetActiveRegionObjectRanges(g_hangarSceneRegionIdx);

    Hangar_PlaceCommandPane();
    Hangar_BuildChoiceLists();
    Hangar_BuildMenu(1);

    const ObjectSlot *craft = Object_LiveSlot(p->craftSlot);
    // One byte of the pilot's record decides between the family base and the carrier hangar.
    const int32_t type = g_pilotData.bytes[PILOT_OFFSET_FAMILY_BASE] ? 179 : 308;
    uint16_t slot = OBJECT_SLOT_NONE;
    // The file is looked for before loading is tried, and the slot is taken last, so a failure at
    // any step leaves nothing to undo.
    if (craft && hangar_model_present(type) && model_loaded(type)) slot = Object_AllocSlotForGenus(2);
    if (slot == OBJECT_SLOT_NONE) {
        // No room for the hangar: the flight has none and starts in space.
        Mission_SetActiveRegionObjectRanges(player_region);
        return;
    }
    ObjectSlot *o = &g_objectTable[slot];
    o->objectType = (uint16_t)type;
    o->genus = 2;
    o->region = (uint8_t)g_hangarSceneRegionIdx;
    o->signature = Object_TakeNextSignature();
    // A number beyond the mission's own groups, which the props inherit.
    o->flightGroup = (uint8_t)(g_missionHeader.flightGroupCount + 1);
    o->yaw = 0, o->pitch = 0x4000, o->roll = 0;
    if (o->mobileObject) {
        MobileObject *m = o->mobileObject;
        m->team = craft->mobileObject ? craft->mobileObject->team : 0;
        m->iff = craft->mobileObject ? craft->mobileObject->iff : 0;
        m->nodeSwitchIndex = type == 179 ? 5 : 0;
        if (m->craft) {
            make_inert(m->craft, type);
            m->craft->shieldBank[0] = 0x7FFF;
            m->craft->shieldBank[1] = 0;
            m->craft->equipmentFlags = 1;
        }
    }
    // From here on props can be placed and fresh records refer to this model.
    g_launchRefObjIdx = slot;
    g_hangarBackdropObjectType = type;

    const int32_t half = Hangar_GetLaunchModelZOffset(craft->objectType);
    // For a craft at height 500 whose model is 120 high, the floor is at 500 - 60 = 440.
    g_launchBaseZ = craft->worldZ - half;
    const ModelDef *def = Hangar_ModelDefOfType(type);
    o->worldX = type == 308 ? craft->worldX : craft->worldX - 142;
    o->worldY = type == 308 ? craft->worldY + 800 : craft->worldY + 6800;
    // Moves the origin so that the model's floor, and not its centre, meets the craft's underside:
    // with the floor at 440 and a floorOffset of -800 the origin goes to 1240.
    o->worldZ = g_launchBaseZ - (def ? def->floorOffset : 0);
    if (type == 308) {
        // Without both corners the clamp stays as it was. The bounds are relative to the model, so
        // its world position is added.
        const float *lo = ModelBounds_GetMinVector(type), *hi = ModelBounds_GetMaxVector(type);
        if (lo && hi)
            // The clamp line runs from the model's near to far Y over its X extent.
            RenderScene_EnableProjectionYClamp(lo[1] + (float)o->worldY, hi[1] + (float)o->worldY,
                                               lo[0] + (float)o->worldX, hi[0] + (float)o->worldX);
    } else {
        RenderScene_DisableProjectionYClamp();
    }
    Hangar_RebuildRotation(slot);

    if (type == 308) {
        spawn_prop_table(carrier_props, sizeof carrier_props / sizeof carrier_props[0]);
        add_scene_object(spawn_prop(&carrier_robot0));
        add_scene_object(spawn_prop(&carrier_robot1));
        const int32_t shuttle = spawn_prop(&carrier_shuttle);
        if (shuttle > 0) {
            g_hangarShuttleState = fresh_scene_object(shuttle);
            // First start between 10000 and 42767, so visits do not all begin alike; the crane
            // below may start at once.
            g_hangarShuttleState.waitUntil = 10000 + (GameRand() & 0x7FFF);
        }
        const int32_t crane = spawn_prop(&carrier_crane);
        if (crane > 0) {
            g_hangarRoofCraneState = fresh_scene_object(crane);
            g_hangarRoofCraneState.waitUntil = GameRand() & 0x7FFF;
        }
    } else {
        spawn_prop_table(family_props, sizeof family_props / sizeof family_props[0]);
        add_scene_object(spawn_prop(&family_robot0));
        // Comes after the props and the robot, because it copies what then stands in the hangar's
        // region.
        copy_family_base_into_mission(player_region);
    }
    g_modernHangarLegacyCadenceTicks = 0;
    g_modernHangarLegacyCadenceDue = 0;
    Hangar_TakeRotationFlagsFromMeshes();
    Mission_SetActiveRegionObjectRanges(player_region);
}

// --- one hangar frame ----------------------------------------------------------------------

static void show_tip(int32_t entry, int32_t voice)
{
    // The voice travels beside the text in a global, so it is set before the message is sent and
    // cleared afterwards, or the next message would carry it as well.
    g_pendingHudMessageVoiceSfxId = voice;
    // An entry out of range or not loaded gives an empty text instead of a null pointer; 46 is the
    // size of the table.
    const char *text = entry >= 0 && entry < 46 && g_strHangarMiscStrings[entry] ? g_strHangarMiscStrings[entry] : "";
    msg_addMessagePtr(0, text);
    msg_emitInFlightMessage(272, g_localPlayer);
    g_pendingHudMessageVoiceSfxId = 0;
}

// One of two tips at random: (voice a, entry a) or (voice b, entry b).
static void show_either_tip(int32_t voice_a, int32_t entry_a, int32_t voice_b, int32_t entry_b)
{
    if (GameRand2() & 1)
        show_tip(entry_a, voice_a);
    else
        show_tip(entry_b, voice_b);
}

// Shows four tips, entries 38 to 41, in the pilot's early missions, numbers up to 3. Each frame
// either counts down or shows a tip, so a wait that reaches 0 lets its tip out one frame later.
static void mission_tips(int32_t t)
{
    const int32_t mission = Pilot_CurrentModeMission();
    if (mission > 3) return;
    if (g_hangarTipDelayMs > 0) {
        g_hangarTipDelayMs = g_hangarTipDelayMs > t ? g_hangarTipDelayMs - t : 0;
        return;
    }
    if (g_hangarTipStep < 0 || g_hangarTipStep > 3) return;
    show_tip(38 + g_hangarTipStep, 0);
    // After the last tip there is nothing to wait for, and the step moving on to 4 ends the
    // sequence.
    g_hangarTipDelayMs = g_hangarTipStep < 3 ? 1800 : 0;
    g_hangarTipStep++;
}

// Announces the result of a finished course once. Codes 1 to 5 have entries and voices of their
// own: 1 gives entry 17 with voice 225, and 5 gives entry 21 with voice 221. Codes 6 to 10 share
// one, and codes not listed show nothing.
static void course_finish_message(void)
{
    const int32_t code = g_yardFinishPlacementResultCode;
    g_yardFinishPlacementMessagePending = 0;
    if (code >= 1 && code <= 5)
        show_tip(16 + code, 226 - code);
    else if (code >= 6 && code <= 10)
        show_tip(22, 220);
    else if (code == 1000)
        show_tip(23, 219);
    else if (code == 1001)
        show_either_tip(218, 25, 217, 24);
}

// The course tips: the visit count picks the sequence, one tip every 1,652 ticks.
static void course_tips(int32_t t)
{
    // No more tips once the launch has reached phase 5.
    if (g_launchSeqPhase >= 5) return;
    // A waiting result goes before the tips and takes this frame alone; the tip step and the delay
    // are untouched.
    if (g_yardFinishPlacementMessagePending && g_yardFinishPlacementResultCode != 0) {
        course_finish_message();
        return;
    }
    g_yardFinishPlacementMessagePending = 0;
    if (g_hangarTipStep == 6 || g_launchTriggered) return;
    if (g_hangarTipDelayMs > 0) {
        g_hangarTipDelayMs = g_hangarTipDelayMs > t ? g_hangarTipDelayMs - t : 0;
        return;
    }
    const int32_t visits = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_COURSE_VISITS);
    int32_t step = g_hangarTipStep;
    if (visits == 1 || visits == 2) {
        static const int16_t voices[5] = {196, 197, 198, 200, 199};
        static const int16_t entries[5] = {26, 27, 28, 30, 29};
        // The first two visits play five tips in full, the fourth and fifth in swapped order, and
        // then one closing tip.
        if (step >= 0 && step < 5) {
            show_tip(entries[step], voices[step]);
            g_hangarTipStep = step + 1;
        } else {
            show_either_tip(202, 32, 201, 31);
            g_hangarTipStep = 6;
        }
    } else if (visits == 0 || (visits >= 3 && visits <= 5)) {
        // Visit 0 and visits 3 to 5 get a shorter run of three, each picked from two.
        if (step <= 0) {
            show_either_tip(197, 27, 196, 26);
            g_hangarTipStep = 1;
        } else if (step == 1) {
            show_either_tip(199, 29, 198, 28);
            g_hangarTipStep = 2;
        } else {
            show_either_tip(202, 32, 201, 31);
            g_hangarTipStep = 6;
        }
    } else if (visits >= 6 && visits <= 10) {
        show_either_tip(202, 32, 201, 31);
        g_hangarTipStep = 6;
    } else {
        // Past ten visits the pilot is told nothing more.
        g_hangarTipStep = 6;
        return;
    }
    g_hangarTipDelayMs = 1652;
}

// The carrier or base the player's side flies from: the source carrier, else the first craft of
// the group's mother ship in the saved region.
static int32_t find_host_ship(void)
{
    if (Object_LiveCraft(g_hangarSourceObjIdx)) return g_hangarSourceObjIdx;
    const FlightGroup *g = Hangar_PlayerFlightGroup();
    if (!g) return -1;
    const int32_t per = g_objectSlotsPerRegion;
    const int32_t first = g_hangarSavedMissionRegionIdx * per;
    // Only the craft part of the region is searched when its size is known, otherwise all its
    // slots. A negative region makes the loop end at once.
    const int32_t end = first + (g_craftObjectSlotsPerRegion ? g_craftObjectSlotsPerRegion : per);
    for (int32_t s = first; s >= 0 && s < end && s < g_objectTableSlotCount; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        if (!o->objectType || o->flightGroup != g->arrivalMother) continue;
        if ((o->objectType == 135 || o->objectType == 148 || o->objectType == 179) && Object_LiveCraft(s)) return s;
    }
    return -1;
}

static void carrier_alarm(void)
{
    const int32_t host = find_host_ship();
    const CraftRecord *c = Object_LiveCraft(host);
    if (!c) return;
    const int32_t mission = Pilot_CurrentModeMission();
    // A sawtooth from 0 to 999 that repeats every 250 ticks and makes the lights swell and drop:
    // game time 300 gives 1200 % 1000 = 200.
    const int32_t saw = (int32_t)(((uint32_t)g_gameTime * 4u) % 1000u);
    // Damage of half the hull or more raises the red alarm: 500 of 1000 is enough. In mission 20
    // it also runs for as long as the side goal state is not 1.
    if (c->hullDamage * 2 >= c->hullStrength || (mission == 20 && Hangar_SideGoalState() != 1)) {
        const float l = (float)saw * 0.001f;
        FlightLight_ClearDirectionalLights();
        FlightLight_AddDirectionalLight(0, 0, 0xFFFF, l, l, 0.0f, 0.0f);
        FlightLight_AddDirectionalLight(0x4000, (int32_t)(int16_t)0xD000, 0x4000, l, l, 0.0f, 0.0f);
        // The sound goes with the brightest tenth of each cycle, in every frame that falls within
        // it.
        if (l > 0.9f) fsfx_PlaySound(58, OBJECT_SLOT_NONE, g_localPlayer);
    } else if (c->shieldBank[0] <= 200 && c->shieldBank[1] <= 200) {
        // The milder alarm for both shields at 200 or less: the same rhythm, but the value reaches
        // only about 0.62, and there is no sound.
        const float l = (float)saw * 0.000625f;
        FlightLight_ClearDirectionalLights();
        FlightLight_AddDirectionalLight(0, 0, 0xFFFF, l, 1.0f, 0.0f, 0.0f);
        FlightLight_AddDirectionalLight(0x4000, 0x4000, 0x4000, l, 1.0f, 0.0f, 0.0f);
    }
    // The host destroyed: so is the craft standing in it.
    if (c->hullDamage >= c->hullStrength) {
        collide_damagecraft(Hangar_LocalPlayer()->craftSlot, OBJECT_SLOT_NONE, OBJECT_SLOT_NONE, 0, 0);
        // Hangar_UpdateLaunch tests this after the alarm, so the visit ends in the same frame.
        g_launchAnimDone = 1;
    }
}

static void random_camera(void)
{
    const int32_t now4 = (int32_t)((uint32_t)g_gameTime * 4u);
    // Ties the dice roll below to the coarse rhythm; at high frame rates the camera would
    // otherwise change more often.
    if (!g_modernHangarLegacyCadenceDue) return;
    // In quarter ticks: nothing in the first 7500 ticks of the visit, then at least 2500 between
    // changes.
    if (now4 - g_hangarEntryTime4x <= 30000 || now4 - g_hangarLastRandomCameraTime4x <= 10000) return;
    // Ten chances in 512 for each due step, about one in fifty.
    if ((GameRand() & 0x1FF) > 9) return;
    Hangar_SetCameraShot((int32_t)(GameRand() % 10));
    g_hangarLastRandomCameraTime4x = now4;
}

static void end_visit_cleanup(void)
{
    RenderScene_ResetDepthProjectionScale();
    if (g_obstacleCourseModeActive) Hangar_FreeCourseScoreTable();
    g_hangarTipStep = 4;
}

// Runs one frame and returns 0 while the visit goes on, else the exit request or the result of the
// launch. The steps share state, so their order matters: the launch phase moves the craft before
// its rotation is rebuilt, and the exit test follows input and alarm, which can both end the
// visit.
int32_t Hangar_UpdateLaunch(int32_t ticks)
{
    // An entry that was refused leaves nothing to run.
    if (!g_inHangarReady) return 0;
    // A long pause counts as 200 ticks at most, so nothing leaps across the hangar.
    const int32_t t = ticks < 0 ? 0 : ticks > 200 ? 200 : ticks;
    // Held on for this frame only; each return below switches it off again.
    g_flightSideEffectsEnabled = 1;
    // 4 ticks give 59. A frame of no ticks counts as 1 here, avoiding a division by zero.
    g_simStepScale = (uint16_t)(236 / (t > 0 ? t : 1));

    if (g_obstacleCourseModeActive)
        course_tips(t);
    else
        mission_tips(t);

    const int32_t m = t >> 2;
    // Steps below 8 ticks are gathered until two quarter-steps are together: at 4 ticks a frame, m
    // is 1 and every second frame is due. The remainder is carried over. Longer steps are due in
    // every frame.
    if (QorModernFlightTiming_HangarStepTicks() < 8) {
        g_modernHangarLegacyCadenceTicks += m;
        g_modernHangarLegacyCadenceDue = 0;
        if (g_modernHangarLegacyCadenceTicks >= 2) {
            g_modernHangarLegacyCadenceDue = 1;
            g_modernHangarLegacyCadenceTicks -= 2;
        }
    } else {
        g_modernHangarLegacyCadenceDue = 1;
    }

    Hangar_StepLaunchPhase(t, m);
    Hangar_RebuildRotation(Hangar_LocalPlayer()->craftSlot);
    random_camera();
    // The carrier's robots, shuttle and crane exist only with its model, so the family base runs
    // its own robot traffic instead.
    if (g_hangarBackdropObjectType == 308) {
        Hangar_UpdateHangarRobotTraffic(m);
        Hangar_UpdateShuttleTrafficCycle(m);
        Hangar_UpdateRoofCraneMotion(m);
    } else {
        Hangar_UpdateFamilyBaseRobotTraffic(m);
    }
    Hangar_HandleInput();
    Flight_RecordFrameRateSample(g_simStepScale);

    if (g_inputTimestamp - g_hangarLastSoundUpdateTimestamp >= 30) {
        g_hangarLastSoundUpdateTimestamp = g_inputTimestamp;
        // A rare sound: tried at most once in 30 units of the input clock, only while bit 0x40 of
        // that clock is set, and then with one chance in 64.
        if ((g_inputTimestamp & 0x40) && (GameRand2() & 0x3F) == 1)
            fsfx_PlaySound(69, Hangar_LocalPlayer()->craftSlot, g_localPlayer);
    }
    carrier_alarm();
    fsfx_UpdatePlayerEngineLoop();
    fsfx_UpdateVoiceQueue();

    if (!g_launchAnimDone && !g_flightExitRequest) {
        if ((int32_t)g_gameTime >= g_hangarNextAmbientSoundTime) {
            fsfx_PlaySound((int32_t)(GameRand2() % 10) + 151, OBJECT_SLOT_NONE, g_localPlayer);
            // The next of the ten sounds follows 2124 to 3776 ticks later.
            g_hangarNextAmbientSoundTime = (int32_t)g_gameTime + (int32_t)(GameRand2() & 7) * 236 + 2124;
        }
        // The updates above may have worked in the hangar's region; the rest of the frame expects
        // the player's.
        Mission_SetActiveRegionObjectRanges(Hangar_LocalPlayer()->region);
        g_flightSideEffectsEnabled = 0;
        return 0;
    }
    end_visit_cleanup();
    // Leaving wins over launching when both are set in one frame.
    if (g_flightExitRequest) {
        g_inHangarReady = 0;
        g_flightSideEffectsEnabled = 0;
        return g_flightExitRequest;
    }
    const int32_t result = Hangar_LaunchPlayerCraft();
    g_flightSideEffectsEnabled = 0;
    return result;
}

// Reading the request also clears it, so it is acted on once.
int32_t Hangar_TakeReadyLoopRequest(void)
{
    const int32_t requested = g_hangarReadyLoopRequested;
    g_hangarReadyLoopRequested = 0;
    return requested;
}

// --- the options modal ------------------------------------------------------------------------

int32_t Hangar_RunOptionsModal(void)
{
    // The options run across many frames: the first call pauses sound and music and keeps the old
    // configuration, and later calls only carry on.
    if (!g_hangarOptionsModalPending) {
        g_inputTimestamp += Time_GetFrameDelta();
        Sound_StopAllInstances();
        Music_PauseIfInitialized();
        g_hangarOptionsModalPending = 1;
        g_hangarOptionsModalOldConfig = g_gameConfig;
    }
    const int32_t leave = FlightDisplay_RunRestrictedOptionsModal();
    // 1 means still open; the steps below run once, in the call where it closes.
    if (FlightDisplay_IsFrontendModalActive()) return 1;
    g_hangarOptionsModalPending = 0;
    Flight_ResetResumeMarkers();
    // Compares with the configuration kept at opening, so it has to come before anything
    // overwrites that copy.
    Flight_ApplyConfigToRuntime(&g_hangarOptionsModalOldConfig, &g_gameConfig);
    Music_ResumeIfInitialized();
    // The value is dropped on purpose: it takes up the time spent in the options, which the next
    // frame would otherwise count.
    Time_GetFrameDelta();
    if (leave) {
        const PlayerRecord *p = Hangar_LocalPlayer();
        g_flightReturnToFrontendRequested = 1;
        // Leaving is only requested here; the next Hangar_UpdateLaunch sees it, cleans up and
        // returns it.
        g_flightExitRequest = 1;
        Player_EndFlightParticipation(g_localPlayer);
        // Read after the participation ended, which may have failed the goals.
        if (g_missionHeader.missionKind == 2 && Pilot_GetInt(&g_pilotData, PILOT_OFFSET_GAME_MODE) == 1 &&
            Hangar_SideGoalState() != 1 && p->team < MISSION_TEAMS)
            g_missionFlightRuntimeState.teamGoalPoints[p->team] -= 2000;
    }
    if (!g_useHardware3D) Hud_RedrawSoftwareHudFrame();
    if (g_filmRecording == 2) Hangar_WriteFilmOptionsBlock();
    return 0;
}

// Returns 1 also for the frame in which the options close, so the caller runs no hangar step in
// that frame.
int32_t Hangar_ContinueOptionsModal(void)
{
    if (!g_hangarOptionsModalPending) return 0;
    Hangar_RunOptionsModal();
    return 1;
}

// --- neighbours not built yet ----------------------------------------------------------------

void Hangar_ServiceCraftStep(void) {}
void Hangar_PopulateObstacleCourseMenu(int32_t column)
{
    char note[64];
    snprintf(note, sizeof note, "Hangar_PopulateObstacleCourseMenu(%d)", (int)column);
    FlightTrace_Note(note);
}
void Hangar_DrawMenuColumn(int32_t column, int32_t side)
{
    char note[64];
    snprintf(note, sizeof note, "Hangar_DrawMenuColumn(%d, %d)", (int)column, (int)side);
    FlightTrace_Note(note);
}
// Until the ready screen's panes and menus are built it shows the hangar scene from the current
// shot alone.
void Hangar_RenderReadyScreen(void)
{
    Mission_SetActiveRegionObjectRanges(Hangar_LocalPlayer()->region);
    // The camera is moved before the scene is drawn, so the picture matches the state of this
    // frame.
    Hangar_UpdateReadyCamera();
    QorSnapshotHud_BeginClassicFrame();
    Hangar_RenderScene();
    QorSnapshotHud_EndClassicFrame();
    if (g_useHardware3D) RenderScene_End3D();
    FlightDisplay_Flip();
    if (g_useHardware3D)
        RenderScene_ClearFrameBuffers();
    else
        FlightDisplay_BlitRenderSurface();
}
// Places nothing until the ready screen is built.
void Hangar_PlaceCommandPane(void) {}
