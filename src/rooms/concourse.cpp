/*
 * Runs the hub from which the other rooms open, once a pilot with a name exists. Concourse_Update
 * is the frame: ensure_pilot holds everything back until there is a pilot, run_entry_steps builds
 * the room or hands over to another screen, and then the stars, doors and hot spots are drawn and
 * stepped. The entry picks the tour mission before it builds the room, since the planet, the mail,
 * the tour door and the voices depend on it. The random generator is shared and reseeded in
 * several places: from the mission or mode where a picture must come out the same again, from the
 * clock where voices should vary. Concourse_Exit releases the list, sprites, sounds and mail.
 */
#include "rooms/concourse.h"

#include <stdio.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "audio/frontend_wave_stream.h"
#include "audio/music.h"
#include "combat_sim/mission_setup.h"
#include "flight/flight_actions.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_text.h"
#include "frontend/pilot_session.h"
#include "gamedata/pilot.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/string_table.h"
#include "host/qor_options.h"
#include "host/runtime/file_io.h"
#include "host/runtime/random.h"
#include "host/runtime/time.h"
#include "host/snapshot/snapshot.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "rooms/briefing_room.h"
#include "rooms/combat_sim_menu.h"
#include "rooms/family_transport_room.h"
#include "rooms/film_room.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_email.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_net.h"
#include "rooms/mission_briefing.h"
#include "rooms/room_strings.h"
#include "rooms/rooms.h"
#include "rooms/tech_library.h"

// The front-end strings this room reads by number.
enum { CONCOURSE_STRINGS(ROOM_STRING_NAME) };

// The sprite group behind the planet picture, kept so that it can be unloaded; 0 while no planet
// is held.
int32_t g_concoursePlanetGroupId;
// One star is one index across the X, Y, colour and period arrays. Position and period are fixed
// by Concourse_InitStarfield; the colour index moves on as the stars are drawn.
int32_t g_concourseStarX[CONCOURSE_STARS];
int32_t g_concourseStarY[CONCOURSE_STARS];
int32_t g_concourseStarColorIdx[CONCOURSE_STARS];
int32_t g_concourseStarPeriod[CONCOURSE_STARS];
uint32_t g_concourseStarPalette[CONCOURSE_STAR_COLORS];
uint32_t g_concourseLabelColor;
// Drawn on entry from 0 to 479; the idle voice starts on the frame whose number equals it.
int32_t g_concourseIdleVoiceFrame;
// Set while the cursor stays on the robot, so a clip is chosen and played once per arrival and not
// on each frame.
int32_t g_concourseTavrenHovered;

// CONTEXT_VALUE and the PROGRESS_ values are byte offsets into their records, while
// CONTEXT_COPIED_BYTES is a length: nine fields of 4 bytes.
enum {
    CONTEXT_COPIED_BYTES = 36,  // team, mode and the seven mission ids
    CONTEXT_VALUE = 68,
    PROGRESS_FLIGHTS = 0,
    PROGRESS_STATUS = 16,
    TOUR_MODE = 4,
    FAMILY_KIND = 7,
    PLANET_CRAFT_TYPE = 183,
    FM_GROUP_PLANET = 3602,
    MUSIC_CONCOURSE = 1200,
    MUSIC_NETWORK = 1240,
    FONT_LABEL = 15,
    GLYPH_FADE_FRAMES = 15,
};

static const char *const CONCOURSE_LIST = "frontres\\concourse\\concourse.lst";
static const char *const TAVREN_SOUND = "tavrenvoice";

// ---- The pilot record and the tour mission

static int32_t pilot_mode(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE); }
// The mode's current mission id; 0 for a mode without one.
static int32_t mode_mission_id(int32_t mode)
{
    // The ids are seven 4-byte fields in a row, so mode 4 reads 16 bytes past the first. The range
    // test keeps other modes from reading unrelated parts of the record.
    return mode >= 0 && mode <= 6 ? Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4 * mode) : 0;
}

// A field of the mission's progress record; 0 when the id has none.
static int32_t progress_field(int32_t id, int32_t field)
{
    const uint8_t *record = Pilot_MissionProgressRecord(&g_pilotData, id);
    if (!record) return 0;
    int32_t v;
    // Copied bytewise because a field inside a byte record need not be aligned for an int32_t.
    memcpy(&v, record + field, sizeof v);
    return v;
}

static uint8_t mission_header_byte(int32_t offset)
{
    // Without a mission this gives 0, so mission_kind then differs from FAMILY_KIND; callers that
    // must tell the two cases apart also test g_frontendMissionLoaded.
    return g_frontendMission ? g_frontendMission[FM_HEADER + offset] : 0;
}
static int32_t mission_kind(void) { return mission_header_byte(FM_HEADER_KIND); }

// The loaded list's entry of the current tour mission, its index in *index; null when not listed.
static const MissionListEntry *tour_entry(int32_t *index)
{
    // The first match wins if an id is listed twice. A list that is not loaded gives null, and on
    // a miss *index keeps the caller's value.
    for (int32_t i = 0; g_missionList && i < g_missionCount; i++) {
        const MissionListEntry *entry = &g_missionList[i];
        if (entry->missionId != g_currentMissionId) continue;
        if (index) *index = i;
        return entry;
    }
    return nullptr;
}

