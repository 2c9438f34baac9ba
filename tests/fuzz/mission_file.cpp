// Any bytes as a mission file: the load, the localization the load runs (with a dictionary
// for odd sizes, under a plain or a battle-form name) and the release must stay inside the
// records and leave no text handle behind.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "formats/game_text_writer.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/linez.h"
#include "host/runtime/memory.h"
#include "mission/mission.h"

static void load_dictionary(void)
{
    static const std::string text = formats::DictText({
        {"R_T1M1_4", "a message text longer than the eighty bytes of a message field, cut to fit it exactly"},
        {"R020304", "battle"},
        {"T1M1_G1", "team"},
        {"M_T1M1_1", "goal"},
        {"T1M1_O1_1", ""},
        {"T1M1_O1_2", "a replaced goal text"},
        {"T1M1_C1_1", "global"},
        {"T1M1_A1_1", "order"},
        {"T1M1_F1_1", "a group name longer than twenty bytes"},
        {"T1M1_S1", "table"},
    });
    Linez_LoadDictFromMemory(text.data(), text.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &folder = FuzzGameFolder();
    const char *name = (size >> 1) & 1 ? "1B2M3.VYX" : "T1M1.VYX";
    FuzzWriteFile(folder + "/" + name, data, size);
    if (size & 1)
        load_dictionary();
    else
        Linez_FreeDict();
    Mission_FreeOverrideStringHandles();
    const int32_t live = g_memHandleStats.live;
    if (Mission_LoadFile(name)) Mission_ApplyStringLocalization(name);
    Mission_FreeOverrideStringHandles();
    if (g_memHandleStats.live != live) abort();
    Linez_FreeDict();
    return 0;
}
