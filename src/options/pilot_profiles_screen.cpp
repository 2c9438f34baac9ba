/*
 * Lists the pilot files and lets the player create, switch to or delete a pilot, one frame per
 * Update call. All calls share one global state, which holds the file list, the selection and the
 * open dialog. A menu action only opens a dialog; a later frame takes the answer and does the
 * work. Creating and switching first save the current pilot, then replace g_pilotData, write the
 * config and rebuild the list. The caller learns of the new pilot through a flag that outlives the
 * screen.
 */
#include "options/pilot_profiles_screen.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "combat_sim/mission_setup.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_scrollbar.h"
#include "frontend/frontend_text.h"
#include "frontend/pilot_session.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "host/runtime/string.h"
#include "options/game_config.h"
#include "options/modern_options_menu.h"
#include "options/options_datapad.h"
#include "platform/kelvo.h"
#include "platform/log.h"

QorPilotProfilesScreen g_pilotProfilesScreen = {nullptr, nullptr, 0, -1, 0, 0, 0, 0, -1, 0, {}};

enum {
    USER_ROOT = 1,
    TOP_Y = 55,
    ACTIONS_Y = 305,
    ID_ENTRY = QOR_MENU_IDS_PILOTS,
    // Visible rows take their ids from ID_ENTRY upwards, so no more than ten may be visible before
    // they run into this id.
    ID_SCROLLBAR = QOR_MENU_IDS_PILOTS + 10,
    ID_SWITCH = 100,
    ID_CREATE = 101,
    ID_DELETE = 102,
    ID_BACK = 103,
    NOTE_SIZE = 10,
    STRING_NO = 20,
    STRING_TITLE_SUFFIX = 353,
    STRING_OK = 410,
    STRING_BACK = 739,
    LINE_BYTES = 96,
};

static const char *const CHANNEL = "qor.pilot";
static const char *const FORBIDDEN = "/\\:*?\"<>|$";

static QorPilotProfilesScreen *s(void) { return &g_pilotProfilesScreen; }

// Both lists go together, because the entries' file names point into the nodes of the file list.
static void free_lists(void)
{
    FrontendFileList_Free(s()->files);
    free(s()->entries);
    s()->files = nullptr;
    s()->entries = nullptr;
    s()->count = 0;
}

void QorModernPilotProfilesScreen_Leave(void)
{
    free_lists();
    // Carried across the wipe, so the caller can still ask for the change after the screen has
    // closed. The cleared initialised flag makes the next Update read the files again.
    const int32_t changed = s()->active_changed;
    memset(s(), 0, sizeof *s());
    // Zero would name the first entry, so after the wipe both indexes need -1 for none.
    s()->selected = -1;
    s()->pending = -1;
    s()->active_changed = changed;
}

// Reports a change once: reading the flag clears it.
int QorModernPilotProfilesScreen_TakeActiveChanged(void)
{
    const int changed = s()->active_changed != 0;
    s()->active_changed = 0;
    return changed;
}

// ---- The files -----------------------------------------------------------------------------------

int QorModernPilotProfiles_Read(const char *file_name, PilotRecord *record)
{
    // Lets a caller pass null when it only wants to know whether the file is valid.
    static PilotRecord scratch;
    if (!record) record = &scratch;
    memset(record, 0, sizeof *record);
    if (!file_name) return 0;
    KelvoVfsFile *f = File_Open(USER_ROOT, file_name, "rb");
    if (!f) return 0;
    // A file shorter than a record is refused without being read. A longer one is accepted, and
    // only its first PILOT_RECORD_BYTES are used.
    const int whole = File_GetSize(f) >= PILOT_RECORD_BYTES;
    const uint32_t got = whole ? File_ReadPartial(f, record->bytes, PILOT_RECORD_BYTES) : 0;
    const int closed = File_Close(f) == 0;
    // A short read, a failed close or an empty name makes the profile invalid. The record may hold
    // bytes by then, so callers have to go by the result.
    if (got != (uint32_t)PILOT_RECORD_BYTES || !closed || record->bytes[0] == 0) return 0;
    // The name must end inside its own field.
    return memchr(record->bytes, 0, PILOT_NAME_BYTES) != nullptr;
}

// The record's name, cut to 13 characters and terminated whatever the bytes hold.
static void record_name(const PilotRecord *record, char out[PILOT_NAME_BYTES])
{
    memcpy(out, record->bytes, PILOT_NAME_BYTES - 1);
    out[PILOT_NAME_BYTES - 1] = 0;
}

