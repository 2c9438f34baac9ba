// The film room frame by frame on scripted input, over the demo data's pictures, with films as
// small files in the test's user folder: the list and its scroll bar, the right bar's two panels,
// deleting behind the confirmation, and playing a film through the hand-over and back.
#include "rooms/film_room.h"

#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "flight/film.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "host/movie_task.h"
#include "host/snapshot/snapshot.h"
#include "rooms/concourse.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "support/film_file.h"

namespace {

using velmora_test::At;
using velmora_test::MOUSE_LEFT;

// The hot spot over the middle of a sidebar button.
velmora_test::InputFrame OverButton(int32_t b, uint32_t held = 0, uint32_t released = 0)
{
    const FrontendRect &r = g_frontendSidebarButtonRects[b];
    return At((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, held, released);
}

class FilmRoom : public velmora_test::DemoScreenTest {
   protected:
    void SetUp() override
    {
        DemoScreenTest::SetUp();
        memset(&g_pilotData, 0, sizeof g_pilotData);
        memcpy(g_pilotData.bytes, "Nova", 4);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_RANK, 3);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG, 1);
        memset(g_mpRoster, 0, sizeof g_mpRoster);
        g_frontendMissionSessionMode = 0;
        g_filmFilePath[0] = 0;
        g_skipFrontendEntryMovie = 1;
        g_filmRoomEntryMoviePending = 0;
        std::filesystem::create_directories(dir_.Join("film"));
    }
    void TearDown() override
    {
        QorMovieTask_Stop(1);
        QorMovieTask_ReapFinished();
        if (g_screenStates[0].update == FilmRoom_Update && g_screenStates[0].exit) g_screenStates[0].exit(0);
        FilmRoom_Exit(0);
        g_filmFilePath[0] = 0;
        g_skipFrontendEntryMovie = 0;
        g_filmRoomEntryMoviePending = 0;
        g_frontendMissionSessionMode = 0;
        DemoScreenTest::TearDown();
    }
    // A film whose header is whole (the room plays nothing further of it here).
    void Film(const std::string &name,
              const std::string &bytes = velmora_test::FilmHeaderAndMission(5, "missions\\demo1.vyx", 0, 1, {}))
    {
        std::ofstream(dir_.Join("film/" + name), std::ios::binary) << bytes;
    }
    bool FilmExists(const std::string &name) { return std::filesystem::exists(dir_.Join("film/" + name)); }
    // The room as a door installs it: its next update sees frame 0.
    static void Enter()
    {
        FrontendScreen_SetCallbacks(FilmRoom_Update, FilmRoom_Exit);
        g_screenCallbacksDirty = 0;
        g_frameCounter = 0;
    }
    static FrontendScreenUpdateFn Top() { return g_screenStates[g_screenStackTop].update; }
    // Frames away from every control until the right bar is open.
    static void UntilOpen()
    {
        Frame(At(600, 20));  // at least one: the state may be left over from before the entry
        for (int i = 0; i < 20 && g_frontendRightBarAnimState != SIDEBAR_OPEN; i++) Frame(At(600, 20));
        ASSERT_EQ(g_frontendRightBarAnimState, SIDEBAR_OPEN);
    }
    static void Click(const velmora_test::InputFrame &over)
    {
        velmora_test::InputFrame down = over, up = over;
        down.held = MOUSE_LEFT;
        up.released = MOUSE_LEFT;
        Frame(down);
        Frame(up);
    }
    // The list's rows as the last frame drew them, by row from the list's top.
    static std::map<int, std::string> Rows()
    {
        const QorSnapshot *s = QorSnapshot_Current();
        std::map<int, std::string> rows;
        for (uint32_t i = 0; i < s->glyph_count; i++) {
            const QorSnapshotGlyph &g = s->glyphs[i];
            if (g.x < 80 || g.x >= 550 || g.y < 88 || g.y >= 345) continue;
            rows[(g.y - 88) / FILM_ROOM_ROW_STEP] += (char)g.character;
        }
        return rows;
    }
    static std::string Row(int r)
    {
        const auto rows = Rows();
        const auto it = rows.find(r);
        return it == rows.end() ? "" : it->second;
    }
    // Draws of the sprite, whether a picture of its own or a piece of the sprite atlas.
    static int SpriteDraws(const char *name)
    {
        const FrontImage *image = FrontImage_GetImage(name);
        if (!image || !image->atlasFirstSprite) return DrawsOf(name);
        const QorSnapshot *s = QorSnapshot_Current();
        int n = 0;
        for (uint32_t i = 0; i < s->draw_count; i++) {
            const QorSnapshotDraw &d = s->draws[i];
            n += d.kind == QOR_DRAW_ATLAS && d.atlas_group == image->atlasGroup &&
                 d.atlas_index >= image->atlasFirstSprite &&
                 d.atlas_index < image->atlasFirstSprite + image->frameCount;
        }
        return n;
    }
    static int ScrollBarDrawn()
    {
        const QorSnapshot *s = QorSnapshot_Current();
        int n = 0;
        for (uint32_t i = 0; i < s->draw_count; i++) n += strncmp(s->draws[i].name, "scroll", 6) == 0;
        return n;
    }
    // Opens the delete question over the selected film and answers it; the answer is collected
    // on the next room frame.
    static void DeleteAnswering(bool yes)
    {
        Click(At(370, 390));
        ASSERT_TRUE(FrontendScreen_IsModalActive()) << "delete asks first";
        ASSERT_EQ(g_filmRoomDialog, FILM_ROOM_ASKING_DELETE);
        velmora_test::InputFrame key;
        key.keys_pressed = {yes ? SDL_SCANCODE_RETURN : SDL_SCANCODE_ESCAPE};
        for (int i = 0; i < 40 && FrontendScreen_IsModalActive(); i++) Frame(i == 20 ? key : At(600, 20));
        ASSERT_FALSE(FrontendScreen_IsModalActive());
        Frame(At(600, 20));
    }
};

