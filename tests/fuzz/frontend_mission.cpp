// Any bytes as the current front-end mission: the load with its two briefing sections, then the
// plain load, each with and without a dictionary, under a battle or a named list file name and a
// player team taken from the last byte; nothing may be written outside the image and the buffers.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/game_text_writer.h"
#include "frontend/frontend_resources.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/linez.h"
#include "gamedata/pilot.h"
#include "rooms/frontend_mission.h"

static void load_dictionary(void)
{
    static const std::string text = formats::DictText({
        {"R020307", "a message text longer than the eighty bytes of a message field, cut to fit it exactly"},
        {"1B2M3_S00", "before"},
        {"S020301", std::string(3000, 's')},
        {"W_T1M1_1", std::string(3000, 'w')},
        {"T1M1_L00", std::string(4000, 'l')},
        {"B020301", std::string(500, 'b')},
        {"T1M1_T1_1", "a title longer than the forty bytes of a title buffer"},
        {"T1M1_F1_1", "a group name longer than twenty bytes"},
    });
    Linez_LoadDictFromMemory(text.data(), text.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::vector<uint8_t> image(FRONTEND_MISSION_BYTES);
    g_frontendMission = image.data();
    const std::string &folder = FuzzGameFolder();
    mkdir((folder + "/missions").c_str(), 0755);
    const bool battle = (size >> 1) & 1;
    const std::string name = battle ? "1b2m3.vyx" : "t1m1.vyx";
    const std::string list = "0\n" + name + "\nFuzzed\n";
    FuzzWriteFile(folder + "/missions/mission.lst", (const uint8_t *)list.data(), list.size());
    FuzzWriteFile(folder + "/missions/" + name, data, size);
    const int32_t team = size ? data[size - 1] % 11 : 0;
    memcpy(g_pilotData.bytes + 38, &team, 4);
    memset(g_pilotData.bytes + 42, 0, 8);  // mode 0, mission id 0
    if (size & 1)
        load_dictionary();
    else
        Linez_FreeDict();
    FrontendMission_LoadForBriefing();
    FrontendMission_LoadFile(("missions\\" + name).c_str());
    Linez_FreeDict();
    return 0;
}
