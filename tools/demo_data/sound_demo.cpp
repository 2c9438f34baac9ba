// The demo's sounds: short tones as WAV files, the front end's sound list and the flight's base
// lists, so the front end clicks and a flight loads its sfx slots.
#include <math.h>

#include <string>
#include <vector>

#include "formats/file_tree.h"
#include "formats/wav_writer.h"

// A quarter-second tone at `hz`, fading out.
static std::vector<uint8_t> tone(double hz, int rate)
{
    std::vector<int16_t> samples((size_t)rate / 4);
    for (size_t i = 0; i < samples.size(); ++i) {
        double fade = 1.0 - (double)i / (double)samples.size();
        samples[i] = (int16_t)(5000.0 * fade * sin(2.0 * M_PI * hz * (double)i / rate));
    }
    return formats::WavPcm16(samples.data(), samples.size(), 1, rate);
}

int WriteSoundDemo(const std::string &root)
{
    int ok = 1;
    struct Sound {
        const char *file;
        double hz;
    } frontend[] = {{"SFX/CLICK.WAV", 880},    {"SFX/SETTING.WAV", 660},   {"SFX/WARNING.WAV", 330},
                    {"SFX/DOOROPEN.WAV", 520}, {"SFX/DOORCLOSE.WAV", 390}, {"SFX/LOGON.WAV", 740}};
    for (const Sound &s : frontend) ok &= formats::WriteFile(root, s.file, tone(s.hz, 22050));
    ok &= formats::WriteText(root, "SFX/SFX.LST",
                             "front-end sounds: file, then name\n"
                             "sfx\\click.wav buttonsound\n"
                             "sfx\\setting.wav settingsound\n"
                             "sfx\\warning.wav warningsound\n"
                             "sfx\\dooropen.wav tourdooropen\n"
                             "sfx\\doorclose.wav tourdoorclose\n"
                             "sfx\\logon.wav logonsound\n");
    // The concourse's voices: the robot's clips and an idle remark.
    for (const char *clip : {"T01MC01", "T01MC07", "T01PA37", "T01PA03"})
        ok &= formats::WriteFile(root, std::string("WAVE/FRONTEND/") + clip + ".WAV", tone(300, 22050));
    // Slots from 4: the laser (4), the hull and shield hits (52, 53) and an explosion (24).
    const char *flight[] = {"laser", "blast", "hit", "boom"};
    for (const char *folder : {"WAVE/FE_HIGH_RES/", "WAVE/FE_LOW_RES/"})
        for (const char *name : flight)
            ok &= formats::WriteFile(root, std::string(folder) + name + ".wav",
                                     tone(folder[8] == 'H' ? 440 : 220, folder[8] == 'H' ? 22050 : 11025));
    std::string blast = "laser 110 2000\n";
    for (int slot = 5; slot < 24; slot++) blast += "laser\n";
    blast += "boom 127 c000\n";
    for (int slot = 25; slot < 52; slot++) blast += "blast\n";
    blast += "hit\nhit\n";
    ok &= formats::WriteText(root, "WAVE/SFXBLASTNEW.LST", blast);
    ok &= formats::WriteText(root, "WAVE/HANGARSFX.LST", "blast\nlaser\n");
    return ok;
}
