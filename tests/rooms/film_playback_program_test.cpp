// The program on the demo data with films turned on, as a player records a film and watches it,
// in a window on a private display and on scripted input frame by frame, with pictures. In the
// tour's escort Shift+F shows the recording label, a target is picked, and some twenty seconds
// later Shift+F again opens the name prompt; after five seconds the pilot types a name and Enter,
// and the flight goes on at its pace from where it stood. Then, as another new user with that
// film in the settings folder, the film room lists it and plays it: "/" opens the overlay camera
// outside the own craft, "g" aims it at the player's target, "t" moves it to another craft (past
// the wingmen beside the player), "s" pauses, Left runs one step, "q" ends the playback and the
// room comes back.
// VELMORA_FILM_SHOT=<prefix> keeps the pictures as <prefix>_<n>.ppm.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flight/film.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/flight_task.h"
#include "hud/hud.h"
#include "mission/object.h"
#include "mission/player.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/time.h"
#include "rooms/concourse.h"
#include "rooms/film_room.h"
#include "rooms/frontend_sidebar.h"
#include "support/film_walk.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

enum {
    ARM_AT = 60,      // flight frames: Shift+F arms the recorder
    TARGET_AT = 120,  // T picks a target, which the film keeps
    TARGET_BY = 160,
    STOP_AT = 1440,   // Shift+F again, some 24 s into the flight: the raiders are in
    TYPE_AT = 300,    // the prompt's host frames: five seconds open, then the name is typed
    AFTER = 60,       // flight frames after the prompt until the way out
    RAIDERS = 2,      // the raiders' flight group
    FRAME_TICKS = 5,  // one 60 Hz frame of game time (16,667 us at 4 ms a tick), rounded up
};
const char kName[] = "escort";

struct Picture {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
};
velmora_test::PrivateDisplay *g_display;
void Take(const char *variable, int k, Picture *p)
{
    if (!g_display || !g_display->CaptureWindow(&p->pixels, &p->width, &p->height)) return;
    velmora_test::KeepWalkPicture(variable, k, p->pixels, p->width, p->height);
}
double Changed(const Picture &a, const Picture &b)
{
    return velmora_test::ChangedInViewBand(a.pixels, b.pixels, a.width, a.height);
}

// The first live object of the raiders' group, -1 when none has arrived.
int32_t FirstRaider()
{
    for (int32_t s = 0; g_objectTable && s < g_regionObjectSlotEnd; ++s)
        if (g_objectTable[s].objectType && g_objectTable[s].flightGroup == RAIDERS && Object_LiveCraft(s)) return s;
    return -1;
}

// ---- Recording

struct RecordWalk {
    velmora_test::WalkSteps steps;
    int flight_frames, recording_frames, prompt_frames, after_frames, left;
    int label_drawn, label_frame;  // the recording label: drawn this frame, and frames it was
    int label_text;                // the demo data gives the label a text
    uint32_t time_at_prompt, first_after, most_after, last_time;
    int32_t raider, raider_at[3];  // a raider and where it was when the prompt opened
    int64_t raider_moved;          // how far it stood from there after the first frame
    Picture pictures[3];           // the label, the prompt with the name, the flight after it
    int taken[3];
};
RecordWalk rec;

void NoteHud(const char *name)
{
    if (strcmp(name, "Hud_DrawFilmRecordingIndicator") == 0) rec.label_drawn = 1;
}

// A craft of the player's own flight other than the player's.
int InOwnGroup(int32_t slot)
{
    const int32_t own_slot = g_players[g_localPlayer & 7].craftSlot & 0xFFFF;
    const ObjectSlot *o = Object_LiveSlot(slot & 0xFFFF), *own = Object_LiveSlot(own_slot);
    return o && own && (slot & 0xFFFF) != own_slot && o->flightGroup == own->flightGroup;
}