// The six digits "BBNN01" of the tour mission's clip from its list file name's battle and mission
// numbers; 0 when the name holds none or one is above 99.
static int tour_clip_digits(char out[8])
{
    const MissionListEntry *entry = tour_entry(nullptr);
    if (!entry) return 0;
    char name[MISSION_LIST_FILE_NAME_BYTES];
    Kelvo_CopyString(name, sizeof name, entry->fileName);
    int first = 0, battle = 0, number = 0;
    char c1 = 0, c2 = 0;
    // All five parts must be read: number, character, number, character, number. A name that
    // begins 1B5M3 gives battle 5 and mission 3; the leading 1 is dropped.
    if (sscanf(name, "%d%c%d%c%d", &first, &c1, &battle, &c2, &number) < 5) return 0;
    if (battle < 0 || battle > 99 || number < 0 || number > 99) return 0;
    // Padding is with spaces, so battle 5 and mission 3 first give " 5 3 1" and the loop turns
    // that into "050301". The limit of 99 above keeps the text at six characters, which the loop
    // and the callers count on.
    snprintf(out, 8, "%2d%2d%2d", battle, number, 1);
    for (int i = 0; i < 6; i += 2)
        if (out[i] == ' ') out[i] = '0';
    return 1;
}

// The tour mission that did not load, for the concourse to name in a notice.
static char s_tourMissionToName[160];

// Takes the first mission in list order that has a progress record with status 0. The pilot's mode
// and campaign mission are set to the tour's for the load and put back afterwards, whether it
// worked or not; g_currentMissionId keeps the new value. The result is 1 in each case, so callers
// look at g_frontendMissionLoaded for the outcome.
int Concourse_LoadNextTourMission(void)
{
    const int32_t saved_mode = pilot_mode(), saved_id = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_MISSION);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, TOUR_MODE);
    MissionSetup_LoadMissionList(TOUR_MODE);
    g_frontendMissionLoaded = 0;
    // An empty name means no notice is due, so a failure from an earlier call is forgotten here.
    s_tourMissionToName[0] = 0;
    int32_t next = -1;
    for (int32_t i = 0; g_missionList && i < g_missionCount && next < 0; i++) {
        const int32_t id = g_missionList[i].missionId;
        // The record has to be tested first: progress_field also answers 0 for a missing record,
        // which would pass for status 0.
        if (Pilot_MissionProgressRecord(&g_pilotData, id) && progress_field(id, PROGRESS_STATUS) == 0) next = i;
    }
    if (next >= 0) {
        g_currentMissionId = g_missionList[next].missionId;
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_MISSION, g_currentMissionId);
        if (FrontendMission_LoadCurrent()) {
            g_frontendMissionLoaded = 1;
        } else {
            Kelvo_LogError("qor.frontend", "Failed to load selected tour mission %d", (int)g_currentMissionId);
            // Without its mission the concourse has no tour door: the player is told why when the
            // concourse is next shown.
            FrontendMission_CurrentFilePath(s_tourMissionToName, sizeof s_tourMissionToName);
        }
    }
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, saved_mode);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CAMPAIGN_MISSION, saved_id);
    return 1;
}

// ---- Sounds and music

static int32_t effects_volume(void) { return g_gameConfig.sfx_datapad_volume * 12; }
static void play_ui_sound(const char *name) { FrontendSound_PlayUISound(name, 1, 0, 255, effects_volume(), 63); }

static void set_music_state(int32_t state)
{
    if (g_gameConfig.datapad_music) {
        Music_SetState(state);
        // Scales the setting so that 10 becomes 127. Multiplying before dividing keeps the steps
        // between: 5 gives 635 / 10, which is 63.
        Music_SetVolume(g_gameConfig.datapad_music_volume * 127 / 10);
    } else {
        Music_Stop();
    }
}

static int play_wave(const char *path) { return FrontendWaveStream_PlayWaveFile(path, 0); }

static int play_numbered(const char *format, int number)
{
    char path[64];
    snprintf(path, sizeof path, format, number);
    return play_wave(path);
}

// Goes from the most particular clip to the most general: the tour mission's own, then one of two
// when the pilot's idle voice field is set, then a weighted draw. The first two fall through when
// their file does not play. The outcome of the last is not looked at, so the result is 1 either
// way.
int Concourse_PlayIdleVoice(int32_t)
{
    CRand_Seed(GetTickCount());
    char digits[8];
    if (g_frontendMissionLoaded && mission_kind() != FAMILY_KIND && tour_clip_digits(digits)) {
        char path[64];
        snprintf(path, sizeof path, "wave\\frontend\\T%s.wav", digits);
        if (play_wave(path)) return 1;
    }
    if (Pilot_GetInt(&g_pilotData, PILOT_OFFSET_IDLE_VOICE)) {
        if (play_numbered("wave\\frontend\\T01PA0%d.wav", CRand() % 2 + 1)) return 1;
    }
    // k runs from 0 to 23. Six values lead to clips 03 to 08, three to 11 to 13, two to the
    // squadron clips, four to 16 to 19, eight to 28 to 35 and one to 37. Outside the squadron band
    // a band has as many values as clips, so changing a limit changes how often its clips are
    // heard.
    const int32_t k = CRand() % 24;
    const char *const early = "wave\\frontend\\T01PA0%d.wav";
    if (k <= 5) {
        play_numbered(early, CRand() % 6 + 3);
    } else if (k <= 8) {
        play_numbered("wave\\frontend\\T01PA1%d.wav", CRand() % 3 + 1);
    } else if (k <= 10) {
        const int32_t squadron = mission_header_byte(FM_HEADER_SQUADRON);
        // The loaded test is needed because the squadron byte reads 0 without a mission, which
        // would end in the last branch. Squadrons other than 5 and 6 share the early clips.
        if (!g_frontendMissionLoaded || squadron == 6)
            play_wave("wave\\frontend\\T01PA15.wav");
        else if (squadron == 5)
            play_wave("wave\\frontend\\T01PA14.wav");
        else
            play_numbered(early, CRand() % 6 + 3);
    } else if (k <= 14) {
        play_numbered("wave\\frontend\\T01PA%d.wav", CRand() % 4 + 16);
    } else if (k <= 22) {
        play_numbered("wave\\frontend\\T01PA%d.wav", CRand() % 8 + 28);
    } else {
        play_wave("wave\\frontend\\T01PA37.wav");
    }
    return 1;
}

