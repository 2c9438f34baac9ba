// The object world: the object table of one mission with its object, mobile-object and craft
// records, and the slot ranges that split the table into regions.
#pragma once

#include <stdint.h>

struct CraftRecord;
struct CharacterData;

// One slot of the object table; a slot whose type is 0 is free.
struct ObjectSlot {
    uint16_t signature;  // with the slot index, identifies an object across ticks
    uint16_t type;       // object type 0-556
    uint8_t genus;
    uint8_t flight_group;
    uint8_t region;
    uint8_t reserved0;
    int32_t position[3];
    // yaw, pitch, roll, a fourth word; for explosions the fifth is a value and the low byte of
    // the sixth the subtype.
    uint16_t values[6];
    int32_t owning_player;  // -1 for computer-flown
    uint8_t reserved1[4];
    struct MobileObject *mobile;  // null for objects that do not move
};
static_assert(sizeof(ObjectSlot) == 48, "object slot layout");

// The AI state a craft or a character carries; only its target code is read outside the AI.
struct AiController {
    uint16_t target_code;  // 0xFFFF none; bit 15 a navigation point of the flight group, else a slot
    uint8_t reserved[14];
};

struct CharacterData {
    uint16_t skill;
    AiController ai;
};

enum { OBJECT_AXIS_C = 0, OBJECT_AXIS_A = 1, OBJECT_AXIS_B = 2 };

struct MobileObject {
    uint8_t motion_state[2];
    uint16_t speed;
    uint32_t counter;  // an explosion's age
    int32_t position[3];
    uint16_t spin_angle;  // component spin, 65,536 per turn
    uint16_t parent_slot;
    uint16_t parent_word;
    int8_t iff;
    uint8_t team;
    uint8_t flag;
    uint8_t orientation_stale;
    // World directions of the local third, first and second axes (OBJECT_AXIS_*), 1/32,768 units.
    int16_t axes[3][3];
    int16_t spin_pivot[3];  // model units
    uint8_t reserved0[2];
    float spin_axis[3];
    uint32_t map_value;
    CraftRecord *craft;
    CharacterData *character;
    uint8_t reserved1[168];
};
static_assert(sizeof(MobileObject) == 256, "mobile object layout");

enum { CRAFT_MESH_SLOTS = 50, CRAFT_HARDPOINTS = 16, CRAFT_TEAMS = 10 };

#pragma pack(push, 1)
struct CraftHardpoint {
    uint8_t bytes[6];  // the first, third and fourth are shown by the HUD
};

struct CraftRecord {
    uint16_t number;     // number of the craft in its flight group
    uint16_t model_def;  // row of g_modelDefs
    uint8_t state;
    uint16_t target_slot;  // 0xFFFF none
    uint16_t target_code;
    uint16_t throttle;
    uint16_t engine_output;
    int32_t hull, hull_maximum;
    int32_t shields[2];
    uint16_t status_word;
    uint16_t features[2];
    uint16_t systems[2];
    uint8_t flag_bytes_a_d[4];
    uint16_t word;
    uint16_t word2;
    uint8_t flag_bytes_e_g[3];
    uint8_t flag_bytes_h_j[3];
    uint32_t value_a;
    uint16_t value_b, value_c;
    uint8_t value_d;
    uint32_t value2_a;
    uint16_t value2_b;
    uint16_t word3;
    uint8_t position_byte;                     // place of the craft shown in unidentified map labels
    int8_t identified_by_team[CRAFT_TEAMS];    // negative: that team has not identified the craft
    uint8_t mesh_states[3][CRAFT_MESH_SLOTS];  // the first is the per-mesh component status
    uint8_t block1[11];
    uint8_t block2[44];
    CraftHardpoint hardpoints[CRAFT_HARDPOINTS];
    uint16_t seat_values[2][2];
    uint16_t controller_slot;  // the controlling object, 0xFFFF none
    uint16_t controller_signature;
    uint8_t controlled;
    uint8_t decoy_beam_on;
    uint16_t decoy_energy;
    AiController ai;
    uint8_t reserved[607];
};
#pragma pack(pop)
static_assert(sizeof(CraftRecord) == 1021, "craft record layout");

// Allocated at mission start; null and 0 between missions.
extern ObjectSlot *g_objectTable;
extern uint16_t g_objectTableHandle;
extern int32_t g_objectTableSlotCount;

// Slot ranges of the current region.
extern int32_t g_regionMainObjectSlotStart;
extern int32_t g_regionObjectSlotEnd;
extern int32_t g_regionStaticObjectSlotEnd;
extern int32_t g_activeRegionObjectSlotStart;
extern int32_t g_activeRegionCraftObjectSlotEnd;
extern int32_t g_explosionObjectSlotEnd;
extern int32_t g_objScanStart;
extern int32_t g_localTransientSlotStart;
extern int32_t g_localTransientSlotEnd;
extern int32_t g_missionRegionCount;
extern int32_t g_objectSlotsPerRegion;
extern int32_t g_mainObjectSlotsPerRegion;

// Team relations: nonzero when the first team counts the second as allied.
extern uint8_t g_teamAllied[CRAFT_TEAMS][CRAFT_TEAMS];

// The slot when it is inside the table and holds an object, else null.
ObjectSlot *Object_LiveSlot(int32_t slot);
// Nonzero when the object is a craft of the active region with its decoy beam on and energy left.
int32_t Object_HasActiveDecoyBeam(int32_t slot);
// Nonzero when the object's side differs from the team and the team does not count it allied.
int32_t Object_IsHostileToTeam(int32_t slot, int32_t team);
// Twice the shield strength of the model definition of the slot's craft; 0 without one.
int32_t Craft_GetObjectMaxShield(int32_t slot);