// Rebuilds the list, marks duplicates and finds the active pilot. Returns 0 only when listing or
// allocation fails; a list with no pilots still counts as success. Any entry pointer or file name
// taken earlier is dead after this call.
int QorModernPilotProfiles_Refresh(void)
{
    free_lists();
    s()->files = FrontendFileList_BuildSorted(USER_ROOT, "*.plt");
    if (!s()->files) {
        Kelvo_LogError(CHANNEL, "Failed to enumerate pilot profiles");
        return 0;
    }
    const int32_t listed = s()->files->count;
    // Asks for at least one entry, so a null result means a real failure and not an empty list.
    s()->entries = (QorPilotProfileEntry *)calloc(listed > 0 ? (size_t)listed : 1, sizeof(QorPilotProfileEntry));
    if (!s()->entries) {
        Kelvo_LogError(CHANNEL, "Failed to allocate pilot profile list");
        FrontendFileList_Free(s()->files);
        s()->files = nullptr;
        return 0;
    }
    static PilotRecord record;
    // The second test keeps the writes inside the array even if the chain holds more nodes than
    // its count says.
    for (FrontendFileListNode *n = s()->files->first; n && s()->count < listed; n = n->next) {
        if (!QorModernPilotProfiles_Read(n->name, &record)) {
            Kelvo_LogWarn(CHANNEL, "Ignoring invalid pilot profile '%s'", n->name);
            continue;
        }
        QorPilotProfileEntry *e = &s()->entries[s()->count];
        // Borrowed from the node, and valid until free_lists runs.
        e->file_name = n->name;
        record_name(&record, e->pilot_name);
        // Compares with the earlier entries only, ignoring case. Of two files holding Ann and ANN,
        // the second is marked and the first stays usable.
        for (int32_t i = 0; i < s()->count; i++)
            if (Qor_Stricmp(s()->entries[i].pilot_name, e->pilot_name) == 0) e->duplicate = 1;
        s()->count++;
    }
    char active[PILOT_NAME_BYTES];
    record_name(&g_pilotData, active);
    s()->selected = -1;
    // The active pilot is known by name alone, so the first match wins and a later duplicate is
    // not marked active. An empty name matches nothing.
    for (int32_t i = 0; i < s()->count && active[0]; i++)
        if (Qor_Stricmp(s()->entries[i].pilot_name, active) == 0) {
            s()->entries[i].active = 1;
            s()->selected = i;
            break;
        }
    // The scroll position survives a rebuild unless the list became too short: position 5 in a
    // list of 5 moves to 4.
    if (s()->scroll >= s()->count) s()->scroll = s()->count > 0 ? s()->count - 1 : 0;
    return 1;
}

// ---- Dialogs -------------------------------------------------------------------------------------

static void message(const char *line1, const char *line2)
{
    if (FrontendDialog_BeginConfirmDialog(line1, line2, nullptr, FrontendString_Get(STRING_OK), nullptr))
        s()->dialog = PILOT_PROFILE_DIALOG_MESSAGE;
}

static void confirm(int32_t state, const char *line1, const char *line2, const char *line3)
{
    // If the dialog cannot open, the state stays unchanged and no answer is awaited.
    if (!FrontendDialog_BeginConfirmDialog(line1, line2, line3, FrontendString_Get(STRING_OK),
                                           FrontendString_Get(STRING_NO)))
        return;
    s()->dialog = state;
    // The choice is fixed now, so the answer applies to the pilot that was named in the question.
    s()->pending = s()->selected;
}

// Creating and switching ask this, both when the menu is drawn and again once the answer arrives.
static int restricted(void) { return g_configRestrictedOptionsModalActive || g_frontendMissionSessionMode != 0; }

static int pending_in_range(void) { return s()->pending >= 0 && s()->pending < s()->count; }

// Returns the text to show, or null when there is nothing to report. The duplicate check uses the
// loaded list, so it is only as fresh as the last Refresh.
const char *QorModernPilotProfiles_NameProblem(const char *name)
{
    const size_t length = strnlen(name, sizeof s()->new_name);
    if (length == 0) return nullptr;  // no name: the prompt was cancelled
    if (length > FRONTEND_DIALOG_NAME_CHARS) return "Pilot names are limited to 12 characters.";
    // The casts are needed because isspace is undefined for negative char values.
    if (isspace((unsigned char)name[0]) || isspace((unsigned char)name[length - 1]))
        return "A pilot name cannot begin or end with a space.";
    for (size_t i = 0; i < length; i++)
        if (strchr(FORBIDDEN, name[i])) return "The pilot name contains a filename character that is not allowed.";
    for (int32_t i = 0; i < s()->count; i++)
        if (Qor_Stricmp(s()->entries[i].pilot_name, name) == 0) return "A pilot with that name already exists.";
    return nullptr;
}