void FlyAndRecord(KelvoInputState *in)
{
    if (FlightDisplay_IsFrontendModalActive()) {
        const int f = ++rec.prompt_frames;
        if (f == 1) in->key_released[SDL_SCANCODE_LSHIFT] = 1;  // Shift comes up under the prompt
        // The offered name rubbed out, then the pilot's own typed; the field takes a character a
        // frame of its own (some 21 a second).
        if (f >= TYPE_AT && f < TYPE_AT + 8) velmora_test::PressKey(in, SDL_SCANCODE_BACKSPACE);
        if (f == TYPE_AT + 10) {
            Kelvo_CopyString(in->text, sizeof in->text, kName);
            in->text_length = (uint32_t)strlen(kName);
        }
        if (f == TYPE_AT + 70) Take("VELMORA_FILM_SHOT", 1, &rec.pictures[1]), rec.taken[1] = 1;
        if (f == TYPE_AT + 72) velmora_test::PressKey(in, SDL_SCANCODE_RETURN);
        return;
    }
    const int f = rec.flight_frames++;
    rec.recording_frames += g_filmRecording == 2;
    // The label of the frame before, now on the screen.
    if (rec.label_drawn && g_filmRecording == 2 && f > ARM_AT + 60 && !rec.taken[0])
        Take("VELMORA_FILM_SHOT", 0, &rec.pictures[0]), rec.taken[0] = 1;
    rec.label_frame += rec.label_drawn;
    rec.label_drawn = 0;
    velmora_test::ShiftF(in, f, ARM_AT);
    if (f == TARGET_AT) velmora_test::PressKey(in, SDL_SCANCODE_T);
    // 't' on past the player's wingmen: the film keeps a target of another group.
    if (f > TARGET_AT && f < TARGET_BY && (f - TARGET_AT) % 4 == 0 && InOwnGroup(g_players[g_localPlayer & 7].target))
        velmora_test::PressKey(in, SDL_SCANCODE_T);
    if (f < STOP_AT || !rec.prompt_frames) {
        // Where the world stands until the prompt opens.
        rec.time_at_prompt = g_gameTime;
        rec.raider = FirstRaider();
        if (rec.raider >= 0) {
            const ObjectSlot *o = &g_objectTable[rec.raider];
            rec.raider_at[0] = o->worldX, rec.raider_at[1] = o->worldY, rec.raider_at[2] = o->worldZ;
        }
        velmora_test::ShiftF(in, f, STOP_AT);
        return;
    }
    // After the prompt: the first frame flies on from where the world stood.
    const int a = rec.after_frames++;
    if (a == 0) {
        rec.first_after = g_gameTime - rec.time_at_prompt;
        if (const ObjectSlot *o = rec.raider >= 0 ? Object_LiveSlot(rec.raider) : nullptr) {
            const int64_t d[3] = {(int64_t)o->worldX - rec.raider_at[0], (int64_t)o->worldY - rec.raider_at[1],
                                  (int64_t)o->worldZ - rec.raider_at[2]};
            rec.raider_moved = llabs(d[0]) + llabs(d[1]) + llabs(d[2]);
        }
    } else if (a <= AFTER) {
        if (a > 1 && g_gameTime - rec.last_time > rec.most_after) rec.most_after = g_gameTime - rec.last_time;
        rec.last_time = g_gameTime;
    }
    if (a == AFTER) Take("VELMORA_FILM_SHOT", 2, &rec.pictures[2]), rec.taken[2] = 1;
    if (a == AFTER && !rec.left) {
        rec.label_text = g_strPanelStrings[8] && g_strPanelStrings[8][0];
        velmora_test::LeaveWalkFlight();
        rec.left = 1;
    }
}

void RecordWalkFrame(KelvoInputState *in) { velmora_test::FlyTheEscortOnce(in, &rec.steps, FlyAndRecord); }

// ---- Playing

enum { PLAYING_KEYS = 6, T_AT = 140, T_BY = 164 };
// The playing frames on which a key goes down, and the key.
const struct {
    int at;
    SDL_Scancode key;
} kPlayKeys[PLAYING_KEYS] = {
    {60, SDL_SCANCODE_SLASH}, {100, SDL_SCANCODE_G},    {T_AT, SDL_SCANCODE_T},
    {180, SDL_SCANCODE_S},    {230, SDL_SCANCODE_LEFT}, {280, SDL_SCANCODE_Q},
};

