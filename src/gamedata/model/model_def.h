// The model definitions: each craft kind's names and fixed figures, completed from its model.
#pragma once

#include <stdint.h>

enum { MODEL_DEF_COUNT = 265 };

struct ModelReticleHardpoint {
    uint32_t value_a;
    uint16_t value_b, value_c;
    uint32_t value_d;
};

struct ModelDef {
    char model_name[40];     // the model file's stem
    const char *long_name;   // the craft's long name from the game strings, null before they load
    const char *short_name;  // its short name; the default model name for kinds without a craft name
    uint8_t shield_flag;
    int32_t shield_strength;
    int32_t hull_strength;
    uint16_t speed;
    uint8_t agility_a;
    uint16_t seat_cockpit_types[2];  // object types of the gunner seats' cockpits, 0 none
    uint16_t hud_value_a;
    uint8_t agility_b;
    uint8_t hud_value_b;
    uint8_t agility_c;
    uint16_t warhead_types[3];  // weapon object types 280 to 298 of warhead slots 1 to 3
    uint8_t warhead_counts[3];
    uint8_t warhead_modes[3];  // mode 4 doubles the slot's rating value
    int32_t warhead_loads[3];  // 16.16 fixed point
    uint16_t hud_values_c[3];
    ModelReticleHardpoint reticle_hardpoints[8];
    uint8_t floating_hardpoint_count;
    void *floating_hardpoints;  // records of three int32 and a component byte, packed
    // Zero until the definitions carry them: the type loaded with this one, the extents (across,
    // up, along) and the scale shift, and the weapon record of each warhead launcher position
    // (group 1 uses positions 0 and 2, group 2 positions 1 and 3).
    uint16_t second_object_type;
    int32_t extents[3];
    uint8_t scale_shift;
    uint8_t launcher_weapons[4];
    // The flight figures that the steering, the cockpit eye point and the turret seats read.
    uint16_t acceleration, deceleration;
    int16_t bankFactor;
    int16_t cockpitEyePoint[3];
    // Per turret seat 1 and 2 (index 0 unused).
    int16_t turretEyeA[3], turretEyeB[3], turretEyeC[3];
    int16_t turretBaseYaw[3], turretBasePitch[3];
    uint16_t turretModelType[3];
    int16_t turretLimitA[3], turretLimitB[3];  // the angles stay within ± these
    // What craft creation and its loadout read: the performance block, the three weapon groups
    // (hardpoint ranges inclusive), the two warhead launchers and the gunner positions.
    uint8_t hyperdrive;  // non-zero: a hyperdrive is fitted
    uint8_t link_kind;   // laser fire link 0-2
    int32_t hull_value_b;
    uint16_t perf_words[3];  // perfA, perfB, perfC of the craft record
    uint16_t group_weapon_type[3];
    uint8_t group_kind[3];  // 1 and 2 laser kinds, 3 warhead, above 3 a turret or other weapon
    uint8_t group_first[3], group_last[3], group_count[3];
    uint16_t fixed_first_launcher;  // non-zero: launcher 0 always carries type 287
    uint8_t launcher_first[2], launcher_last[2], launcher_capacity[2];
    uint8_t countermeasure_capacity;
    uint8_t gunner_count, gunner_value;
    // Zero until the definitions carry them: the mothership's launch point and launch direction
    // point, the carrier's attach point and the attached object's own point (model axes).
    int32_t launchPoint[3], launchDirectionPoint[3];
    int32_t carrierAttachPoint[3], attachedOwnPoint[3];
};

extern ModelDef g_modelDefs[MODEL_DEF_COUNT];

// Combat weight of a weapon object type, 0 outside the weapon types.
int32_t ModelDef_WeaponValue(int32_t weapon_type);
// Bit 11 of the type flags: weapons sit at the model's floating hardpoints.
int ModelDef_IsFloatingHardpointModel(int32_t object_type);
// The tech library's rating, rounded to fives (fifties for large ships).
int32_t ComputeCraftCombatRating(int32_t object_type);