// Lets load_tavren try a clip that may not exist and fall back to another without asking the sound
// bank for it.
static int file_exists(const char *path)
{
    KelvoVfsFile *file = File_Open(0, path, "rb");
    if (!file) return 0;
    File_Close(file);
    return 1;
}

// 1 when the clip exists and went into the bank.
static int load_tavren(const char *path) { return file_exists(path) && FrontendSound_LoadSound(path, TAVREN_SOUND); }

static int load_tavren_numbered(const char *format, int number)
{
    char path[64];
    snprintf(path, sizeof path, format, number);
    return load_tavren(path);
}

// The clip of a (mission, battle) pair by the mission's flight count; 0 when the pair has none.
static int load_tavren_by_flights(int32_t number, int32_t battle, int32_t flights)
{
    // For both pairs a mission with flights gets clip 10 or 11 at random, and one without gets 08
    // or 09 by pair. Other pairs have clip 07 at no flights and nothing after that, which sends
    // the caller on to its general clips.
    const int first_pair = (number == 6 && battle == 0) || (number == 3 && battle == 5);
    const int second_pair = (number == 2 && battle == 3) || (number == 5 && battle == 6);
    if (first_pair || second_pair) {
        if (flights) return load_tavren_numbered("wave\\frontend\\T01MC1%d.wav", CRand() % 2);
        return load_tavren(first_pair ? "wave\\frontend\\T01MC08.wav" : "wave\\frontend\\T01MC09.wav");
    }
    return flights == 0 && load_tavren("wave\\frontend\\T01MC07.wav");
}

// Puts one clip into the bank under TAVREN_SOUND, whose previous clip is unloaded first because
// they share the name. When no mission clip fits and there is no new mail, about half the draws
// load nothing; the result is still 1.
int Concourse_LoadTavrenVoiceClip(void)
{
    CRand_Seed(GetTickCount());
    FrontendSound_UnloadBufferByName(TAVREN_SOUND);
    int loaded = 0;
    if (g_frontendMissionLoaded && mission_kind() == FAMILY_KIND) {
        int32_t index = 0;
        // Also moves the mission list's selection to the family mission, so hovering over the
        // robot changes more than the sound.
        if (tour_entry(&index)) g_selectedMissionListIndex = index;
        char digits[8];
        if (tour_clip_digits(digits)) {
            char path[64];
            snprintf(path, sizeof path, "wave\\frontend\\T%s.wav", digits);
            loaded = load_tavren(path);
            if (!loaded) {
                // Turns the digits back into numbers: "050301" gives battle 5 and mission 3, one
                // of the pairs load_tavren_by_flights knows.
                const int32_t battle = (digits[0] - '0') * 10 + (digits[1] - '0');
                const int32_t number = (digits[2] - '0') * 10 + (digits[3] - '0');
                loaded = load_tavren_by_flights(number, battle, progress_field(g_currentMissionId, PROGRESS_FLIGHTS));
            }
        }
    }
    if (loaded) return 1;
    // New mail picks among clips 02 to 05.
    if (g_frontendMissionLoaded && g_frontendFamilyHasNewEmail)
        load_tavren_numbered("wave\\frontend\\T01MC0%d.wav", CRand() % 4 + 2);
    else if (CRand() % 2 == 1)
        load_tavren("wave\\frontend\\T01MC01.wav");
    return 1;
}

// ---- Backdrop, planet and stars

int Concourse_LoadBackground(void)
{
    SpriteResource_LoadGroup(CONCOURSE_SPRITE_GROUP);
    FrontImage_RegisterAtlasSprite("concourse", CONCOURSE_SPRITE_GROUP, CONCOURSE_SPRITE_FIRST, 1);
    return 1;
}

// Undoes Concourse_LoadBackground in reverse: the sprite goes before the group its picture comes
// from.
int Concourse_FreeBackground(void)
{
    FrontImage_FreeResourceByName("concourse");
    SpriteResource_UnloadGroup(CONCOURSE_SPRITE_GROUP);
    return 1;
}

// Can be called with no planet held, as Concourse_LoadPlanetSprite does on a first load: an id of
// 0 skips the group, and clearing the id keeps a second call from unloading it again.
int Concourse_FreePlanetSprite(void)
{
    FrontImage_FreeResourceByName("planet");
    if (g_concoursePlanetGroupId) SpriteResource_UnloadGroup(g_concoursePlanetGroupId);
    g_concoursePlanetGroupId = 0;
    return 1;
}

// There is one sprite name and one stored group id, so the former planet has to go before the new
// id overwrites the old one.
int Concourse_LoadPlanetSprite(int32_t planet)
{
    Concourse_FreePlanetSprite();
    g_concoursePlanetGroupId = CONCOURSE_PLANET_GROUP_BASE + planet;
    SpriteResource_LoadGroup(g_concoursePlanetGroupId);
    FrontImage_RegisterAtlasSprite("planet", g_concoursePlanetGroupId, 1, 1);
    return 1;
}

