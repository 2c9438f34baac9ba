// The demo's music: the front end's pieces as short stereo chords in the game's music files
// (Melv sound files in MCMP containers, coded by the program's own music writer).
#include <math.h>

#include <string>
#include <vector>

#include "audio/mxcodec.h"
#include "formats/file_tree.h"

// Two seconds of a fading chord on `root_hz`, the fifth on the right channel.
static std::vector<uint8_t> piece(double root_hz)
{
    enum { RATE = 22050, FRAMES = RATE * 2 };
    std::vector<uint8_t> sound(MX_MELV_HEADER_BYTES + (size_t)FRAMES * 4);
    MxBuildMap(sound.data(), MX_SOUND_MELV, RATE, 16, 2, FRAMES * 4, nullptr);
    uint8_t *samples = sound.data() + MX_MELV_HEADER_BYTES;
    for (int i = 0; i < FRAMES; i++) {
        double t = (double)i / RATE;
        double fade = 1.0 - (double)i / FRAMES;
        int16_t left =
            (int16_t)(6000.0 * fade * (sin(2 * M_PI * root_hz * t) + 0.5 * sin(2 * M_PI * 1.25 * root_hz * t)));
        int16_t right =
            (int16_t)(6000.0 * fade * (sin(2 * M_PI * 1.5 * root_hz * t) + 0.5 * sin(2 * M_PI * root_hz * t)));
        uint8_t *frame = samples + (size_t)i * 4;
        frame[0] = (uint8_t)left, frame[1] = (uint8_t)((uint16_t)left >> 8);
        frame[2] = (uint8_t)right, frame[3] = (uint8_t)((uint16_t)right >> 8);
    }
    std::vector<uint8_t> mcmp(MxMcmpEncodedBound(sound.size()));
    mcmp.resize((size_t)MxEncodeSoundToMcmp(mcmp.data(), mcmp.size(), sound.data(), sound.size()));
    return mcmp;
}

int WriteMusicDemo(const std::string &root)
{
    struct Piece {
        const char *name;
        double hz;
    } pieces[] = {{"FrConcourse", 220}, {"FrFamRoom", 247},  {"FrHangar", 196},
                  {"FrLoseFam", 165},   {"FrLoseSol", 175},  {"FrReadyRoom", 262},
                  {"FrSimulator", 294}, {"FrTechRoom", 330}, {"FrWin", 349}};
    int ok = 1;
    for (const Piece &p : pieces) {
        std::vector<uint8_t> file = piece(p.hz);
        ok &= !file.empty() && formats::WriteFile(root, std::string("music/") + p.name + ".MVC", file);
    }
    return ok;
}
