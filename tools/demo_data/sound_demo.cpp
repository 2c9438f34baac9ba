// The demo's sounds: synthesised effects as WAV files, the front end's sound list and the
// flight's base lists. Every sfx slot the flight plays from its blast list (slots 4 to 138)
// has a sound of its kind: weapons, explosions, hits, warnings and tones, and the loops of the
// engine, beams, countermeasures and tractors, which repeat without a seam. The battle station's
// list (slots 161 to 171) gives its machines, its beam and its destruction their sounds.
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "formats/file_tree.h"
#include "formats/wav_writer.h"

namespace {

// A quarter-second tone at `hz`, fading out.
std::vector<uint8_t> tone(double hz, int rate)
{
    std::vector<int16_t> samples((size_t)rate / 4);
    for (size_t i = 0; i < samples.size(); ++i) {
        double fade = 1.0 - (double)i / (double)samples.size();
        samples[i] = (int16_t)(5000.0 * fade * sin(2.0 * M_PI * hz * (double)i / rate));
    }
    return formats::WavPcm16(samples.data(), samples.size(), 1, rate);
}

enum Effect {
    EFFECT_LASER,       // a falling zap; `pitch` scales it
    EFFECT_ION,         // a buzzing, wavering crackle
    EFFECT_WARHEAD,     // a launch: a rising hiss and a thump
    EFFECT_BLAST,       // a short thump of filtered noise
    EFFECT_BOOM,        // a rumbling explosion; `pitch` below 1 makes it bigger
    EFFECT_SHIELD_HIT,  // a metallic ring on the shields
    EFFECT_HULL_HIT,    // a dull crunch on the hull
    EFFECT_BUMP,        // a knock of a collision
    EFFECT_BEEP,        // `count` short beeps at `pitch` kHz
    EFFECT_CLICK,
    EFFECT_CHIME,         // two soft tones rising
    EFFECT_WHOOSH,        // a passing craft: noise swelling and falling
    EFFECT_HYPER,         // the jump: a long rising sweep
    EFFECT_SERVO,         // a panel sliding: a whirring glide
    EFFECT_CLANG,         // a heavy metal clang ringing out; `pitch` below 1 makes it heavier
    EFFECT_RUSH,          // a rush of air that swells and falls as it brakes
    EFFECT_GROAN,         // a huge mass tearing loose: a falling groan over a rumble
    EFFECT_BEAM_HUM,      // a great beam: a buzzing hum that swells, holds and dies
    EFFECT_ENGINE_LOOP,   // a hum with its harmonics and a little roar; `pitch` sets the note
    EFFECT_HUM_LOOP,      // a steady electric hum
    EFFECT_HISS_LOOP,     // a soft hiss
    EFFECT_ALARM_LOOP,    // a two-tone alarm; `count` 2 pulses it faster
    EFFECT_REACTOR_LOOP,  // a deep throbbing drone over a rumble
    EFFECT_ACCEL_LOOP,    // an electric buzz that flutters
};

struct Sound {
    Effect kind;
    double pitch;
    int count;
};

double seconds_of(const Sound &s)
{
    switch (s.kind) {
        case EFFECT_BOOM:
            return 1.0 / s.pitch + 0.4;
        case EFFECT_CLICK:
            return 0.05;
        case EFFECT_BEEP:
            return 0.12 * s.count;
        case EFFECT_WARHEAD:
        case EFFECT_WHOOSH:
            return 0.9;
        case EFFECT_HYPER:
            return 1.6;
        case EFFECT_SERVO:
            return 0.35;
        case EFFECT_CHIME:
            return 0.4;
        case EFFECT_CLANG:
            return 0.8 / s.pitch;
        case EFFECT_RUSH:
            return 1.3;
        case EFFECT_GROAN:
            return 2.6;
        case EFFECT_BEAM_HUM:
            return 1.8;
        case EFFECT_REACTOR_LOOP:
        case EFFECT_ACCEL_LOOP:
        case EFFECT_ENGINE_LOOP:
        case EFFECT_HUM_LOOP:
        case EFFECT_HISS_LOOP:
        case EFFECT_ALARM_LOOP:
            return 1.0;
        default:
            return 0.35;
    }
}

int is_loop(Effect kind) { return kind >= EFFECT_ENGINE_LOOP; }

struct Noise {
    uint32_t state = 0x1234567;
    double white()
    {
        state = state * 1664525u + 1013904223u;
        return (double)(int32_t)state / 2147483648.0;
    }
};

// The value of the sound at sample i of n (t seconds in, k = i / n).
double sample(const Sound &s, double t, double k, Noise &noise, double *phase, double *low, double *low2)
{
    const double white = noise.white();
    switch (s.kind) {
        case EFFECT_LASER:
            *phase += 2 * M_PI * (1800.0 * (1 - k) + 300.0) * s.pitch / 22050.0;
            return 0.5 * (sin(*phase) > 0 ? 1 : -1) * exp(-5 * k) + 0.2 * sin(*phase * 0.5) * (1 - k);
        case EFFECT_ION:
            *phase += 2 * M_PI * (220.0 + 60 * sin(2 * M_PI * 23 * t)) / 22050.0;
            return (0.45 * (fmod(*phase, 2 * M_PI) / M_PI - 1) + 0.35 * white * (sin(2 * M_PI * 90 * t) > 0.3)) *
                   exp(-3.5 * k);
        case EFFECT_WARHEAD:
            *low += (white - *low) * (0.05 + 0.25 * k);
            return 1.6 * *low * sin(M_PI * k) + 0.6 * sin(2 * M_PI * 60 * t) * exp(-25 * k);
        case EFFECT_BLAST:
            *low += (white - *low) * 0.08;
            return 2.5 * *low * exp(-8 * k);
        case EFFECT_BOOM:
            *low += (white - *low) * (0.02 + 0.1 * (1 - k)) * s.pitch;
            return 3.0 * *low * exp(-3 * k) + 0.35 * sin(2 * M_PI * 45 * s.pitch * t) * exp(-4 * k);
        case EFFECT_SHIELD_HIT:
            return 0.5 * (sin(2 * M_PI * 1320 * t) + 0.6 * sin(2 * M_PI * 1790 * t)) * exp(-9 * k) +
                   0.2 * white * exp(-30 * k);
        case EFFECT_HULL_HIT:
            *low += (white - *low) * 0.2;
            return 1.8 * *low * exp(-10 * k) + 0.5 * sin(2 * M_PI * 140 * t) * exp(-12 * k);
        case EFFECT_BUMP:
            return 0.9 * sin(2 * M_PI * (90 - 40 * k) * t) * exp(-14 * k) + 0.2 * white * exp(-40 * k);
        case EFFECT_BEEP: {
            const double slice = fmod(k * s.count, 1.0);
            return slice < 0.6 ? 0.45 * sin(2 * M_PI * 1000 * s.pitch * t) : 0;
        }
        case EFFECT_CLICK:
            return white * exp(-60 * k);
        case EFFECT_CHIME:
            return 0.4 * sin(2 * M_PI * (k < 0.4 ? 880 : 1320) * t) * exp(-4 * fmod(k, 0.4));
        case EFFECT_WHOOSH:
            *low += (white - *low) * (0.03 + 0.2 * sin(M_PI * k));
            return 2.2 * *low * sin(M_PI * k) * sin(M_PI * k);
        case EFFECT_HYPER:
            *phase += 2 * M_PI * (80 + 900 * k * k) / 22050.0;
            return 0.5 * sin(*phase) * sin(M_PI * k) + 0.15 * white * k;
        case EFFECT_SERVO:
            *phase += 2 * M_PI * (300 + 200 * sin(M_PI * k)) / 22050.0;
            return 0.3 * (sin(*phase) + 0.4 * sin(3 * *phase)) * sin(M_PI * k);
        case EFFECT_ENGINE_LOOP: {
            // Whole cycles in the loop's second, so it repeats without a seam.
            const double f = 40 * s.pitch;
            *low += (white - *low) * 0.05;
            return 0.45 * sin(2 * M_PI * f * t) + 0.25 * sin(2 * M_PI * 2 * f * t) + 0.12 * sin(2 * M_PI * 3 * f * t) +
                   0.6 * *low;
        }
        case EFFECT_HUM_LOOP:
            return 0.35 * sin(2 * M_PI * 120 * s.pitch * t) + 0.2 * sin(2 * M_PI * 360 * s.pitch * t) +
                   0.1 * sin(2 * M_PI * 60 * t);
        case EFFECT_HISS_LOOP:
            *low2 += (white - *low2) * 0.3;
            return 0.4 * (white - *low2);
        case EFFECT_ALARM_LOOP: {
            const double slice = fmod(k * 2 * s.count, 1.0);
            return 0.35 * sin(2 * M_PI * (slice < 0.5 ? 660 : 880) * t);
        }
        case EFFECT_CLANG: {
            // Partials of a struck plate, not a chord: they beat and ring out at their own rates.
            const double f = 220 * s.pitch;
            const double ring =
                0.3 * sin(2 * M_PI * f * t) * exp(-3 * k) + 0.25 * sin(2 * M_PI * 2.76 * f * t) * exp(-5 * k) +
                0.18 * sin(2 * M_PI * 5.4 * f * t) * exp(-8 * k) + 0.12 * sin(2 * M_PI * 8.93 * f * t) * exp(-12 * k);
            *low += (white - *low) * 0.3;
            return ring + 1.5 * *low * exp(-40 * k);
        }
        case EFFECT_RUSH:
            // The noise darkens as the craft slows.
            *low += (white - *low) * (0.25 * (1 - k) + 0.02);
            return 2.4 * *low * sin(M_PI * sqrt(k)) * (1 - k * 0.5);
        case EFFECT_GROAN:
            *phase += 2 * M_PI * (70 - 45 * k) / 22050.0;
            *low += (white - *low) * 0.03;
            return (0.35 * (fmod(*phase, 2 * M_PI) / M_PI - 1) + 0.2 * sin(*phase * 3.1)) * sin(M_PI * k) +
                   2.5 * *low * exp(-1.5 * k);
        case EFFECT_BEAM_HUM: {
            const double swell = k < 0.15 ? k / 0.15 : k > 0.8 ? (1 - k) / 0.2 : 1.0;
            const double buzz = 0.3 * (fmod(t * 100, 1.0) - 0.5) + 0.25 * sin(2 * M_PI * 300 * t) +
                                0.15 * sin(2 * M_PI * 500 * t + sin(2 * M_PI * 7 * t));
            return swell * (buzz + 0.12 * white * (sin(2 * M_PI * 31 * t) > 0.7));
        }
        case EFFECT_REACTOR_LOOP: {
            // Notes on multiples of 20 Hz and a throb of two cycles in the loop's 0.9 s: whole cycles.
            const double throb = 0.75 + 0.25 * sin(2 * M_PI * (2 / 0.9) * t);
            *low += (white - *low) * 0.02;
            return throb *
                       (0.4 * sin(2 * M_PI * 40 * t) + 0.25 * sin(2 * M_PI * 80 * t) + 0.1 * sin(2 * M_PI * 120 * t)) +
                   1.5 * *low;
        }
        case EFFECT_ACCEL_LOOP: {
            const double flutter = 0.8 + 0.2 * sin(2 * M_PI * 20 * t);
            return flutter * (0.25 * (fmod(t * 100, 1.0) - 0.5) + 0.25 * sin(2 * M_PI * 300 * t) +
                              0.12 * sin(2 * M_PI * 500 * t));
        }
    }
    return 0;
}

std::vector<uint8_t> render(const Sound &s, int rate)
{
    const double seconds = seconds_of(s);
    const size_t n = (size_t)(rate * seconds);
    std::vector<double> v(n);
    Noise noise;
    double phase = 0, low = 0, low2 = 0;
    // The synthesis runs at 22,050 steps a second whatever the file's rate, so both folders sound
    // alike; the lower rate takes every second step.
    const int step = rate >= 22050 ? 1 : 2;
    for (size_t i = 0, j = 0; i < n; ++i) {
        double x = 0;
        for (int s2 = 0; s2 < step; ++s2, ++j)
            x = sample(s, (double)j / 22050.0, (double)i / (double)n, noise, &phase, &low, &low2);
        v[i] = x;
    }
    if (is_loop(s.kind)) {
        // A loop keeps 0.9 s, in which its notes (multiples of 20 Hz) make whole cycles; its
        // noise crossfades into the start over the tenth cut off, so it repeats without a seam.
        const size_t fade = n / 10;
        for (size_t i = 0; i < fade; ++i) {
            const double w = (double)i / (double)fade;
            v[i] = v[i] * w + v[n - fade + i] * (1 - w);
        }
        v.resize(n - fade);
    }
    std::vector<int16_t> samples(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const double x = v[i] > 1 ? 1 : v[i] < -1 ? -1 : v[i];
        samples[i] = (int16_t)(12000.0 * x);
    }
    return formats::WavPcm16(samples.data(), samples.size(), 1, rate);
}

// The blast list's sounds by name; several slots may share one.
struct Named {
    const char *name;
    Sound sound;
};

const Named k_sounds[] = {
    {"laser", {EFFECT_LASER, 1.0, 0}},
    {"lasergrn", {EFFECT_LASER, 1.25, 0}},
    {"laserhvy", {EFFECT_LASER, 0.7, 0}},
    {"turbo", {EFFECT_LASER, 0.45, 0}},
    {"ion", {EFFECT_ION, 1, 0}},
    {"warhead", {EFFECT_WARHEAD, 1, 0}},
    {"chaff", {EFFECT_HISS_LOOP, 1, 0}},
    {"boom", {EFFECT_BOOM, 0.7, 0}},
    {"smallboom", {EFFECT_BOOM, 1.6, 0}},
    {"pop", {EFFECT_BOOM, 3.0, 0}},
    {"blast", {EFFECT_BLAST, 1, 0}},
    {"hit", {EFFECT_SHIELD_HIT, 1, 0}},
    {"hullhit", {EFFECT_HULL_HIT, 1, 0}},
    {"bump", {EFFECT_BUMP, 1, 0}},
    {"beep", {EFFECT_BEEP, 1.2, 1}},
    {"beep2", {EFFECT_BEEP, 0.8, 2}},
    {"warnbeep", {EFFECT_BEEP, 1.6, 3}},
    {"click", {EFFECT_CLICK, 1, 0}},
    {"chime", {EFFECT_CHIME, 1, 0}},
    {"lockwarn", {EFFECT_ALARM_LOOP, 1, 1}},
    {"lockalarm", {EFFECT_ALARM_LOOP, 1, 2}},
    {"seek", {EFFECT_BEEP, 2.0, 1}},
    {"locktone", {EFFECT_HUM_LOOP, 9, 0}},
    {"ready", {EFFECT_CHIME, 1, 0}},
    {"beam", {EFFECT_HUM_LOOP, 2, 0}},
    {"crackle", {EFFECT_HISS_LOOP, 1, 0}},
    {"engine1", {EFFECT_ENGINE_LOOP, 1, 0}},
    {"engine2", {EFFECT_ENGINE_LOOP, 1.5, 0}},
    {"engine3", {EFFECT_ENGINE_LOOP, 0.5, 0}},
    {"engine4", {EFFECT_ENGINE_LOOP, 2, 0}},
    {"flyby", {EFFECT_WHOOSH, 1, 0}},
    {"tractor", {EFFECT_HUM_LOOP, 1, 0}},
    {"hyper", {EFFECT_HYPER, 1, 0}},
};

// The battle station's list, slots 161 to 171 in order: the accelerator's clang as it catches a
// craft and the exit chamber's rush as it brakes one; 163, which the station does not play, takes
// the clang; the core room's drone (which the shock wave's roar takes over) and the accelerator's
// hum, both loops; the destruction's three explosions; the core's hull taking a warhead, its fall;
// the laser chamber's beam.
const Named k_station[] = {
    {"thcatch", {EFFECT_CLANG, 1.0, 0}},    {"thbrake", {EFFECT_RUSH, 1, 0}},
    {"thcatch", {EFFECT_CLANG, 1.0, 0}},    {"thcore", {EFFECT_REACTOR_LOOP, 1, 0}},
    {"thaccel", {EFFECT_ACCEL_LOOP, 1, 0}}, {"thboom1", {EFFECT_BOOM, 0.45, 0}},
    {"thboom2", {EFFECT_BOOM, 0.55, 0}},    {"thboom3", {EFFECT_BOOM, 0.7, 0}},
    {"thcorehit", {EFFECT_CLANG, 0.55, 0}}, {"thcorefall", {EFFECT_GROAN, 1, 0}},
    {"thbeam", {EFFECT_BEAM_HUM, 1, 0}},
};

// The obstacle course's list, slots 172 to 195 in order, then its voices: Botrix's four
// chirps; the compactor's four random clanks, its start, its two strokes and its release, the
// crash of a caught craft and its running drone (a loop); the machinery's clang, the burn of the
// smelting lasers, a falling block, the finish, the centrifuge's whoosh, a block's knock, the
// course's alarm, the delivery and a spare beep. Slots 196 to 225 are the course voices.
const Named k_yard[] = {
    {"ydbot1", {EFFECT_BEEP, 1.6, 1}},    {"ydbot2", {EFFECT_BEEP, 1.9, 2}},     {"ydbot3", {EFFECT_BEEP, 1.3, 2}},
    {"ydbot4", {EFFECT_BEEP, 2.2, 1}},    {"ydclank1", {EFFECT_CLANG, 1.4, 0}},  {"ydclank2", {EFFECT_CLANG, 1.2, 0}},
    {"ydclank3", {EFFECT_CLANG, 1.0, 0}}, {"ydclank4", {EFFECT_CLANG, 0.9, 0}},  {"ydstart", {EFFECT_SERVO, 0.7, 0}},
    {"ydstroke", {EFFECT_CLANG, 0.6, 0}}, {"ydstroke2", {EFFECT_CLANG, 0.5, 0}}, {"ydopen", {EFFECT_SERVO, 1.2, 0}},
    {"ydcrush", {EFFECT_GROAN, 1.4, 0}},  {"ydcrash", {EFFECT_BOOM, 1.2, 0}},    {"yddrone", {EFFECT_HUM_LOOP, 1, 0}},
    {"ydclang", {EFFECT_CLANG, 0.8, 0}},  {"ydburn", {EFFECT_HULL_HIT, 1, 0}},   {"ydfall", {EFFECT_BUMP, 0.8, 0}},
    {"ydfinish", {EFFECT_CHIME, 1, 0}},   {"ydspin", {EFFECT_WHOOSH, 1, 0}},     {"ydknock", {EFFECT_BUMP, 1.2, 0}},
    {"ydalarm", {EFFECT_BEEP, 0.6, 3}},   {"yddeliver", {EFFECT_CHIME, 1.3, 0}}, {"ydbeep", {EFFECT_BEEP, 1.0, 1}},
};
// The hangar's list after its first two lines (the launch's blast at 139, a laser at 140), slots
// 141 to 160 in order: the arm's short swing; the walking robots' four steps; the traffic
// craft's turn, its lift (a loop while it rises), its landing on the pad and its start; the
// traffic craft's engine (a loop); then the ten ambient noises the hangar plays at random.
const Named k_hangar[] = {
    {"hgswing", {EFFECT_SERVO, 1.3, 0}},        {"hgstep1", {EFFECT_BUMP, 1.6, 0}}, {"hgstep2", {EFFECT_BUMP, 1.5, 0}},
    {"hgstep3", {EFFECT_BUMP, 1.7, 0}},         {"hgstep4", {EFFECT_BUMP, 1.4, 0}}, {"hgturn", {EFFECT_SERVO, 0.8, 0}},
    {"hglift", {EFFECT_HUM_LOOP, 1, 0}},        {"hgland", {EFFECT_CLANG, 0.7, 0}}, {"hgstart", {EFFECT_WHOOSH, 1, 0}},
    {"hgengine", {EFFECT_ENGINE_LOOP, 1.2, 0}}, {"hgamb1", {EFFECT_CLANG, 1.5, 0}}, {"hgamb2", {EFFECT_SERVO, 0.9, 0}},
    {"hgamb3", {EFFECT_BEEP, 0.9, 2}},          {"hgamb4", {EFFECT_CLANG, 1.1, 0}}, {"hgamb5", {EFFECT_RUSH, 1.2, 0}},
    {"hgamb6", {EFFECT_BUMP, 0.9, 0}},          {"hgamb7", {EFFECT_SERVO, 1.6, 0}}, {"hgamb8", {EFFECT_CHIME, 0.8, 0}},
    {"hgamb9", {EFFECT_CLICK, 1, 0}},           {"hgamb10", {EFFECT_BEEP, 1.4, 1}},
};
static_assert(sizeof k_hangar / sizeof k_hangar[0] == 20, "the hangar's slots 141-160");

enum { YARD_FIRST_SLOT = 172, YARD_VOICES_FROM = 196, YARD_LAST_SLOT = 225, HANGAR_VOICES = 28 };
// The officer's list runs past the last line the flight has the officer speak (177, the
// reinforcements' answer); a wingman's is one voice block.
enum { OFFICER_LINES = 180, WINGMAN_LINES = 196 };
static_assert(sizeof k_yard / sizeof k_yard[0] == YARD_VOICES_FROM - YARD_FIRST_SLOT, "the course's effect slots");

// Slot 4 + i of the blast list. The flight plays: 4-20 weapons by projectile type, 22 the
// countermeasure loop, 24 the big explosion, 25-33 small ones, 34 a burst, 40-49 hits and
// bumps, 50-51 random-pitched blasts, 52-57 shield and hull hits, 59-78 the cockpit's beeps,
// warnings and tones, 79-88 beam loops, 90-93 effect loops, 94-100 engine loops, 101-112
// fly-bys, 113-114 tractor loops, 116 the hyperspace jump, 119-138 cockpit and radio sounds.
std::string slot_sound(int slot)
{
    if (slot >= 4 && slot <= 7) return slot == 5 ? "lasergrn" : "laser";
    if (slot == 8 || slot == 9) return "laserhvy";
    if (slot == 10 || slot == 11) return "warhead";
    if (slot == 12 || slot == 13) return "ion";
    if (slot >= 14 && slot <= 19) return slot % 2 ? "laserhvy" : "lasergrn";
    if (slot == 20) return "turbo";
    if (slot == 22) return "chaff";
    if (slot == 24) return "boom 127 c000";
    if (slot >= 25 && slot <= 33) return "smallboom";
    if (slot == 34) return "pop";
    if (slot >= 35 && slot <= 39) return "smallboom";
    if (slot >= 40 && slot <= 44) return "hullhit";
    if (slot >= 45 && slot <= 47) return "bump";
    if (slot == 48 || slot == 49) return "hullhit";
    if (slot == 50 || slot == 51) return "blast";
    if (slot == 52 || slot == 53) return "hit";
    if (slot >= 54 && slot <= 57) return "hullhit";
    if (slot == 61 || slot == 62) return "warnbeep";
    if (slot == 63) return "lockwarn";
    if (slot == 64) return "lockalarm";
    if (slot == 66 || slot == 67) return "click";
    if (slot == 76) return "seek";
    if (slot == 77) return "locktone";
    if (slot == 78) return "ready";
    if (slot >= 59 && slot <= 75) return slot % 3 ? "beep" : "beep2";
    if (slot >= 79 && slot <= 89) return "beam";
    if (slot >= 90 && slot <= 93) return "crackle";
    if (slot >= 94 && slot <= 100) {
        static const char *const engines[7] = {"engine1", "engine2", "engine3", "engine4",
                                               "engine2", "engine3", "engine1"};
        return engines[slot - 94];
    }
    if (slot >= 101 && slot <= 112) return "flyby";
    if (slot == 113 || slot == 114) return "tractor";
    if (slot == 116) return "hyper";
    if (slot == 126 || slot == 127) return "chime";
    if (slot == 121 || slot == 122 || slot == 128 || slot == 133) return "beep2";
    return "beep";
}

// The front end's sounds: the buttons, the side bars, the launch, the map's messages and the
// briefing's typed labels.
const Named k_frontend[] = {
    {"panelarm", {EFFECT_SERVO, 1, 0}},  {"jewelsound", {EFFECT_CHIME, 1, 0}}, {"flysound", {EFFECT_WARHEAD, 1, 0}},
    {"message4", {EFFECT_BEEP, 1.4, 2}}, {"sfxtext", {EFFECT_CLICK, 1, 0}},    {"podopen", {EFFECT_SERVO, 0.6, 0}},
};

}  // namespace

