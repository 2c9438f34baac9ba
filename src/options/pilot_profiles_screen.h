// The pilot profiles screen of the options datapad: lists the pilot files of the user folder and
// switches the active pilot, creates a new one and switches to it, or deletes one, each after a
// confirmation. The active pilot is saved before every switch or creation; a failure leaves it
// as it was. Game thread only.
#pragma once

#include <stdint.h>

#include "frontend/frontend_file_list.h"
#include "gamedata/pilot.h"

// One valid pilot file of the listing.
struct QorPilotProfileEntry {
    const char *file_name;              // the name in the file list
    char pilot_name[PILOT_NAME_BYTES];  // at most 13 characters, terminated
    int32_t active;                     // the active pilot's entry
    int32_t duplicate;                  // an earlier entry has the same name, case ignored
};
static_assert(sizeof(QorPilotProfileEntry) == 32, "name pointer, pilot name, two flags");

enum {
    PILOT_PROFILE_DIALOG_NONE = 0,
    PILOT_PROFILE_DIALOG_NAME = 1,
    PILOT_PROFILE_DIALOG_CREATE = 2,
    PILOT_PROFILE_DIALOG_SWITCH = 3,
    PILOT_PROFILE_DIALOG_DELETE = 4,
    PILOT_PROFILE_DIALOG_MESSAGE = 5,
    PILOT_PROFILE_VISIBLE_ROWS = 10,
};

struct QorPilotProfilesScreen {
    FrontendFileList *files;        // owned
    QorPilotProfileEntry *entries;  // owned, one per valid file
    int32_t count;
    int32_t selected;        // -1 none
    int32_t scroll;          // the first visible entry
    int32_t initialised;     // listed since the screen was entered
    int32_t active_changed;  // a creation or switch succeeded; taken by TakeActiveChanged
    int32_t place_cursor;    // put the cursor on the selected entry next frame
    int32_t pending;         // the entry an open confirmation is about, -1 none
    int32_t dialog;          // PILOT_PROFILE_DIALOG_*
    char new_name[16];       // at most 12 characters
};
static_assert(sizeof(QorPilotProfilesScreen) == 64, "two pointers, eight fields, the new name");
extern QorPilotProfilesScreen g_pilotProfilesScreen;

// 0 stay, 1 leave; a null cursor row stays.
int32_t QorModernPilotProfilesScreen_Update(int32_t center_x, int32_t *cursor_row);
// Frees the lists and resets the screen; the active-changed flag outlives it.
void QorModernPilotProfilesScreen_Leave(void);
// 1 once after the active pilot was switched or created, then 0.
int QorModernPilotProfilesScreen_TakeActiveChanged(void);
// 1 when the file in the user folder is a whole pilot file with a name; `record` (may be null
// for a check alone) receives it.
int QorModernPilotProfiles_Read(const char *file_name, PilotRecord *record);
// Rebuilds the list from the user folder; 0 when it cannot be listed.
int QorModernPilotProfiles_Refresh(void);
void QorModernPilotProfiles_CreateConfirmed(void);
void QorModernPilotProfiles_SwitchConfirmed(void);
// The reason a typed name cannot name a new pilot, or null when it can.
const char *QorModernPilotProfiles_NameProblem(const char *name);
