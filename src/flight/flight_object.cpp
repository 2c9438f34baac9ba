#include "flight/flight_object.h"

#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/random.h"
#include "hud/hud_message.h"
#include "mission/object.h"
#include "mission/player.h"

uint8_t *FlightObject_MeshAnimationByte(CraftRecord *c, int32_t mesh)
{
    if (!c || mesh < 0 || mesh >= MODEL_MESH_MAX) return nullptr;
    return &c->componentState[CRAFT_MESH_ANIM_OFFSET + mesh];
}

static CraftRecord *craft_of(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->mobileObject ? o->mobileObject->craft : nullptr;
}

static int has_moving_parts(int32_t type)
{
    return type == 1 || type == 4 || type == 12 || type == 16 || type == 17 || type == 50;
}

// The open position of a moving mesh of the type, or -1 for a mesh that does not move.
static int32_t open_position(int32_t type, int32_t mesh_type, int32_t slot_type, int32_t mesh)
{
    if (type == 4 && mesh_type == 7) return 64;
    if (type == 12 && mesh_type == 10) return 32;
    if (mesh_type != 20) return -1;
    if (type == 1) return ModelMesh_GetCenterZ(slot_type, mesh) < 0 ? 12 : 8;
    if (type == 4 || type == 17) return 64;
    if (type == 12) return 66;
    if (type == 50) return 96;
    return -1;
}

void FlightObject_InitMeshAnimationDefaults(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = craft_of(slot);
    if (!o || !c) return;
    const int32_t type = o->objectType;
    if (!has_moving_parts(type)) {
        c->wingState = 0;
        return;
    }
    const int32_t meshes = ModelMesh_GetObjectTypeMeshCount(type);
    for (int32_t n = 0; n < meshes && n < MODEL_MESH_MAX; ++n) {
        const int32_t rest = open_position(type, ModelMesh_GetObjectTypeMeshType(type, n), type, n);
        if (rest >= 0) *FlightObject_MeshAnimationByte(c, n) = (uint8_t)rest;
    }
    c->wingState = WING_OPEN;
}

// One step of one mesh; 1 when it counts as movement.
static int step_mesh(int32_t type, int32_t mesh_type, int32_t slot_type, int32_t mesh, uint8_t *b, int opening)
{
    if (type == 16) return 0;
    const int32_t open = open_position(type, mesh_type, slot_type, mesh);
    if (open < 0) return 0;
    const int32_t rate = (type == 12 && mesh_type == 10) || type == 1 ? 1 : 2;
    if (type == 4 && mesh_type == 7) {
        // The type-7 meshes of type 4 move without holding the others back.
        if (opening) {
            if (*b <= 63) *b = (uint8_t)(*b + 2);
        } else if (*b) {
            const int32_t v = *b - 2;
            *b = (uint8_t)(v < 0 || v > 128 ? 0 : v);
        }
        return 0;
    }
    if (opening) {
        if (*b >= open) return 0;
        *b = (uint8_t)(*b + rate);
        return 1;
    }
    if (!*b) return 0;
    *b = (uint8_t)(*b > rate ? *b - rate : 0);
    return 1;
}

void FlightObject_StepMovingParts(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = craft_of(slot);
    if (!o || !c) return;
    const int32_t type = o->objectType;
    if (!has_moving_parts(type)) {
        c->wingState = 0;
        return;
    }
    if (!(c->wingState & WING_MOVING)) return;
    const int opening = (c->wingState & WING_OPEN) != 0;
    int moved = 0;
    const int32_t meshes = ModelMesh_GetObjectTypeMeshCount(type);
    for (int32_t n = 0; n < meshes && n < MODEL_MESH_MAX; ++n)
        moved |= step_mesh(type, ModelMesh_GetObjectTypeMeshType(type, n), type, n,
                           FlightObject_MeshAnimationByte(c, n), opening);
    if (moved) return;
    c->wingState &= WING_OPEN;
    if (o->ownerPlayer >= 0) msg_emitInFlightMessage(opening ? 137 : 136, o->ownerPlayer, nullptr);
}

// ---- crew sway ----

struct CrewMeshes {
    uint16_t type;
    int8_t swing;
    int8_t look[5];  // -1 ends the list
};

static const CrewMeshes k_crew[] = {
    {1, 6, {9, -1, -1, -1, -1}},    {2, 8, {13, -1, -1, -1, -1}},   {3, -1, {4, -1, -1, -1, -1}},
    {58, 19, {17, -1, -1, -1, -1}}, {59, 21, {19, -1, -1, -1, -1}}, {65, 13, {9, -1, -1, -1, -1}},
    {203, -1, {1, 2, 3, 4, 5}},     {204, -1, {1, 2, 3, 4, 5}},
};

static void random_flip(uint8_t *b, uint32_t limit)
{
    if ((GameRand() & 0xFFFF) <= limit) *b ^= 1;
}

static void swing_step(uint8_t *b)
{
    const uint8_t v = (uint8_t)(*b & 1 ? *b + 2 : *b - 2);
    *b = v;
    if (v == 224 || v == 33)
        *b ^= 1;
    else
        random_flip(b, 767);
}

static void look_step(uint8_t *b)
{
    const uint8_t old = *b;
    uint8_t v = (uint8_t)(old & 1 ? old - 2 : old + 2);
    // It rests near +14 and -13 and only now and then swings out.
    if ((old == 14 && v == 16) || (old == 243 && v == 241)) {
        if ((GameRand() & 0xFFFF) > 768) v = old;
    }
    *b = v;
    if (v == 32 || v == 225)
        *b ^= 1;
    else
        random_flip(b, 767);
}

void FlightObject_AnimateCrewMeshRotations(int32_t slot, int32_t reset)
{
    if (g_flightPlayerCount > 1 || slot == 0xFFFF) return;
    ObjectSlot *o = Object_LiveSlot(slot);
    CraftRecord *c = craft_of(slot);
    if (!o || !c) return;
    for (const CrewMeshes &k : k_crew) {
        if (k.type != o->objectType) continue;
        if (k.swing >= 0) {
            uint8_t *b = FlightObject_MeshAnimationByte(c, k.swing);
            if (reset)
                *b = 0;
            else
                swing_step(b);
        }
        for (int i = 0; i < 5 && k.look[i] >= 0; ++i) {
            uint8_t *b = FlightObject_MeshAnimationByte(c, k.look[i]);
            if (reset)
                *b = 0;
            else
                look_step(b);
        }
        return;
    }
}

// ---- frame animations ----

int32_t FlightObject_AdvanceFrameAnimation(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->visualVariant) return 0;
    const ModelTypeEntry *e = &g_modelTypeTable[o->objectType];
    if (!e->frames) return 0;
    if (o->visualVariant < e->line) {
        o->visualVariant++;
        return 1;
    }
    if (e->type_flags & 0x02) {
        o->visualVariant = 1;
        return 1;
    }
    o->objectType = 0;
    o->visualVariant = 0;
    return 1;
}