// Follows the name prompt: an empty name ends quietly, a bad one opens a message, and a good one
// opens the confirmation.
static void name_typed(void)
{
    s()->new_name[sizeof s()->new_name - 1] = 0;
    if (!s()->new_name[0]) return;
    const char *problem = QorModernPilotProfiles_NameProblem(s()->new_name);
    if (problem) {
        message("The pilot name is not valid.", problem);
        return;
    }
    char line[LINE_BYTES];
    snprintf(line, sizeof line, "Pilot: %s", s()->new_name);
    confirm(PILOT_PROFILE_DIALOG_CREATE, "Create and switch to this pilot?", line,
            "The current pilot will be saved first.");
}

// Call this only after g_pilotData holds the new pilot, because Refresh finds the active entry
// from it. The cursor row belongs to Update's caller and is out of reach here, so a flag asks the
// next frame to move it.
static void active_changed(void)
{
    Config_Write();
    s()->active_changed = 1;
    QorModernPilotProfiles_Refresh();
    s()->place_cursor = 1;
}

void QorModernPilotProfiles_CreateConfirmed(void)
{
    if (restricted()) {
        message("Pilot creation is not available here.", nullptr);
        return;
    }
    char active[PILOT_NAME_BYTES];
    record_name(&g_pilotData, active);
    // Comes first, because creation replaces the record in memory and unsaved progress would go
    // with it.
    if (!Pilot_Save(0)) {
        Kelvo_LogError(CHANNEL, "Failed to save active pilot '%s' before creation", active);
        message("The current pilot could not be saved.", "The new pilot was not created.");
        return;
    }
    static PilotRecord kept;
    // A creation that fails may already have touched the record, so the copy puts the current
    // pilot back.
    kept = g_pilotData;
    if (!Pilot_CreateNew(s()->new_name)) {
        g_pilotData = kept;
        Kelvo_LogError(CHANNEL, "Failed to create pilot '%s'", s()->new_name);
        message("The new pilot could not be created.", nullptr);
        return;
    }
    active_changed();
}

// An empty title field gets the name and its suffix; an empty copy gets the title.
static void fill_titles(PilotRecord *record)
{
    char *title = (char *)record->bytes + PILOT_OFFSET_TITLE;
    char *copy = (char *)record->bytes + PILOT_OFFSET_TITLE_COPY;
    if (!title[0]) {
        char name[PILOT_NAME_BYTES];
        record_name(record, name);
        // Cut to the field's size and terminated by snprintf.
        snprintf(title, PILOT_TITLE_BYTES, "%s%s", name, FrontendString_Get(STRING_TITLE_SUFFIX));
    }
    if (!copy[0]) {
        memset(copy, 0, PILOT_TITLE_BYTES);
        // Copies one byte less than the field, so the zeros written just before leave a
        // terminator.
        memcpy(copy, title, strnlen(title, PILOT_TITLE_BYTES - 1));
    }
}

// Reads and checks the chosen file first, then saves the current pilot, and replaces the record
// last. Whichever step fails, the active pilot in memory stays as it was.
void QorModernPilotProfiles_SwitchConfirmed(void)
{
    if (!pending_in_range()) return;
    if (restricted()) {
        message("Pilot switching is not available here.", nullptr);
        return;
    }
    const QorPilotProfileEntry *e = &s()->entries[s()->pending];
    static PilotRecord record;
    char name[PILOT_NAME_BYTES];
    const int valid = QorModernPilotProfiles_Read(e->file_name, &record);
    record_name(&record, name);
    // The file may have changed since it was listed, so the name inside must still match the entry
    // exactly, including case.
    if (!valid || strcmp(name, e->pilot_name) != 0) {
        Kelvo_LogError(CHANNEL, "Pilot profile '%s' changed or could not be read", e->file_name);
        message("The selected pilot could not be loaded.", "The active pilot was not changed.");
        return;
    }
    char active[PILOT_NAME_BYTES];
    record_name(&g_pilotData, active);
    if (!Pilot_Save(0)) {
        Kelvo_LogError(CHANNEL, "Failed to save active pilot '%s' before switching", active);
        message("The current pilot could not be saved.", "The active pilot was not changed.");
        return;
    }
    fill_titles(&record);
    g_pilotData = record;
    // Rebuilds the list, so e must not be used beyond this point.
    active_changed();
}