struct PlayWalk {
    velmora_test::WalkSteps steps;
    int concourse_frames, room_frames, visits, played, films_listed;
    int playing, ended;                 // frames of the film playing; frames of flight after 'q'
    int overlay_on, outside_own_craft;  // after '/'
    int32_t own_craft, target, aim;     // after 'g': the player's target and the overlay's aim
    int32_t bound_before, bound_after;  // the overlay's object before and after 't'
    int bound_is_craft, bound_in_own_group;
    int t_presses;                                             // the further presses past the player's wingmen
    uint64_t paused_at, paused_later, stepped, stepped_later;  // the world paused, later, after Left
    int pause_state, pause_state_after_step;
    // Paused, frames of half a millisecond: how many, the walk's clock over them, the frames presented.
    int quick_frames, quick_presents;
    uint64_t quick_from_us, quick_us;
    int presents;
    int room_back_frames;
    Picture pictures[6];  // playing, overlay, aimed, moved, paused, the room back
};
PlayWalk play;

FrontendScreenUpdateFn Room() { return g_screenStates[0].update; }

// Where every object of the world stands, summed up.
uint64_t WorldPlaces()
{
    uint64_t h = 1469598103934665603ull;
    for (int32_t s = 0; g_objectTable && s < g_regionObjectSlotEnd; ++s) {
        const ObjectSlot *o = &g_objectTable[s];
        for (int32_t v : {(int32_t)o->objectType, o->worldX, o->worldY, o->worldZ})
            h = (h ^ (uint32_t)v) * 1099511628211ull;
    }
    return h;
}

void CountPlayPresent() { ++play.presents; }

// Paused, the frames between these two come half a millisecond apart, far faster than a display shows
// them.
enum { QUICK_FROM = 201, QUICK_TO = 227 };

void WatchThePlayback(KelvoInputState *in)
{
    const int p = play.playing++;
    if (p == QUICK_FROM) play.quick_from_us = velmora_test::WalkClockNowUs(), play.quick_presents = play.presents;
    if (p > QUICK_FROM && p <= QUICK_TO) play.quick_frames++;
    if (p == QUICK_TO) {
        play.quick_us = velmora_test::WalkClockNowUs() - play.quick_from_us;
        play.quick_presents = play.presents - play.quick_presents;
    }
    if (p >= QUICK_FROM && p < QUICK_TO) velmora_test::g_walkFrameTimeUs = 500;
    const PlayerRecord *lp = &g_players[g_localPlayer & 7];
    const PlayerCameraBlock *v = &g_filmOverlayViewState;
    for (const auto &k : kPlayKeys)
        if (p == k.at) velmora_test::PressKey(in, k.key);
    // 't' again while the camera sits on a wingman of the player's own flight: from beside the
    // player it shows nearly the same picture, so the walk moves on to a craft of another group.
    if (p > T_AT && p < T_BY && (p - T_AT) % 6 == 0 && InOwnGroup(v->camObject)) {
        velmora_test::PressKey(in, SDL_SCANCODE_T);
        play.t_presses++;
    }
    switch (p) {
        case 59:
            Take("VELMORA_FILM_PLAY_SHOT", 0, &play.pictures[0]);
            break;
        case 90:
            play.overlay_on = g_filmOverlayActive == 1;
            play.own_craft = lp->craftSlot;
            play.outside_own_craft = v->camObject == lp->craftSlot && v->camExternal == 1;
            Take("VELMORA_FILM_PLAY_SHOT", 1, &play.pictures[1]);
            break;
        case 130:
            play.target = lp->target;
            play.aim = v->camLookAtObject;
            play.bound_before = v->camObject;
            Take("VELMORA_FILM_PLAY_SHOT", 2, &play.pictures[2]);
            break;
        case 170:
            play.bound_after = v->camObject;
            play.bound_is_craft = Object_LiveCraft(v->camObject) != nullptr;
            play.bound_in_own_group = InOwnGroup(v->camObject);
            Take("VELMORA_FILM_PLAY_SHOT", 3, &play.pictures[3]);
            break;
        case 200:
            play.pause_state = g_pauseState;
            play.paused_at = WorldPlaces();
            break;
        case 228:
            play.paused_later = WorldPlaces();
            Take("VELMORA_FILM_PLAY_SHOT", 4, &play.pictures[4]);
            break;
        case 240:
            play.stepped = WorldPlaces();
            break;
        case 270:
            play.stepped_later = WorldPlaces();
            play.pause_state_after_step = g_pauseState;
            break;
        default:
            break;
    }
}

void PlayWalkFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&play.steps, in)) return;
    in->frame_number++;
    if (QorFlightTask_IsActive()) {
        if (g_filmPlaybackMode == 2 && g_flightTask.phase == QOR_FLIGHT_PHASE_FLIGHT) {
            if (play.playing > kPlayKeys[PLAYING_KEYS - 1].at) play.ended++;
            WatchThePlayback(in);
        }
        return;
    }
    if (velmora_test::WalkIntroAndPilotName(in, &play.steps.skip_pressed, &play.steps.name_frames)) return;
    if (!g_pilotData.bytes[0]) return;
    velmora_test::ChooseClassicView(in, &play.steps.classic_pressed);
    if (FrontendScreen_IsModalActive()) return;
    if (Room() == Concourse_Update) {
        FrontendRect r = {0, 0, 72, 72};
        FrontImage_GetResourceRect("filmdoor", &r);
        velmora_test::PointAtClassic(in, 536 + (r.x0 + r.x1) / 2, 286 + (r.y0 + r.y1) / 2);
        if (++play.concourse_frames % 60 == 40) in->buttons_released = 1u << 0;
        return;
    }
    if (Room() != FilmRoom_Update) {
        play.room_frames = 0;
        return;
    }
    if (play.room_frames++ == 0) play.visits++;
    if (play.visits == 2 && ++play.room_back_frames == 20) Take("VELMORA_FILM_PLAY_SHOT", 5, &play.pictures[5]);
    if (play.visits == 2 && play.room_back_frames == 30) Kelvo_RequestQuit();  // the room is back
    if (play.visits != 1 || g_frontendRightBarAnimState != SIDEBAR_OPEN) return;
    play.films_listed = g_filmRoomFilmList ? g_filmRoomFilmList->count : -1;
    velmora_test::PointAtClassic(in, 120, 97);  // the first row
    if (play.room_frames == 40) {
        in->buttons_double_clicked = in->buttons_released = 1u << 0;
        play.played = 1;
    }
}

