// The flames of a damaged craft: a billboard over each intact fuselage mesh, queued before the
// craft's model is drawn.
#include "combat/fx/craft_billboards.h"

#include "classic_render/renderer.h"
#include "classic_render/scene_billboard.h"
#include "classic_render/transfm2.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "mission/mission.h"
#include "mission/object.h"

enum { MESH_FUSELAGE = 3, TYPE_WRECK_FLAMES = 279 };

void Damage_QueueCraftBillboards(int32_t slot)
{
    if (slot < g_activeRegionObjectSlotStart || slot >= g_activeRegionCraftObjectSlotEnd) return;
    ObjectSlot *o = Object_LiveSlot(slot);
    const CraftRecord *c = Object_LiveCraft(slot);
    if (!o || !c || !c->damageBillboard) return;
    const int32_t count = ModelMesh_GetObjectTypeMeshCount(o->objectType);
    int16_t angle = 0;
    int have_angle = 0;
    for (int32_t n = 0; n < count; ++n) {
        // Meshes past the record's state table count as intact.
        if (ModelMesh_GetObjectTypeMeshType(o->objectType, n) != MESH_FUSELAGE) continue;
        if (n < CRAFT_COMPONENT_HP && c->componentState[n]) continue;
        if (!have_angle) angle = SceneBillboard_ScreenRoll(), have_angle = 1;
        // The roll is added once per fuselage mesh, so a second one carries it twice.
        angle = (int16_t)(angle + o->roll);
        const int32_t x = TRANSFM2_ProjectScreenX(viewX, viewZ), y = TRANSFM2_ProjectScreenY(viewY, viewZ);
        if (x < -65536 || x > 65535 || y < -65536 || y > 65535) continue;
        // The queue takes the type from the slot: the flames are drawn with type 279's frames.
        const uint16_t type = o->objectType;
        o->objectType = TYPE_WRECK_FLAMES;
        SceneBillboard_QueueProjectedTextured((uint16_t)slot, c->damageBillboard, 256, (uint16_t)x,
                                              (uint16_t)((g_flightVpHeight & ~1) - y), viewZ, angle);
        o->objectType = type;
    }
}
