// The demo data's sounds load: the front end's list into the bank and the flight's base list into
// the sfx slots; the shipped voice-set table reads.
#include <gtest/gtest.h>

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
    EXPECT_EQ(g_frontendSoundBufferCount, 6);
    EXPECT_GE(FrontendSound_FindBufferByName("buttonsound"), 0);
    EXPECT_GE(FrontendSound_FindBufferByName("tourdooropen"), 0) << "the concourse's door sound";
    GameConfig saved = g_gameConfig;
    g_gameConfig.threed_sound_enabled = 0;
    ASSERT_EQ(Sound_Init_Sound_Engine(nullptr), 1);
    fsfx_ClearSfxNameTable();
    fsfx_ResetFlightSfxState(1);
    EXPECT_EQ(fsfx_LoadSfxList("wave\\SfxBlastNew.lst", 4, "wave\\FE_High_Res\\"), 50);
    for (int slot : {4, 24, 52, 53}) EXPECT_GE(g_sfxIds[slot], 0) << slot;
    EXPECT_EQ(g_soundCount, 4) << "one effect per WAV name";
    EXPECT_EQ(+g_fsfxMinDistanceOrRolloffBySfxSlot[24], 0xC000);
    EXPECT_EQ(+g_fsfxBaseVolumeBySfxSlot[4], 110);
    fsfx_ResetFlightSfxState(1);
    Sound_Shutdown_Sound_Engine();
    FrontendSound_ShutdownDirectSound();
    g_gameConfig = saved;
    File_SetVfs(Kelvo_GetVfs());
    KelvoVfs_DeinitInternal(&vfs);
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