TEST(FilmPlaybackProgram, APilotRecordsTheEscortNamesTheFilmAndWatchesItThroughTheOverlay)
{
    std::vector<uint8_t> film;
    {
        velmora_test::ProgramWalk program;
        ASSERT_TRUE(program.ok()) << program.error();
        const std::string settings = velmora_test::FilmsOnSettingsFolder();
        rec = RecordWalk{};
        g_display = &program.display();
        g_hudTraceHook = NoteHud;
        program.Run(RecordWalkFrame, &rec.steps, 40000);
        g_hudTraceHook = nullptr;
        g_display = nullptr;
        ASSERT_TRUE(program.EndedWithinFrames(rec.steps, std::to_string(rec.flight_frames) + " flight frames, " +
                                                             std::to_string(rec.prompt_frames) + " of the prompt"));
        EXPECT_GT(rec.recording_frames, STOP_AT - ARM_AT - 10) << "Shift+F recorded the flight";
        EXPECT_GT(rec.label_frame, 60) << "the recording label blinked while recording";
        EXPECT_EQ(rec.label_text, 1) << "the demo data gives the recording label its text";
        EXPECT_GE(rec.prompt_frames, TYPE_AT + 72) << "Shift+F again opened the name prompt for five seconds";
        EXPECT_GE(rec.raider, 0) << "the raiders were in when the prompt opened";
        EXPECT_GT(rec.first_after, 0u) << "the flight goes on";
        EXPECT_LE(rec.first_after, (uint32_t)FRAME_TICKS) << "at its pace: the prompt's five seconds are not flown";
        EXPECT_LE(rec.most_after, (uint32_t)FRAME_TICKS) << "nor caught up later";
        // A raider flies a few hundred units a second: one frame's worth is far below that.
        EXPECT_LT(rec.raider_moved, 200) << "the raider flew on from where it was";
        film = velmora_test::ReadWholeFile(settings + "/film/" + kName + ".flm");
        ASSERT_GT(film.size(), 160000u) << "the film took the typed name";
        EXPECT_FALSE(std::filesystem::exists(settings + "/film/tempfilm.tmp"));
        EXPECT_EQ(program.log().Count("fatal"), 0) << program.errors();
        for (int k = 0; k < 3; k++) EXPECT_EQ(rec.taken[k], 1) << "picture " << k;
        EXPECT_GT(Changed(rec.pictures[1], rec.pictures[2]), 0.2) << "the prompt over the screen, then the flight";
    }

    velmora_test::ProgramWalk program;
    ASSERT_TRUE(program.ok()) << program.error();
    const std::string settings = velmora_test::FilmsOnSettingsFolder();
    std::ofstream(settings + "/film/" + kName + ".flm", std::ios::binary)
        .write(reinterpret_cast<const char *>(film.data()), (std::streamsize)film.size());
    play = PlayWalk{};
    g_display = &program.display();
    velmora_test::g_walkBeforePresent = CountPlayPresent;
    const int code = program.Run(PlayWalkFrame, &play.steps, 30000);
    velmora_test::g_walkBeforePresent = nullptr;
    g_display = nullptr;
    EXPECT_EQ(code, 0) << program.errors();
    ASSERT_TRUE(program.EndedWithinFrames(play.steps, std::to_string(play.visits) + " visits of the film room, " +
                                                          std::to_string(play.playing) + " frames played"));
    EXPECT_EQ(play.films_listed, 1) << "the film room lists the film";
    EXPECT_EQ(play.played, 1);
    ASSERT_GT(play.playing, kPlayKeys[PLAYING_KEYS - 1].at) << "the film played until 'q'";
    EXPECT_EQ(play.overlay_on, 1) << "'/' opens the overlay";
    EXPECT_EQ(play.outside_own_craft, 1) << "its camera outside the own craft";
    EXPECT_GE(play.target, 0) << "the film keeps the player's target";
    EXPECT_EQ(play.aim, play.target) << "'g' aims at the player's target";
    EXPECT_EQ(play.bound_before, play.own_craft);
    EXPECT_NE(play.bound_after, play.own_craft) << "'t' moves the camera to another craft";
    EXPECT_EQ(play.bound_is_craft, 1);
    EXPECT_EQ(play.bound_in_own_group, 0) << "'t' pressed " << play.t_presses + 1 << " times";
    EXPECT_EQ(play.pause_state, 1) << "'s' pauses";
    EXPECT_EQ(play.paused_later, play.paused_at) << "paused, the world stands";
    // Paused, a frame is drawn at most once a presentation interval, however fast the frames come.
    const uint64_t interval = Kelvo_PresentationIntervalUs();
    printf("paused: %d frames half a millisecond apart over %.1f ms, %d presented (interval %.1f ms)\n",
           play.quick_frames, (double)play.quick_us / 1e3, play.quick_presents, (double)interval / 1e3);
    EXPECT_EQ(play.quick_frames, QUICK_TO - QUICK_FROM);
    EXPECT_LE((uint64_t)play.quick_presents, play.quick_us / interval + 1) << "frames presented while paused";
    EXPECT_LE(play.quick_presents * 2, play.quick_frames) << "frames presented while paused";
    EXPECT_NE(play.stepped, play.paused_later) << "Left runs a step";
    EXPECT_EQ(play.stepped_later, play.stepped) << "one step, then paused again";
    EXPECT_EQ(play.pause_state_after_step, 1);
    EXPECT_LT(play.ended, 10) << "'q' ended the playback";
    EXPECT_GE(play.room_back_frames, 30) << "the film room came back";
    EXPECT_EQ(program.log().Count("damaged"), 0) << program.errors();
    EXPECT_GT(Changed(play.pictures[0], play.pictures[1]), 0.05) << "the overlay's camera shows another view";
    EXPECT_GT(Changed(play.pictures[2], play.pictures[3]), 0.05) << "the camera moved to another craft";
}

}  // namespace
