// The real program on freshly generated demo data, played as a player plays it: real key, mouse
// and text events through XTest on a 1920x1080 display of the test's own, SDL's dummy audio and
// a private settings folder. Every step waits for what the game shows in the snapshot text dump
// (asked for through QOR_SNAPSHOT_DUMP_REQUEST), compares a screenshot with its reference image
// under tests/playthrough/reference, and fails with the step's name when its deadline passes.
//
// The screenshots of a run are written to <build>/Testing/playthrough; a step whose screenshot
// differs too much also leaves <step>_expected.png and <step>_difference.png there.
// VELMORA_PLAYTHROUGH_UPDATE=1 writes the screenshots of a passing run over the references
// (docs/building.md says when).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gamedata/pilot.h"
#include "playthrough/playthrough_image.h"
#include "playthrough/playthrough_x11.h"
#include "support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Pause(int ms)
{
    struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

// One tick of what the game showed, read from the text dump.
struct Shown {
    std::vector<std::string> lines;
    int scene = -1;
    std::string text;  // the glyphs' characters in drawing order

    bool Has(const std::string &prefix) const
    {
        for (const std::string &l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::string First(const std::string &prefix) const
    {
        for (const std::string &l : lines)
            if (l.rfind(prefix, 0) == 0) return l;
        return "";
    }
    // A sprite draw of that name ("'tourdoor'"), optionally of one frame.
    bool Draws(const std::string &name, int frame = -1) const
    {
        const std::string quoted = "'" + name + "' f";
        for (const std::string &l : lines) {
            if (l.rfind("draw ", 0) != 0) continue;
            const size_t at = l.find(quoted);
            if (at == std::string::npos) continue;
            if (frame < 0 || atoi(l.c_str() + at + quoted.size()) == frame) return true;
        }
        return false;
    }
    bool Shows(const std::string &words) const { return text.find(words) != std::string::npos; }
    // A number after `key` in the first line that starts with `prefix` ("hud craft", "speed ").
    long Field(const std::string &prefix, const std::string &key) const
    {
        const std::string l = First(prefix);
        const size_t at = l.find(" " + key + " ");
        return at == std::string::npos ? -1 : atol(l.c_str() + at + key.size() + 2);
    }
    std::string Quoted(const std::string &prefix, const std::string &key) const
    {
        const std::string l = First(prefix);
        const size_t at = l.find(" " + key + " '");
        if (at == std::string::npos) return "";
        const size_t from = at + key.size() + 3;
        return l.substr(from, l.find('\'', from) - from);
    }
};

Shown Parse(const std::string &path)
{
    Shown s;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) s.lines.push_back(line);
    if (!s.lines.empty()) {
        const size_t at = s.lines[0].find(" scene ");
        if (at != std::string::npos) s.scene = atoi(s.lines[0].c_str() + at + 7);
    }
    for (const std::string &l : s.lines)
        if (l.rfind("glyph ", 0) == 0) {
            const size_t q = l.find('\'');
            if (q != std::string::npos && q + 1 < l.size()) s.text += l[q + 1];
        }
    return s;
}

// Where the front end's 640x480 point (x, y) is on the 1920x1080 screen: a 4:3 picture as high
// as the screen, in its middle.
int ScreenX(int x) { return 240 + (x * 1440 + 320) / 640; }
int ScreenY(int y) { return (y * 1080 + 240) / 480; }

// The flight reads the local player's keys, stick and mouse; without them the loop would stop
// once the flight shows.
const bool kFlightTakesInput = true;

// How far the test pushes the mouse stick (pointer pixels) to turn the craft.
const int kStickPush = 120;

// The mouse stick's travel per pointer pixel at the shipped sensitivity (127 / 256).
const double kStickPerPixel = 0.49609375;
// Stick per radian between the nose and the target: the mouse moved right turns the nose right
// (and banks the craft), moved up lowers it; full stick from about ten degrees off.
const double kStickPerRadian = 700;
// The guns' reach (world units) and the cone about the nose in which the test fires.
const double kGunRange = 40000, kGunCone = 0.03;
// In the fight the guns fire only this close (a raider farther off turns away before the bolts
// arrive) and only while the bolts would pass within this much of the raider's middle.
const double kFightRange = 9000, kFightMiss = 250;
// World units a second per unit of a craft's speed, and a laser bolt's own speed.
const double kUnitsPerSpeed = 4660.0 / 256, kBoltSpeed = 2000;
// How close (radians) the aim must bring the nose to the target.
const double kAimedAt = 15 * M_PI / 180;
// The raiders' scout (flight group 7) waits alone off the convoy's course: the player's first
// target, which no wingman is sent against.
const int kScoutGroup = 7;
// In the fight the player slows to a third of full throttle on a slow target this close and goes
// to full throttle again beyond the second range.
const double kMatchRange = 4500, kChaseRange = 7000;
// The pilot breaks off, as a pilot does, closer than the first range, or than the second's
// seconds of closing when the target comes head on (the two craft then close 7,000 units a
// second): chases that closed to 84 and 392 units met the raider or its wreck and lost the player,
// and with it the mission. A target lost this close is flown away from for a moment, up and away
// from its wreck. From behind, the break comes at the range alone, so that a held craft can be
// shot at all the way in.
const double kBreakRange = 1500, kBreakSeconds = 1.0, kEvadeSeconds = 1.5;
const double kStickResync = 4;  // seconds

enum {
    kMissionsFlown = 69290,     // the pilot record's count of missions flown
    kLastMissionKills = 24230,  // the last mission's kills
};

// The middle of the flight's view in the halved screenshot, where the escort flies at the start.
const playthrough::Region kViewMiddle = {300, 180, 360, 180};

// The demo's raiders by their craft names (the target readout's name starts with it).
bool IsRaider(const std::string &name)
{
    return name.find("Corsair") != std::string::npos || name.find("Marauder") != std::string::npos;
}

// The flight group of the craft in `slot` (-1 when it is not in the world).
long SlotGroup(const Shown &s, long slot)
{
    const std::string key = " slot " + std::to_string(slot) + " ";
    for (const std::string &l : s.lines) {
        if (l.rfind("fobj ", 0) != 0 || l.find(key) == std::string::npos) continue;
        const size_t at = l.find(" fg ");
        return at == std::string::npos ? -1 : atol(l.c_str() + at + 4);
    }
    return -1;
}

// Whether a craft (genus 0) of flight group `fg` is in the world.
bool GroupInWorld(const Shown &s, int fg)
{
    const std::string key = " fg " + std::to_string(fg) + " ";
    for (const std::string &l : s.lines)
        if (l.rfind("fobj ", 0) == 0 && l.find(key) != std::string::npos && l.find(" genus 0 ") != std::string::npos)
            return true;
    return false;
}

// Craft of the raiders' flight groups (2 and 3) in the world.
int RaiderCount(const Shown &s)
{
    int n = 0;
    for (const std::string &l : s.lines)
        n += l.rfind("fobj ", 0) == 0 && l.find(" genus 0 ") != std::string::npos &&
             (l.find(" fg 2 ") != std::string::npos || l.find(" fg 3 ") != std::string::npos);
    return n;
}

// A world position, from the dump's object line of that slot; false when the slot is not there.
struct Vec3 {
    double x = 0, y = 0, z = 0;
};
bool SlotPosition(const Shown &s, long slot, Vec3 *out)
{
    const std::string key = " slot " + std::to_string(slot) + " ";
    for (const std::string &l : s.lines) {
        if (l.rfind("fobj ", 0) != 0 || l.find(key) == std::string::npos) continue;
        const size_t at = l.find(" pos ");
        int x, y, z;
        if (at == std::string::npos || sscanf(l.c_str() + at, " pos %d,%d,%d", &x, &y, &z) != 3) return false;
        out->x = x, out->y = y, out->z = z;
        return true;
    }
    return false;
}

// A craft's angles from its object line (yaw, pitch, roll; 65,536 a full turn).
bool SlotAngles(const Shown &s, long slot, Vec3 *out)
{
    const std::string key = " slot " + std::to_string(slot) + " ";
    for (const std::string &l : s.lines) {
        if (l.rfind("fobj ", 0) != 0 || l.find(key) == std::string::npos) continue;
        const size_t at = l.find(" ypr ");
        unsigned y, p, r;
        if (at == std::string::npos || sscanf(l.c_str() + at, " ypr %u,%u,%u", &y, &p, &r) != 3) return false;
        out->x = y, out->y = p, out->z = r;
        return true;
    }
    return false;
}

// A craft's speed from its object line.
double SlotSpeed(const Shown &s, long slot)
{
    const std::string key = " slot " + std::to_string(slot) + " ";
    for (const std::string &l : s.lines) {
        if (l.rfind("fobj ", 0) != 0 || l.find(key) == std::string::npos) continue;
        const size_t at = l.find(" spd ");
        return at == std::string::npos ? 0 : atof(l.c_str() + at + 5);
    }
    return 0;
}

double Dot(const Vec3 &a, const Vec3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

const double kTurn = 2 * M_PI / 65536;  // radians per unit of a craft's angles

// Where a craft's nose points, from its heading and pitch as the game builds its frame.
Vec3 Nose(const Vec3 &angles)
{
    const double h = -angles.x * kTurn, a = (0xC000 - angles.y) * kTurn;
    return {sin(h) * cos(a), -cos(h) * cos(a), -sin(a)};
}

// A world direction in a craft's own axes (ahead, right, up), from the craft's angles: heading
// and pitch give the nose, the roll turns the other two about it.
Vec3 InCraftAxes(const Vec3 &angles, const Vec3 &d)
{
    const double h = -angles.x * kTurn, a = (0xC000 - angles.y) * kTurn, roll = angles.z * kTurn;
    const Vec3 side = {cos(h), sin(h), 0}, nose = Nose(angles);
    const Vec3 up = {-sin(h) * sin(a), cos(h) * sin(a), -cos(a)};
    // Both turn about the nose's opposite (the frame's third row) by the roll.
    const Vec3 k = {-nose.x, -nose.y, -nose.z};
    const double c = cos(roll), sn = sin(roll);
    auto turned = [&](const Vec3 &v) {
        const double kv = Dot(k, v);
        const Vec3 kxv = {k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
        return Vec3{c * v.x + (1 - c) * kv * k.x + sn * kxv.x, c * v.y + (1 - c) * kv * k.y + sn * kxv.y,
                    c * v.z + (1 - c) * kv * k.z + sn * kxv.z};
    };
    return {Dot(nose, d), Dot(turned(side), d), Dot(turned(up), d)};
}

// The slot of "<prefix> ... <key> <slot>:<signature>" ("hud valid", "player"), -1 for none.
long SlotOf(const Shown &s, const std::string &prefix, const std::string &key)
{
    const long slot = s.Field(prefix, key);
    return slot >= 0 && slot != 65535 ? slot : -1;
}

// The heading (about the world's up axis) and the elevation of a direction, in radians.
void Angles(const Vec3 &d, double *heading, double *elevation)
{
    const double len = sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    *heading = atan2(d.x, d.y);
    *elevation = len > 0 ? asin(d.z / len) : 0;
}

double Wrap(double a)
{
    while (a > M_PI) a -= 2 * M_PI;
    while (a < -M_PI) a += 2 * M_PI;
    return a;
}

// The target's slot and signature ("id 12:345"); false without a target.
bool TargetId(const Shown &s, long *slot, long *signature)
{
    const std::string l = s.First("hud target");
    const size_t at = l.find(" id ");
    return s.Field("hud target", "valid") == 1 && at != std::string::npos &&
           sscanf(l.c_str() + at, " id %ld:%ld", slot, signature) == 2;
}

// Laser bolts (genus 6 and 7) of the player's flight group near the player's craft.
int Bolts(const Shown &s, long player_slot)
{
    Vec3 me;
    if (!SlotPosition(s, player_slot, &me)) return 0;
    int n = 0;
    for (const std::string &l : s.lines) {
        if (l.rfind("fobj ", 0) != 0 ||
            (l.find(" genus 6 fg 0 ") == std::string::npos && l.find(" genus 7 fg 0 ") == std::string::npos))
            continue;
        const size_t at = l.find(" pos ");
        int x, y, z;
        if (at != std::string::npos && sscanf(l.c_str() + at, " pos %d,%d,%d", &x, &y, &z) == 3 &&
            fabs(x - me.x) + fabs(y - me.y) + fabs(z - me.z) < 4000)
            n++;
    }
    return n;
}

class Playthrough : public ::testing::Test {
   protected:
    void SetUp() override
    {
        out_ = std::filesystem::weakly_canonical(velmora_test::BinaryDir() + "/../Testing/playthrough").string();
        std::error_code ec;
        std::filesystem::remove_all(out_, ec);
        std::filesystem::create_directories(out_);
        request_ = out_ + "/snapshot-request";
        settings_ = home_.Join("share") + "/Ostrevan/Velmora";
    }
    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Generates the demo data and starts the program on it; the generation's time goes to the log.
    void Start()
    {
        const std::string data = home_.Join("demo-data");
        const Clock::time_point t0 = Clock::now();
        ASSERT_TRUE(velmora_test::WriteDemoData(data)) << "the demo data could not be generated";
        printf("playthrough: generating the demo data took %.2f s\n", Since(t0));
        const std::string log = out_ + "/velmora.log";
        const std::string program = velmora_test::BinaryDir() + "/velmora";
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            if (chdir(out_.c_str()) != 0) _exit(126);
            setenv("HOME", home_.path().c_str(), 1);
            setenv("XDG_DATA_HOME", home_.Join("share").c_str(), 1);
            setenv("XDG_CONFIG_HOME", home_.Join("config").c_str(), 1);
            setenv("SDL_AUDIO_DRIVER", "dummy", 1);
            setenv("SDL_VIDEO_DRIVER", "x11", 1);
            setenv("QOR_SNAPSHOT_DUMP_REQUEST", request_.c_str(), 1);
            execl(program.c_str(), program.c_str(), "--game-data", data.c_str(), (char *)nullptr);
            _exit(127);
        }
        ASSERT_GT(pid_, 0) << "the program could not be started";
        started_ = Clock::now();
    }

    // Names the step that the following waits and checks belong to, with its deadline.
    void Step(const std::string &name, double seconds)
    {
        step_ = name;
        step_deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(velmora_test::ScaledSeconds(seconds)));
        printf("playthrough: step '%s' at %.1f s\n", name.c_str(), Since(started_));
        fflush(stdout);
    }
    double Left() const { return std::chrono::duration<double>(step_deadline_ - Clock::now()).count(); }

    bool Running()
    {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exit_status_ = status;
            pid_ = -1;
            return false;
        }
        return true;
    }

    // The next tick's dump; false when the program has ended or gave none within a few seconds.
    bool Ask(Shown *out)
    {
        const std::string answer = request_ + ".txt";
        remove(answer.c_str());
        {
            std::ofstream(request_).put('\n');
        }
        for (int i = 0; i < 100 && Running(); i++) {
            struct stat st;
            if (stat(answer.c_str(), &st) == 0) {
                *out = Parse(answer);
                last_ = *out;
                return true;
            }
            Pause(30);
        }
        return false;
    }

    // Polls the dumps until `done` holds; past the step's deadline (or when the program ended)
    // a failure naming the step and what it waited for.
    ::testing::AssertionResult WaitFor(const std::string &what, const std::function<bool(const Shown &)> &done)
    {
        Shown s;
        while (Left() > 0) {
            if (!Running())
                return ::testing::AssertionFailure() << "step '" << step_ << "': the program ended (status "
                                                     << exit_status_ << ") while waiting for " << what << "\n"
                                                     << Tail();
            if (Ask(&s) && done(s)) return ::testing::AssertionSuccess();
            Pause(60);
        }
        return ::testing::AssertionFailure()
               << "step '" << step_ << "': timed out waiting for " << what << "; the last dump began '"
               << (last_.lines.empty() ? std::string("<none>") : last_.lines[0]) << "', text '" << last_.text << "'\n"
               << Tail();
    }

    // The end of the program's log, for a failure's message.
    std::string Tail()
    {
        std::ifstream in(out_ + "/velmora.log");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        std::string tail = "last lines of " + out_ + "/velmora.log:\n";
        for (size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); i++) tail += lines[i] + "\n";
        return tail;
    }

    // The screen against the step's reference image, under the fraction of pixels that may differ
    // (and a closer one for a part). A screen still settling (a frame not yet shown) is taken again
    // for a few seconds before the step fails.
    ::testing::AssertionResult Looks(const std::string &name, double tolerance,
                                     const playthrough::Region &part = {0, 0, 0, 0}, double part_tolerance = 1)
    {
        const std::string reference = std::string(VELMORA_SOURCE_DIR) + "/tests/playthrough/reference/" + name + ".png";
        const bool update = getenv("VELMORA_PLAYTHROUGH_UPDATE") && atoi(getenv("VELMORA_PLAYTHROUGH_UPDATE"));
        playthrough::Image expected;
        if (!update && !playthrough::ReadPng(reference, &expected))
            return ::testing::AssertionFailure() << "step '" << step_ << "': no reference image " << reference
                                                 << " (VELMORA_PLAYTHROUGH_UPDATE=1 writes it)";
        const Clock::time_point until = Clock::now() + std::chrono::seconds(4);
        for (;;) {
            std::vector<uint32_t> screen;
            int w = 0, h = 0;
            if (!x_.Capture(&screen, &w, &h))
                return ::testing::AssertionFailure() << "step '" << step_ << "': no screenshot";
            playthrough::Image shot = playthrough::Halve(screen, w, h);
            playthrough::WritePng(out_ + "/" + name + "_actual.png", shot);
            if (update) {
                playthrough::WritePng(reference, shot);
                return ::testing::AssertionSuccess();
            }
            playthrough::Image difference;
            const double off = playthrough::Compare(shot, expected, &difference);
            const double part_off = part.width ? playthrough::ChangedIn(difference, part) : 0;
            printf("playthrough: %s differs from its reference in %.2f %% of its pixels (%.2f %% of its middle)\n",
                   name.c_str(), off * 100, part_off * 100);
            if (off <= tolerance && part_off <= part_tolerance) return ::testing::AssertionSuccess();
            if (Clock::now() < until) {
                Pause(250);
                continue;
            }
            playthrough::WritePng(out_ + "/" + name + "_expected.png", expected);
            playthrough::WritePng(out_ + "/" + name + "_difference.png", difference);
            return ::testing::AssertionFailure()
                   << "step '" << step_ << "': the screen differs from " << reference << " in " << off * 100
                   << " % of its pixels (at most " << tolerance * 100 << " % allowed), in " << part_off * 100
                   << " % of its middle (at most " << part_tolerance * 100 << " % allowed); see " << out_ << "/" << name
                   << "_{actual,expected,difference}.png";
        }
    }

    // A new pilot's way in: the intro skipped by a key, the name typed, the concourse shown.
    void ReachConcourse()
    {
        Step("intro", 30);
        x_.MoveTo(ScreenX(600), ScreenY(440));  // out of the way of every door and button
        ASSERT_TRUE(WaitFor("the intro movie", [](const Shown &s) { return s.scene == 3; }));
        ASSERT_TRUE(Moves());
        x_.Tap("space");
        ASSERT_TRUE(WaitFor("the pilot-name prompt after the intro", [](const Shown &s) {
            return s.scene == 1 && s.Shows("Your name") && s.Shows("Create pilot");
        }));
        Pause(400);  // the prompt's frame settles
        ASSERT_TRUE(Looks("pilot_prompt", 0.02));

        Step("pilot name", 20);
        // Whatever is in the field goes first (a late key of the intro, or a name that a busy machine
        // took a letter of), and the name is typed again, as a player would, until it reads right.
        bool typed = false;
        for (int attempt = 0; attempt < 3 && !typed; attempt++) {
            for (int i = 0; i < 6; i++) {
                x_.Tap("BackSpace");
                Pause(120);
            }
            for (char c : std::string("Nova")) {
                x_.Type(std::string(1, c));
                Pause(120);  // the prompt takes one character per frame
            }
            for (int look = 0; look < 10 && !typed; look++) {
                Shown s;
                typed = Ask(&s) && s.Shows("Your nameNova");
                if (!typed) Pause(200);
            }
        }
        ASSERT_TRUE(typed) << "step 'pilot name': the prompt never read the typed name; it showed '" << last_.text
                           << "'";
        x_.Tap("Return");

        Step("concourse", 20);
        ASSERT_TRUE(WaitFor("the concourse's doors", [](const Shown &s) {
            return s.scene == 1 && s.Draws("tourdoor") && s.Draws("techdoor") && s.Draws("filmdoor");
        }));
        Pause(600);
        ASSERT_TRUE(Looks("concourse", 0.03));
    }

    void Point(int x, int y) { x_.MoveTo(ScreenX(x), ScreenY(y)); }

    // Two screenshots a moment apart differ, and neither is a blank screen (on a busy machine the
    // movie's next frame may take a while: a few moments are tried).
    ::testing::AssertionResult Moves()
    {
        std::vector<uint32_t> a, b;
        int w = 0, h = 0;
        if (!x_.Capture(&a, &w, &h)) return ::testing::AssertionFailure() << "step '" << step_ << "': no screenshot";
        size_t changed = 0, lit = 0;
        for (int look = 0; look < 10 && (changed * 1000 < a.size() || lit * 100 < a.size()); look++) {
            Pause(300);
            if (!x_.Capture(&b, &w, &h))
                return ::testing::AssertionFailure() << "step '" << step_ << "': no screenshot";
            changed = lit = 0;
            for (size_t i = 0; i < a.size() && i < b.size(); i++) {
                changed += a[i] != b[i];
                lit += (b[i] & 0xE0E0E0) != 0;
            }
        }
        if (changed * 1000 < a.size() || lit * 100 < a.size())
            return ::testing::AssertionFailure()
                   << "step '" << step_ << "': the movie shows no moving picture (" << changed << " pixels changed, "
                   << lit << " lit of " << a.size() << ")";
        return ::testing::AssertionSuccess();
    }

    // The program ends by itself with exit code 0 within the step's deadline.
    ::testing::AssertionResult Ends()
    {
        while (Running() && Left() > 0) Pause(50);
        if (Running()) return ::testing::AssertionFailure() << "step '" << step_ << "': the program did not end";
        if (!WIFEXITED(exit_status_) || WEXITSTATUS(exit_status_) != 0)
            return ::testing::AssertionFailure()
                   << "step '" << step_ << "': the program ended with status " << exit_status_ << "\n"
                   << Tail();
        return ::testing::AssertionSuccess();
    }

    // The heading and elevation of the nose of the craft in `slot`, from its angles in the dump.
    bool Heading(long slot, double *heading, double *elevation)
    {
        Shown a;
        Vec3 angles;
        if (!Ask(&a) || !SlotAngles(a, slot, &angles)) return false;
        Angles(Nose(angles), heading, elevation);
        return true;
    }

    int ReadPilot(PilotRecord *pilot)
    {
        std::ifstream in(settings_ + "/Nova0.plt", std::ios::binary);
        in.read((char *)pilot->bytes, sizeof pilot->bytes);
        return in.gcount() == (std::streamsize)sizeof pilot->bytes;
    }

    // In flight, on the keyboard and the mouse: full stop and full throttle move the speed
    // readout, the nearest raider is targeted and named, the craft turns onto it by the mouse
    // stick and fires until the raider is destroyed.
    void FlyToAKill()
    {
        Step("throttle", 15);
        x_.Tap("backslash");
        ASSERT_TRUE(WaitFor("the throttle at zero after the stop key",
                            [](const Shown &s) { return s.Field("hud craft", "throttle") == 0; }));
        ASSERT_TRUE(
            WaitFor("the speed readout falling", [](const Shown &s) { return s.Field("hud craft", "speed") < 60; }));
        const long slow = last_.Field("hud craft", "speed");
        x_.Tap("BackSpace");
        ASSERT_TRUE(WaitFor("the speed readout rising after full throttle",
                            [slow](const Shown &s) { return s.Field("hud craft", "speed") > slow + 40; }));

        Step("targets", 40);
        ASSERT_TRUE(WaitFor("a raider in the world", [](const Shown &s) { return RaiderCount(s) > 0; }));
        // The nearest-enemy key names a raider in the target readout (asked again while none is
        // near enough yet).
        bool named = false;
        for (int press = 0; press < 30 && !named && Left() > 0; press++) {
            x_.Tap("r");
            Pause(300);
            Shown s;
            named = Ask(&s) && s.Field("hud target", "valid") == 1 && IsRaider(s.Quoted("hud target", "name"));
        }
        ASSERT_TRUE(named) << "step '" << step_ << "': the nearest-enemy key never named a raider; the readout showed '"
                           << last_.Quoted("hud target", "name") << "'";

        // A push of the mouse stick turns the craft's nose.
        Step("turn", 15);
        const long me = SlotOf(last_, "hud valid", "player");
        ASSERT_GE(me, 0) << "step '" << step_ << "': no player craft in the HUD";
        double h0, e0, h1, e1;
        ASSERT_TRUE(Heading(me, &h0, &e0)) << "step '" << step_ << "': the craft's heading";
        // The push goes in steps, as a hand moves a mouse, and comes back the same way.
        for (int i = 0; i < 8; i++) {
            x_.MoveBy(kStickPush / 8, kStickPush / 16);
            Pause(60);
        }
        Pause(600);
        ASSERT_TRUE(Heading(me, &h1, &e1)) << "step '" << step_ << "': the craft's heading";
        for (int i = 0; i < 8; i++) {
            x_.MoveBy(-kStickPush / 8, -kStickPush / 16);
            Pause(60);
        }
        printf("playthrough: the stick turned the heading by %.3f and the elevation by %.3f\n", Wrap(h1 - h0), e1 - e0);
        ASSERT_TRUE(fabs(Wrap(h1 - h0)) > 0.02 || fabs(e1 - e0) > 0.02)
            << "step '" << step_ << "': the mouse stick did not turn the craft (heading " << Wrap(h1 - h0)
            << ", elevation " << e1 - e0 << " radians)";

        // The fire button held: the player's bolts fly.
        Step("fire", 15);
        const int before = Bolts(last_, me);
        x_.Button(1, 1);
        const bool fired =
            WaitFor("the player's laser bolts", [before, me](const Shown &s) { return Bolts(s, me) > before; });
        Pause(300);
        ASSERT_TRUE(Looks("flight_fire", 0.25));
        x_.Button(1, 0);
        ASSERT_TRUE(fired);

        // The external view and back: the camera leaves the cockpit and comes back to it.
        Step("views", 15);
        x_.Tap("slash");
        ASSERT_TRUE(WaitFor("the external view after the view key",
                            [](const Shown &s) { return s.Field("camera pos", "ext") == 1; }));
        x_.Tap("slash");
        ASSERT_TRUE(WaitFor("the cockpit and its HUD after the view key again", [](const Shown &s) {
            return s.Field("camera pos", "ext") == 0 && s.Field("hud valid", "enabled") == 1;
        }));

        // The nose brought onto the targeted raider, steering by what the flight shows.
        Step("aim", 40);
        ASSERT_TRUE(AimAtTheTarget(kAimedAt));
    }

    // Steers the nose onto the current raider target (the nearest-enemy key names one when none
    // is targeted) and fires while it is in the guns' cone, until the nose is within `angle`
    // (radians) of the target ahead.
    ::testing::AssertionResult AimAtTheTarget(double angle)
    {
        CentreStick();
        bool firing = false;
        int looks = 0;
        double closest = M_PI;
        Clock::time_point asked = Clock::now() - std::chrono::seconds(1), synced = Clock::now();
        Shown s;
        while (Left() > 0 && closest > angle) {
            if (!Ask(&s)) {
                if (!Running()) break;
                continue;
            }
            long target = -1, signature = -1;
            if (s.scene != 2 || !TargetId(s, &target, &signature) || !IsRaider(s.Quoted("hud target", "name")) ||
                !TakesTheScout(s, target)) {
                if (firing) x_.Button(1, 0), firing = false;
                Stick(0, 0);
                if (Since(asked) > 0.3) NextTarget(s, target), asked = Clock::now();
                continue;
            }
            looks++;
            Resync(firing, &synced);
            closest = std::min(closest, Aim(s, SlotOf(s, "hud valid", "player"), target, &firing));
        }
        if (firing) x_.Button(1, 0);
        Stick(0, 0);
        printf("playthrough: %d looks at the target, the nose came within %.1f degrees of it\n", looks,
               closest * 180 / M_PI);
        if (closest <= angle) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "step '" << step_ << "': the nose never came within " << angle * 180 / M_PI
               << " degrees of the raider (closest " << closest * 180 / M_PI << " in " << looks << " looks)\n"
               << Tail();
    }

    // While the scout is in the world it is the one to take (false when another craft is the
    // target then).
    static bool TakesTheScout(const Shown &s, long target)
    {
        return SlotGroup(s, target) == kScoutGroup || !GroupInWorld(s, kScoutGroup);
    }

    // The key that brings the wanted target nearer: the next target while the scout is to be
    // found among them, else the nearest enemy fighter.
    void NextTarget(const Shown &s, long target)
    {
        const bool scout = GroupInWorld(s, kScoutGroup) && SlotGroup(s, target) != kScoutGroup;
        x_.Tap(scout ? "t" : "r");
    }

    // The throttle as a pilot sets it on a chase: one third (a craft that stands still does not
    // turn) when the target is slow and close, full throttle when it is far.
    void Throttle(const Shown &s, long me, long target, double range, int *matched)
    {
        const int want = range < kMatchRange && SlotSpeed(s, target) < SlotSpeed(s, me) ? 1
                         : range > kChaseRange                                          ? 0
                                                                                        : *matched;
        if (want == *matched) return;
        x_.Tap(want ? "bracketleft" : "BackSpace");
        *matched = want;
    }

    // The mouse stick stays where the mouse leaves it (a virtual stick of -127..127, about half a
    // unit per pointer pixel at the shipped sensitivity): the test keeps where it put it.
    void Stick(double x, double y)
    {
        const double to[2] = {std::clamp(x, -127.0, 127.0), std::clamp(y, -127.0, 127.0)};
        const int dx = (int)lround((to[0] - stick_[0]) / kStickPerPixel);
        const int dy = (int)lround((to[1] - stick_[1]) / kStickPerPixel);
        x_.MoveBy(dx, dy);
        stick_[0] = std::clamp(stick_[0] + dx * kStickPerPixel, -127.0, 127.0);
        stick_[1] = std::clamp(stick_[1] + dy * kStickPerPixel, -127.0, 127.0);
    }

    // The game lets go of the mouse stick whenever its window loses the focus or the pointer,
    // which the test cannot see (on a loaded machine a chase then circled or flew off for good):
    // every few seconds of a chase, while the guns are not firing, the stick is put back where
    // the test thinks it is.
    void Resync(bool firing, Clock::time_point *synced)
    {
        if (firing || Since(*synced) < kStickResync) return;
        CentreStick();
        *synced = Clock::now();
    }

    // Puts the stick into one corner (the stick stops at its ends, whatever it held) and back to
    // the middle, so the test's idea of it is the game's.
    void CentreStick()
    {
        for (int i = 0; i < 4; i++) x_.MoveBy(-150, -150);
        Pause(120);
        stick_[0] = stick_[1] = -127;
        Stick(0, 0);
    }

    // One look at the flight for the aim, as a pilot aims: the target's place relative to the
    // nose (from both craft's positions and the own craft's angles; the radar marker says the
    // same, but in steps of about four degrees) steers the stick, and the fire button is held
    // while the nose points at the target closely enough for the guns. In a fight the nose leads
    // the target by where it will be when the bolts arrive, and the guns wait until it is close.
    // Returns the angle between the nose and the target (pi when it is not in view); `range`
    // gets its distance.
    double Aim(const Shown &s, long me, long target, bool *firing, bool fight = false, double *range = nullptr)
    {
        Vec3 p, q, angles, heading;
        double x = 0, y = 0, off = M_PI;
        bool on = false;
        if (SlotPosition(s, me, &p) && SlotPosition(s, target, &q) && SlotAngles(s, me, &angles)) {
            Vec3 to = {q.x - p.x, q.y - p.y, q.z - p.z};
            const Vec3 line = to;
            const double distance = sqrt(Dot(to, to));
            if (range) *range = distance;
            if (fight && SlotAngles(s, target, &heading)) {
                const double flight = distance / ((kBoltSpeed + SlotSpeed(s, me)) * kUnitsPerSpeed);
                const Vec3 ahead = Nose(heading);
                const double travel = SlotSpeed(s, target) * kUnitsPerSpeed * flight;
                to = {to.x + ahead.x * travel, to.y + ahead.y * travel, to.z + ahead.z * travel};
            }
            const Vec3 d = InCraftAxes(angles, to);
            const double length = sqrt(std::max(Dot(d, d), 1.0));
            off = acos(std::clamp(d.x / length, -1.0, 1.0));
            // How fast the two close along the line between them, when the target faces the
            // player (its nose within 60 degrees of the line back to the player).
            double closing = 0;
            if (fight && SlotAngles(s, target, &heading) && distance > 0) {
                const Vec3 mine = Nose(angles), theirs = Nose(heading);
                const double a = SlotSpeed(s, me) * kUnitsPerSpeed, b = SlotSpeed(s, target) * kUnitsPerSpeed;
                const Vec3 v = {mine.x * a - theirs.x * b, mine.y * a - theirs.y * b, mine.z * a - theirs.z * b};
                if (Dot(theirs, line) < -0.5 * distance) closing = Dot(v, line) / distance;
            }
            if (fight && (distance < kBreakRange || (closing > 0 && distance < closing * kBreakSeconds))) {
                // Too close: the nose turns away from the target's side (straight on when it is
                // already astern) and the guns hold.
                if (d.x > 0) {
                    x = d.y >= 0 ? -127 : 127;
                    y = d.z >= 0 ? -127 : 127;
                }
            } else if (d.x <= 0) {
                // Astern: a full turn toward its side with the nose pulled hard toward it brings it
                // round ahead (the side push alone banks the craft more than it turns it: one chase
                // flew straight away from its target for a minute and a half).
                x = d.y >= 0 ? 127 : -127;
                y = d.z >= 0 ? 127 : -127;
            } else {
                x = kStickPerRadian * atan2(d.y, d.x);
                y = -kStickPerRadian * atan2(-d.z, d.x);
                on = fight ? d.x < kFightRange && length * sin(off) < kFightMiss : d.x < kGunRange && off < kGunCone;
            }
        }
        Stick(x, y);
        if (on != *firing) x_.Button(1, on ? 1 : 0);
        *firing = on;
        return off;
    }

    // The fight, flown as a pilot flies it: the scout first, then the nearest raider (again
    // whenever the target is gone), chased and shot at from close by, until the flight ends by
    // itself (the mission's end after the win, or the loss). True when it ended within the step's
    // deadline. How many of the raiders the guns were on went down goes to the log.
    bool FightToTheEnd()
    {
        CentreStick();
        bool firing = false;
        int looks = 0, matched = 0;
        std::vector<std::string> shot_at;  // "fobj sig S slot N " of each raider fired at
        double closest = 1e18;
        Clock::time_point asked = Clock::now() - std::chrono::seconds(1), logged = asked, synced = Clock::now();
        Shown s, in_flight;
        bool ended = false;
        double last_range = 1e18;  // the target's distance at the last look
        const auto kEvade = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kEvadeSeconds));
        Clock::time_point evade_until = Clock::now();
        while (Left() > 0) {
            if (!Ask(&s)) {
                if (!Running()) break;
                continue;
            }
            if (s.scene != 2) {
                ended = true;
                break;
            }
            in_flight = s;
            long target = -1, signature = -1;
            const bool raider = TargetId(s, &target, &signature) && IsRaider(s.Quoted("hud target", "name"));
            if (!raider || !TakesTheScout(s, target)) {
                if (firing) x_.Button(1, 0), firing = false;
                if (last_range < kBreakRange * 2) evade_until = Clock::now() + kEvade, last_range = 1e18;
                Stick(0, Clock::now() < evade_until ? 127 : 0);
                if (Since(asked) > 0.3) NextTarget(s, target), asked = Clock::now();
                continue;
            }
            // The heavy raider goes for the Mule: once it is in the world (and the scout is down)
            // it is the one to take.
            if (s.Quoted("hud target", "name").find("Marauder") == std::string::npos && !GroupInWorld(s, kScoutGroup) &&
                Since(asked) > 0.5) {
                bool marauder = false;
                for (const std::string &l : s.lines)
                    marauder |= l.rfind("fobj ", 0) == 0 && l.find(" fg 3 ") != std::string::npos &&
                                l.find(" genus 0 ") != std::string::npos;
                if (marauder) x_.Tap("t"), asked = Clock::now();
            }
            looks++;
            double range = 1e18;
            const long me = SlotOf(s, "hud valid", "player");
            Resync(firing, &synced);
            Aim(s, me, target, &firing, true, &range);
            Throttle(s, me, target, range, &matched);
            last_range = range;
            if (Since(logged) > 2) {
                printf("playthrough: chasing fg %ld at %.0f units, its speed %.0f, ours %.0f%s\n", SlotGroup(s, target),
                       range, SlotSpeed(s, target), SlotSpeed(s, me), firing ? ", firing" : "");
                logged = Clock::now();
            }
            const std::string key = "fobj sig " + std::to_string(signature) + " slot " + std::to_string(target) + " ";
            if (firing && std::find(shot_at.begin(), shot_at.end(), key) == shot_at.end()) shot_at.push_back(key);
            closest = std::min(closest, range);
        }
        if (firing) x_.Button(1, 0);
        Stick(0, 0);
        int downed = 0;
        for (const std::string &key : shot_at) {
            bool there = false;
            for (const std::string &l : in_flight.lines)
                there |= l.rfind(key, 0) == 0 && l.find(" genus 0 ") != std::string::npos;
            downed += !there;
        }
        printf(
            "playthrough: %d looks in the fight, closest %.0f units; %d of the %zu raiders the guns were on went "
            "down; the flight %s\n",
            looks, closest, downed, shot_at.size(), ended ? "ended by itself" : "was still on at the deadline");
        return ended;
    }

    velmora_test::TempDir home_;
    // The display outlives the connection that drives it (members end in reverse order).
    velmora_test::PrivateDisplay display_{"1920x1080x24"};
    playthrough::XDriver x_;
    std::string out_, request_, settings_, step_;
    Clock::time_point started_, step_deadline_;
    Shown last_;
    int pid_ = -1, exit_status_ = -1;
    double stick_[2] = {0, 0};
};

