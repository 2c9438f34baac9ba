/*
 * Works out how one object table is split into slot ranges, holds the globals that describe that
 * split, and gives access to a few fields of the craft record. Object_SizePools turns region and
 * player counts into totals, and Mission_SetActiveRegionObjectRanges later divides those totals
 * again to place one region's ranges, so sizing has to come first. Object_UseOneRegionTable is the
 * other way in: it resets everything and lays a single region over a table the caller owns. The
 * craft accessors at the end depend on none of the sizing; they read and write single cells and
 * treat a null record as empty.
 */
#include "mission/object.h"

#include <string.h>

#include "gamedata/model/model_def.h"
#include "mission/mission.h"

ObjectSlot *g_objectTable;
uint16_t g_objectTableHandle;
int32_t g_objectTableSlotCount;
MobileObject *g_mobileObjectPoolBase;
uint16_t g_mobileObjectPoolHandle;
CraftRecord *g_craftDataPoolBase;
uint16_t g_craftDataPoolHandle;
WarheadGuidance *g_warheadGuidancePoolBase;
uint16_t g_warheadGuidancePoolHandle;
MobileObjectCharData *g_mobileObjectCharDataPool;
uint16_t g_mobileObjectCharDataHandle;
uint16_t g_nextObjectSignature;
uint32_t g_objectLinkOrOwnerWrites;
uint32_t g_objectPlaceOrAimWrites;
// Sized for the largest possible table, not the current one, so a slot index can be checked
// against a constant even when no table is linked.
static uint8_t drawn_this_frame[OBJECT_MAX_TABLE_SLOTS];

int32_t g_craftObjectSlotsPerRegion;
int32_t g_craftObjectSlotsTotal;
int32_t g_salvageJunkObjectSlotsPerRegion;
int32_t g_salvageJunkObjectSlotsTotal;
int32_t g_playerProjectileSlotsTotal;
int32_t g_sharedPlayerProjectileSlotsPerRegion;
int32_t g_projectileObjectSlotsPerRegion;
int32_t g_projectileObjectSlotsTotal;
int32_t g_debrisObjectSlotsTotal;
int32_t g_explosionObjectSlotsTotal;
int32_t g_mobileObjectCharDataCount;
int32_t g_regionMainObjectSlotsTotal;
int32_t g_regionStaticObjectSlotsTotal;
int32_t g_localDebrisObjectSlotsTotal;
int32_t g_localEffectObjectSlotsTotal;
int32_t g_localDebrisSlotEnd;
int32_t g_localEffectSlotStart;
int32_t g_missionRegionCount;
int32_t g_activeMissionRegionCount;
int32_t g_objectSlotsPerRegion;
int32_t g_mainObjectSlotsPerRegion;
int32_t g_regionObjectSlotEnd;
int32_t g_localTransientSlotStart;
int32_t g_localTransientSlotEnd;
int32_t g_localDebrisRecycleSlotCursor;

int32_t regionIdx;
int32_t g_regionMainObjectSlotStart;
int32_t g_activeRegionObjectSlotStart;
int32_t g_activeRegionCraftObjectSlotEnd;
int32_t g_projectileObjectSlotStart, g_projectileObjectSlotEnd;
int32_t g_salvageJunkObjectSlotStart, g_salvageJunkObjectSlotEnd;
int32_t g_debrisObjectSlotStart, g_debrisObjectSlotEnd;
int32_t g_explosionObjectSlotStart, g_explosionObjectSlotEnd;
int32_t g_mobileObjectCharDataSlotStart, g_mobileObjectCharDataSlotEnd;
int32_t g_regionMainObjectSlotEnd;
int32_t g_objScanStart;
int32_t g_regionStaticObjectSlotEnd;
ObjectSlotRange g_objectSlotRangeByGenus[OBJECT_GENUS_COUNT];