// The planet of the tour mission: the first planet group (craft type 183, planet 1-60 but not 55)
// in the region of the first player's flight group; 0 when there is none.
static int32_t tour_planet(void)
{
    if (!g_frontendMission) return 0;
    // The count is stored low byte first and read as signed 16 bits: bytes 44 and 1 give 300. A
    // negative count makes both loops run zero times, and the cap keeps them within the mission's
    // group table.
    int32_t groups = (int16_t)(g_frontendMission[FM_GROUP_COUNT] | g_frontendMission[FM_GROUP_COUNT + 1] << 8);
    if (groups > FM_MAX_GROUPS) groups = FM_MAX_GROUPS;
    const uint8_t *first = g_frontendMission + FM_GROUPS;
    // Stays 0 when no group belongs to the first player; the planet is then looked for in region
    // 0.
    int32_t region = 0;
    for (int32_t g = 0; g < groups; g++)
        if (first[(size_t)g * FM_GROUP_BYTES + FM_GROUP_PLAYER] == 1) {
            region = first[(size_t)g * FM_GROUP_BYTES + FM_GROUP_REGION];
            break;
        }
    for (int32_t g = 0; g < groups; g++) {
        const uint8_t *group = first + (size_t)g * FM_GROUP_BYTES;
        if (group[FM_GROUP_CRAFT_TYPE] != PLANET_CRAFT_TYPE || group[FM_GROUP_REGION] != region) continue;
        int32_t planet;
        memcpy(&planet, group + FM_GROUP_PLANET, sizeof planet);
        // A planet group with a number outside the accepted set does not end the search; a later
        // group may still supply one.
        if (planet >= 1 && planet <= 60 && planet != 55) return planet;
    }
    return 0;
}

static void choose_planet(void)
{
    if (g_frontendMissionLoaded) {
        CRand_Seed((uint32_t)(g_currentMissionId + 3452938));
        const int32_t planet = tour_planet();
        if (planet) Concourse_LoadPlanetSprite(planet);
        return;
    }
    const int32_t mode = pilot_mode();
    CRand_Seed((uint32_t)(mode * 58758 + mode_mission_id(mode)));
    int32_t r;
    // Draws 0 to 59 and repeats on 54, so r + 1 covers the numbers tour_planet accepts: 1 to 60
    // without 55. The seed holds only the mode and its mission, so the same planet comes back
    // until one of them changes.
    do r = CRand() % 60;
    while (r == 54);
    Concourse_LoadPlanetSprite(r + 1);
}

// Reseeds on each call, so the planet's place depends only on the mission or mode and is the same
// on both surfaces. The stars and the idle voice frame that the entry draws afterwards carry on
// from this seed.
int Concourse_DrawPlanet(void)
{
    const int32_t mode = pilot_mode();
    if (g_frontendMissionLoaded)
        CRand_Seed((uint32_t)(g_currentMissionId * 43235 + 3452938));
    else
        CRand_Seed((uint32_t)(mode_mission_id(mode) * 7345 + mode * 13965));
    FrontendRect rect = {0, 0, 0, 0};
    FrontImage_GetResourceRect("planet", &rect);
    // The planet's centre falls at x 0 to 639 and y 55 to 124, so it can hang over the screen's
    // edge: one 101 pixels wide with a draw of 0 starts at -50. Swapping this statement with the
    // next would swap the two draws and move the planet.
    const int32_t x = CRand() % 640 - (rect.x1 - rect.x0 + 1) / 2;
    const int32_t y = CRand() % 70 - (rect.y1 - rect.y0 + 1) / 2 + 55;
    FrontImage_DrawSprite("planet", x, y);
    return 1;
}

static void draw_backdrop(void)
{
    // The planet goes first so that the room's picture is painted over it.
    Concourse_DrawPlanet();
    FrontImage_DrawSprite("concourse", 0, 0);
}

// Answers 1 without a draw surface, which makes the star set-up accept its first try. The pitch
// counts bytes, hence 2 * x at 16 bits per pixel. The caller keeps x and y on the surface; nothing
// is checked here.
static int star_pixel_is_black(int32_t x, int32_t y)
{
    if (!g_drawSurfacePtr) return 1;
    const uint8_t *row = g_drawSurfacePtr + (ptrdiff_t)y * g_drawSurfacePitch;
    if (g_displayBpp == 16) {
        uint16_t pixel;
        memcpy(&pixel, row + 2 * x, sizeof pixel);
        return pixel == 0;
    }
    return row[x] == 0;
}

int Concourse_InitStarfield(void)
{
    // The first 16 shades climb from 47, 47, 64 to 212, 212, 244.
    for (int32_t i = 0; i < 16; i++)
        g_concourseStarPalette[i] =
            FrontendDisplay_PackRGB((uint32_t)(47 + 11 * i), (uint32_t)(47 + 11 * i), (uint32_t)(64 + 12 * i));
    // Mirrors the climb so that the colour cycle fades back down: entry 16 copies 14, and 17
    // copies 13. The source index stays at 0 or above as long as there are at most 31 colours.
    for (int32_t i = 16; i < CONCOURSE_STAR_COLORS; i++) g_concourseStarPalette[i] = g_concourseStarPalette[30 - i];
    for (int32_t s = 0; s < CONCOURSE_STARS; s++) {
        // Looks for a black pixel so that a star does not land on the room or the planet, which
        // must therefore be drawn already. When the tries run out, the last position is kept
        // whatever lies there.
        for (int32_t tries = 0; tries < CONCOURSE_STAR_TRIES; tries++) {
            g_concourseStarX[s] = CRand() % 640;
            g_concourseStarY[s] = CRand() % 100 + 25;
            if (star_pixel_is_black(g_concourseStarX[s], g_concourseStarY[s])) break;
        }
        g_concourseStarColorIdx[s] = CRand() % CONCOURSE_STAR_COLORS;
        g_concourseStarPeriod[s] = CRand() % 8 + 2;
    }
    return 1;
}

