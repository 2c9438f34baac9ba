// The flight task on the program's demo data, for tests that run whole flights outside the
// flight task's own tests: the demo data written once per process, the file system on it with a
// user folder of its own, the shipped type data, the sprite catalog the front end's boot reads,
// and the front end's DirectDraw object on the recording Direct3D stand-in (no GPU).
#pragma once

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "classic_render/std3d_recorder.h"
#include "flight/flight_display.h"
#include "frontend/frontend_display.h"
#include "gamedata/model/model_type.h"
#include "gamedata/pilot.h"
#include "gamedata/sprite_resource.h"
#include "host/flight_task.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "legacy_api/config.h"
#include "legacy_api/ddraw.h"
#include "platform/vfs.h"
#include "support/scratch_dir.h"
#include "support/shipped_type_data.h"
#include "support/test_support.h"

namespace demo_flight {

// The demo data's folder, written on the first call; empty when the tool failed.
inline const std::string &data_folder()
{
    static std::string folder;
    static bool tried;
    if (!tried) {
        tried = true;
        const std::string game = velmora_test::ScratchFolder("demo");
        if (velmora_test::WriteDemoData(game)) folder = game;
    }
    return folder;
}

inline KelvoVfs g_vfs;

// One roster entry of the pilot record as the set-up room writes it for a multiplayer flight:
// the player of network id `id` flies `count` craft of the type in flight group `group`.
struct RosterEntry {
    int32_t group, id, craft_type, count;
};

// Everything a flight of the flight task needs, in this process: 1, or 0 with the reason in
// `error`. `regions` counts the mission's regions and the hangar's, as the front end does.
inline int open(const RosterEntry *roster, int32_t entries, int32_t regions, char *error, size_t cap)
{
    const std::string &game = data_folder();
    if (game.empty()) return snprintf(error, cap, "the demo data was not written"), 0;
    const std::string user = velmora_test::ScratchFolder("demo-user");
    KelvoVfsDesc desc = {};
    desc.asset_root = game.c_str();
    desc.resource_root = user.c_str();
    desc.user_root = user.c_str();
    desc.spare_root = user.c_str();
    if (!KelvoVfs_Init(&g_vfs, &desc)) return snprintf(error, cap, "the file system does not open"), 0;
    File_SetVfs(&g_vfs);
    File_ClearFatalError();
    if (!KelvoVfs_SetRootOptions(&g_vfs, KELVO_VFS_ROOT_GAME_DATA, 1))
        return snprintf(error, cap, "no root options"), 0;
    if (!velmora_test::LoadShippedTypeData(error, cap)) return 0;
    if (SpriteResource_LoadCatalog("Resdata.txt") != 0) return snprintf(error, cap, "no sprite catalog"), 0;
    QorTime_Reset();
    QorModernFlightTiming_Reset();
    memset(&g_pilotData, 0, PILOT_RECORD_BYTES);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_REGION_COUNT, regions);
    for (int32_t e = 0; e < entries; e++) {
        const int32_t at = PILOT_OFFSET_ROSTER + PILOT_ROSTER_GROUP + e * PILOT_ROSTER_ENTRY_BYTES;
        Pilot_SetInt(&g_pilotData, at + 0, roster[e].group);
        Pilot_SetInt(&g_pilotData, at + 8, roster[e].id);
        Pilot_SetInt(&g_pilotData, at + 44, roster[e].craft_type);
        Pilot_SetInt(&g_pilotData, at + 60, roster[e].count);
    }
    if (DirectDrawCreate(nullptr, &g_directDraw, nullptr) != DD_OK) return snprintf(error, cap, "no DirectDraw"), 0;
    std3d_recorder::install_tables();
    g_directDraw->vtbl = &std3d_recorder::dd_vtbl;
    return 1;
}

// Undoes open(): the flight task ended, the types and sprites it loaded, the display, DirectDraw
// and the file system.
inline void close()
{
    QorFlightTask_Shutdown();
    memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
    SpriteResource_FreeGroups();
    FlightDisplay_FreeSurfaces();
    if (g_directDraw) g_directDraw->vtbl->Release(g_directDraw);
    g_directDraw = nullptr;
    KelvoDx5_Shutdown();
    File_SetVfs(nullptr);
    KelvoVfs_DeinitInternal(&g_vfs);
}

}  // namespace demo_flight
