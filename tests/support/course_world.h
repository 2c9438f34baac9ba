// The advanced course built on writer-made parts in the flight-world test table, for the fuzz
// targets and benchmarks that step it, and a copy of the world to put it back between runs.
// Include support/flight_world.h (with or without gtest) before this header.
#pragma once

#include <string.h>

#include <string>
#include <vector>

#include "flight/fe_disk_io.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"
#include "support/course_part.h"

enum { COURSE_WORLD_SLOTS = 512, COURSE_WORLD_PART_HALF = 500, COURSE_WORLD_GENUS = 18 };

// A part 1,000 long with its inlet, outlet, side and centre points and nine marker points,
// loaded once a process; a machinery type (k_courseMachines) adds its moving meshes.
inline int32_t CourseWorld_PartModel(int32_t type)
{
    static int32_t handles[YARD_MOLTEN_BLOCK + 1];
    const int32_t machine_type = type >= 0 && type <= YARD_MOLTEN_BLOCK ? type : 0;
    const CourseMachineParts *m = nullptr;
    for (const CourseMachineParts &k : k_courseMachines)
        if (k.type == machine_type) m = &k;
    const int32_t key = m ? machine_type : 0;
    if (handles[key]) return handles[key];
    formats::OptWriter w;
    AddCoursePart(w, COURSE_WORLD_PART_HALF);
    if (m) AddCourseMovingMeshes(w, m->meshes, m->kinds, m->guns_first, m->guns_last);
    const std::vector<uint8_t> bytes = formats::OptWrite(w);
    const std::string name = "course_part" + std::to_string(key) + ".opt";
    FuzzWriteFile(FuzzGameFolder() + "/" + name, bytes.data(), bytes.size());
    return handles[key] = OptModel_LoadHandle(name.c_str());
}

// A world of craft in every slot, one region, and no model loaded.
inline void CourseWorld_OpenEmpty(void)
{
    using namespace flight_world;
    open_world(COURSE_WORLD_SLOTS);
    for (int32_t s = 0; s < COURSE_WORLD_SLOTS; s++) give_craft(s);
    Mission_SetActiveRegionObjectRanges(0);
    memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
    memset(g_loadedModels, 0, sizeof g_loadedModels);
    memset(g_modelDefs, 0, sizeof g_modelDefs);
    ModelBounds_ClearCache();
}

// The mode's course for the racers (players 0 .. racers - 1 in slots 0 .. racers - 1).
inline void CourseWorld_Open(int32_t racers, int32_t mode, uint32_t seed)
{
    using namespace flight_world;
    CourseWorld_OpenEmpty();
    for (int32_t t = YARD_CHUTE_MOUTH; t <= YARD_MOLTEN_BLOCK; t++) {
        g_loadedModels[t] = (uint16_t)CourseWorld_PartModel(t);
        ModelTypeEntry *e = &g_modelTypeTable[t];
        e->kind_flags = MODEL_KIND_OPT;
        e->type_class = COURSE_WORLD_GENUS;
        e->model_def = (uint16_t)(100 + t % 130);
        FeDiskIo_BuildModelDef(e->model_def, t);
        ModelMesh_FillObjectTypeMeshCacheRow(t);
    }
    g_missionHeader.flightGroupCount = 2;
    for (int32_t p = 0; p < racers; p++) {
        place(p, 1, 0, 0, 0, 0)->ownerPlayer = p;
        give_mobile(p)->containingObject = 0xFFFF;
        table[p].mobileObject->craft = &crafts[p];
        crafts[p].systemFlagsWorking = 0xFFFF;
        g_players[p].craftSlot = p;
        g_players[p].craftSignature = table[p].signature;
        g_players[p].participation = 1;
    }
    g_localPlayer = 0;
    g_flightPlayerCount = racers;
    g_yardChallengeMode = mode;
    Math_SeedRandom(seed);
    Yard_InitChallengeScene();
}

// The first slots of the world's object table, mobile objects and craft records, kept and put
// back whole (the bolts and blocks a step makes go with it).
struct CourseWorldCopy {
    ObjectSlot table[COURSE_WORLD_SLOTS];
    MobileObject mobiles[COURSE_WORLD_SLOTS];
    CraftRecord crafts[COURSE_WORLD_SLOTS];
    void Keep()
    {
        memcpy(table, flight_world::table, sizeof table);
        memcpy(mobiles, flight_world::mobiles, sizeof mobiles);
        memcpy(crafts, flight_world::crafts, sizeof crafts);
    }
    void PutBack() const
    {
        memcpy(flight_world::table, table, sizeof table);
        memcpy(flight_world::mobiles, mobiles, sizeof mobiles);
        memcpy(flight_world::crafts, crafts, sizeof crafts);
    }
};