int Concourse_DrawStarfield(int32_t frame_counter)
{
    FrontendRect clip;
    FrontendDraw_GetActiveClip(&clip);
    // Brings any frame number, even a negative one, into 2 to 8. A star changes colour when its
    // period equals this phase, so the value picks which frame in seven it changes on; a star with
    // period 9 keeps its colour.
    const int32_t phase = (frame_counter % 7 + 7) % 7 + 2;
    for (int32_t s = 0; s < CONCOURSE_STARS; s++) {
        const int32_t x = g_concourseStarX[s], y = g_concourseStarY[s];
        // An index outside the palette is read as entry 0, so a bad value cannot reach past the
        // array.
        const int32_t index = g_concourseStarColorIdx[s] >= 0 && g_concourseStarColorIdx[s] < CONCOURSE_STAR_COLORS
                                  ? g_concourseStarColorIdx[s]
                                  : 0;
        const uint32_t colour = g_concourseStarPalette[index];
        // Emitted before the clip and surface tests, so the snapshot receives each star even when
        // no pixel is written.
        QorSnapshot_EmitPaint(7, x, y, x, y, 0, 0, colour);
        if (g_drawSurfacePtr && x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1) {
            uint8_t *row = g_drawSurfacePtr + (ptrdiff_t)y * g_drawSurfacePitch;
            if (g_displayBpp == 16) {
                const uint16_t pixel = (uint16_t)colour;
                memcpy(row + 2 * x, &pixel, sizeof pixel);
            } else {
                row[x] = (uint8_t)colour;
            }
        }
        if (g_concourseStarPeriod[s] == phase) g_concourseStarColorIdx[s] = (index + 1) % CONCOURSE_STAR_COLORS;
    }
    return 1;
}

// ---- Entry steps

static void place_cursor(void)
{
    if (!g_frontendMissionLoaded)
        FrontendCursor_SetPos(90, 224);
    else if (g_currentMissionId < 7)
        FrontendCursor_SetPos(172, 357);
    else if (mission_kind() == FAMILY_KIND)
        FrontendCursor_SetPos(145, 363);
    else
        FrontendCursor_SetPos(320, 216);
}

// The session context the pilot record names back into the pilot's own fields; an index outside
// the four contexts counts as the first.
static void restore_session_context(void)
{
    int32_t c = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_SESSION_CONTEXT_INDEX);
    if (c < 0 || c > 3) c = 0;
    const int32_t context = PILOT_OFFSET_SESSION_CONTEXTS + c * PILOT_SESSION_CONTEXT_BYTES;
    // Both areas lie in the same pilot record, so memmove is used, which allows them to overlap.
    memmove(g_pilotData.bytes + PILOT_OFFSET_TEAM, g_pilotData.bytes + context, CONTEXT_COPIED_BYTES);
    // This value sits at byte 68 of the context, beyond the 36 bytes copied above, and needs its
    // own copy.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CONTEXT_VALUE, Pilot_GetInt(&g_pilotData, context + CONTEXT_VALUE));
}

static void install(FrontendScreenUpdateFn update, FrontendScreenExitFn exit)
{
    FrontendScreen_SetCallbacks(update, exit);
}

// Fits the list's clean-up, which takes no argument, to the exit callback's signature.
static void free_join_screen(int32_t) { FrontendMissionList_FreeScreenResources(); }

// A network host started from the command line: the session starts and the set-up room opens;
// without a session the concourse stays.
static void start_command_line_host(void)
{
    set_music_state(MUSIC_NETWORK);
    memset(g_mpRoster, 0, sizeof g_mpRoster);
    // Cleared before the attempt, so the command-line request counts once and a later entry into
    // the concourse takes the normal path.
    g_optIsHost = 0;
    char *session = (char *)g_pilotData.bytes + PILOT_OFFSET_TITLE;
    memset(session, 0, PILOT_TITLE_BYTES);
    snprintf(session, PILOT_TITLE_BYTES, "%s", "Internet game.");
    g_frontendMissionSessionMode = SESSION_HOST;
    g_gameConfig.networktype = 1;
    g_frontendLaunchIsHost = 1;
    FrontendDisplay_FlipDirectDrawToGDISurface();
    // Without the firewall setting the port is 0. Ports above 32767 turn negative here but keep
    // their 16 bits: 40000 is passed on as -25536.
    const int16_t port = (int16_t)(g_gameConfig.firewall ? g_gameConfig.port_number : 0);
    Net_SetNetworkPort(&port);
    // The record's name field can be full with no ending null, so the copy has one byte more and
    // sets it. The address below is treated the same way.
    char pilot_name[PILOT_NAME_BYTES + 1];
    memcpy(pilot_name, g_pilotData.bytes, PILOT_NAME_BYTES);
    pilot_name[PILOT_NAME_BYTES] = 0;
    char ip_address[sizeof g_gameConfig.ipaddress + 1];
    memcpy(ip_address, g_gameConfig.ipaddress, sizeof g_gameConfig.ipaddress);
    ip_address[sizeof g_gameConfig.ipaddress] = 0;
    const int32_t rank = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_LADDER_LEVEL);
    // The rank travels as a one-character string. Adding 1 keeps rank 0 from becoming an empty
    // string.
    const char player_text[2] = {(char)(rank + 1), 0};
    FrontendCursor_ShowOsCursor();
    const int started =
        Net_StartNetworkSession(CONCOURSE_NET_APPLICATION_ID, player_text, pilot_name, g_frontendLaunchIsHost, session,
                                g_gameConfig.networktype, 0, 0, ip_address);
    FrontendCursor_HideOsCursor();
    if (!started) {
        g_frontendMissionSessionMode = 0;
        return;
    }
    Net_SetPlayerReady(Net_GetLocalPlayerId());
    memset(g_mpRoster, 0, sizeof g_mpRoster);
    // Copies as many bytes as the roster field holds, so that field must not be longer than
    // pilot_name.
    memcpy(g_mpRoster[0].pilotName, pilot_name, sizeof g_mpRoster[0].pilotName);
    g_mpRoster[0].networkPlayerId = (int32_t)Net_GetLocalPlayerId();
    g_mpRoster[0].pilotRank = rank;
    install(MissionSetup_Update, MissionSetup_Exit);
}

