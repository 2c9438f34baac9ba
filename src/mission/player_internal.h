// What the player modules share inside the mission library: record access, the acting craft and
// the region sweep of the player's searches.
#pragma once

#include <string.h>

#include "mission/object.h"
#include "mission/player.h"

// The player's record, null outside 0-7.
inline PlayerRecord *player_record(int32_t player)
{
    return player >= 0 && player < MISSION_MAX_PLAYERS ? &g_players[player] : nullptr;
}
// Slot words keep the slot in their low 16 bits; 0xFFFF none.
inline int32_t player_craft_slot(const PlayerRecord *p) { return p->craftSlot & 0xFFFF; }
// The craft the player's commands act for: the one it left for the map view, else its own.
inline int32_t player_acting_slot(const PlayerRecord *p)
{
    return (p->mapViewMode ? p->commandCraftSlot : p->craftSlot) & 0xFFFF;
}
// Packed records carry some fields only by their byte offset.
inline void record_put_i16(void *record, int32_t offset, int16_t value)
{
    memcpy((uint8_t *)record + offset, &value, sizeof value);
}
inline void record_put_i32(void *record, int32_t offset, int32_t value)
{
    memcpy((uint8_t *)record + offset, &value, sizeof value);
}

// Visits the craft slots of the regions a player's search covers (g_missionRegionCount - 1 from
// the player's own); with a start slot the player's own region starts after it and ends with it.
// Stops at the first slot `take` accepts and returns it; 0xFFFF when none does. The region current
// before the call is current again on return.
typedef int32_t (*PlayerSweepTest)(int32_t slot, int32_t player, int32_t arg);
int32_t player_sweep_regions(int32_t player, int32_t start_slot, PlayerSweepTest take, int32_t arg);
// The slot holds a craft of the flight group the player is bound to, not dying or destroyed.
int32_t player_owns_available_craft(int32_t slot, int32_t player, int32_t arg);

// Every turret weapon record (kind above 3) among the craft's records in use lets go of its target.
void player_release_turrets(CraftRecord *craft);