static void delete_confirmed(void)
{
    // The index is checked again because the answer comes on a later frame; the active pilot's
    // file is left alone.
    if (!pending_in_range() || s()->entries[s()->pending].active) return;
    const char *file = s()->entries[s()->pending].file_name;
    if (File_Remove(USER_ROOT, file) != 0) {
        Kelvo_LogError(CHANNEL, "Failed to delete pilot profile '%s'", file);
        message("The selected pilot could not be deleted.", nullptr);
        return;
    }
    QorModernPilotProfiles_Refresh();
}

// 1 while a dialog holds the screen.
static int run_dialog(void)
{
    QorPilotProfilesScreen *st = s();
    if (st->dialog == PILOT_PROFILE_DIALOG_NAME) {
        // Called in each frame until the prompt ends. Whatever name_typed does next, the menu
        // stays out of this frame.
        if (!FrontendDialog_PromptForPilotName(st->new_name)) return 1;
        st->dialog = PILOT_PROFILE_DIALOG_NONE;
        name_typed();
        return 1;
    }
    if (st->dialog == PILOT_PROFILE_DIALOG_NONE) return 0;
    int32_t yes = 0;
    if (!FrontendDialog_TakeConfirmDialogResult(&yes)) return 1;
    const int32_t state = st->dialog;
    // Cleared before the handlers run, because they may open a message and set a new state;
    // clearing it afterwards would lose that message.
    st->dialog = PILOT_PROFILE_DIALOG_NONE;
    if (yes && state == PILOT_PROFILE_DIALOG_CREATE) QorModernPilotProfiles_CreateConfirmed();
    if (yes && state == PILOT_PROFILE_DIALOG_SWITCH) QorModernPilotProfiles_SwitchConfirmed();
    if (yes && state == PILOT_PROFILE_DIALOG_DELETE) delete_confirmed();
    // Reset only now, since switching and deleting read it.
    st->pending = -1;
    return st->dialog != PILOT_PROFILE_DIALOG_NONE;
}

// ---- The frame -----------------------------------------------------------------------------------

static void place_cursor(int32_t *cursor_row)
{
    *cursor_row = s()->selected >= 0 && s()->selected < s()->count ? s()->selected : s()->count + 1;
}

static const QorPilotProfileEntry *selected_entry(void)
{
    return s()->selected >= 0 && s()->selected < s()->count ? &s()->entries[s()->selected] : nullptr;
}

static int32_t leave(void)
{
    QorModernPilotProfilesScreen_Leave();
    return 1;
}