static void draw_backdrop_everywhere(void)
{
    FrontendDisplay_ClearBackBuffer();
    FrontendDisplay_ClearOffscreenSurface();
    draw_backdrop();
    // The same seed puts the planet in the same place on the toolkit's restore copy.
    if (FrontendDisplay_LockOffscreenSurface()) {
        draw_backdrop();
        FrontendDisplay_UnlockOffscreenSurface(1);
    }
}

// The tour's messages up to the loaded mission arrive: each not yet delivered raises the new-mail
// flag and, unless the mission is a family one, is marked delivered.
static void deliver_email(void)
{
    if (!g_frontendMissionLoaded) return;
    for (int32_t i = 0; i < g_frontendEmailCount; i++) {
        const FrontendEmailEntry &e = g_frontendEmailEntries[i];
        if (e.availability > g_currentMissionId || FrontendEmail_GetStatus(e.index) != 0) continue;
        g_frontendFamilyHasNewEmail = 1;
        // A family mission leaves the status at 0, so the same message raises the flag again on
        // the next entry, after run_entry_steps has cleared it.
        if (mission_kind() != FAMILY_KIND) FrontendEmail_SetStatus(e.index, 1);
    }
}

// 1 when the concourse goes on with this frame; 0 when the frame ends here (a room was
// installed, or the command-line host could not start its session).
static int run_entry_steps(void)
{
    // Runs before Concourse_LoadNextTourMission below, so the cursor goes by the mission that was
    // loaded when the room was entered.
    place_cursor();
    FrontendMouse_ClearClicks();
    Keyboard_FlushCharBuffer();
    g_concourseTavrenHovered = 0;

    if (g_frontendChatLogBuffer) memset(g_frontendChatLogBuffer, 0, FRONTEND_CHAT_LOG_BYTES);
    g_frontendChatLogUsedBytes = 0;
    g_skipFrontendEntryMovie = 0;
    g_frontendQuickStartLaunchFlag = 0;
    g_frontendSinglePlayerFlight = 0;
    if (g_optSkipIntro) restore_session_context();
    g_missionSetupRosterAuthoritative = 0;
    g_frontendMissionSessionMode = 0;

    // The host and client paths return before the tour mission or the room's pictures are loaded.
    if (g_optIsHost) {
        start_command_line_host();
        return 0;
    }
    if (g_optIsClient) {
        set_music_state(MUSIC_NETWORK);
        g_gameConfig.networktype = 1;
        g_optIsClient = 0;
        g_frontendMissionSessionMode = SESSION_CLIENT;
        install(FrontendNet_JoinGameScreen, free_join_screen);
        return 0;
    }
    Concourse_LoadNextTourMission();
    // The first six missions skip the concourse altogether, before its music, mail and pictures
    // are loaded.
    if (g_frontendMissionLoaded && g_currentMissionId <= 6) {
        install(FamilyTransportRoom_Update, FamilyTransportRoom_Exit);
        return 0;
    }

    set_music_state(MUSIC_CONCOURSE);
    FrontendEmail_LoadList();
    // deliver_email only ever raises the flag, so it has to be lowered first; the list must be
    // loaded before either matters.
    g_frontendFamilyHasNewEmail = 0;
    deliver_email();
    choose_planet();
    FrontImage_LoadResourceList(CONCOURSE_LIST);
    Concourse_LoadBackground();
    // Needs the planet and the room's picture loaded above, and must come before
    // Concourse_InitStarfield, which reads the drawn pixels to find black sky.
    draw_backdrop_everywhere();

    g_concourseLabelColor = FrontendDisplay_PackRGB(96, 12, 12);
    FrontendText_SetGlyphGradientBg(g_concourseLabelColor);
    FrontendText_ResetGlyphScratchBuffer(GLYPH_FADE_FRAMES);
    Concourse_InitStarfield();
    FrontendCursor_Show();
    g_concourseIdleVoiceFrame = CRand() % 480;
    return 1;
}

// ---- Hotspots

struct ConcourseHotspot {
    const char *sprite;  // null: the fixed rectangle
    int32_t x, y;
    int32_t label;
    FrontendScreenUpdateFn update;
    FrontendScreenExitFn exit;
};

// Indexes k_hotspots, and is also the order in which handle_hotspots goes through them.
enum { HOTSPOT_OBSTACLE, HOTSPOT_COMBAT, HOTSPOT_TOUR, HOTSPOT_ROBOT, HOTSPOT_FILM, HOTSPOT_TECH, HOTSPOTS };

