// Flight sound lists of arbitrary text, loaded into the slots from several first slots: every slot
// ends empty or on a loaded effect, and the per-slot tables stay in their ranges.
#include <stdint.h>
#include <stdlib.h>

#include "audio/frontend_sound.h"
#include "audio/fsfx.h"
#include "audio/sound.h"
#include "formats/file_tree.h"
#include "formats/wav_writer.h"
#include "fuzz/fuzz_files.h"
#include "options/game_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FrontendSoundBuffer bank[FRONTEND_SOUND_BANK_CAPACITY];
    static FrontendSoundVoice voices[FRONTEND_SOUND_VOICE_COUNT];
    static int ready = 0;
    if (!ready) {
        int16_t samples[4] = {0, 1000, 0, -1000};
        formats::WriteFile(FuzzGameFolder(), "wave/a.wav", formats::WavPcm16(samples, 4, 1, 11025));
        formats::WriteFile(FuzzGameFolder(), "wave/b.wav", formats::WavPcm16(samples, 4, 1, 22050));
        g_frontendSoundBuffers = bank;
        g_frontendSoundVoices = voices;
        if (FrontendSound_InitDirectSound(nullptr) != 1 || Sound_Init_Sound_Engine(nullptr) != 1) abort();
        ready = 1;
    }
    FuzzWriteFile(FuzzGameFolder() + "/fuzz.lst", data, size);
    fsfx_ClearSfxNameTable();
    fsfx_ResetFlightSfxState(1);
    for (int32_t first : {4, 101, 2860}) {
        int32_t n = fsfx_LoadSfxList("fuzz.lst", first, "wave\\");
        if (n < 0 || n > FSFX_SLOT_COUNT) abort();
    }
    for (int32_t s = 0; s < FSFX_SLOT_COUNT; s++)
        if (g_sfxIds[s] < -1 || g_sfxIds[s] >= g_soundCount) abort();
    for (int32_t s = 0; s < FSFX_TABLE_SLOTS; s++)
        if (g_fsfxBaseVolumeBySfxSlot[s] > 127) abort();
    fsfx_UnloadAllEffects_Thunk();
    if (g_soundCount != 0) abort();
    return 0;
}