// Runs one frame: load on first use, then the dialog, then the menu. Returns 1 only when the
// screen has been left, and 0 on the other paths.
int32_t QorModernPilotProfilesScreen_Update(int32_t center_x, int32_t *cursor_row)
{
    if (!cursor_row) return 0;
    QorPilotProfilesScreen *st = s();
    if (!st->initialised) {
        // Set before the load, so a failed listing is reported once and not tried again until the
        // screen is reopened.
        st->initialised = 1;
        st->pending = -1;
        st->selected = -1;
        st->scroll = 0;
        if (!QorModernPilotProfiles_Refresh()) {
            message("Pilot profiles could not be listed.", nullptr);
            return 0;
        }
        place_cursor(cursor_row);
    }
    if (run_dialog()) return 0;
    // Checked after the dialog has run, because that is where the list may have been rebuilt.
    if (st->place_cursor) {
        st->place_cursor = 0;
        place_cursor(cursor_row);
    }
    const int32_t cursor_before = *cursor_row;
    QorModernOptionsMenu menu;
    // The four extra rows are create, switch, delete and back. With 6 pilots, rows 0 to 5 are
    // pilots and 6 to 9 are the actions.
    if (!QorModernOptionsMenu_Begin(&menu, center_x, TOP_Y, cursor_row, st->count + 4)) return 0;
    // A held arrow reaches the focused scroll bar too: the cursor's move scrolls alone.
    const int cursor_moved = *cursor_row != cursor_before;
    // Moves the window just far enough to show the cursor. Were ten rows visible, a cursor on 12
    // would move the scroll from 0 to 3. On the action rows the list stays where it is.
    if (*cursor_row < st->count) {
        if (*cursor_row < st->scroll) st->scroll = *cursor_row;
        if (*cursor_row > st->scroll + PILOT_PROFILE_VISIBLE_ROWS - 1)
            st->scroll = *cursor_row - (PILOT_PROFILE_VISIBLE_ROWS - 1);
    }
    QorModernOptionsMenu_DrawTitle(&menu, "Pilot Profiles");
    if (st->count > PILOT_PROFILE_VISIBLE_ROWS) {
        const FrontendRect bar = {565, 75, 584, 274};
        const int32_t scrolled = FrontendScrollbar_Draw(&bar, st->scroll, st->count, 0, PILOT_PROFILE_VISIBLE_ROWS,
                                                        g_colorNavy, ID_SCROLLBAR);
        if (!cursor_moved) st->scroll = scrolled;
    }
    // Keeps the first index inside the list before it is used to reach the entries.
    if (st->scroll < 0 || st->scroll >= st->count) st->scroll = st->count > 0 ? st->count - 1 : 0;
    // Row numbers count list entries and not screen lines, so the cursor matches the right pilot
    // when the list is scrolled.
    menu.row = st->scroll;
    for (int32_t i = 0; i < PILOT_PROFILE_VISIBLE_ROWS && st->scroll + i < st->count; i++) {
        const int32_t index = st->scroll + i;
        const QorPilotProfileEntry *e = &st->entries[index];
        char label[64];
        snprintf(label, sizeof label, "%s%s%s", e->pilot_name, e->active ? " (Active)" : "",
                 e->duplicate ? " (Duplicate)" : "");
        // Picking a pilot only selects it; the actions below then work on that entry. The id
        // follows the screen line, while the selection stores the list index.
        if (QorModernOptionsMenu_DrawAction(&menu, label, ID_ENTRY + i, 0)) {
            st->selected = index;
            *cursor_row = index;
        }
    }
    const int locked = restricted();
    if (locked) {
        const FrontendRect note = {40, 280, 600, 295};
        FrontendText_DrawCentered(NOTE_SIZE, "Return to the concourse to switch pilots or create a new one.", &note,
                                  g_colorGray);
    }
    menu.y = ACTIONS_Y;
    // Numbering goes on after the last pilot, even when some of them are scrolled out of view.
    menu.row = st->count;
    // Read after the list is drawn, so a pilot picked in this frame already appears in the action
    // texts.
    const QorPilotProfileEntry *sel = selected_entry();
    char switch_text[64], delete_text[64];
    if (sel) {
        snprintf(switch_text, sizeof switch_text, "Switch to %s", sel->pilot_name);
        snprintf(delete_text, sizeof delete_text, "Delete %s", sel->pilot_name);
    } else {
        snprintf(switch_text, sizeof switch_text, "Switch Pilot");
        snprintf(delete_text, sizeof delete_text, "Delete Pilot");
    }
    if (QorModernOptionsMenu_DrawAction(&menu, "Create and Switch to New Pilot", ID_CREATE, locked)) {
        memset(st->new_name, 0, sizeof st->new_name);
        st->dialog = PILOT_PROFILE_DIALOG_NAME;
        // Starts the prompt at once; run_dialog carries it on from the next frame.
        FrontendDialog_PromptForPilotName(st->new_name);
        return 0;
    }
    if (QorModernOptionsMenu_DrawAction(&menu, switch_text, ID_SWITCH,
                                        !sel || locked || sel->active || sel->duplicate)) {
        char current[LINE_BYTES], next[LINE_BYTES], active[PILOT_NAME_BYTES];
        record_name(&g_pilotData, active);
        snprintf(current, sizeof current, "Current: %s", active);
        // Relies on a disabled action not reporting a press, since sel is used without another
        // check.
        snprintf(next, sizeof next, "New: %s", sel->pilot_name);
        confirm(PILOT_PROFILE_DIALOG_SWITCH, "Switch to this pilot?", current, next);
        return 0;
    }
    // Duplicates can be deleted, and so can pilots while switching is restricted; only the active
    // one is kept.
    if (QorModernOptionsMenu_DrawAction(&menu, delete_text, ID_DELETE, !sel || sel->active)) {
        char line[LINE_BYTES];
        snprintf(line, sizeof line, "Pilot: %s", sel->pilot_name);
        confirm(PILOT_PROFILE_DIALOG_DELETE, "Delete this pilot?", line, "This cannot be undone.");
        return 0;
    }
    const int back = QorModernOptionsMenu_DrawAction(&menu, FrontendString_Get(STRING_BACK), ID_BACK, 0);
    // Leaving frees the lists and clears the state, so nothing may use an entry after this.
    if (back || QorModernOptionsMenu_TakeEscape(&menu)) return leave();
    return 0;
}