// Only does arithmetic: no storage is allocated and no range is made current. Every total that is
// later split per region is a multiple of the region count, so per_region divides it back without
// remainder. With 2 regions, 2 players and no training, a region has 96 craft, 120 projectile, 32
// debris, 32 explosion and 128 static slots, 408 in all.
void Object_SizePools(int32_t regions, int32_t players, int32_t training)
{
    const int32_t g = regions, p = players;
    g_missionRegionCount = g;
    g_craftObjectSlotsPerRegion = training ? 36 : 96;
    g_craftObjectSlotsTotal = g_craftObjectSlotsPerRegion * g;
    g_salvageJunkObjectSlotsPerRegion = training ? 224 : 0;
    g_salvageJunkObjectSlotsTotal = g_salvageJunkObjectSlotsPerRegion * g;
    g_playerProjectileSlotsTotal = 12 * p;
    g_sharedPlayerProjectileSlotsPerRegion = p == 1 ? 16 : 32;
    // Whatever the player count, 64 slots remain for genus 7 after the players' own and shared
    // slots: 92 - 12 - 16 for one player, 120 - 24 - 32 for two. Changing one of these figures
    // without the others shifts that remainder.
    g_projectileObjectSlotsPerRegion = p == 1 ? 12 + 80 : 12 * p + 96;
    g_projectileObjectSlotsTotal = g_projectileObjectSlotsPerRegion * g;
    g_debrisObjectSlotsTotal = 32 * g;
    g_explosionObjectSlotsTotal = 32 * g;
    // With a count of 0 the genus 16 range is always empty after this sizing, and the main total
    // below has no term for it.
    g_mobileObjectCharDataCount = 0;
    // The 64 is the 32 debris and 32 explosion slots of each region. This sum must match the
    // pieces that Mission_SetActiveRegionObjectRanges lays end to end, or the static slots would
    // overlap the last main range or leave a gap.
    g_regionMainObjectSlotsTotal =
        g_craftObjectSlotsTotal + g_salvageJunkObjectSlotsTotal + g * (g_projectileObjectSlotsPerRegion + 64);
    g_regionStaticObjectSlotsTotal = OBJECT_STATIC_SLOTS_PER_REGION * g;
    g_regionObjectSlotEnd = g_regionMainObjectSlotsTotal + g_regionStaticObjectSlotsTotal;
    // No regions leaves every per-region figure 0 rather than dividing by 0.
    g_mainObjectSlotsPerRegion = g > 0 ? g_regionMainObjectSlotsTotal / g : 0;
    g_objectSlotsPerRegion = g > 0 ? g_regionObjectSlotEnd / g : 0;
    g_localDebrisObjectSlotsTotal = OBJECT_LOCAL_DEBRIS_SLOTS;
    g_localEffectObjectSlotsTotal = OBJECT_LOCAL_EFFECT_SLOTS;
    // The local slots follow the last region's block, so they belong to no region. For 2 regions
    // and 2 players the regions end at 816, local debris takes 816-823, local effects 824-847, and
    // the table has 848 slots.
    g_localTransientSlotStart = g_regionObjectSlotEnd;
    g_localDebrisSlotEnd = g_localEffectSlotStart = g_regionObjectSlotEnd + OBJECT_LOCAL_DEBRIS_SLOTS;
    g_localTransientSlotEnd = g_objectTableSlotCount =
        g_regionObjectSlotEnd + OBJECT_LOCAL_DEBRIS_SLOTS + OBJECT_LOCAL_EFFECT_SLOTS;
}

int32_t g_mobileObjectPoolRecords, g_craftDataPoolRecords, g_warheadGuidancePoolRecords;

// A null pool gets a record count of 0 whatever the caller passed, so the count never promises
// records that are not there. The pool handles are left as they are.
void Object_UsePools(MobileObject *mobiles, int32_t mobile_records, CraftRecord *crafts, int32_t craft_records,
                     WarheadGuidance *guidance, int32_t guidance_records)
{
    g_mobileObjectPoolBase = mobiles, g_mobileObjectPoolRecords = mobiles ? mobile_records : 0;
    g_craftDataPoolBase = crafts, g_craftDataPoolRecords = crafts ? craft_records : 0;
    g_warheadGuidancePoolBase = guidance, g_warheadGuidancePoolRecords = guidance ? guidance_records : 0;
}

