// Writes a small, valid game-data folder in the game's own formats: the program's demo data
// and the fixture of the end-to-end tests. Every file here is generated, never copied.
//
//   velmora_demo_data [--hangar] <folder>
//     --hangar adds the carrier hangar's own model: with it every single-player flight the game
//     starts in a hangar (the tour's among them) starts in the carrier hangar, and a won or ended
//     mission lands there again. Without it the hangar's props are written but no hangar exists.
//   velmora_demo_data --help
//   velmora_demo_data --remembers-game-data <settings folder>
//     exit 0 when the config.yaml there names a game-data folder (or cannot be read, so the
//     program must decide), 1 when it names none; tools/run.sh passes the demo folder only then.
// Where SDL has a main of its own (Windows), the folder named on the command line comes in
// UTF-8 with all its letters, not in the local code page.
#include <SDL3/SDL_main.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "flight_font_demo.h"
#include "formats/file_tree.h"
#include "formats/flight_resource_writer.h"
#include "formats/mission_writer.h"
#include "formats/wav_writer.h"
#include "frontend_art_demo.h"
#include "game_text_demo.h"
#include "map_icons_demo.h"
#include "platform/config_file.h"
#include "platform/vfs.h"
#include "remaster_2d_demo.h"
#include "setup_room_demo.h"
#include "typeface.h"

int OptDemo_Write(const std::string &root);
int OptDemo_WriteHangarProps(const std::string &root);
int OptDemo_WriteCarrierHangar(const std::string &root);
#include "movie_demo.h"

int WriteShipListDemo(const std::string &root);
int WritePlanDemo(const std::string &root);
std::vector<uint8_t> DemoMission_Escort(int number);
std::vector<uint8_t> DemoMission_Course(void);
std::vector<uint8_t> DemoMission_Station(void);
std::vector<uint8_t> DemoMission_MeleeBuoy(void);
std::vector<uint8_t> DemoMission_MeleeFrontier(void);
int WriteSoundDemo(const std::string &root);
int WriteMusicDemo(const std::string &root);

// The flight's palette: 256 red, green, blue triples; a grey ramp over the first 32 entries, then
// a 6 x 6 x 6 colour cube.
static std::vector<uint8_t> flight_palette(void)
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 256; ++i) {
        int r, g, b;
        if (i < 32) {
            r = g = b = i * 255 / 31;
        } else {
            const int c = (i - 32) % 216;
            r = (c / 36) * 51, g = (c / 6 % 6) * 51, b = (c % 6) * 51;
        }
        rgb.push_back((uint8_t)r), rgb.push_back((uint8_t)g), rgb.push_back((uint8_t)b);
    }
    return rgb;
}

static std::vector<uint8_t> short_tone(void)
{
    const int rate = 22050;
    std::vector<int16_t> samples(rate / 4);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (int16_t)(6000.0 * sin(2.0 * M_PI * 440.0 * (double)i / rate));
    return formats::WavPcm16(samples.data(), samples.size(), 1, rate);
}

// Reads paths.game_data with the program's own configuration reader, so every form the
// program writes or accepts counts.
static int remembers_game_data(const char *settings_folder)
{
    // A file system of its own whose one root is the settings folder.
    KelvoVfs vfs;
    memset(&vfs, 0, sizeof vfs);
    if (!KelvoVfs_SetRoot(&vfs, KELVO_VFS_ROOT_GAME_DATA, settings_folder)) return 1;  // unsure: the program decides
    int remembered = 1;
    if (!KelvoVfs_Exists(&vfs, KELVO_VFS_ROOT_GAME_DATA, "config.yaml")) {
        remembered = 0;
    } else {
        KelvoConfigFile *document = nullptr;
        if (KelvoConfigFile_LoadYaml(&vfs, KELVO_VFS_ROOT_GAME_DATA, "config.yaml", &document)) {
            const KelvoConfigNode *node = KelvoConfigFile_GetNode(document, "paths.game_data");
            remembered = node && KelvoConfigNode_String(node, "x")[0] != 0;
            KelvoConfigFile_Destroy(document);
        }
    }
    KelvoVfs_DeinitInternal(&vfs);
    return remembered;
}

static void usage(FILE *to, const char *program)
{
    fprintf(to,
            "usage: %s [--hangar] <folder>            write the demo game data into the folder; --hangar "
            "adds the carrier hangar the tour's flights then start in\n"
            "       %s --remembers-game-data <folder> exit 0 when the settings there name a game-data "
            "folder, 1 when not\n",
            program, program);
}

