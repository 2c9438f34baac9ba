// The crew's service of a landed craft: one step refills the shields, mends the hull, charges the
// lasers and the beam, loads one warhead into each launcher short of its load, refills the
// countermeasures and repairs one broken system, with a radio line for what was done.
#include <stdint.h>

#include "audio/sound.h"
#include "gamedata/model/model_def.h"
#include "hangar/hangar.h"
#include "hangar/hangar_internal.h"
#include "host/runtime/random.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

const uint8_t g_subsystemMessageArgById[CRAFT_DAMAGE_SYSTEMS] = {97, 98, 99, 105, 103, 107, 102, 108, 104, 106};

enum {
    SERVICE_COOLDOWN = 236,
    FULL_CHARGE = 127,
    SYSTEM_SHIELDS = 0x001,
    SYSTEM_BEAM = 0x100,
    ALL_SYSTEMS = 0x3FF,
    WARHEAD_TYPE_OTHER = 11,  // no table share: a full load of one
    CAP_FREE_CRAFT_TYPE = 12,
};

static int32_t status_is(const FlightGroup *g, uint8_t v) { return g && (g->status == v || g->status2 == v); }

// The warhead type of a launcher's object type; an object type the table lacks loads as type 11.
int32_t Hangar_WarheadTypeOfObjectType(int32_t object_type)
{
    static const int16_t object_types[9] = {0, 293, 294, 287, 286, 292, 291, 295, 296};
    for (int32_t k = 0; k < 9; k++)
        if (object_types[k] == object_type) return k;
    return WARHEAD_TYPE_OTHER;
}

int32_t Hangar_WarheadFullLoad(int32_t capacity, int32_t warhead_type, const FlightGroup *g, int32_t craft_type)
{
    const uint32_t fraction = warhead_type >= 0 && warhead_type < 16 ? g_warheadAmmoCounts[warhead_type] : 0;
    int32_t n = (int32_t)((uint32_t)(capacity & 0xFF) * fraction / 65536u);
    if (n < 1) n = 1;
    if (status_is(g, 1))
        n *= 2;
    else if (status_is(g, 2))
        n /= 2;
    if (n > 9 && craft_type != CAP_FREE_CRAFT_TYPE) n = 9;
    return n;
}

static void refill_shields(CraftRecord *c, const ModelDef *def, const FlightGroup *g)
{
    if (!(c->systemFlags & SYSTEM_SHIELDS)) return;
    int32_t s = def ? def->shield_strength : 0;
    if (status_is(g, 3)) {
        s = 0;
        c->systemFlags &= (uint16_t)~SYSTEM_SHIELDS;
    } else if (status_is(g, 4)) {
        s /= 2;
        c->systemFlags &= (uint16_t)~SYSTEM_SHIELDS;
    } else if (status_is(g, 7)) {
        s = 0;
    } else if (status_is(g, 13) || status_is(g, 19)) {
        s /= 2;
    } else if (status_is(g, 12) || status_is(g, 18)) {
        s *= 2;
    }
    c->shieldBank[0] = c->shieldBank[1] = s;
}

static void charge_lasers(CraftRecord *c)
{
    const int32_t n = c->weaponCount < CRAFT_WEAPONS ? c->weaponCount : CRAFT_WEAPONS;
    for (int32_t h = 0; h < n; h++)
        if (c->weapon[h].kind == 1 || c->weapon[h].kind == 2) c->weapon[h].byte4 = FULL_CHARGE;
}

// One warhead more into every launcher short of its load; 1 when the reload is complete in this
// step (something was loaded and nothing is short any more).
static int32_t reload_warheads(CraftRecord *c, const ModelDef *def, const FlightGroup *g, int32_t craft_type,
                               int32_t slot)
{
    if (!def) return 0;
    int32_t added = 0, short_left = 0;
    for (int32_t s = 0; s < 2; s++) {
        if (!c->warheadTypes[s]) continue;
        const int32_t full = Hangar_WarheadFullLoad(def->launcher_capacity[s],
                                                    Hangar_WarheadTypeOfObjectType(c->warheadTypes[s]), g, craft_type);
        // A halved load of one still lets an empty launcher take its warhead.
        const int32_t wanted = full > 0 ? full : 1;
        const int32_t first = def->launcher_first[s];
        const int32_t last = def->launcher_last[s] < CRAFT_WEAPONS ? def->launcher_last[s] : CRAFT_WEAPONS - 1;
        for (int32_t h = first; h <= last; h++) {
            CraftWeapon *w = &c->weapon[h];
            if (w->ammunition < wanted) {
                w->ammunition++;
                added++;
                fsfx_PlaySound(137, slot, g_localPlayer);
            }
            if (w->ammunition < wanted) short_left = 1;
            w->byte4 = FULL_CHARGE;
        }
    }
    return added > 0 && !short_left;
}

