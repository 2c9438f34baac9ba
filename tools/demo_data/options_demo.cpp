#include "options_demo.h"

#include <ctype.h>

#include "formats/file_tree.h"
#include "frontend_pictures.h"

namespace {

// A "picture name compression" line of a list, with the picture written beside it.
std::string picture(const std::string &root, const std::string &folder, const std::string &name,
                    const std::vector<uint8_t> &bmp, int *ok)
{
    std::string path = "FRONTRES/" + folder + "/";
    for (char c : name) path += (char)toupper((unsigned char)c);
    std::string lower_folder;
    for (char c : folder) lower_folder += (char)tolower((unsigned char)c);
    *ok &= formats::WriteFile(root, path + ".BMP", bmp);
    return "frontres\\" + lower_folder + "\\" + name + ".bmp " + name + " 1\r\n";
}

}  // namespace

int OptionsDemo_Write(const std::string &root, std::string *cutscene_pictures, std::string *config_pictures)
{
    int ok = formats::WriteText(root, "credits.txt",
                                "Drakmoor\n"
                                "A Velmora demo\n"
                                "\n"
                                "Design\n"
                                "The Velmora developers\n"
                                "\n"
                                "Programming\n"
                                "Front end and datapad\n"
                                "Flight and combat\n"
                                "\n"
                                "Thanks\n"
                                "Alpha Squadron\n"
                                "Everyone who flies the demo\n");
    // Code, name, description; the first line is no action.
    ok &= formats::WriteText(root, "joystick.txt",
                             "0 None No action\n"
                             "32 Fire Fire the selected weapon\n"
                             "119 Warhead Fire a warhead\n"
                             "116 Target Target the craft ahead\n"
                             "114 Nearest Target the nearest enemy\n"
                             "128 Shields Alt+A: adjust the shields\n"
                             "195 Map F1: the map\n"
                             "261 Beam Ctrl+0: the beam system\n");
    // The cutscene table: movie, picture, title, mission, phase, and the record's end. Their
    // missions are none the demo flies, so no debriefing plays them; the viewer lists each once
    // a pilot's record has reached its mission.
    ok &= formats::WriteText(root, "FRONTRES/CUTSCENE/CUTSCENE.TXT",
                             "// Demo cutscenes\n"
                             "battle1\ncutbattle1\nThe Mule's run\n200\n0\n*\n"
                             "briefroom\ncutbriefing\nTo the briefing room\n201\n0\n*\n"
                             "prologue\ncutprologue\nThe frontier\n202\n1\n*\n");
    std::string &cut = *cutscene_pictures;
    cut += picture(root, "CUTSCENE", "cutintro", Pictures_Panel("INTRODUCTION", 160, 60, 40, 70, 120), &ok);
    cut += picture(root, "CUTSCENE", "cutbattle1", Pictures_Panel("BATTLE ONE", 160, 60, 120, 60, 40), &ok);
    cut += picture(root, "CUTSCENE", "cutbriefing", Pictures_Panel("BRIEFING", 160, 60, 50, 110, 70), &ok);
    cut += picture(root, "CUTSCENE", "cutprologue", Pictures_Panel("PROLOGUE", 160, 60, 100, 60, 120), &ok);
    // The HUD colour preview: a light picture the screen tints.
    *config_pictures += picture(root, "CONFIG", "hud", Pictures_Panel("HUD", 40, 16, 220, 220, 220), &ok);
    return ok;
}
