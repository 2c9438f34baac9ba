// Any bytes as config.cfg: the reader keeps every text terminated inside its field, clamps the
// presets and forces hardware 3D on, and what it read survives a write and a second read.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz/fuzz_files.h"
#include "gamedata/pilot.h"
#include "options/game_config.h"

static void check_record(const GameConfig *c)
{
    for (int i = 0; i < GAME_CONFIG_KEYWORDS - 1; ++i) {
        const GameConfigKeyword &k = g_configKeywords[i];
        if (k.kind == CONFIG_VALUE_TEXT && !memchr((const char *)c + k.offset, 0, k.capacity)) abort();
    }
    for (int i = 0; i < 2; ++i)
        if (c->preset_throttle[i] > 100 || c->preset_laser[i] > 4 || c->preset_shield[i] > 4 || c->preset_beam[i] > 4 ||
            c->use_3d_hardware[i] != 1)
            abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &folder = FuzzGameFolder();
    std::string path = folder + "/user/config.cfg";
    FuzzWriteFile(path, data, size);
    if (Config_Load() != 0) abort();
    check_record(&g_gameConfig);
    GameConfig first = g_gameConfig;

    // The pilot's name is what the writer puts into lastpilot.
    memset(&g_pilotData, 0, sizeof g_pilotData);
    memcpy(g_pilotData.bytes, first.lastpilot, 12);
    if (Config_Write() != 1) abort();
    if (Config_Load() != 0) abort();
    check_record(&g_gameConfig);
    for (int i = 0; i < GAME_CONFIG_KEYWORDS - 1; ++i) {
        const GameConfigKeyword &k = g_configKeywords[i];
        if (k.kind == CONFIG_VALUE_IGNORED || strcmp(k.key, "password") == 0 || strcmp(k.key, "lastpilot") == 0)
            continue;
        size_t width = k.kind == CONFIG_VALUE_TEXT  ? k.capacity
                       : k.kind == CONFIG_VALUE_U16 ? 2
                       : k.kind == CONFIG_VALUE_I32 ? 4
                                                    : 1;
        if (memcmp((const uint8_t *)&g_gameConfig + k.offset, (const uint8_t *)&first + k.offset, width) != 0) abort();
    }
    if (strncmp(g_gameConfig.lastpilot, first.lastpilot, 12) != 0) abort();
    remove(path.c_str());
    return 0;
}