static int32_t refill_countermeasures(CraftRecord *c, const ModelDef *def)
{
    const uint8_t capacity = def ? def->countermeasure_capacity : 0;
    if (!c->countermeasureType || c->countermeasureCount == capacity) return 0;
    c->countermeasureCount = capacity;
    return 1;
}

// Repairs the first system out of order; 1 when one was repaired.
static int32_t repair_one_system(CraftRecord *c)
{
    for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS; s++) {
        const uint16_t bit = (uint16_t)(1u << s);
        const int in_order = !(c->systemFlags & bit) || ((c->systemFlagsWorking & bit) && c->systemHealth[s] != 0);
        if (in_order) continue;
        c->systemFlagsWorking |= bit;
        c->systemHealth[s] = 100;
        g_msgArgTable[0] = g_subsystemMessageArgById[s];
        g_msgArgTable[1] = 95;
        msg_emitInFlightMessage(93, g_localPlayer);
        fsfx_PlaySound(125, OBJECT_SLOT_NONE, g_localPlayer);
        return 1;
    }
    return 0;
}

// The crew's radio line: R the reload complete, C the countermeasures refilled, A all repaired.
int32_t Hangar_ServiceRadioLine(int32_t repaired, int32_t r, int32_t c, int32_t a)
{
    if (!repaired) {
        if (r && c) return (GameRand2() & 1) ? 2632 : 2634;
        if (r) return 2632;
        if (c) return 2634;
        return 0;
    }
    if (r) {
        if (c && a) {
            static const int16_t by_three[3] = {2634, 2629, 2632};
            return by_three[GameRand2() % 3];
        }
        if (a) return (GameRand2() & 1) ? 2629 : 2632;
        if (c) return (GameRand2() & 1) ? 2632 : 2634;
        return 2632;
    }
    if (c && a) return (GameRand2() & 1) ? 2629 : 2634;
    if (a) return 2629;
    if (c) return 2634;
    return 0;
}

void Hangar_ServiceCraftStep(void)
{
    const int32_t slot = Hangar_LocalPlayer()->craftSlot;
    const ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = Object_LiveCraft(slot);
    if (!o || !c) return;
    const ModelDef *def = Hangar_ModelDefOfType(o->objectType);
    const FlightGroup *g = Hangar_PlayerFlightGroup();

    refill_shields(c, def, g);
    c->hullDamage = 0;
    c->ionLevel = 0;
    charge_lasers(c);
    c->beamEnergy = (c->systemFlags & SYSTEM_BEAM) ? 9999 : 0;
    const int32_t reloaded = reload_warheads(c, def, g, o->objectType, slot);
    const int32_t refilled = refill_countermeasures(c, def);
    const int32_t repaired = repair_one_system(c);
    const int32_t all_repaired = (c->systemFlagsWorking & ALL_SYSTEMS) == ALL_SYSTEMS;
    const int32_t line = Hangar_ServiceRadioLine(repaired, reloaded, refilled, all_repaired);
    if (line) fsfx_PlaySound(line, OBJECT_SLOT_NONE, g_localPlayer);
    g_hangarServiceCooldown = SERVICE_COOLDOWN;
}

void Hangar_ServicePlayerCraft(int32_t motion_units)
{
    if (g_hangarServiceCooldown > 0) {
        const int32_t m = motion_units > 0 ? motion_units : 0;
        g_hangarServiceCooldown = g_hangarServiceCooldown > m ? g_hangarServiceCooldown - m : 0;
        return;
    }
    Hangar_ServiceCraftStep();
}