// Drops the pointers and handles without releasing what they refer to; the storage stays its
// owner's concern. The two write counters are not reset and keep counting across tables.
void Object_ResetTable(void)
{
    g_objectTable = nullptr;
    g_objectTableHandle = 0;
    g_objectTableSlotCount = 0;
    g_mobileObjectPoolBase = nullptr, g_mobileObjectPoolHandle = 0;
    g_craftDataPoolBase = nullptr, g_craftDataPoolHandle = 0;
    g_warheadGuidancePoolBase = nullptr, g_warheadGuidancePoolHandle = 0;
    g_mobileObjectCharDataPool = nullptr, g_mobileObjectCharDataHandle = 0;
    g_mobileObjectPoolRecords = g_craftDataPoolRecords = g_warheadGuidancePoolRecords = 0;
    g_nextObjectSignature = 0;
    g_craftObjectSlotsPerRegion = g_craftObjectSlotsTotal = 0;
    g_salvageJunkObjectSlotsPerRegion = g_salvageJunkObjectSlotsTotal = 0;
    g_playerProjectileSlotsTotal = g_sharedPlayerProjectileSlotsPerRegion = 0;
    g_projectileObjectSlotsPerRegion = g_projectileObjectSlotsTotal = 0;
    g_debrisObjectSlotsTotal = g_explosionObjectSlotsTotal = g_mobileObjectCharDataCount = 0;
    g_regionMainObjectSlotsTotal = g_regionStaticObjectSlotsTotal = 0;
    g_localDebrisObjectSlotsTotal = g_localEffectObjectSlotsTotal = 0;
    g_localDebrisSlotEnd = g_localEffectSlotStart = 0;
    g_missionRegionCount = g_activeMissionRegionCount = 0;
    g_objectSlotsPerRegion = g_mainObjectSlotsPerRegion = g_regionObjectSlotEnd = 0;
    g_localTransientSlotStart = g_localTransientSlotEnd = g_localDebrisRecycleSlotCursor = 0;
    regionIdx = 0;
    g_regionMainObjectSlotStart = g_activeRegionObjectSlotStart = g_activeRegionCraftObjectSlotEnd = 0;
    g_projectileObjectSlotStart = g_projectileObjectSlotEnd = 0;
    g_salvageJunkObjectSlotStart = g_salvageJunkObjectSlotEnd = 0;
    g_debrisObjectSlotStart = g_debrisObjectSlotEnd = 0;
    g_explosionObjectSlotStart = g_explosionObjectSlotEnd = 0;
    g_mobileObjectCharDataSlotStart = g_mobileObjectCharDataSlotEnd = 0;
    g_regionMainObjectSlotEnd = g_objScanStart = g_regionStaticObjectSlotEnd = 0;
    memset(g_objectSlotRangeByGenus, 0, sizeof g_objectSlotRangeByGenus);
    Object_ClearDrawnThisFrame();
}

int Object_DrawnThisFrame(int32_t slot) { return slot >= 0 && slot < OBJECT_MAX_TABLE_SLOTS && drawn_this_frame[slot]; }

void Object_SetDrawnThisFrame(int32_t slot, int drawn)
{
    // Stores exactly 0 or 1, because a flag such as 256 would be cut to 0 in a byte. Slots outside
    // the array are ignored.
    if (slot >= 0 && slot < OBJECT_MAX_TABLE_SLOTS) drawn_this_frame[slot] = drawn ? 1 : 0;
}

void Object_ClearDrawnThisFrame(void) { memset(drawn_this_frame, 0, sizeof drawn_this_frame); }

void Object_UseOneRegionTable(ObjectSlot *table, int32_t slots)
{
    // Must come first, since it clears the table pointer and counts set below. It also drops the
    // record pools, so a caller that needs them calls Object_UsePools after this function.
    Object_ResetTable();
    g_objectTable = table;
    g_objectTableSlotCount = slots;
    g_missionRegionCount = g_activeMissionRegionCount = 1;
    g_objectSlotsPerRegion = g_regionObjectSlotEnd = g_regionStaticObjectSlotEnd = slots;
    g_mainObjectSlotsPerRegion = g_regionMainObjectSlotsTotal = g_explosionObjectSlotEnd = slots * 3 / 4;
    g_craftObjectSlotsTotal = g_activeRegionCraftObjectSlotEnd = slots / 2;
    g_regionStaticObjectSlotsTotal = slots - g_regionMainObjectSlotsTotal;
    g_projectileObjectSlotsPerRegion = (g_regionMainObjectSlotsTotal - g_craftObjectSlotsTotal) / 2;
    g_debrisObjectSlotsTotal = (g_regionMainObjectSlotsTotal - g_craftObjectSlotsTotal) / 4;
    // Explosions take what is left, so rounding in the divisions above never loses a slot. With 64
    // slots: 48 main, 32 craft, 8 projectiles, 4 debris, 4 explosions and 16 static. With 10
    // slots: 7 main, 5 craft, 1 projectile, 0 debris and 1 explosion.
    g_explosionObjectSlotsTotal = g_regionMainObjectSlotsTotal - g_craftObjectSlotsTotal -
                                  g_projectileObjectSlotsPerRegion - g_debrisObjectSlotsTotal;
}

