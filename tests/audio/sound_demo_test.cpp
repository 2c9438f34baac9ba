// The demo data's sounds load: the front end's list into the bank and the flight's base list into
// the sfx slots; the shipped voice-set table reads.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/mxhost.h"
#include "audio/sound_device_recorder.h"
#include "options/game_config.h"
#include "platform/kelvo.h"

namespace {

using namespace sound_recorder;

TEST(SoundDemo, DemoListsLoadIntoBankAndSlots)
{
    velmora_test::TempDir dir;
    ASSERT_EQ(velmora_test::WriteDemoData(dir.Join("game")), 1);
    KelvoVfs vfs = {};
    ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, dir.Join("game"), dir.path()));
    KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1);  // as the program's game data
    ASSERT_EQ(Install(), 1);
    EXPECT_EQ(FrontendSound_LoadList("sfx\\sfx.lst"), 1);
    // Every sound the rooms play by name: buttons, doors, side bars, the launch, the map's
    // messages and the briefing's typed labels.
    for (const char *name :
         {"buttonsound", "tourdooropen", "panelarm", "jewelsound", "flysound", "message4", "sfxText"})
        EXPECT_GE(FrontendSound_FindBufferByName(name), 0) << name;
    GameConfig saved = g_gameConfig;
    g_gameConfig.threed_sound_enabled = 0;
    ASSERT_EQ(Sound_Init_Sound_Engine(nullptr), 1);
    fsfx_ClearSfxNameTable();
    fsfx_ResetFlightSfxState(1);
    // The blast list fills slots 4 to 138 and no further: the hangar's list starts at 139. In
    // stereo the 3D fly-bys (the even slots 102 to 112) are passed over.
    EXPECT_EQ(fsfx_LoadSfxList("wave\\SfxBlastNew.lst", 4, "wave\\FE_High_Res\\"), 135 - 6);
    for (int slot = 4; slot <= 138; slot++) {
        const int other_mode = slot >= 102 && slot <= 112 && slot % 2 == 0;
        if (!other_mode) {
            EXPECT_GE(g_sfxIds[slot], 0) << slot;
        }
    }
    EXPECT_LT(g_sfxIds[139], 0);
    // Each kind of sound is its own: laser, warhead, ion and heavy gun; the big and the small
    // explosion; shield and hull hits; the engine loop.
    const int distinct[] = {4, 10, 12, 20, 24, 25, 52, 54, 94};
    for (int a : distinct)
        for (int b : distinct)
            if (a < b) {
                EXPECT_NE(g_sfxIds[a], g_sfxIds[b]) << a << " and " << b;
            }
    EXPECT_EQ(+g_fsfxMinDistanceOrRolloffBySfxSlot[24], 0xC000);
    EXPECT_EQ(+g_fsfxBaseVolumeBySfxSlot[4], 110);
    // The battle station's list: eleven lines from slot 161, every one a sound; the machines, the
    // loops, the explosions, the core's hit and fall and the beam each their own.
    EXPECT_EQ(fsfx_LoadSfxList("wave\\THSfx.lst", 161, "wave\\FE_High_Res\\"), 11);
    for (int slot = 161; slot <= 171; slot++) EXPECT_GE(g_sfxIds[slot], 0) << slot;
    EXPECT_LT(g_sfxIds[172], 0) << "the obstacle course's list starts at 172";
    const int station[] = {161, 162, 164, 165, 166, 169, 170, 171};
    for (int a : station)
        for (int b : station)
            if (a < b) {
                EXPECT_NE(g_sfxIds[a], g_sfxIds[b]) << a << " and " << b;
            }
    fsfx_ResetFlightSfxState(1);
    Sound_Shutdown_Sound_Engine();
    FrontendSound_ShutdownDirectSound();
    g_gameConfig = saved;
    File_SetVfs(Kelvo_GetVfs());
    KelvoVfs_DeinitInternal(&vfs);
}

