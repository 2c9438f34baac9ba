/*
 * Holds the table of craft definitions and condenses one entry into a single combat rating.
 * ComputeCraftCombatRating sums durability, agility, speed and weapon terms, with the weapon
 * weights from ModelDef_WeaponValue and the load rule chosen by ModelDef_IsFloatingHardpointModel.
 */
#include "gamedata/model/model_def.h"

#include "gamedata/model/model_type.h"

ModelDef g_modelDefs[MODEL_DEF_COUNT];

enum { WEAPON_TYPE_FIRST = 280, WEAPON_TYPE_LAST = 298 };

// By weapon object type minus the first weapon type.
static const int32_t g_weaponCombatValues[WEAPON_TYPE_LAST - WEAPON_TYPE_FIRST + 1] = {
    250, 500, 200, 400, 200, 400, 10000, 3000, 1500, 1600, 800, 15000, 6000, 65000, 35000, 3000, 6000, 600, 500,
};

int32_t ModelDef_WeaponValue(int32_t weapon_type)
{
    if (weapon_type < WEAPON_TYPE_FIRST || weapon_type > WEAPON_TYPE_LAST) return 0;
    return g_weaponCombatValues[weapon_type - WEAPON_TYPE_FIRST];
}

int ModelDef_IsFloatingHardpointModel(int32_t object_type)
{
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT) return 0;
    return (g_modelTypeTable[object_type].type_flags >> 11) & 1;
}

int32_t ComputeCraftCombatRating(int32_t object_type)
{
    int32_t row = GetModelIndexFromType(object_type);
    if (row < 0 || row >= MODEL_DEF_COUNT) return 5;
    const ModelDef *def = &g_modelDefs[row];
    const uint8_t type_class = g_modelTypeTable[object_type].type_class;
    const int large = type_class == 4 || type_class == 5;
    const int medium = type_class == 3 || type_class == 17;
    const int floating = ModelDef_IsFloatingHardpointModel(object_type);

    // Strengths count in hundreds and are averaged: shield 2000 and hull 1000 give (20 + 10) / 2 =
    // 15, or 240 for a large type. Without shields a flat 10 stands in.
    int64_t s = def->shield_flag ? def->shield_strength / 100 : 10;
    int64_t e = (s + def->hull_strength / 100) / 2;
    if (large)
        e *= 16;
    else if (medium)
        e *= 4;
    int64_t a = ((int64_t)def->agility_a + def->agility_b + def->agility_c) / 3;
    int64_t v = def->speed / 2;
    int64_t w = 0;
    for (int32_t k = 0; k < 3; k++) {
        const int64_t count = def->warhead_counts[k];
        const int64_t t = ModelDef_WeaponValue(def->warhead_types[k]);
        if (!count || !t) continue;
        // Keeps the whole part of the load; anything below 1.0 becomes 0.
        const int64_t load = def->warhead_loads[k] / 65536;
        if (floating) {
            w += load * count * t / 10;
        } else {
            // A load of exactly 0 counts as 1 here, whereas in the floating branch it cancels the
            // slot.
            int64_t add = count * t * (def->warhead_loads[k] ? load : 1) / 10;
            if (def->warhead_modes[k] == 4) add *= 2;
            w += add;
        }
    }
    const int64_t n = (int64_t)((double)(e + a + v + w) * 0.25 * 0.727);
    // Rounds to the nearest step with one step as the minimum: a large type's 80 gives 105 / 50 *
    // 50 = 100, another type's 13 gives 15 / 5 * 5 = 15.
    if (large) return n >= 25 ? (int32_t)((n + 25) / 50 * 50) : 50;
    return n >= 3 ? (int32_t)((n + 2) / 5 * 5) : 5;
}