// Every door, button and key of the loop, in the order a new player meets them.
TEST_F(Playthrough, ANewPilotFliesTheFirstMissionAndComesBack)
{
    ASSERT_TRUE(display_.ok()) << display_.error();
    std::string error;
    ASSERT_TRUE(x_.Open(&error)) << error;
    ASSERT_NO_FATAL_FAILURE(Start());
    const Clock::time_point t0 = Clock::now();

    // 1. The intro, skipped by a key; the pilot's name; the concourse.
    ASSERT_NO_FATAL_FAILURE(ReachConcourse());

    PilotRecord named;
    ASSERT_TRUE(ReadPilot(&named)) << "step 'concourse': no whole pilot file Nova0.plt";

    // 2. The briefing room, the mission briefing, the launch.
    Step("briefing room", 20);
    Point(262, 200);  // the tour-of-duty door
    ASSERT_TRUE(
        WaitFor("the tour door's label under the pointer", [](const Shown &s) { return s.Shows("Tour of duty"); }));
    x_.Click();
    ASSERT_TRUE(WaitFor("the briefing room's order of battle", [](const Shown &s) {
        return s.Draws("squadlogo") && s.Shows("Order of battle") && s.Shows("1 Mule") && s.Shows("Briefing");
    }));
    ASSERT_TRUE(Looks("briefing_room", 0.03));

    Step("mission briefing", 20);
    Point(553, 460);  // the corner button: "Briefing" here, "Launch" there
    x_.Click();
    ASSERT_TRUE(WaitFor("the mission briefing's map", [](const Shown &s) {
        return s.Draws("lmapicon0") && s.Draws("lmapicon1") && s.Shows("Escort the Mule") && s.Shows("Launch");
    }));
    Pause(1000);
    ASSERT_TRUE(Looks("mission_briefing", 0.04));

    Step("launch", 40);
    // The run flies in the classic view (F5 here, and again at the debriefing), as a player who
    // wants the HUD does: the HD flight draws none yet, and its frames on a software renderer
    // are too slow to steer by.
    x_.Tap("F5");
    x_.Click();
    ASSERT_TRUE(WaitFor("the flight's loading screen", [](const Shown &s) { return s.scene == 4 || s.scene == 2; }));
    ASSERT_TRUE(WaitFor("the flight with its HUD", [](const Shown &s) {
        return s.scene == 2 && s.Has("hud valid 1") && s.Has("cockpit 'DemoFighterCockpit'");
    }));

    // 3. In flight.
    Step("flight", 20);
    ASSERT_TRUE(WaitFor("the escort's craft and the player's speed", [](const Shown &s) {
        int craft = 0;
        for (const std::string &l : s.lines)
            craft += l.rfind("fobj ", 0) == 0 && l.find(" class 1 ") != std::string::npos;
        return s.scene == 2 && craft >= 4 && s.Field("hud craft", "speed") > 0;
    }));
    Pause(500);
    // The craft ahead fill the middle of the view: a craft drawn elsewhere changes it whole.
    ASSERT_TRUE(Looks("flight", 0.005, kViewMiddle, 0.03));
    if (!kFlightTakesInput) {
        // What is left of the loop needs the keys in flight: the program is ended here.
        printf("playthrough: the flight does not take keys yet; the steps from 'throttle' on are not played\n");
        kill(pid_, SIGTERM);
        Step("end", 15);
        ASSERT_TRUE(Ends());
        Step("pilot file", 5);
        PilotRecord pilot;
        ASSERT_TRUE(ReadPilot(&pilot)) << "step 'pilot file': " << settings_ << "/Nova0.plt is not a whole pilot file";
        EXPECT_EQ(std::string((const char *)pilot.bytes), "Nova") << "step 'pilot file': the pilot's name";
        return;
    }
    ASSERT_NO_FATAL_FAILURE(FlyToAKill());

    // 4. The fight to the mission's own end (the leave keys when it has not come by the step's
    // deadline), the debriefing with the outcome and the kills, the concourse, the way out.
    Step("fight", 100);
    if (!FightToTheEnd()) {
        x_.Tap("q");
        Pause(300);
        x_.Tap("space");
        Step("mission end by the leave keys", 15);
        ASSERT_TRUE(WaitFor("the flight's end", [](const Shown &s) { return s.scene == 1; }));
    }

    // A won mission's debriefing opens on its results, a lost one's on the flight statistics; the
    // statistics tab (the left bar's second button) shows the flight's kills.
    Step("debriefing", 20);
    ASSERT_TRUE(WaitFor("the debriefing's outcome", [](const Shown &s) {
        return s.scene == 1 && (s.Shows("Mission accomplished") || s.Shows("Outcome:"));
    }));
    x_.Tap("F5");  // back to the HD view, which fades in within the screenshot's wait
    const bool won = last_.Shows("Mission accomplished");
    Point(320, 300);  // off every button, wherever the fight left the pointer
    Pause(600);
    ASSERT_TRUE(Looks(won ? "debriefing_won" : "debriefing", 0.04));
    if (won) {
        Step("flight statistics", 20);
        Point(116, 461);
        ASSERT_TRUE(WaitFor("the statistics tab's label under the pointer",
                            [](const Shown &s) { return s.Shows("Flight statistics"); }));
        x_.Click();
    }
    ASSERT_TRUE(WaitFor("the flight statistics with the kills",
                        [](const Shown &s) { return s.scene == 1 && s.Shows("Outcome:") && s.Shows("Kills:"); }));
    const int kills = atoi(last_.text.c_str() + last_.text.find("Kills:") + 6);
    // A won mission's outcome line gives the time it was won in ("Outcome: Mission won in 00:49.").
    if (won) {
        EXPECT_TRUE(last_.Shows("Outcome: Mission won in"))
            << "step '" << step_ << "': the outcome line; it showed '" << last_.text << "'";
    }
    printf("playthrough: the debriefing reads %s with %d kills\n", won ? "a won mission" : "no win", kills);
    // The mission is won by the fleet, and the scout at least went down to the player's guns.
    EXPECT_TRUE(won) << "step '" << step_ << "': the mission was not won; the debriefing showed '" << last_.text << "'";
    EXPECT_GE(kills, 1) << "step '" << step_ << "': the player's kill is not in the debriefing; it showed '"
                        << last_.text << "'";
    // The right bar's back button (its label shows under the pointer) leads to the concourse.
    Step("back to the concourse", 20);
    Point(521, 461);
    ASSERT_TRUE(
        WaitFor("the debriefing's back button under the pointer", [](const Shown &s) { return s.Shows("Back"); }));
    x_.Click();
    ASSERT_TRUE(WaitFor("the concourse after the debriefing",
                        [](const Shown &s) { return s.scene == 1 && s.Draws("tourdoor"); }));

    // Escape opens the options datapad, whose last entry asks before the game ends.
    Step("quit", 20);
    x_.Tap("Escape");
    ASSERT_TRUE(WaitFor("the options datapad", [](const Shown &s) { return s.Shows("Exit The Game"); }));
    Point(320, 363);
    x_.Click();
    ASSERT_TRUE(
        WaitFor("the question before quitting", [](const Shown &s) { return s.Shows("and leave Alpha squadron?"); }));
    x_.Tap("Return");
    ASSERT_TRUE(Ends());

    // 5. The pilot's record, whole and named; a won tour mission's flight and the debriefing's
    // kills are in it (a lost or left one is taken back, as the game does).
    Step("pilot file", 5);
    PilotRecord pilot;
    ASSERT_TRUE(ReadPilot(&pilot)) << "step 'pilot file': " << settings_ << "/Nova0.plt is not a whole pilot file";
    EXPECT_EQ(std::string((const char *)pilot.bytes), "Nova") << "step 'pilot file': the pilot's name";
    EXPECT_TRUE(won) << "step 'pilot file': a lost mission's flight is not kept";
    EXPECT_GE(Pilot_GetInt(&pilot, kMissionsFlown), 1) << "step 'pilot file': no mission flown";
    EXPECT_GE(Pilot_GetInt(&pilot, kLastMissionKills), 1) << "step 'pilot file': the player's kill is not in it";
    EXPECT_EQ(Pilot_GetInt(&pilot, kLastMissionKills), kills)
        << "step 'pilot file': the record's kills differ from the debriefing's";
    // Every voice, sound and sprite group the loop asked for was in the demo data.
    std::ifstream log(out_ + "/velmora.log");
    for (std::string line; std::getline(log, line);) {
        EXPECT_EQ(line.find("wave stream file not found"), std::string::npos) << "the program's log: " << line;
        EXPECT_EQ(line.find("not found in catalog"), std::string::npos) << "the program's log: " << line;
    }
    printf("playthrough: the loop took %.1f s\n", Since(t0));
}

}  // namespace