int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], "--help") == 0) return usage(stdout, argv[0]), 0;
    if (argc == 3 && strcmp(argv[1], "--remembers-game-data") == 0) return remembers_game_data(argv[2]) ? 0 : 1;
    const int hangar = argc == 3 && strcmp(argv[1], "--hangar") == 0;
    // No folder is named like an option: a mistyped one is refused instead of written into.
    if (argc != 2 + hangar || argv[1 + hangar][0] == '-') {
        usage(stderr, argv[0]);
        return 2;
    }
    const std::string root = argv[1 + hangar];
    for (int style = 0; style < DEMO_TYPEFACE_STYLES; ++style) {
        std::string error;
        if (!DemoTypeface_Load(style, &error)) {
            fprintf(stderr, "velmora_demo_data: %s\n", error.c_str());
            return 1;
        }
    }
    int ok = 1;
    ok &= formats::WriteText(root, "RESDATA.TXT", "");
    // One line for each of object types 1 to 7, the demo's craft, then the course's shuttle (type 50),
    // Botrix (type 209) and the hyperspace buoy (type 210).
    ok &= formats::WriteText(root, "FLIGHTMODELS/SPACECRAFT0.LST",
                             "FlightModels\\DemoFighter.opt\r\nFlightModels\\Corsair.opt\r\nFlightModels\\Mule.opt\r\n"
                             "FlightModels\\Drum.opt\r\nFlightModels\\Bastion.opt\r\nFlightModels\\Marauder.opt\r\n"
                             "FlightModels\\Warden.opt\r\nFlightModels\\Shuttle.opt\r\nFlightModels\\Botrix.opt\r\n"
                             "FlightModels\\Buoy.opt\r\n");
    // One line for each of the rubble models, object types 406 to 417.
    std::string equipment;
    for (int n = 1; n <= 12; ++n)
        equipment += "FlightModels\\Rubble" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".opt\r\n";
    // Then the battle station's pieces, lines 12-21.
    equipment +=
        "FlightModels\\StationTube.opt\r\nFlightModels\\StationAccel.opt\r\nFlightModels\\StationLaser.opt\r\n"
        "FlightModels\\StationFocus.opt\r\nFlightModels\\StationCoreRoom.opt\r\nFlightModels\\StationProp.opt\r\n"
        "FlightModels\\StationBeam.opt\r\nFlightModels\\StationJunction.opt\r\nFlightModels\\StationEnd.opt\r\n"
        "FlightModels\\StationCore.opt\r\n";
    // Then the warheads, lines 22-25: the missile, the torpedo, the heavy rocket and the space bomb.
    equipment +=
        "FlightModels\\Missile.opt\r\nFlightModels\\Torpedo.opt\r\nFlightModels\\Rocket.opt\r\n"
        "FlightModels\\SpaceBomb.opt\r\n";
    ok &= formats::WriteText(root, "FLIGHTMODELS/EQUIPMENT0.LST", equipment);
    ok &= formats::WriteFile(root, "NEWPAL.ACT", flight_palette());
    ok &= formats::WriteFile(root, "MICRO48.FNT", FlightFontDemo_MicroFont(66, 8));
    ok &= formats::WriteFile(root, "MICRO64.FNT", FlightFontDemo_MicroFont(82, 10));
    ok &= formats::WriteFile(root, "RESOURCE/ICONS640.ICO", MapIcons_FlightIconFile());
    ok &= formats::WriteText(root, "MISSIONS/MISSION.LST",
                             "// The demo tour: from id 7, so the concourse shows the tour door\n[Demo tour]\n"
                             "7\ndemo1.vyx\nEscort the Mule\n8\ndemo2.vyx\nThe Mule again\n"
                             "9\n*-demo3.vyx\nLast run of the Mule\n"
                             "// then the battle station's tunnel\n10\n*-station.vyx\nInto the station\n");
    ok &= formats::WriteFile(root, "MISSIONS/STATION.VYX", DemoMission_Station());
    for (int n = 1; n <= 3; ++n)
        ok &= formats::WriteFile(root, "MISSIONS/DEMO" + std::to_string(n) + ".VYX", DemoMission_Escort(n));
    // The tour's mail, by the mission from which each message arrives; and the mission whose
    // completion earns the first battle medal.
    ok &= formats::WriteText(root, "MISSIONS/EMAIL.TXT",
                             "// The demo tour's messages, in order of availability\r\n"
                             "7\r\nFleet Command\r\nWelcome to Alpha Squadron\r\nPilot,\r\n"
                             "Your first duty is to escort the freighter Mule to the jump point.\r\n"
                             "// a comment between body lines is skipped\r\nGood hunting.\r\n*\r\n"
                             "8\r\nMule Captain\r\nThanks\r\n!MULE_THANKS!Thank you.\r\n*\r\n"
                             "9\r\nFleet Command\r\nThe last run\r\nThe Mule flies once more. Keep the raiders off "
                             "her.\r\n*\r\n");
    ok &= formats::WriteText(root, "FRONTRES/MEDALS/MEDALS.TXT", "8\r\n");
    // The melee list: two melees, of formats 17 and 12, and the obstacle course, which is melee
    // mission 66, whose last group the course takes.
    ok &= formats::WriteText(root, "MELEE/MISSION.LST",
                             "// The lobby's melees\n[Demo melee]\n20\nmelee1.vyx\nThe old buoy\n"
                             "21\nmelee2.vyx\nFrontier\n[Demo course]\n66\ncourse1.vyx\nDemo course\n");
    ok &= formats::WriteFile(root, "MELEE/MELEE1.VYX", DemoMission_MeleeBuoy());
    ok &= formats::WriteFile(root, "MELEE/MELEE2.VYX", DemoMission_MeleeFrontier());
    ok &= formats::WriteFile(root, "MELEE/COURSE1.VYX", DemoMission_Course());
    ok &= formats::WriteFile(root, "WAVE/FRONTEND/B1M1/N010101.WAV", short_tone());
    ok &= WriteFrontendArtDemo(root);
    ok &= WriteGameTextDemo(root);
    ok &= OptDemo_Write(root);
    ok &= OptDemo_WriteHangarProps(root);
    if (hangar) ok &= OptDemo_WriteCarrierHangar(root);
    ok &= DemoData_WriteMovies(root);
    ok &= WriteShipListDemo(root);
    ok &= SetupRoomDemo_Write(root);
    ok &= WritePlanDemo(root);
    ok &= WriteSoundDemo(root);
    ok &= WriteMusicDemo(root);
    ok &= Remaster2dDemo_Write(root);
    if (!ok) {
        fprintf(stderr, "could not write the demo data into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