// The positions must match those at which Concourse_Update draws the doors: a door's hot area is
// its sprite's own rectangle moved to this point.
static const ConcourseHotspot k_hotspots[HOTSPOTS] = {
    {"traindoor", 536, 174, STRING_OBSTACLE_DOOR, FlightLoading_GetReadyScreen, nullptr},
    {"combatdoor", 35, 174, STRING_COMBAT_DOOR, CombatSimMenu_Update, CombatSimMenu_Exit},
    {"tourdoor", 231, 174, STRING_TOUR_DOOR, BriefingRoom_Update, BriefingRoom_Exit},
    {nullptr, 90, 328, STRING_ROBOT, FamilyTransportRoom_Update, FamilyTransportRoom_Exit},
    {"filmdoor", 536, 286, STRING_FILM_DOOR, FilmRoom_Update, FilmRoom_Exit},
    {"techdoor", 426, 219, STRING_TECH_DOOR, TechLibrary_Update, TechLibrary_Exit},
};
// The robot's hot area is fixed, so its size does not follow the animation's frames.
static const FrontendRect k_robot_rect = {90, 328, 200, 408};

static int hotspot_shown(int32_t h)
{
    // A hidden tour door gets no label, click or step, though Concourse_Update still draws its
    // sprite at the frame it stands on.
    if (h == HOTSPOT_TOUR) return g_frontendMissionLoaded && mission_kind() != FAMILY_KIND;
    return 1;
}

// With films turned off the film door stays shut: its label tells how to turn them on.
static const char k_films_off_label[] = "Films are off: set flight.films to true in config.yaml";
static int hotspot_opens(int32_t h) { return h != HOTSPOT_FILM || g_filmFeatureEnabled != 0; }

static int cursor_inside(int32_t h, int32_t cx, int32_t cy)
{
    const ConcourseHotspot &spot = k_hotspots[h];
    FrontendRect rect = k_robot_rect;
    // A door whose picture is missing has no hotspot.
    if (spot.sprite) {
        if (!FrontImage_GetResourceRect(spot.sprite, &rect)) return 0;
        FrontendDraw_RectOffsetXY(&rect, spot.x, spot.y);
    }
    return FrontendDraw_PointInRect(&rect, cx, cy);
}

// Opens while the cursor is over it and closes after; each sound plays once per swing.
static void step_door(const char *sprite, int inside)
{
    const int32_t frame = FrontImage_GetSpriteFrame(sprite);
    if (inside) {
        if (frame == 0) play_ui_sound("tourdooropen");
        FrontImage_AdvanceSpriteFrame(sprite, 0);
    } else {
        if (frame == 1) play_ui_sound("tourdoorclose");
        FrontImage_RewindSpriteFrame(sprite, 0);
    }
}

static void step_robot(int inside)
{
    if (inside) {
        // The clip is chosen again on each arrival, so it has to be loaded before it is played.
        if (!g_concourseTavrenHovered) {
            Concourse_LoadTavrenVoiceClip();
            play_ui_sound(TAVREN_SOUND);
            g_concourseTavrenHovered = 1;
        }
        // Under the cursor the animation runs up to frame 20 and holds there. After the cursor
        // leaves it goes on advancing, not rewinding, until the frame reads 0.
        if (FrontImage_GetSpriteFrame("mqoanim") < 20) FrontImage_AdvanceSpriteFrame("mqoanim", 0);
        return;
    }
    g_concourseTavrenHovered = 0;
    if (FrontImage_GetSpriteFrame("mqoanim") != 0) FrontImage_AdvanceSpriteFrame("mqoanim", 1);
}

static void draw_label(int32_t h)
{
    char title[MISSION_LIST_TITLE_BYTES];
    const char *text = FrontendString_Get(k_hotspots[h].label);
    // For missions 50 to 52 the tour door shows the mission's own title from the list; if the
    // mission is not listed, the usual label stays.
    const MissionListEntry *entry =
        h == HOTSPOT_TOUR && g_currentMissionId >= 50 && g_currentMissionId <= 52 ? tour_entry(nullptr) : nullptr;
    if (entry) {
        Kelvo_CopyString(title, sizeof title, entry->title);
        text = title;
    }
    // The film door's box is sized for a fixed text, whatever its label string says, except when
    // films are off and the longer notice sets the width.
    const char *sized_for = h == HOTSPOT_FILM ? "Film Room" : text;
    if (!hotspot_opens(h)) text = sized_for = k_films_off_label;
    const int32_t w = FrontendText_MeasureWidth(sized_for, FONT_LABEL);
    // The box is 40 pixels wider than the measured text and centred on 320: a width of 100 gives
    // 250 to 390.
    const FrontendRect box = {300 - w / 2, 400, w - w / 2 + 340, 440};
    FrontendDraw_FillRectTranslucent(&box, 0, 0, g_concourseLabelColor);
    FrontendText_DrawCentered(FONT_LABEL, text, &box, FrontendDisplay_PackRGB(255, 255, 255));
}

static void enter_room(int32_t h)
{
    // The course's session has to be set up before its ready screen takes over.
    if (h == HOTSPOT_OBSTACLE) Skirmish_SetupObstacleCourseSession();
    install(k_hotspots[h].update, k_hotspots[h].exit);
}