TEST_F(FilmRoom, TheListShowsTheFilmsByNameAndScrollsAboveSeventeen)
{
    const struct {
        int films;
        int32_t panel;
        int scroll_bar;
    } cases[] = {{0, 1, 0}, {1, 2, 0}, {17, 2, 0}, {18, 2, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.films << " films");
        std::filesystem::remove_all(dir_.Join("film"));
        std::filesystem::create_directories(dir_.Join("film"));
        for (int i = 0; i < c.films; i++) Film("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".flm");
        Film("notes.txt", "notes");  // only films are listed
        Enter();
        Frame(At(600, 20));
        EXPECT_EQ(g_frontendRightBarPanelIndex, c.panel);
        ASSERT_NE(g_filmRoomFilmList, nullptr);
        EXPECT_EQ(g_filmRoomFilmList->count, c.films);
        EXPECT_EQ(ScrollBarDrawn() > 0, c.scroll_bar != 0);
        const auto rows = Rows();
        EXPECT_EQ((int)rows.size(), c.films < FILM_ROOM_ROWS ? c.films : FILM_ROOM_ROWS);
        if (c.films) {
            EXPECT_EQ(Row(0), "f00") << "the name without \".flm\"";
        }
        if (c.films == 18) {
            EXPECT_EQ(Row(16), "f16");
            g_filmRoomListScrollOffset = 1;
            Frame(At(600, 20));
            EXPECT_EQ(Row(16), "f17") << "the eighteenth film only after scrolling";
            EXPECT_EQ(Row(0), "f01");
        }
        FilmRoom_Exit(0);
        EXPECT_EQ(g_filmRoomFilmList, nullptr);
        EXPECT_EQ(FrontImage_ResourceExists("background"), 0);
    }
}

// After the list has scrolled (by the scroll bar's page steps, five rows each), a row picked by a
// double click, or by a click and then load or play, plays the film that row shows.
TEST_F(FilmRoom, AfterAScrollARowPickedPlaysTheFilmItShows)
{
    enum { FILMS = 25 };
    auto name = [](int i) { return "f" + std::string(i < 10 ? "0" : "") + std::to_string(i); };
    for (int i = 0; i < FILMS; i++) Film(name(i) + ".flm");
    enum How { DOUBLE_CLICK, LOAD, PLAY };
    const struct {
        int pages, row;
        How how;
    } cases[] = {{0, 3, DOUBLE_CLICK},  {1, 0, DOUBLE_CLICK}, {1, 16, LOAD},
                 {2, 14, DOUBLE_CLICK}, {2, 7, PLAY},         {1, 9, PLAY}};
    for (const auto &c : cases) {
        const int index = 5 * c.pages + c.row;
        SCOPED_TRACE(testing::Message() << c.pages << " pages down, row " << c.row << ", film " << index);
        Enter();
        UntilOpen();
        for (int p = 0; p < c.pages; p++) Click(At(560, 320));  // the track below the thumb
        ASSERT_EQ(g_filmRoomListScrollOffset, 5 * c.pages);
        ASSERT_EQ(Row(c.row), name(index)) << "the row shows the film";
        const int32_t y = 90 + c.row * FILM_ROOM_ROW_STEP + 7;
        if (c.how == DOUBLE_CLICK) {
            velmora_test::InputFrame dbl = At(120, y);
            dbl.double_clicked = MOUSE_LEFT;
            dbl.released = MOUSE_LEFT;
            Frame(dbl);
        } else {
            Click(At(120, y));
            EXPECT_EQ(g_filmRoomSelectedFilmIndex, index);
            Click(c.how == LOAD ? At(270, 400) : OverButton(9));
        }
        EXPECT_EQ(g_filmRoomSelectedFilmIndex, index);
        EXPECT_EQ(g_filmRoomPendingAction, FILM_ROOM_PLAY);
        for (int i = 0; i < 20 && Top() == FilmRoom_Update; i++) Frame(At(600, 20));
        ASSERT_EQ(Top(), (FrontendScreenUpdateFn)FlightLoading_GetReadyScreen);
        EXPECT_EQ(std::string(g_filmFilePath), "film\\" + name(index) + ".flm");
        g_filmFilePath[0] = 0;
        FilmRoom_Exit(0);
    }
}

TEST_F(FilmRoom, TheRightBarOffersBackAloneWithoutFilmsAndPlayBesideItWithThem)
{
    for (int films : {0, 1}) {
        SCOPED_TRACE(testing::Message() << films << " films");
        if (films) Film("a.flm");
        Enter();
        UntilOpen();
        EXPECT_EQ(SpriteDraws("back"), 1);
        EXPECT_EQ(SpriteDraws("connect"), films);
        EXPECT_EQ(SpriteDraws("loadsetting"), 1);
        EXPECT_EQ(SpriteDraws("deletesetting"), 1);
        EXPECT_EQ(SpriteDraws(films ? "rightbar2" : "rightbar1"), 1);
        // Load without films does nothing.
        Click(At(270, 390));
        EXPECT_EQ(g_filmRoomPendingAction, films ? FILM_ROOM_PLAY : FILM_ROOM_NO_ACTION);
        if (films) {
            Enter();
            UntilOpen();
        }
        // "back" sits in button 9 alone, in button 8 beside "connect".
        Click(OverButton(films ? 8 : 9));
        EXPECT_EQ(g_filmRoomPendingAction, FILM_ROOM_LEAVE);
        for (int i = 0; i < 20 && Top() == FilmRoom_Update; i++) Frame(At(600, 20));
        EXPECT_EQ(Top(), (FrontendScreenUpdateFn)Concourse_Update);
        EXPECT_EQ(g_filmFilePath[0], 0);
        g_screenStates[0].exit = nullptr;  // the concourse never ran its entry frame
        FilmRoom_Exit(0);
    }
}

TEST_F(FilmRoom, DeletingAsksAndRemovesOnlyAfterYes)
{
    Film("a.flm");
    Film("b.flm");
    Enter();
    UntilOpen();
    g_filmRoomSelectedFilmIndex = 1;
    DeleteAnswering(false);
    EXPECT_TRUE(FilmExists("b.flm")) << "a refused delete keeps the file";
    EXPECT_EQ(g_filmRoomFilmList->count, 2);
    EXPECT_EQ(g_filmRoomSelectedFilmIndex, 1);

    DeleteAnswering(true);
    EXPECT_FALSE(FilmExists("b.flm"));
    EXPECT_TRUE(FilmExists("a.flm"));
    EXPECT_EQ(g_filmRoomFilmList->count, 1);
    EXPECT_EQ(g_filmRoomSelectedFilmIndex, 0);
    EXPECT_EQ(g_frontendRightBarPanelIndex, 2) << "a film is left";
    EXPECT_EQ(g_frontendRightBarAnimState, SIDEBAR_OPEN);

    // The last one: the right bar runs shut and opens again as the empty panel, the cursor on
    // "back".
    DeleteAnswering(true);
    EXPECT_FALSE(FilmExists("a.flm"));
    EXPECT_EQ(g_filmRoomFilmList->count, 0);
    EXPECT_EQ(g_frontendRightBarAnimState, SIDEBAR_SWITCH_A);
    for (int i = 0; i < 30 && g_frontendRightBarPanelIndex != 1; i++) Frame(At(600, 20));
    EXPECT_EQ(g_frontendRightBarPanelIndex, 1);
    int32_t x = 0, y = 0;
    FrontendCursor_GetPos(&x, &y);
    EXPECT_EQ(x, g_frontendSidebarButtonRects[9].x0 + 10);
    EXPECT_EQ(y, g_frontendSidebarButtonRects[9].y0 + 10);
    UntilOpen();
    EXPECT_EQ(SpriteDraws("rightbar1"), 1);
    EXPECT_EQ(SpriteDraws("connect"), 0);
}

TEST_F(FilmRoom, ADeleteThatFailsLosesNothingAndSaysWhy)
{
    Film("a.flm");
    Film("b.flm");
    Enter();
    UntilOpen();
    // Behind the room's back the film became a folder with a file in it, which no removal of a
    // file takes away.
    std::filesystem::remove(dir_.Join("film/a.flm"));
    std::filesystem::create_directories(dir_.Join("film/a.flm"));
    std::ofstream(dir_.Join("film/a.flm/keep")) << "x";
    velmora_test::LogCapture log;
    DeleteAnswering(true);
    EXPECT_EQ(log.Count("Failed to delete the film 'film\\a.flm'"), 1);
    EXPECT_TRUE(FrontendScreen_IsModalActive()) << "a message says the film was not deleted";
    EXPECT_EQ(g_filmRoomDialog, FILM_ROOM_TELLING);
    EXPECT_STREQ(g_frontDialogText0, "The film could not be deleted.");
    EXPECT_TRUE(FilmExists("b.flm"));
    EXPECT_TRUE(FilmExists("a.flm/keep"));
    EXPECT_EQ(g_filmRoomFilmList->count, 2) << "the list is as it was";
    // The message closes with its one button; the room goes on with the list.
    velmora_test::InputFrame enter;
    enter.keys_pressed = {SDL_SCANCODE_RETURN};
    for (int i = 0; i < 40 && FrontendScreen_IsModalActive(); i++) Frame(i == 20 ? enter : At(600, 20));
    Frame(At(600, 20));
    EXPECT_EQ(g_filmRoomDialog, FILM_ROOM_NO_DIALOG);
    EXPECT_EQ(Top(), (FrontendScreenUpdateFn)FilmRoom_Update);
}

// Names the path cannot hold whole are never played nor removed; odd characters are only names.
TEST_F(FilmRoom, LongAndOddNamesPlayOnlyWhenTheirPathFitsWhole)
{
    const struct {
        std::string name;
        bool fits;
    } cases[] = {
        {"my film.flm", true},
        {"100%s%n.flm", true},
        {"a~b\"c.flm", true},
        {std::string(246, 'x') + ".flm", true},  // "film\" and 250 bytes: 255 and the zero
        {std::string(247, 'y') + ".flm", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.size());
        std::filesystem::remove_all(dir_.Join("film"));
        std::filesystem::create_directories(dir_.Join("film"));
        Film(c.name);
        Enter();
        UntilOpen();
        char path[FILM_FILE_PATH_BYTES];
        EXPECT_EQ(FilmRoom_SelectedFilmPath(path, sizeof path), c.fits ? 1 : 0);
        if (c.fits) {
            EXPECT_EQ(std::string(path), "film\\" + c.name);
        }
        // Delete asks only about a name that fits.
        if (c.fits) {
            DeleteAnswering(false);
        } else {
            Click(At(370, 390));
            EXPECT_FALSE(FrontendScreen_IsModalActive());
        }
        Click(OverButton(9));  // "connect"
        for (int i = 0; i < 20 && g_filmRoomPendingAction != FILM_ROOM_NO_ACTION && Top() == FilmRoom_Update; i++)
            Frame(At(600, 20));
        if (c.fits) {
            EXPECT_EQ(Top(), (FrontendScreenUpdateFn)FlightLoading_GetReadyScreen);
            EXPECT_EQ(std::string(g_filmFilePath), "film\\" + c.name);
        } else {
            EXPECT_EQ(Top(), (FrontendScreenUpdateFn)FilmRoom_Update) << "back to the list";
            EXPECT_EQ(g_filmFilePath[0], 0);
        }
        EXPECT_TRUE(FilmExists(c.name));
        g_filmFilePath[0] = 0;
        FilmRoom_Exit(0);
    }
}

TEST_F(FilmRoom, AFilmGoneSinceTheListWasReadReturnsToTheList)
{
    Film("a.flm");
    Enter();
    UntilOpen();
    std::filesystem::remove(dir_.Join("film/a.flm"));
    Click(OverButton(9));
    EXPECT_EQ(g_filmRoomPendingAction, FILM_ROOM_PLAY);
    for (int i = 0; i < 20 && g_filmRoomPendingAction != FILM_ROOM_NO_ACTION; i++) Frame(At(600, 20));
    EXPECT_EQ(Top(), (FrontendScreenUpdateFn)FilmRoom_Update);
    EXPECT_EQ(g_filmRoomPendingAction, FILM_ROOM_NO_ACTION);
    EXPECT_EQ(g_frontendRightBarAnimState, SIDEBAR_OPENING) << "the right bar reopens";
    EXPECT_EQ(g_filmFilePath[0], 0);
    UntilOpen();

    // A selection outside the list plays nothing: the room gives way to the concourse.
    g_filmRoomSelectedFilmIndex = 5;
    Click(OverButton(9));
    for (int i = 0; i < 20 && Top() == FilmRoom_Update; i++) Frame(At(600, 20));
    EXPECT_EQ(Top(), (FrontendScreenUpdateFn)Concourse_Update);
    EXPECT_EQ(g_filmFilePath[0], 0);
    g_screenStates[0].exit = nullptr;
}

// A double click on a row plays it: the hand-over gets the film with a single-player session of
// the pilot alone, and the return after the film comes back here without the "pod" movie.
TEST_F(FilmRoom, PlayingAFilmHandsItOverAndTheReturnComesBackWithoutTheMovie)
{
    Film("a.flm");
    Film("b.flm");
    g_mpRoster[3].networkPlayerId = 7;
    Enter();
    UntilOpen();
    velmora_test::InputFrame dbl = At(120, 90 + FILM_ROOM_ROW_STEP + 7);
    dbl.double_clicked = MOUSE_LEFT;
    dbl.released = MOUSE_LEFT;
    Frame(dbl);
    EXPECT_EQ(g_filmRoomSelectedFilmIndex, 1);
    EXPECT_EQ(g_filmRoomPendingAction, FILM_ROOM_PLAY);
    for (int i = 0; i < 20 && Top() == FilmRoom_Update; i++) Frame(At(600, 20));
    ASSERT_EQ(Top(), (FrontendScreenUpdateFn)FlightLoading_GetReadyScreen);
    EXPECT_EQ(g_screenStates[0].exit, nullptr) << "no exit for the ready screen";
    EXPECT_STREQ(g_filmFilePath, "film\\b.flm");
    EXPECT_EQ(g_frontendMissionSessionMode, 2);
    EXPECT_EQ(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG), 0);
    EXPECT_STREQ(g_mpRoster[0].pilotName, "Nova");
    EXPECT_EQ(+g_mpRoster[0].networkPlayerId, 1);
    EXPECT_EQ(+g_mpRoster[0].pilotRank, 3);
    // The ready screen of a single player goes on at once; the launch screen raises the flag.
    g_frontendFlightPendingLaunch = 0;
    Frame(At(600, 20));
    Frame(At(600, 20));
    EXPECT_EQ(FrontendFlight_HasPendingLaunch(), 1);
    g_frontendFlightPendingLaunch = 0;
    FilmRoom_Exit(0);  // the installed ready screen had none: the list is freed here

    // The flight is over: result 0 after a film comes back to the room, which skips its movie.
    FrontendFlight_CompleteLaunchSession(0);
    EXPECT_EQ(Top(), (FrontendScreenUpdateFn)FilmRoom_Update);
    EXPECT_EQ(g_skipFrontendEntryMovie, 1);
    EXPECT_EQ(g_filmFilePath[0], 0);
    Frame(At(600, 20));
    EXPECT_EQ(g_filmRoomEntryMoviePending, 0) << "no \"pod\" movie after a film: the room is there at once";
    EXPECT_EQ(QorMovieTask_IsActive(), 0);
    EXPECT_EQ(g_skipFrontendEntryMovie, 0);
    EXPECT_EQ(g_frontendRightBarPanelIndex, 2);
    EXPECT_EQ(Rows().size(), 2u);
}

