// The demo's music: the front end's pieces, the flight's states and three sequences as short
// stereo chords in the game's music files (Melv sound files in MCMP containers, coded by the
// program's own music writer). States loop; sequences play once and pass their "_end" marker.
// The flight's states follow the fight: the intro and the wait calm, conflict, challenge,
// confidence and panic driving, each in a key of its own; the ramp leads from the intro into
// the first engagement.
#include <math.h>

#include <string>
#include <vector>

#include "audio/mxcodec.h"
#include "formats/file_tree.h"
#include "formats/melv_writer.h"

// Two seconds of a fading chord on `root_hz`, the fifth on the right channel.
static std::vector<uint8_t> piece(double root_hz, bool loops)
{
    constexpr int32_t RATE = 22050, FRAMES = RATE * 2;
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

// A flight state, two seconds and looping: calm, slow chords over a low drone; combat, a driving
// bass, a pulse of filtered noise and a minor riff; `key` scales every pitch.
static std::vector<uint8_t> state_piece(bool combat, double key = 1.0)
{
    constexpr int32_t RATE = 22050, FRAMES = RATE * 2;
    std::vector<int16_t> samples((size_t)FRAMES * 2);
    const double calm_roots[4] = {146.8, 174.6, 130.8, 164.8},
                 riff[8] = {110, 110, 130.8, 110, 146.8, 130.8, 98, 103.8};
    uint32_t noise = 99;
    double low = 0;
    for (int i = 0; i < FRAMES; i++) {
        const double t = (double)i / RATE, tk = t * key;
        double l, r;
        if (!combat) {
            const double root = calm_roots[(int)(t * 2) % 4], bar = fmod(t * 2, 1.0);
            const double swell = sin(M_PI * bar) * 0.6 + 0.2;
            const double chord = sin(2 * M_PI * root * tk) + 0.6 * sin(2 * M_PI * root * 1.26 * tk) +
                                 0.5 * sin(2 * M_PI * root * 1.5 * tk);
            const double drone = 0.5 * sin(2 * M_PI * 73.4 * tk);
            l = swell * chord * 0.35 + drone * 0.4, r = swell * chord * 0.3 + drone * 0.45;
        } else {
            const double beat = fmod(t * 4, 1.0);  // sixteenths at 60 bars a minute
            const double bass_hz = riff[(int)(t * 2) % 8];
            const double bass = (fmod(tk * bass_hz, 1.0) < 0.5 ? 1 : -1) * exp(-3 * beat) * 0.35;
            noise = noise * 1664525u + 1013904223u;
            low += ((double)(int32_t)noise / 2147483648.0 - low) * 0.3;
            const double hat = low * exp(-25 * beat) * 0.6;
            const double lead = sin(2 * M_PI * bass_hz * 4 * tk) * (fmod(t, 0.5) < 0.25 ? 0.25 : 0.1);
            l = bass + hat + lead * 0.8, r = bass + hat * 0.8 + lead;
        }
        samples[(size_t)i * 2] = (int16_t)(9000.0 * (l > 1 ? 1 : l < -1 ? -1 : l));
        samples[(size_t)i * 2 + 1] = (int16_t)(9000.0 * (r > 1 ? 1 : r < -1 ? -1 : r));
    }
    std::vector<uint8_t> sound = formats::MelvLoop(RATE, 2, samples);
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
                  {"SqHyper1", 392, false},   {"SqFamSm1", 440, false},  {"SqRampSol", 294, false}};
    int ok = 1;
    for (const Piece &p : pieces) {
        std::vector<uint8_t> file = piece(p.hz, p.loops);
        ok &= !file.empty() && formats::WriteFile(root, std::string("music/") + p.name + ".MVC", file);
    }
    const struct {
        const char *name;
        bool combat;
        double key;
    } states[] = {{"StWaitSol", false, 1.0}, {"StIntroSol", false, 0.89}, {"StKragan", true, 1.0},
                  {"StChalSol", true, 0.94}, {"StConfSol", true, 1.12},   {"StPanicSol", true, 1.19}};
    for (const auto &st : states)
        ok &= formats::WriteFile(root, std::string("music/") + st.name + ".MVC", state_piece(st.combat, st.key));
    return ok;
}