static void handle_hotspots(int32_t frame_counter)
{
    int32_t cx = 0, cy = 0;
    FrontendCursor_GetPos(&cx, &cy);
    const int clicked = FrontendMouse_GetLeftClick() || FrontendMouse_GetRightClick();
    for (int32_t h = 0; h < HOTSPOTS; h++) {
        // The tech door does not react to the cursor: it advances on every third frame, ahead of
        // the tests below, and is left out of the door stepping.
        if (h == HOTSPOT_TECH && frame_counter % 3 == 0) FrontImage_AdvanceSpriteFrame("techdoor", 1);
        if (!hotspot_shown(h)) continue;
        const int inside = cursor_inside(h, cx, cy);
        // A door that may not open is stepped as if the cursor were outside, so it stays shut
        // while its label still shows.
        if (h == HOTSPOT_ROBOT)
            step_robot(inside);
        else if (h != HOTSPOT_TECH)
            step_door(k_hotspots[h].sprite, inside && hotspot_opens(h));
        if (!inside) continue;
        draw_label(h);
        // The loop goes on after a room is installed, so the remaining doors still get their step.
        // If two hot spots overlapped, the later one's room would be the one left installed.
        if (clicked && hotspot_opens(h)) enter_room(h);
    }
}

// ---- The room

// A cancelled name prompt asks whether to leave the game; no opens the prompt again.
enum { PILOT_WAITING, PILOT_READY, PILOT_LEAVE };
// Non-zero while the leave question is open. It is kept between frames because the answer can take
// many of them, and while it is set the name prompt is not run.
static int s_leave_asked;
static const char k_leave_question[] = "Leave the game?";

// PILOT_READY once the pilot has a name; the name prompt runs until then.
static int ensure_pilot(int *just_named)
{
    *just_named = 0;
    // The record starts with the pilot's name, so a null first byte means there is no pilot yet.
    if (g_pilotData.bytes[0]) return PILOT_READY;
    if (s_leave_asked) {
        int32_t yes = 0;
        if (!FrontendDialog_TakeConfirmDialogResult(&yes)) return PILOT_WAITING;
        s_leave_asked = 0;
        return yes ? PILOT_LEAVE : PILOT_WAITING;
    }
    char name[FRONTEND_DIALOG_NAME_BYTES];
    if (!FrontendDialog_PromptForPilotName(name)) return PILOT_WAITING;
    if (!name[0]) {
        // Keeps the dialog call's own result: if that is 0, no answer is waited for and the name
        // prompt runs again on the next frame.
        s_leave_asked = FrontendDialog_BeginConfirmDialog(
            k_leave_question, nullptr, nullptr, FrontendString_Get(STRING_YES), FrontendString_Get(STRING_NO));
        return PILOT_WAITING;
    }
    if (g_gameConfig.sfx_datapad) play_ui_sound("logonsound");
    Pilot_CreateNew(name);
    *just_named = g_pilotData.bytes[0] != 0;
    // Judged by the name in the record, not by the call: if the record still has none, the prompt
    // comes back.
    return g_pilotData.bytes[0] ? PILOT_READY : PILOT_WAITING;
}

int Concourse_Update(int32_t frame_counter)
{
    int just_named = 0;
    const int pilot = ensure_pilot(&just_named);
    // Until there is a pilot, nothing of the room is loaded or drawn. Only the decision to leave
    // returns 1, which quits.
    if (pilot != PILOT_READY) return pilot == PILOT_LEAVE;
    // The prompt hands the frame number back as it took it, so a new pilot normally enters on
    // frame 0; the entry steps run for a new pilot whatever the number.
    if ((frame_counter == 0 || just_named) && !run_entry_steps()) return 0;
    // The notice waits while another dialog is open, and its name is cleared only once the call
    // reports success; until then it is tried again on each frame.
    if (s_tourMissionToName[0] && !FrontendScreen_IsModalActive() &&
        FrontendMission_NoticeNotLoaded(s_tourMissionToName))
        s_tourMissionToName[0] = 0;
    if (frame_counter == g_concourseIdleVoiceFrame) Concourse_PlayIdleVoice(frame_counter);
    // The stars come first so that the doors and the robot are painted over them. The doors are
    // drawn before handle_hotspots steps them, so a step shows on the next frame, and the labels
    // land on top.
    Concourse_DrawStarfield(frame_counter);
    FrontImage_DrawSpriteOpaque("tourdoor", 231, 174);
    FrontImage_DrawSprite("mqoanim", 110, 358);
    FrontImage_DrawSpriteOpaque("traindoor", 536, 174);
    FrontImage_DrawSpriteOpaque("combatdoor", 35, 174);
    FrontImage_DrawSpriteOpaque("filmdoor", 536, 286);
    FrontImage_DrawSpriteOpaque("techdoor", 426, 219);
    handle_hotspots(frame_counter);
    FrontImage_SetSpriteFrame("leftb", 9);
    FrontImage_DrawSprite("leftb", 0, 240);
    return Frontend_HandleEscapeQuit(FRONTEND_CALLER_CONCOURSE) == 1 ? 1 : 0;
}

void Concourse_Exit(int32_t)
{
    // Stops the idle voice, which would otherwise be able to play on into the next room.
    FrontendWaveStream_Shutdown();
    FrontImage_UnloadResourceList(CONCOURSE_LIST);
    Concourse_FreeBackground();
    Concourse_FreePlanetSprite();
    // The list loaded by Concourse_LoadNextTourMission is kept for the whole visit, because the
    // tour door's title and the clip names are looked up in it.
    MissionSetup_FreeMissionList();
    FrontendSound_UnloadBufferByName(TAVREN_SOUND);
    FrontendEmail_FreeList();
}