// A region count of 0, as after a reset, gives 0 instead of dividing by 0.
static int32_t per_region(int32_t total)
{
    return g_missionRegionCount > 0 ? (int32_t)((uint32_t)total / (uint32_t)g_missionRegionCount) : 0;
}

static void set_range(int32_t genus, int32_t first, int32_t end)
{
    g_objectSlotRangeByGenus[genus].first = (uint32_t)first;
    g_objectSlotRangeByGenus[genus].end = (uint32_t)end;
}

// Lays the ranges end to end, each starting where the one before it ends, so the order of the
// assignments matters. The region number is not checked and must be below g_missionRegionCount.
// For region 1 of 2 with 2 players: base 408, craft to 504, projectiles to 624, no junk, debris to
// 656, explosions to 688, static to 816.
int32_t Mission_SetActiveRegionObjectRanges(int32_t region)
{
    const int32_t base = region * per_region(g_regionObjectSlotEnd);
    regionIdx = region;
    g_activeRegionObjectSlotStart = g_regionMainObjectSlotStart = base;
    g_activeRegionCraftObjectSlotEnd = base + per_region(g_craftObjectSlotsTotal);
    g_projectileObjectSlotStart = g_activeRegionCraftObjectSlotEnd;
    g_projectileObjectSlotEnd = g_projectileObjectSlotStart + g_projectileObjectSlotsPerRegion;
    g_salvageJunkObjectSlotStart = g_projectileObjectSlotEnd;
    g_salvageJunkObjectSlotEnd = g_salvageJunkObjectSlotStart + g_salvageJunkObjectSlotsPerRegion;
    g_debrisObjectSlotStart = g_salvageJunkObjectSlotEnd;
    g_debrisObjectSlotEnd = g_debrisObjectSlotStart + per_region(g_debrisObjectSlotsTotal);
    g_explosionObjectSlotStart = g_debrisObjectSlotEnd;
    g_explosionObjectSlotEnd = g_explosionObjectSlotStart + per_region(g_explosionObjectSlotsTotal);
    g_mobileObjectCharDataSlotStart = g_explosionObjectSlotEnd;
    g_mobileObjectCharDataSlotEnd = g_mobileObjectCharDataSlotStart + per_region(g_mobileObjectCharDataCount);
    // The main end comes from the total, not from the last range above; the two agree only while
    // the main total is the sum of its parts. The scan start is the same slot, the first static
    // one.
    g_regionMainObjectSlotEnd = g_objScanStart = base + per_region(g_regionMainObjectSlotsTotal);
    g_regionStaticObjectSlotEnd = g_regionMainObjectSlotEnd + per_region(g_regionStaticObjectSlotsTotal);

    // Genera given no range below (8, 10, 12 and 15) stay at 0 to 0, so a walk over their range
    // visits nothing.
    memset(g_objectSlotRangeByGenus, 0, sizeof g_objectSlotRangeByGenus);
    // The same set as Object_GenusInCraftRange tests; a genus added to one has to be added to the
    // other. All of them share one range, so a slot's position alone does not tell these genera
    // apart.
    static const uint8_t craft_genera[] = {0, 1, 2, 3, 4, 5, 9, 14, 17, 18, 19, 20};
    for (uint8_t genus : craft_genera)
        set_range(genus, g_activeRegionObjectSlotStart, g_activeRegionCraftObjectSlotEnd);
    // Splits the projectile range between genus 6 and genus 7. In the example above this is 504 +
    // 24 + 32 = 560, leaving 560 to 624 for genus 7. After Object_UseOneRegionTable both player
    // counts are 0, so genus 6 is empty and genus 7 gets the whole range.
    const int32_t own =
        g_projectileObjectSlotStart + g_playerProjectileSlotsTotal + g_sharedPlayerProjectileSlotsPerRegion;
    set_range(6, g_projectileObjectSlotStart, own);
    set_range(7, own, g_projectileObjectSlotEnd);
    set_range(11, g_debrisObjectSlotStart, g_debrisObjectSlotEnd);
    set_range(13, g_explosionObjectSlotStart, g_explosionObjectSlotEnd);
    set_range(16, g_mobileObjectCharDataSlotStart, g_mobileObjectCharDataSlotEnd);
    set_range(21, g_salvageJunkObjectSlotStart, g_salvageJunkObjectSlotEnd);
    return own;
}