// The loops the flight repeats (engine, beams, countermeasures, tractor, lock tones, the battle
// station's core room and accelerator) join their end to their start without a click: the last
// sample leads smoothly into the first.
TEST(SoundDemo, FlightLoopsRepeatWithoutASeam)
{
    velmora_test::TempDir dir;
    ASSERT_EQ(velmora_test::WriteDemoData(dir.Join("game")), 1);
    for (const char *folder : {"FE_HIGH_RES", "FE_LOW_RES"})
        for (const char *loop : {"engine1", "engine2", "engine3", "engine4", "beam", "chaff", "tractor", "locktone",
                                 "thcore", "thaccel"}) {
            SCOPED_TRACE(std::string(folder) + " " + loop);
            std::ifstream in(dir.Join("game") + "/WAVE/" + folder + "/" + loop + ".wav", std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ASSERT_GT(bytes.size(), 44u + 2000);
            auto at = [&](size_t i) { return (int)(int16_t)(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8); };
            const size_t n = (bytes.size() - 44) / 2;
            int peak = 0, step = 0;
            for (size_t i = 0; i + 1 < n; i++) {
                peak = std::max(peak, abs(at(i)));
                step = std::max(step, abs(at(i + 1) - at(i)));
            }
            EXPECT_GT(peak, 1500) << "audible";
            EXPECT_LE(abs(at(0) - at(n - 1)), step + 200) << "the wrap is no larger than a step inside";
        }
}

// The front end's music pieces open as sound ids and read back as Melv sound files of stereo
// 16-bit samples.
TEST(SoundDemo, DemoMusicFilesOpenAndDecode)
{
    velmora_test::TempDir dir;
    ASSERT_EQ(velmora_test::WriteDemoData(dir.Join("game")), 1);
    KelvoVfs vfs = {};
    ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, dir.Join("game"), dir.path()));
    KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1);
    for (const char *path : {"music/FrConcourse.MVC", "music/FrReadyRoom.MVC", "music/FrWin.MVC",
                             "music/StPanicSol.MVC", "music/SqHyper1.MVC"}) {
        SCOPED_TRACE(path);
        int32_t id = MxHostOpenResource(path, 0, 0, 0);
        ASSERT_NE(id, 0);
        int32_t size = MxHostSeekResource(id, 0, 2);
        MxHostSeekResource(id, 0, 0);
        std::vector<uint8_t> sound((size_t)size);
        ASSERT_EQ(MxHostReadResource(id, sound.data(), size), size);
        int32_t kind = 0, rate = 0, bits = 0, channels = 0, data = 0;
        const uint8_t *samples = MxParseSoundHeader(sound.data(), sound.size(), &kind, &rate, &bits, &channels, nullptr,
                                                    &data, nullptr, nullptr);
        ASSERT_NE(samples, nullptr);
        size_t header = (size_t)(samples - sound.data());
        EXPECT_EQ(data, 22050 * 2 * 4) << "two seconds of stereo";
        EXPECT_EQ((size_t)size, header + (size_t)data) << "the samples end the file";
        EXPECT_EQ(kind, MX_SOUND_MELV);
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(bits, 16);
        int peak = 0;
        for (size_t i = header; i + 1 < sound.size(); i += 2)
            peak = std::max(peak, abs((int16_t)(sound[i] | sound[i + 1] << 8)));
        EXPECT_GT(peak, 3000) << "the chord is there";
        EXPECT_EQ(MxHostCloseResource(id), 0);
    }
    File_SetVfs(Kelvo_GetVfs());
    KelvoVfs_DeinitInternal(&vfs);
}

TEST(SoundDemo, ShippedVoiceSetTableReads)
{
    KelvoVfs vfs = {};
    ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, std::string(VELMORA_SOURCE_DIR) + "/resources"));
    EXPECT_EQ(fsfx_LoadVoiceSetTable("audio/voice_sets.txt"), 1);
    for (int i = 0; i < FSFX_CHARACTER_SETS; i++) EXPECT_STRNE(g_fsfxCharacterVoiceSets[i].name, "") << i;
    for (int i = 0; i < FSFX_OFFICER_LISTS; i++) EXPECT_STRNE(g_fsfxOfficerLists[i], "") << i;
    File_SetVfs(Kelvo_GetVfs());
    KelvoVfs_DeinitInternal(&vfs);
}

}  // namespace