// A film whose header tells that it cannot play, or whose embedded mission is cut short, is
// marked in the list and named in the log when the list is read; "Load" on it tells the player in
// a notice and hands nothing over. A folder with a film's name is named and left be.
TEST_F(FilmRoom, DamagedFilmsAreMarkedNamedAndRefusedAtLoad)
{
    const std::string sound = velmora_test::FilmHeaderAndMission(5, "missions\\demo1.vyx", 0, 1, {});
    std::string no_mission = sound, newer = sound, difficulty = sound;
    no_mission[4] = 0;
    newer[2] = FILM_VERSION_HIGH_RATE + 1;
    difficulty[FILM_HEADER_BYTES_V4] = 9;
    const std::string with_mission =
        velmora_test::FilmHeaderAndMission(5, "missions\\demo1.vyx", 0, 1, std::vector<uint8_t>(100, 7));
    const struct {
        const char *what;
        std::string bytes;  // empty: a folder
        int damaged;
        const char *says;
    } cases[] = {
        {"sound", sound, 0, nullptr},
        {"empty", std::string(), 1, "is empty or cut short"},
        {"cut inside its header", sound.substr(0, sound.size() / 2), 1, "cut short inside its header"},
        {"no mission named", no_mission, 1, "names no mission"},
        {"a newer version", newer, 1, "newer than this program reads"},
        {"difficulty out of range", difficulty, 1, "difficulty 9"},
        {"a whole mission", with_mission, 0, nullptr},
        {"cut inside its mission", with_mission.substr(0, with_mission.size() - 10), 1, "cut short inside its mission"},
        {"cut before its mission", sound.substr(0, sound.size() - 2), 1, "cut short inside its mission"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir_.Join("film"));
        std::filesystem::create_directories(dir_.Join("film/folder.flm"));
        Film("a.flm", c.bytes);
        velmora_test::LogCapture log;
        Enter();
        UntilOpen();
        EXPECT_EQ(FilmRoom_IsFilmDamaged(0), c.damaged);
        EXPECT_EQ(Row(0), c.damaged ? "a (damaged)" : "a");
        EXPECT_EQ(log.Count("film\\a.flm is damaged", SDL_LOG_PRIORITY_WARN), c.damaged);
        if (c.says) {
            EXPECT_EQ(log.Count(c.says), 1);
        }
        EXPECT_EQ(log.Count("film\\folder.flm is a folder", SDL_LOG_PRIORITY_WARN), 1);
        EXPECT_EQ(g_filmRoomFilmList->count, 1) << "the folder is not listed";
        Click(At(270, 400));  // "Load"
        for (int i = 0; i < 20 && Top() == FilmRoom_Update && !FrontendScreen_IsModalActive(); i++) Frame(At(600, 20));
        if (c.damaged) {
            ASSERT_TRUE(FrontendScreen_IsModalActive()) << "a notice tells why nothing plays";
            EXPECT_STREQ(g_frontDialogText0, "This film is damaged and cannot be played:");
            EXPECT_STREQ(g_frontDialogText1, "a");
            EXPECT_EQ(g_filmFilePath[0], 0);
            velmora_test::InputFrame enter;
            enter.keys_pressed = {SDL_SCANCODE_RETURN};
            for (int i = 0; i < 40 && FrontendScreen_IsModalActive(); i++) Frame(i == 20 ? enter : At(600, 20));
            EXPECT_FALSE(FrontendScreen_IsModalActive());
            Frame(At(600, 20));
            EXPECT_EQ(Top(), (FrontendScreenUpdateFn)FilmRoom_Update);
        } else {
            EXPECT_EQ(Top(), (FrontendScreenUpdateFn)FlightLoading_GetReadyScreen);
            EXPECT_STREQ(g_filmFilePath, "film\\a.flm");
            g_screenStates[0].exit = nullptr;
        }
        EXPECT_TRUE(std::filesystem::is_directory(dir_.Join("film/folder.flm")));
        FilmRoom_Exit(0);
        g_filmFilePath[0] = 0;
    }
}

}  // namespace
