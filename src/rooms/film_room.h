// The film room: the list of the recorded films in the user folder's "film" folder, their
// playback through the flight hand-over and their deletion. The right bar carries "back" and,
// while there are films, "connect" (play). Game thread only.
#pragma once

#include <stdint.h>

#include "frontend/frontend_file_list.h"

enum {
    FILM_ROOM_ROWS = 17,  // list rows shown at once
    FILM_ROOM_ROW_STEP = 15,
    FILM_ROOM_NO_ACTION = 0,
    FILM_ROOM_LEAVE = 1,  // to the concourse once both bars are closed
    FILM_ROOM_PLAY = 2,   // the selected film, once both bars are closed
    FILM_ROOM_NO_DIALOG = 0,
    FILM_ROOM_ASKING_DELETE = 1,  // the delete question is open or waits to be collected
    FILM_ROOM_TELLING = 2,        // a message with only an OK button
};

// The film names in ascending order; null until the room is entered and after it is left.
extern FrontendFileList *g_filmRoomFilmList;
extern int32_t g_filmRoomSelectedFilmIndex;  // 0 after entering and after a deletion
extern int32_t g_filmRoomListScrollOffset;   // the first row shown
extern int32_t g_filmRoomPendingAction;
extern int32_t g_filmRoomEntryMoviePending;  // 1 while the "pod" movie plays
// The confirmation the room waits for: it is collected on the first room frame after it closed.
extern int32_t g_filmRoomDialog;

// Update callback; frame 0 starts the entry movie unless g_skipFrontendEntryMovie is set (after a
// film). 1 when the player quits through Escape, else 0.
int FilmRoom_Update(int32_t frame_counter);
// Frees "background", the scrollable controls' registry and the film list.
void FilmRoom_Exit(int32_t frame_counter);
// Draws the rows from the scroll offset (and the scroll bar above 17 films); a held button over a
// row selects it. 1 on a double click over a row.
int FilmRoom_DrawFilmList(void);
// Draws load and delete; delete asks first and removes the file on yes. 1 when load was clicked.
int FilmRoom_DrawLoadDeleteButtons(void);
// Draws and steps the right bar ("rightbar" + panel); a finished switch (state 4) reopens it as
// panel 1. 1.
int FilmRoom_UpdateRightBarAnimation(void);
// "film\<name>" of the selected film into out; 0 (out empty) when the index is outside the list or
// the path does not fit, so that no truncated path is ever opened or removed.
int FilmRoom_SelectedFilmPath(char *out, int32_t capacity);
// 1 when the list's film at `index` was found damaged when the list was built (its header tells
// that it cannot play): its row is marked, and the log named it.
int FilmRoom_IsFilmDamaged(int32_t index);
