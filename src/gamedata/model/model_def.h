// The model definitions: each craft kind's names and fixed figures, completed from its model.
#pragma once

#include <stdint.h>

constexpr int32_t MODEL_DEF_COUNT = 265;
constexpr int32_t MODEL_DEF_LASER_SLOTS = 3;
constexpr int32_t MODEL_DEF_WARHEAD_SLOTS = 2;
constexpr int32_t MODEL_DEF_RACKS = 16;
constexpr int32_t MODEL_DEF_ENGINE_GLOWS = 16;
constexpr int32_t MODEL_DEF_ATTACH_POINTS = 9;
constexpr int32_t MODEL_DEF_SWEEP_POINTS = 8;
constexpr int32_t MODEL_DEF_JAMMING_POINTS = 8;
constexpr int32_t MODEL_DEF_PARKING_POINTS = 8;
constexpr int32_t MODEL_RACK_NO_ALTERNATE = 255;

struct OptEngineGlow;

#pragma pack(push, 1)
// One weapon-hardpoint entry (a rack) of a laser or warhead slot, in model coordinates.
struct ModelRackHardpoint {
    int16_t first, third, second;
    uint8_t alternate;  // the paired hardpoint's index, 255 none
    uint8_t mesh;
};
// A weapon point of a float-hardpoint model: the hardpoint's first, third and negated second
// coordinate, and the weapon-system mesh it belongs to (filled after loading).
struct FloatHardpoint {
    int32_t first, third, negSecond;
    uint8_t component;
};
#pragma pack(pop)
static_assert(sizeof(ModelRackHardpoint) == 8 && sizeof(FloatHardpoint) == 13, "rack and float hardpoint records");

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
    // Zero until the definitions carry them: the type loaded with this one, and the weapon record
    // of each warhead launcher position (group 1 uses positions 0 and 2, group 2 positions 1 and 3).
    uint16_t second_object_type;
    uint8_t launcher_weapons[4];
    // What the flight's model load writes (FeDiskIo_BuildModelDef). Slot types and the z points
    // that are set only while zero keep what the static table or an earlier load wrote.
    uint16_t combatRating;
    uint16_t laserSlotType[MODEL_DEF_LASER_SLOTS];  // weapon object types, 0 free
    uint8_t laserSlotFirstRack[MODEL_DEF_LASER_SLOTS], laserSlotLastRack[MODEL_DEF_LASER_SLOTS];
    uint8_t laserSlotRackCount[MODEL_DEF_LASER_SLOTS];
    uint8_t laserSlotKind[MODEL_DEF_LASER_SLOTS];  // 1, 2, or 4 for a turret system
    uint16_t warheadSlotType[MODEL_DEF_WARHEAD_SLOTS];
    uint8_t warheadSlotFirstRack[MODEL_DEF_WARHEAD_SLOTS], warheadSlotLastRack[MODEL_DEF_WARHEAD_SLOTS];
    uint8_t warheadSlotRackCount[MODEL_DEF_WARHEAD_SLOTS];
    ModelRackHardpoint rackHardpoints[MODEL_DEF_RACKS];
    const OptEngineGlow *engineGlows[MODEL_DEF_ENGINE_GLOWS];  // records inside the loaded model
    uint8_t engineGlowMesh[MODEL_DEF_ENGINE_GLOWS];
    uint8_t engineGlowCount;
    int32_t type27to30PointY;
    int32_t type28PointZ, type27PointZ, type30PointZ, type29PointZ;
    int32_t dockPoint[3];  // first, third, second coordinate
    int32_t type26Point[3];
    uint16_t scaleShift;     // the model's sizes halved this often to stay within 640
    uint16_t scaledSize[3];  // width, depth and height after the shift
    uint16_t attachPointCount;
    int32_t attachPoints[MODEL_DEF_ATTACH_POINTS][3];  // first, second, third
    int32_t type22Point[3];
    int32_t type24Point[3];
    uint8_t floatHardpointCount;
    uint8_t sweepPointCount;
    int32_t sweepPoints[MODEL_DEF_SWEEP_POINTS][3];
    uint8_t jammingPointCount;
    int32_t jammingPoints[MODEL_DEF_JAMMING_POINTS][3];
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
    // Zero until the definitions carry them: the two turret count words, the limit of a death
    // spin's rotation rate (0 none known), and the docking points of deliveries (model axes).
    uint16_t turret_counts[2];
    uint16_t spin_rate_limit;
    // Ion damage the craft takes before its systems fail (its hull lights flicker past it); zero
    // until the definitions carry it.
    uint16_t systemStrength;
    // The reach of a turret or launcher mount by its range class (0: the AI's default); zero
    // until the definitions carry them.
    int32_t mountRange[MODEL_DEF_LASER_SLOTS];
    uint8_t docking_point_count;
    int32_t docking_points[8][3];
    // Zero until the definitions carry them: the mothership's launch point and launch direction
    // point, the carrier's attach point and the attached object's own point (model axes).
    int32_t launchPoint[3], launchDirectionPoint[3];
    int32_t carrierAttachPoint[3], attachedOwnPoint[3];
    // What scoring and movement read: the craft's point value and rating weight, the limit of the
    // pending displacement worked off a step, the attach (a0-a2) and carry (b0, b1) values that
    // place a paired object, and the rear and front hitch points of a dragged chain (model axes).
    uint16_t point_value, rating_weight;
    uint16_t displacement_limit;
    int32_t attach_values[3], carry_values[2];
    int16_t rear_hitch[3], front_hitch[3];
    // The full health of each engine emitter (0: the engines are not tracked and cannot be
    // knocked out); and, zero until the definitions carry them, per rack group the battery range
    // and reload time.
    uint8_t engineEmitterStrength;
    uint32_t rackGroupRange[4];
    uint16_t rackGroupReload[4];
    int32_t floorOffset;        // a hangar model's floor height above its origin (the type data's floor_offset)
    int32_t cockpitViewOffset;  // the projection's vertical offset in the cockpit; zero until the definitions carry it
    // The lasers' convergence settings: 1 four settings, 2 parallel or automatic, other values
    // none; zero until the definitions carry it.
    uint8_t convergence;
    // The laser hits an attack run takes before it breaks off (0 breaks off at once); the point a
    // craft enters the hangar by (model axes), zero until the definitions carry it.
    uint8_t hitTolerance;
    int32_t hangarEntryPoint[3];
    // Zero until the definitions carry them: the boarding geometry (the docking point's forward
    // offset, its height for a small and a large partner, the craft's own heights toward a small
    // and a large target), the parking positions a smaller craft may take (world-aligned) with the
    // height a parked craft sits lowered by, and the carry heights for carried objects of genus up
    // to 2 and above 2.
    int32_t dockForward, dockHeightSmall, dockHeightLarge;
    int32_t ownDockHeightSmall, ownDockHeightLarge;
    uint16_t parkingPointCount;
    int32_t parkingPoints[MODEL_DEF_PARKING_POINTS][3];
    int32_t parkedHeight;
    int32_t carryHeight[2];
    // The tech library's figures, zero until the definitions carry them: the two turn-rate
    // figures, and per warhead launcher its weapon type (0 none), rack count and load per rack.
    uint16_t turnRates[2];
    int16_t launcherType[2];
    uint8_t launcherRacks[2], launcherLoad[2];
    // The obstacle course's fixed points (first, second, third coordinate), zero when the model
    // has none: the inlet and outlet a part is joined by, the side point, the centre point and up
    // to nine marker points in hardpoint order. They come from special hardpoints that also feed
    // the fields above: the inlet from a type-25 one, the side from type 26, the centre from
    // type 27, the markers from the type-21 attach points, the outlet from one of types 32 to 38,
    // which nothing else records.
    int32_t inletPoint[3], outletPoint[3], sidePoint[3], centrePoint[3];
    uint16_t markerPointCount;
    int32_t markerPoints[MODEL_DEF_ATTACH_POINTS][3];
};

extern ModelDef g_modelDefs[MODEL_DEF_COUNT];

// Combat weight of a weapon object type, 0 outside the weapon types.
int32_t ModelDef_WeaponValue(int32_t weapon_type);
// Bit 11 of the type flags: weapons sit at the model's floating hardpoints.
int ModelDef_IsFloatingHardpointModel(int32_t object_type);
// The tech library's rating, rounded to fives (fifties for large ships).
int32_t ComputeCraftCombatRating(int32_t object_type);
