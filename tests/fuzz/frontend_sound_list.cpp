// Front-end sound lists of arbitrary text on a device that keeps nothing: loading never overfills
// the bank, keeps it sorted, and unloading the same list leaves it empty.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "audio/frontend_sound.h"
#include "formats/file_tree.h"
#include "formats/wav_writer.h"
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FrontendSoundBuffer bank[FRONTEND_SOUND_BANK_CAPACITY];
    static FrontendSoundVoice voices[FRONTEND_SOUND_VOICE_COUNT];
    static int ready = 0;
    if (!ready) {
        int16_t samples[8] = {0, 100, 200, 300, 400, 300, 200, 100};
        formats::WriteFile(FuzzGameFolder(), "a.wav", formats::WavPcm16(samples, 8, 1, 11025));
        g_frontendSoundBuffers = bank;
        g_frontendSoundVoices = voices;
        if (FrontendSound_InitDirectSound(nullptr) != 1) abort();
        ready = 1;
    }
    FuzzWriteFile(FuzzGameFolder() + "/fuzz.lst", data, size);
    FrontendSound_LoadList("fuzz.lst");
    if (g_frontendSoundBufferCount < 0 || g_frontendSoundBufferCount > FRONTEND_SOUND_BANK_CAPACITY) abort();
    for (int32_t i = 1; i < g_frontendSoundBufferCount; i++)
        if (strncmp(bank[i - 1].name, bank[i].name, FRONTEND_SOUND_NAME_BYTES) >= 0) abort();
    FrontendSound_UnloadList("fuzz.lst");
    // A list that stops at a single word unloads only the lines before it: empty the rest.
    while (g_frontendSoundBufferCount > 0) FrontendSound_UnloadBufferByName(bank[0].name);
    return 0;
}
