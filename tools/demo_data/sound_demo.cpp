// The demo's sounds: synthesised effects (laser, blast, shield hit, explosion, clicks) and short
// tones as WAV files, the front end's sound list and the flight's base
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

// The flight's effects, synthesised: each a shape of pitch, noise and decay over `seconds`.
enum Effect { EFFECT_LASER, EFFECT_BLAST, EFFECT_HIT, EFFECT_BOOM, EFFECT_CLICK };

static std::vector<uint8_t> effect(Effect kind, int rate)
{
    const double seconds = kind == EFFECT_BOOM ? 1.4 : kind == EFFECT_CLICK ? 0.05 : kind == EFFECT_HIT ? 0.35 : 0.3;
    std::vector<int16_t> samples((size_t)(rate * seconds));
    uint32_t noise = 0x1234567;
    double phase = 0, low = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = (double)i / rate, k = t / seconds;
        noise = noise * 1664525u + 1013904223u;
        const double white = (double)(int32_t)noise / 2147483648.0;
        double v = 0;
        switch (kind) {
            case EFFECT_LASER:  // a falling zap
                phase += 2 * M_PI * (1800.0 * (1 - k) + 300.0) / rate;
                v = 0.5 * (sin(phase) > 0 ? 1 : -1) * exp(-5 * k) + 0.2 * sin(phase * 0.5) * (1 - k);
                break;
            case EFFECT_BLAST:  // a short thump of filtered noise
                low += (white - low) * 0.08;
                v = 2.5 * low * exp(-8 * k);
                break;
            case EFFECT_HIT:  // a metallic ring on the shields
                v = 0.5 * (sin(2 * M_PI * 1320 * t) + 0.6 * sin(2 * M_PI * 1790 * t)) * exp(-9 * k) +
                    0.2 * white * exp(-30 * k);
                break;
            case EFFECT_BOOM:  // a rumbling explosion
                low += (white - low) * (0.02 + 0.1 * (1 - k));
                v = 3.0 * low * exp(-3 * k) + 0.3 * sin(2 * M_PI * 45 * t) * exp(-4 * k);
                break;
            case EFFECT_CLICK:
                v = white * exp(-60 * k);
                break;
        }
        v = v > 1 ? 1 : v < -1 ? -1 : v;
        samples[i] = (int16_t)(12000.0 * v);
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
    for (const Sound &s : frontend)
        ok &= formats::WriteFile(root, s.file,
                                 s.hz == 880 || s.hz == 660 ? effect(EFFECT_CLICK, 22050) : tone(s.hz, 22050));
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
    const Effect effects[] = {EFFECT_LASER, EFFECT_BLAST, EFFECT_HIT, EFFECT_BOOM};
    for (const char *folder : {"WAVE/FE_HIGH_RES/", "WAVE/FE_LOW_RES/"})
        for (int e = 0; e < 4; ++e)
            ok &= formats::WriteFile(root, std::string(folder) + flight[e] + ".wav",
                                     effect(effects[e], folder[8] == 'H' ? 22050 : 11025));
    std::string blast = "laser 110 2000\n";
    for (int slot = 5; slot < 24; slot++) blast += "laser\n";
    blast += "boom 127 c000\n";
    for (int slot = 25; slot < 52; slot++) blast += "blast\n";
    blast += "hit\nhit\n";
    ok &= formats::WriteText(root, "WAVE/SFXBLASTNEW.LST", blast);
    ok &= formats::WriteText(root, "WAVE/HANGARSFX.LST", "blast\nlaser\n");
    return ok;
}
