// Any bytes as a "mission.lst" and a mission file's tail: the first two bytes are the list's
// length, the list follows (with an entry naming the mission file after it) and the rest is the
// mission file. The list is read, then the selected mission's description and written briefing,
// with and without a dictionary; every entry's texts and both texts end inside their buffers.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "combat_sim/mission_setup.h"
#include "formats/game_text_writer.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/linez.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"

static void set_up_once(void)
{
    static bool done = false;
    if (done) return;
    done = true;
    const std::string &folder = FuzzGameFolder();
    mkdir((folder + "/missions").c_str(), 0755);
    std::string strings;
    for (int i = 0; i < 1200; i++) strings += "text " + std::to_string(i) + "\n";
    FrontendString_ParseTable("strings.txt", strings.data(), strings.size());
}

static void check_text(const char *text)
{
    if (!memchr(text, 0, MISSION_DESC_TEXT_BYTES) || text[MISSION_DESC_TEXT_BYTES - 1]) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static char text[MISSION_DESC_TEXT_BYTES];
    set_up_once();
    if (size < 3) return 0;
    const int with_dictionary = data[0] & 0x80;
    size_t list = (size_t)(data[0] & 0x7F) | (size_t)data[1] << 7;
    data += 2, size -= 2;
    if (list > size) list = size;
    const std::string &folder = FuzzGameFolder();
    std::string list_text((const char *)data, list);
    list_text += "\n77\n1b2m3.vyx\nThe mission\n";
    FuzzWriteFile(folder + "/missions/mission.lst", (const uint8_t *)list_text.data(), list_text.size());
    FuzzWriteFile(folder + "/missions/1b2m3.vyx", data + list, size - list);
    Linez_FreeDict();
    if (with_dictionary) {
        static const std::string dict =
            formats::DictText({{"1B2M3_S00", "a [dictionary] text"}, {"S020301", "[first"}, {"S020302", "second]"}});
        Linez_LoadDictFromMemory(dict.data(), dict.size());
    }
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, 0);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS, 77);
    for (int32_t id = 0; id < 300; id += 7) Pilot_SetInt(&g_pilotData, MISSION_LIST_COMPLETED_OFFSET + 48 * id, id & 1);
    MissionSetup_LoadMissionList(0);
    if (g_missionCount < 0 || (g_missionCount > 0) != (g_missionList != nullptr)) abort();
    for (int32_t i = 0; i < g_missionCount; i++) {
        const MissionListEntry &e = g_missionList[i];
        if (!memchr(e.fileName, 0, sizeof e.fileName) || !memchr(e.title, 0, sizeof e.title) ||
            !memchr(e.section, 0, sizeof e.section) || (e.locked != 0 && e.locked != 1))
            abort();
    }
    MissionSetup_LoadMissionDescText(text);
    check_text(text);
    MissionSetup_BuildBriefingText(text);
    check_text(text);
    // The same tail as the selected mission's file under another list entry's name.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS, g_missionCount ? g_missionList[0].missionId : 0);
    MissionSetup_BuildBriefingText(text);
    check_text(text);
    MissionSetup_LoadMissionList(-1);
    Linez_FreeDict();
    return 0;
}
