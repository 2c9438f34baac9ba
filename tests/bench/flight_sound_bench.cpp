// One flight step's sound work in a busy region: 192 craft and 256 projectiles each get their
// distance volume and pan from the camera, the loudest requests are queued and flushed onto the
// instance pool, the 3D listener follows the camera, the radio queue advances and the per-step
// loops scan the region (fly-bys, warhead warnings, the emplacement loop).
#include <benchmark/benchmark.h>
#include <string.h>

#define SOUND_RECORDER_NO_GTEST
#include "audio/fsfx.h"
#include "audio/sound_device_recorder.h"
#include "flight/fe_disk_io.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "host/runtime/host_clock.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"
#include "support/scratch_dir.h"

namespace {

enum { CRAFT = 192, PROJECTILES = 256, OBJECTS = CRAFT + PROJECTILES };

ObjectSlot slots[OBJECTS];
MobileObject mobiles[OBJECTS];
CraftRecord crafts[CRAFT];

int SetUpWorld(void)
{
    const std::string &root = velmora_test::ScratchGameData("flight-sound-bench");
    std::vector<int16_t> samples(256, 500);
    for (int i = 0; i < 8; i++)
        formats::WriteFile(root, "wave/s" + std::to_string(i) + ".wav",
                           formats::WavPcm16(samples.data(), samples.size(), 1, 22050));
    if (!sound_recorder::Install()) return 0;
    g_gameConfig.threed_sound_enabled = 1;
    g_gameConfig.number_of_sfx = 32;
    g_gameConfig.sfx_exterior_volume = 10;
    g_gameConfig.voice_volume = 10;
    if (Sound_Init_Sound_Engine(nullptr) != 1) return 0;
    std::string list;
    for (int i = 0; i < 8; i++) list += "s" + std::to_string(i) + "\n";
    formats::WriteText(root, "wave/bench.lst", list);
    fsfx_ResetFlightSfxState(1);
    if (fsfx_LoadSfxList("wave\\bench.lst", 4, "wave\\") != 8) return 0;
    uint32_t seed = 99;
    for (int i = 0; i < OBJECTS; i++) {
        seed = seed * 1103515245u + 12345u;
        slots[i].signature = (uint16_t)(i + 2);
        slots[i].objectType = (uint16_t)(i < CRAFT ? 1 : 280);
        slots[i].worldX = (int32_t)(seed >> 12) - 0x80000;
        slots[i].worldY = (int32_t)(seed >> 14) - 0x20000;
        slots[i].worldZ = (int32_t)(seed >> 16) - 0x8000;
        slots[i].mobileObject = &mobiles[i];
        mobiles[i].speed = 100;
        mobiles[i].moveDir[0] = 32767;
        if (i < CRAFT) mobiles[i].craft = &crafts[i], crafts[i].systemFlags = 0x3FF;
    }
    g_activeRegionObjectSlotStart = 0, g_activeRegionCraftObjectSlotEnd = CRAFT;
    g_projectileObjectSlotStart = CRAFT, g_projectileObjectSlotEnd = OBJECTS;
    g_fsfxLoaded = 1;
    g_flightConfSfxEnabled = 1;
    g_flightSideEffectsEnabled = 1;
    g_gameConfig.sfx_exterior = g_gameConfig.sfx_interior = g_gameConfig.sfx_engine = 1;
    g_gameConfig.sfx_interior_volume = g_gameConfig.sfx_engine_volume = 10;
    g_objectTable = slots;
    g_objectTableSlotCount = OBJECTS;
    g_localPlayer = 0;
    g_players[0].craftSlot = 0;
    for (int r = 0; r < 3; r++) g_camMat[r][r] = 32767;
    return 1;
}

void BM_FlightStepSoundWork(benchmark::State &state)
{
    if (!SetUpWorld()) {
        state.SkipWithError("the sound engine did not start on the recorder");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < OBJECTS; i++) {
            int32_t slot = 4 + (i & 7), attenuated = 0;
            int32_t volume = fsfx_ComputeSourceVolume(i, slot, &attenuated);
            int32_t pan = fsfx_ComputeSourcePan(i, &volume);
            if (volume > 0)
                Sound_QueueEffect(g_sfxIds[slot], 1, 0, attenuated > 124 ? 124 : attenuated, volume, pan, -1, i);
        }
        Sound_FlushQueuedEffects();
        g_gameTime += 8;
        Sound_Update3DListenerAndSources();
        fsfx_UpdateVoiceQueue();
        g_nextNearbyWeaponSfxScanTime = 0;  // the emplacement scan every step, its worst case
        fsfx_UpdateNearbyWeaponLoop();
        fsfx_UpdatePlayerEngineLoop();
        fsfx_UpdateFlightSfx();
        fsfx_UpdateMissileThreatWarning();
    }
    benchmark::DoNotOptimize(g_activeSoundCount);
    Sound_Shutdown_Sound_Engine();
}
// The recorder keeps every buffer it made: a fixed count keeps its memory small.
BENCHMARK(BM_FlightStepSoundWork)->Iterations(20000);

}  // namespace
