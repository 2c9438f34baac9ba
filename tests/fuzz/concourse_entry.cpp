// Any bytes as the pilot record (the rest zero, the name never empty) through the concourse's
// entry steps and a few of its frames, the robot's and the idle clips, and the flight command
// line; the first byte picks the command-line switches. The tour list holds a family mission, a
// battle mission, a mission with planets and ids whose progress records leave their area.
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "formats/mission_writer.h"
#include "frontend/frontend_resources.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/pilot.h"
#include "host/qor_options.h"
#include "rooms/concourse.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission.h"
#include "rooms/rooms.h"

static void write_mission(const std::string &path, int kind, int planet)
{
    formats::MissionFile m = formats::MissionEmpty(18);
    formats::Put8(m.header, 4 + FM_HEADER_KIND, kind);
    for (int g = 0; g < 3; g++) {
        std::vector<uint8_t> record = formats::MissionGroupRecord(m);
        formats::Put8(record, 107, g == 2 ? 183 : 1);
        formats::Put8(record, 125, g == 0);
        formats::Put32(record, 3602, planet);
        m.groups.push_back(record);
    }
    const std::vector<uint8_t> bytes = formats::MissionBytes(m);
    FuzzWriteFile(path, bytes.data(), bytes.size());
}

static void write_tour(void)
{
    const std::string folder = FuzzGameFolder() + "/missions";
    mkdir(folder.c_str(), 0755);
    const std::string list =
        "[Tour]\n-4\nneg.vyx\nNegative\n600\nfar.vyx\nFar\n3\nfam3.vyx\nFamily\n51\n1b2m5.vyx\nBattle\n"
        "9\nt1m9.vyx\nPlanets\n2147483647\nbig.vyx\nLast\n";
    FuzzWriteFile(folder + "/mission.lst", (const uint8_t *)list.data(), list.size());
    write_mission(folder + "/fam3.vyx", 7, 0);
    write_mission(folder + "/1b2m5.vyx", 7, 12);
    write_mission(folder + "/t1m9.vyx", 0, 55);
    write_mission(folder + "/big.vyx", 0, 60);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::vector<uint8_t> image(FRONTEND_MISSION_BYTES);
    static int written = 0;
    if (!written) write_tour();
    written = 1;
    g_frontendMission = image.data();
    memset(&g_pilotData, 0, sizeof g_pilotData);
    const uint8_t switches = size ? data[0] : 0;
    if (size > 1) memcpy(g_pilotData.bytes, data + 1, size - 1 < PILOT_RECORD_BYTES ? size - 1 : PILOT_RECORD_BYTES);
    if (!g_pilotData.bytes[0]) g_pilotData.bytes[0] = 'P';
    g_optSkipIntro = switches & 1;
    g_optIsHost = (switches >> 1) & 1;
    g_optIsClient = (switches >> 2) & 1;
    g_frontendFamilyHasNewEmail = (switches >> 3) & 1;
    for (int32_t f = 0; f < 4; f++) Concourse_Update(f);
    Concourse_LoadTavrenVoiceClip();
    Concourse_PlayIdleVoice(0);
    char line[FLIGHT_COMMAND_LINE_BYTES];
    FrontendFlight_BuildCommandLine(line, sizeof line);
    Concourse_Exit(0);
    g_optSkipIntro = g_optIsHost = g_optIsClient = 0;
    g_frontendMissionLoaded = 0;
    return 0;
}