int32_t Craft_GetObjectMaxShield(int32_t slot)
{
    // Object_LiveCraft already turns a slot outside the table, a free slot and a static slot into
    // null, so the slot needs no check here.
    const CraftRecord *craft = Object_LiveCraft(slot);
    if (!craft || craft->modelDefIndex >= MODEL_DEF_COUNT) return 0;
    return g_modelDefs[craft->modelDefIndex].shield_strength * 2;
}

// The record has no run of 24 free bytes left: the boarded signatures and the scanned type and
// team sit in spare 16-bit cells of it, read and written by value.
static const uint16_t k_boardedSignatureCells[CRAFT_BOARDED_SIGNATURES] = {242, 244, 246, 206, 208,
                                                                           461, 463, 200, 485, 554};
enum { PLAYER_TARGET_TYPE_CELL = 556, PLAYER_TARGET_TEAM_CELL = 214 };
// Ties the literal offsets to the struct: moving one of these fields stops the build instead of
// letting a cell silently land on a neighbour. Films keep craft records byte for byte, so a
// changed offset would also misread stored ones.
static_assert(offsetof(CraftRecord, bytes242) == 242 && offsetof(CraftRecord, bytes206) == 206 &&
                  offsetof(CraftRecord, bytes461) == 461 && offsetof(CraftRecord, bytes200) == 200 &&
                  offsetof(CraftRecord, bytes485) == 485 && offsetof(CraftRecord, bytes554) == 554 &&
                  offsetof(CraftRecord, emissionMode) == 556 && offsetof(CraftRecord, bytes214) == 214,
              "the spare cells of the craft record");

// Copies the bytes because some cells start at odd offsets, such as 461 and 485, where a direct
// 16-bit load could be misaligned. The value is in the machine's own byte order, as write_cell
// leaves it.
static uint16_t read_cell(const CraftRecord *craft, uint16_t offset)
{
    uint16_t v;
    memcpy(&v, (const uint8_t *)craft + offset, sizeof v);
    return v;
}

static void write_cell(CraftRecord *craft, uint16_t offset, uint16_t v)
{
    memcpy((uint8_t *)craft + offset, &v, sizeof v);
}

int32_t Craft_WeaponsDisrupted(const CraftRecord *craft) { return craft && craft->beamLoad[2] != 0; }

// Returns 0 for a null craft or a bad index, the same value a cleared cell gives, so callers
// cannot tell these apart. Index 3, for example, reads the two bytes at offset 206.
uint16_t Craft_GetBoardedSignature(const CraftRecord *craft, int32_t index)
{
    if (!craft || index < 0 || index >= CRAFT_BOARDED_SIGNATURES) return 0;
    return read_cell(craft, k_boardedSignatureCells[index]);
}

void Craft_SetBoardedSignature(CraftRecord *craft, int32_t index, uint16_t signature)
{
    if (craft && index >= 0 && index < CRAFT_BOARDED_SIGNATURES)
        write_cell(craft, k_boardedSignatureCells[index], signature);
}

// The field is unsigned but is handed out signed; the casts here and in the setter keep the bit
// pattern, so a stored -1 is held as 0xFFFF and reads back as -1.
int16_t Craft_GetWarheadReload(const CraftRecord *craft, int32_t system)
{
    return craft && system >= 0 && system < 2 ? (int16_t)craft->warheadCooldown[system] : 0;
}

void Craft_SetWarheadReload(CraftRecord *craft, int32_t system, int16_t ticks)
{
    if (craft && system >= 0 && system < 2) craft->warheadCooldown[system] = (uint16_t)ticks;
}

uint16_t Craft_GetPlayerTargetType(const CraftRecord *craft)
{
    return craft ? read_cell(craft, PLAYER_TARGET_TYPE_CELL) : 0;
}

uint16_t Craft_GetPlayerTargetTeam(const CraftRecord *craft)
{
    return craft ? read_cell(craft, PLAYER_TARGET_TEAM_CELL) : 0;
}

// Writes type and team together so that the pair always describes the same scan.
void Craft_SetPlayerTargetTypeAndTeam(CraftRecord *craft, uint16_t type, uint16_t team)
{
    if (!craft) return;
    write_cell(craft, PLAYER_TARGET_TYPE_CELL, type);
    write_cell(craft, PLAYER_TARGET_TEAM_CELL, team);
}