int WriteSoundDemo(const std::string &root)
{
    int ok = 1;
    struct Tone {
        const char *file;
        double hz;
    } frontend[] = {{"SFX/CLICK.WAV", 880},   {"SFX/SETTING.WAV", 660},  {"SFX/CONFIG.WAV", 990},
                    {"SFX/WARNING.WAV", 330}, {"SFX/DOOROPEN.WAV", 520}, {"SFX/DOORCLOSE.WAV", 390},
                    {"SFX/LOGON.WAV", 740}};
    for (const Tone &s : frontend)
        ok &= formats::WriteFile(
            root, s.file,
            s.hz == 880 || s.hz == 660 || s.hz == 990 ? render({EFFECT_CLICK, 1, 0}, 22050) : tone(s.hz, 22050));
    std::string list =
        "front-end sounds: file, then name\n"
        "sfx\\click.wav buttonsound\n"
        "sfx\\setting.wav settingsound\n"
        "sfx\\config.wav configsound\n"
        "sfx\\warning.wav warningsound\n"
        "sfx\\dooropen.wav tourdooropen\n"
        "sfx\\doorclose.wav tourdoorclose\n"
        "sfx\\logon.wav logonsound\n";
    for (const Named &s : k_frontend) {
        std::string file = "SFX/";
        for (const char *c = s.name; *c; ++c) file += (char)(*c >= 'a' && *c <= 'z' ? *c - 32 : *c);
        ok &= formats::WriteFile(root, file + ".WAV", render(s.sound, 22050));
        list +=
            std::string("sfx\\") + s.name + ".wav " + (s.name == std::string("sfxtext") ? "sfxText" : s.name) + "\n";
    }
    ok &= formats::WriteText(root, "SFX/SFX.LST", list);
    // The concourse's voices: the robot's clips and every idle remark the concourse picks from
    // (T01PA01-08, 11-19, 28-37).
    for (const char *clip : {"T01MC01", "T01MC07"})
        ok &= formats::WriteFile(root, std::string("WAVE/FRONTEND/") + clip + ".WAV", tone(300, 22050));
    // The family room robot's remarks: on entering (the narrator's comment, the award notices)
    // and the later one (new mail in the first family missions, else the idle three).
    for (const char *clip : {"N01MC04", "N01MC05", "N01MC06", "N01MC07", "N01MC08", "N01MC09", "N01MC10", "N01MC11",
                             "T01MC02", "T01MC03", "T01MC04", "T01MC05"})
        ok &= formats::WriteFile(root, std::string("WAVE/FRONTEND/") + clip + ".WAV", tone(360, 22050));
    for (int n = 1; n <= 37; n++) {
        if ((n > 8 && n < 11) || (n > 19 && n < 28)) continue;
        char clip[32];
        snprintf(clip, sizeof clip, "WAVE/FRONTEND/T01PA%02d.WAV", n);
        ok &= formats::WriteFile(root, clip, tone(300, 22050));
    }
    // The flight's effects in both folders, the engines at the 11,025 Hz their loops are played
    // around.
    for (const char *folder : {"WAVE/FE_HIGH_RES/", "WAVE/FE_LOW_RES/"}) {
        for (const Named &s : k_sounds) {
            const int rate = folder[8] == 'H' && s.sound.kind != EFFECT_ENGINE_LOOP ? 22050 : 11025;
            ok &= formats::WriteFile(root, std::string(folder) + s.name + ".wav", render(s.sound, rate));
        }
        for (const Named &s : k_station)
            ok &= formats::WriteFile(root, std::string(folder) + s.name + ".wav",
                                     render(s.sound, folder[8] == 'H' ? 22050 : 11025));
    }
    std::string blast = "laser 110 2000\n";
    for (int slot = 5; slot <= 138; slot++) blast += slot_sound(slot) + "\n";
    ok &= formats::WriteText(root, "WAVE/SFXBLASTNEW.LST", blast);
    std::string hangar = "blast\nlaser\n";
    for (const char *folder : {"WAVE/FE_HIGH_RES/", "WAVE/FE_LOW_RES/"})
        for (const Named &s : k_hangar)
            ok &= formats::WriteFile(
                root, std::string(folder) + s.name + ".wav",
                render(s.sound, folder[8] == 'H' && s.sound.kind != EFFECT_ENGINE_LOOP ? 22050 : 11025));
    for (const Named &s : k_hangar) hangar += std::string(s.name) + "\n";
    ok &= formats::WriteText(root, "WAVE/HANGARSFX.LST", hangar);
    std::string station;
    for (const Named &s : k_station) station += std::string(s.name) + "\n";
    ok &= formats::WriteText(root, "WAVE/THSFX.LST", station);
    // The obstacle course's effects and voices, in both folders as the flight's.
    std::string yard;
    for (const char *folder : {"WAVE/FE_HIGH_RES/", "WAVE/FE_LOW_RES/"}) {
        const int rate = folder[8] == 'H' ? 22050 : 11025;
        for (const Named &s : k_yard)
            ok &= formats::WriteFile(root, std::string(folder) + s.name + ".wav", render(s.sound, rate));
        for (int slot = YARD_VOICES_FROM; slot <= YARD_LAST_SLOT; slot++)
            ok &= formats::WriteFile(root, std::string(folder) + "ydvoice" + std::to_string(slot) + ".wav",
                                     tone(280 + 4 * (slot - YARD_VOICES_FROM), rate));
    }
    for (const Named &s : k_yard) yard += std::string(s.name) + "\n";
    for (int slot = YARD_VOICES_FROM; slot <= YARD_LAST_SLOT; slot++) yard += "ydvoice" + std::to_string(slot) + "\n";
    ok &= formats::WriteText(root, "WAVE/YARDSFX.LST", yard);
    // The hangar crew's voices and effects, slots 2618 to 2645: the flight reads their files from
    // the wave folder itself, not from a quality folder.
    std::string crew;
    for (int n = 1; n <= HANGAR_VOICES; n++) {
        char name[16];
        snprintf(name, sizeof name, "hvoice%02d", n);
        ok &= formats::WriteFile(root, std::string("WAVE/") + name + ".wav", tone(320 + 6 * n, 22050));
        crew += std::string(name) + "\n";
    }
    ok &= formats::WriteText(root, "WAVE/HANGARVOICESFX.LST", crew);
    // The voice lists the missions make the flight load (audio/voice_sets.txt names them): the
    // tactical officer's for the officer byte 0 that every demo mission has, and the wingman sets
    // a squadron's craft take, set 0 for the fleet's side and the twelve numbered ones. Each is a
    // whole block of lines, every line of a list in that speaker's own tone.
    auto voice_list = [&](const std::string &list, const std::string &wave, int lines, double hz) {
        ok &= formats::WriteFile(root, "WAVE/" + wave + ".WAV", tone(hz, 22050));
        std::string text;
        for (int n = 0; n < lines; n++) text += wave + "\n";
        ok &= formats::WriteText(root, "WAVE/" + list, text);
    };
    voice_list("TACOFFICER0.LST", "TACOFFICER0", OFFICER_LINES, 240);
    voice_list("KSP1.LST", "KSP1", WINGMAN_LINES, 300);
    for (int n = 1; n <= 12; n++)
        voice_list("RSPQOR" + std::to_string(n) + ".LST", "RSPQOR" + std::to_string(n), WINGMAN_LINES, 310 + 10 * n);
    return ok;
}
