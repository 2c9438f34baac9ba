// The demo's music: the front end's pieces, two flight states and two sequences as short stereo
// chords in the game's music files (Melv sound files in MCMP containers, coded by the program's
// own music writer). States loop; sequences play once and pass their "_end" marker.
#include <math.h>

#include <string>
#include <vector>

#include "audio/mxcodec.h"
#include "formats/file_tree.h"
#include "formats/melv_writer.h"

// Two seconds of a fading chord on `root_hz`, the fifth on the right channel.
static std::vector<uint8_t> piece(double root_hz, bool loops)
{
    enum { RATE = 22050, FRAMES = RATE * 2 };
    std::vector<int16_t> samples((size_t)FRAMES * 2);
    for (int i = 0; i < FRAMES; i++) {
        double t = (double)i / RATE;
        double fade = 1.0 - (double)i / FRAMES;
        int16_t left =
            (int16_t)(6000.0 * fade * (sin(2 * M_PI * root_hz * t) + 0.5 * sin(2 * M_PI * 1.25 * root_hz * t)));
        int16_t right =
            (int16_t)(6000.0 * fade * (sin(2 * M_PI * 1.5 * root_hz * t) + 0.5 * sin(2 * M_PI * root_hz * t)));
        samples[(size_t)i * 2] = left, samples[(size_t)i * 2 + 1] = right;
    }
    std::vector<uint8_t> sound = loops ? formats::MelvLoop(RATE, 2, samples) : formats::MelvOnce(RATE, 2, samples);
    std::vector<uint8_t> mcmp(MxMcmpEncodedBound(sound.size()));
    mcmp.resize((size_t)MxEncodeSoundToMcmp(mcmp.data(), mcmp.size(), sound.data(), sound.size()));
    return mcmp;
}

int WriteMusicDemo(const std::string &root)
{
    struct Piece {
        const char *name;
        double hz;
        bool loops;
    } pieces[] = {{"FrConcourse", 220, true}, {"FrFamRoom", 247, true},  {"FrHangar", 196, true},
                  {"FrLoseFam", 165, true},   {"FrLoseSol", 175, true},  {"FrReadyRoom", 262, true},
                  {"FrSimulator", 294, true}, {"FrTechRoom", 330, true}, {"FrWin", 349, true},
                  {"StPanicSol", 185, true},  {"StWaitSol", 208, true},  {"SqHyper1", 392, false},
                  {"SqFamSm1", 440, false}};
    int ok = 1;
    for (const Piece &p : pieces) {
        std::vector<uint8_t> file = piece(p.hz, p.loops);
        ok &= !file.empty() && formats::WriteFile(root, std::string("music/") + p.name + ".MVC", file);
    }
    return ok;
}