// A draw of an atlas sprite, which the dump names by its group and id (" g15000 i15" is the left
// bar's panel 5, the side bars' frames counting on from the panel's first sprite).
static bool DrawsAtlas(const Shown &s, const std::string &group_and_id)
{
    for (const std::string &l : s.lines)
        if (l.rfind("draw ", 0) == 0 && l.find(group_and_id) != std::string::npos) return true;
    return false;
}

TEST_F(Playthrough, ANewPilotOpensTheSetUpRoomAndLaunchesTheDemoSkirmish)
{
    ASSERT_TRUE(display_.ok()) << display_.error();
    std::string error;
    ASSERT_TRUE(x_.Open(&error)) << error;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(ReachConcourse());

    Step("combat simulator", 20);
    Point(66, 200);  // the combat simulator's door
    ASSERT_TRUE(WaitFor("the door's label under the pointer", [](const Shown &s) { return s.Shows("Combat"); }));
    x_.Click();
    ASSERT_TRUE(WaitFor("the simulator's room", [](const Shown &s) { return s.scene == 1 && !s.Draws("tourdoor"); }));
    Point(500, 330);  // the single-player pod
    ASSERT_TRUE(WaitFor("the pod's label under the pointer", [](const Shown &s) { return s.Shows("Single player"); }));
    x_.Click();

    // A new pilot has no battle open: the room opens on the skirmish.
    Step("set-up room", 30);
    ASSERT_TRUE(WaitFor("the set-up room's side bars", [](const Shown &s) {
        return s.Shows("Skirmish") && DrawsAtlas(s, " g15000 i15") && DrawsAtlas(s, " g15000 i21");
    }));
    Pause(1200);  // the bars open and the buttons show
    ASSERT_TRUE(Looks("setup_room", 0.03));

    // A fresh skirmish's first slot gets its craft: the summary opens the editor on the craft
    // categories, the fighters list the demo's three, the Kestrel's pick shows the editor.
    Step("slot editor", 20);
    Point(330, 98);  // the first slot's "Choose a craft"
    x_.Click();
    ASSERT_TRUE(WaitFor("the craft categories", [](const Shown &s) { return s.Shows("Fighters"); }));
    Point(85, 115);
    x_.Click();
    ASSERT_TRUE(WaitFor("the fighters", [](const Shown &s) { return s.Shows("Kestrel (Kestrel fighter)"); }));
    Pause(200);
    ASSERT_TRUE(Looks("setup_craft_list", 0.03));
    Point(330, 113);  // the second fighter: the Kestrel
    x_.Click();
    ASSERT_TRUE(WaitFor("the slot editor", [](const Shown &s) { return s.Shows("Craft count"); }));
    Pause(300);
    ASSERT_TRUE(Looks("setup_slot_editor", 0.03));
    Point(220, 390);  // done
    x_.Click();
    ASSERT_TRUE(WaitFor("the team's points", [](const Shown &s) { return s.Shows("Points 60"); }));

    Step("skirmish list", 20);
    Point(147, 461);  // "load"
    x_.Click();
    ASSERT_TRUE(WaitFor("the skirmish list", [](const Shown &s) { return s.Shows("Raiders"); }));
    Pause(300);
    ASSERT_TRUE(Looks("setup_list", 0.03));
    Point(140, 142);  // the demo's saved skirmish: the fourth row, under its heading
    x_.Click();
    Pause(60);
    x_.Click();
    ASSERT_TRUE(WaitFor("the launch button of a valid skirmish", [](const Shown &s) {
        return DrawsAtlas(s, " g15000 i22") && s.Draws("begin") && s.Shows("Raiders");
    }));

    Step("skirmish briefing", 30);
    Point(554, 461);  // "begin"
    Pause(200);
    x_.Click();
    ASSERT_TRUE(WaitFor("the mission briefing of the generated skirmish",
                        [](const Shown &s) { return s.Shows("Launch") && s.Shows("Team"); }));
    kill(pid_, SIGTERM);
    Step("end", 15);
    ASSERT_TRUE(Ends());
}
