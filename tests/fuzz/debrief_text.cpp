// Any bytes as the tail of a format-18 mission file: the debriefing and hint texts read from it
// must end inside their 4,096-byte buffers whatever the blocks hold (short files, no NUL, '#'
// last, runs of '$', brackets without partners).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "combat_sim/mission_setup.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/pilot.h"
#include "rooms/mission_debrief.h"

static void check_text(const char *text)
{
    if (memchr(text, 0, DEBRIEF_TEXT_BYTES) == nullptr) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static char text[DEBRIEF_TEXT_BYTES], hints[DEBRIEF_TEXT_BYTES];
    // Straight from the bytes, as one block.
    for (int success = 0; success < 2; success++) {
        MissionDebrief_ReadTextBlock(data, size, success, size ? data[0] : 0, size > 1 ? data[1] : 0, "0b1m1", text,
                                     hints);
        check_text(text);
        check_text(hints);
    }
    // Through the file: the format word, then the bytes as the file's tail.
    const std::string &folder = FuzzGameFolder();
    static bool listed = false;
    if (!listed) {
        std::error_code ec;
        std::filesystem::create_directories(folder + "/missions", ec);
        static const char list[] = "0\n0b1m1.vyx\nFuzz\n";
        FuzzWriteFile(folder + "/missions/mission.lst", (const uint8_t *)list, sizeof list - 1);
        listed = true;
    }
    std::string file("\x12\x00", 2);
    file.append((const char *)data, size);
    FuzzWriteFile(folder + "/missions/0b1m1.vyx", (const uint8_t *)file.data(), file.size());
    memset(&g_pilotData, 0, sizeof g_pilotData);
    MissionSetup_LoadMissionList(0);
    for (int success = 0; success < 2; success++) {
        MissionDebrief_BuildText(text, hints, success);
        check_text(text);
        check_text(hints);
    }
    MissionSetup_FreeMissionList();
    return 0;
}
