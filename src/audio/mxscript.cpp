/*
 * Keeps the music matched to a current state row and to a sequence row that can override it, and
 * owns the list of sounds the host has opened for it. Requests enter through MxScriptCommand,
 * become rows in MxScriptSetState or MxScriptSetSequence, and reach the track engine in
 * MxScriptProcessTransition, which opens, switches, hooks or fades music. Sequence ends are
 * flagged by a callback and acted on at the next refresh, so refresh has to be called regularly.
 * Init must come before the other commands, and use counts decide when a flush hands a sound back
 * to the host.
 */
#include "audio/mxscript.h"

#include <string.h>

#include "audio/melvox.h"
#include "audio/music.h"
#include "audio/mxhost.h"
#include "audio/mxplayer.h"

int32_t g_mxScriptInitialized;
int32_t g_mxScriptEnabled;
// While 0, rows and attributes are still tracked but MxScriptProcessTransition and MxScriptStopAll
// return at once.
int32_t g_mxCurMusicState;
int32_t g_mxCurMusicSeq;
// Row waiting behind a sequence that may not be interrupted; 0 means none. One slot, so a newer
// request replaces the older.
int32_t g_mxPendingMusicSeq;
// Set by MxScriptOnSoundEnd and consumed by MxScriptHandleRefresh; arming a new "_end" trigger
// clears it first, so an earlier end is not taken for the new one.
int32_t g_mxSeqEndPending;
// The hook value to use the next time a state plays, indexed by the row's counterRow or, if that
// is 0, by the state row itself. States that share a counterRow therefore share one rotation.
int32_t g_mxStateVariationCtr[MX_STATE_COUNTERS];
int32_t g_mxScriptAttribs[MX_SCRIPT_ATTRIBS];
int32_t g_mxRoomStateMap[6];
char g_mxScriptNameBuf[32];

MxSoundFileEntry g_mxSoundFiles[MX_SOUND_FILES];
MxSoundFileEntry *g_mxLoadedSoundList, *g_mxStreamSoundList;
int32_t g_mxFilelistReady;
MxHostLoadFn g_mxHostLoadSound, g_mxHostOpenStream;
MxHostFreeFn g_mxHostFreeSound, g_mxHostCloseStream;

enum { LOADED = 0, STREAMED = 1 };

// ---- The sound file list ---------------------------------------------------------------------------

static MxSoundFileEntry **list_head(int32_t list)
{
    return list == LOADED ? &g_mxLoadedSoundList : &g_mxStreamSoundList;
}
static MxHostLoadFn list_opener(int32_t list) { return list == LOADED ? g_mxHostLoadSound : g_mxHostOpenStream; }
static MxHostFreeFn list_closer(int32_t list) { return list == LOADED ? g_mxHostFreeSound : g_mxHostCloseStream; }
// Both callbacks are required: a sound that could be opened but not closed would stay with the
// host, so such a list refuses all additions.
static int32_t list_usable(int32_t list) { return g_mxFilelistReady && list_opener(list) && list_closer(list); }

static void list_add(MxSoundFileEntry **head, MxSoundFileEntry *entry)
{
    entry->previous = nullptr;
    entry->next = *head;
    if (*head) (*head)->previous = entry;
    *head = entry;
}

// Unlinks the entry and clears its links. An entry without a predecessor is expected to be the
// head, which then moves on to its successor.
static void list_remove(MxSoundFileEntry **head, MxSoundFileEntry *entry)
{
    if (entry->previous)
        entry->previous->next = entry->next;
    else if (*head == entry)
        *head = entry->next;
    if (entry->next) entry->next->previous = entry->previous;
    entry->previous = entry->next = nullptr;
}

// Forgets every entry without calling the host's closers, so sounds that should be closed have to
// be released first.
static void clear_entries(void)
{
    for (int32_t i = 0; i < MX_SOUND_FILES; i++) {
        g_mxSoundFiles[i].previous = g_mxSoundFiles[i].next = nullptr;
        g_mxSoundFiles[i].soundId = 0;
    }
    g_mxLoadedSoundList = g_mxStreamSoundList = nullptr;
}

static MxSoundFileEntry *entry_of(int32_t list, int32_t sound_id)
{
    for (MxSoundFileEntry *e = *list_head(list); e; e = e->next)
        if (e->soundId == sound_id) return e;
    return nullptr;
}

// Searches the loaded list before the streamed one, so a name present on both yields the loaded
// id. 0 means not found, which works because 0 also marks a free entry and is no valid host id.
int32_t MxFindSound(const char *name)
{
    if (!name || !name[0]) return 0;
    for (int32_t list = LOADED; list <= STREAMED; list++)
        for (MxSoundFileEntry *e = *list_head(list); e; e = e->next)
            if (strcmp(e->name, name) == 0) return e->soundId;
    return 0;
}

// Returns the id of the named sound on this list, opening it through the host if needed, or 0 on
// failure. Success adds one use that the caller must drop later, through release_one or by
// lowering the count itself, or a flush will keep the sound open.
static int32_t add_sound(int32_t list, const char *name, int32_t value)
{
    if (!list_usable(list) || !name || !name[0]) return 0;
    // The hit may come from the other list; the second lookup accepts it only if that id is on
    // this one, since a loaded sound cannot stand in for a stream.
    int32_t found = MxFindSound(name);
    MxSoundFileEntry *held = found ? entry_of(list, found) : nullptr;
    if (held) {
        held->useCount++;
        return found;
    }
    // The free slot is found before the host is called, so a full table fails with nothing to
    // undo.
    MxSoundFileEntry *entry = nullptr;
    for (int32_t i = 0; i < MX_SOUND_FILES && !entry; i++)
        if (g_mxSoundFiles[i].soundId == 0) entry = &g_mxSoundFiles[i];
    if (!entry) {
        MxPrintf("Sound List FULL!...");
        return 0;
    }
    int32_t id = list_opener(list)(name, value);
    if (id == 0) {
        MxPrintf(list == LOADED ? "Host couldn't load sound %s..." : "Host couldn't open sound %s...", name);
        return 0;
    }
    if (strlen(name) > MX_SOUND_NAME_MAX) {
        MxPrintf("Name too long: %s...", name);
        // The host has opened it, and no entry will ever close it.
        list_closer(list)(id);
        return 0;
    }
    entry->soundId = id;
    strcpy(entry->name, name);
    entry->useCount = 1;
    list_add(list_head(list), entry);
    return id;
}

int32_t MxLoadSound(const char *name, int32_t value) { return add_sound(LOADED, name, value); }
int32_t MxOpenSound(const char *name, int32_t value) { return add_sound(STREAMED, name, value); }

// Closes the sounds with no uses left that are neither playing nor have a start pending. A use
// count of 0 therefore means "close when finished", and a playing sound goes at a later flush.
static void flush_list(int32_t list)
{
    MxSoundFileEntry **head = list_head(list);
    MxHostFreeFn closer = list_closer(list);
    for (MxSoundFileEntry *e = *head, *next; e; e = next) {
        // Taken before the body runs, because list_remove clears the entry's links.
        next = e->next;
        if (e->useCount != 0 || MxGetParam(e->soundId, MX_PARAM_PLAYING) != 0 ||
            MxGetParam(e->soundId, MX_PARAM_PENDING_STARTS) != 0)
            continue;
        if (closer) closer(e->soundId);
        e->soundId = 0;
        list_remove(head, e);
    }
}

int32_t MxFlushSounds(void)
{
    flush_list(LOADED);
    flush_list(STREAMED);
    return 0;
}

static void release_all(int32_t list)
{
    // Dropping the uses does not stop anything: sounds still playing stay listed until a flush
    // finds them finished.
    for (MxSoundFileEntry *e = *list_head(list); e; e = e->next) e->useCount = 0;
    MxFlushSounds();
}

static int32_t release_one(int32_t list, int32_t sound_id)
{
    if (!list_usable(list)) return 0;
    MxSoundFileEntry *e = entry_of(list, sound_id);
    if (e && e->useCount > 0) e->useCount--;
    MxFlushSounds();
    return 0;
}

int32_t MxUnloadSound(int32_t sound_id) { return release_one(LOADED, sound_id); }
int32_t MxCloseSound(int32_t sound_id) { return release_one(STREAMED, sound_id); }

int32_t MxUnloadAll(void)
{
    if (list_usable(LOADED)) release_all(LOADED);
    return 0;
}

int32_t MxCloseAll(void)
{
    if (list_usable(STREAMED)) release_all(STREAMED);
    return 0;
}

static void release_usable_lists(void)
{
    MxUnloadAll();
    MxCloseAll();
}

void MxScriptStopAll(void)
{
    if (!g_mxScriptEnabled) return;
    // Tracks are stopped first because the flush skips playing sounds, which would otherwise stay
    // open.
    MxStopAllSounds();
    release_usable_lists();
}

int32_t MxInitFilelist(MxHostLoadFn load, MxHostFreeFn free, MxHostLoadFn open, MxHostFreeFn close)
{
    clear_entries();
    g_mxHostLoadSound = load, g_mxHostFreeSound = free;
    g_mxHostOpenStream = open, g_mxHostCloseStream = close;
    g_mxFilelistReady = 1;
    return 0;
}

// ---- The save block --------------------------------------------------------------------------------

static void put32(uint8_t *p, int32_t v)
{
    uint32_t u = (uint32_t)v;
    p[0] = (uint8_t)u, p[1] = (uint8_t)(u >> 8), p[2] = (uint8_t)(u >> 16), p[3] = (uint8_t)(u >> 24);
}

static int32_t get32(const uint8_t *p)
{
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

static int32_t list_length(int32_t list)
{
    int32_t n = 0;
    for (MxSoundFileEntry *e = *list_head(list); e && n < MX_SOUND_FILES; e = e->next) n++;
    return n;
}

// Writes the two counts, then the loaded and the streamed entries from the head of each list.
// Within an entry the id is at byte 8, the name at 12 and the use count at 48; the first 8 bytes
// are zero and are not read back. Returns the bytes used, which shrink with the number of entries.
int32_t MxSaveFilelist(uint8_t *buffer, int32_t size)
{
    if (!buffer || size < MX_SCRIPT_FILELIST_BYTES) return 0;
    int32_t counts[2] = {list_length(LOADED), list_length(STREAMED)};
    put32(buffer, counts[LOADED]);
    put32(buffer + 4, counts[STREAMED]);
    uint8_t *p = buffer + 8;
    for (int32_t list = LOADED; list <= STREAMED; list++) {
        MxSoundFileEntry *e = *list_head(list);
        for (int32_t i = 0; i < counts[list]; i++, e = e->next, p += MX_SCRIPT_ENTRY_BYTES) {
            memset(p, 0, 8);
            put32(p + 8, e->soundId);
            memcpy(p + 12, e->name, MX_SOUND_NAME_CHARS);
            put32(p + 48, e->useCount);
        }
    }
    return (int32_t)(p - buffer);
}

int32_t MxScriptHandleSave(uint8_t *buffer, int32_t size)
{
    if (!buffer || size < MX_SCRIPT_HEADER_BYTES) {
        MxPrintf("SCRIPT ERR: save buffer too small...");
        return -1;
    }
    put32(buffer, g_mxCurMusicState);
    put32(buffer + 4, g_mxCurMusicSeq);
    put32(buffer + 8, g_mxPendingMusicSeq);
    for (int32_t i = 0; i < MX_SCRIPT_ATTRIBS; i++) put32(buffer + 12 + 4 * i, g_mxScriptAttribs[i]);
    // A buffer that holds just the header still yields a usable save: on restore the remaining
    // size is under 8, so the file list comes back empty while state, sequences and attributes
    // return.
    if (size < MX_SCRIPT_SAVE_BYTES) {
        MxPrintf("ERR: filelist save too big...");
        return MX_SCRIPT_HEADER_BYTES;
    }
    return MX_SCRIPT_HEADER_BYTES + MxSaveFilelist(buffer + MX_SCRIPT_HEADER_BYTES, size - MX_SCRIPT_HEADER_BYTES);
}

// A saved entry's name, NUL-terminated within its 36 bytes whatever the block holds.
static void saved_name(char *name, const uint8_t *entry)
{
    memcpy(name, entry + 12, MX_SOUND_NAME_CHARS);
    name[MX_SOUND_NAME_CHARS - 1] = 0;
}

static int32_t restore_failed(const char *what, const char *name)
{
    MxPrintf("ERR: MxRestoreFilelist() couldn't %s file %s...", what, name);
    return 0;
}

static int32_t modified_sound_number(void)
{
    MxPrintf("ERR: MxRestoreFilelist() detected modified sound number...");
    return 0;
}

// Reopens the saved sounds by name and returns the bytes consumed, or 0 as soon as one cannot be
// brought back under its old id. Entries restored before such a failure stay listed. Since saving
// walks from the head and adding pushes at the head, each list comes back in reverse order.
int32_t MxRestoreFilelist(const uint8_t *buffer, int32_t size)
{
    clear_entries();
    if (!buffer || size < 8) return 0;
    // With ten entries, 7 loaded leave room for at most 3 streamed. Subtracting instead of adding
    // the raw counts, and multiplying only after both are bounded, keeps hostile-sized numbers
    // from overflowing the checks.
    int32_t loaded = get32(buffer), streamed = get32(buffer + 4);
    // Counts come from the block: they must fit the ten entries and the bytes given.
    if (loaded < 0 || streamed < 0 || loaded > MX_SOUND_FILES || streamed > MX_SOUND_FILES - loaded ||
        8 + MX_SCRIPT_ENTRY_BYTES * (loaded + streamed) > size) {
        MxPrintf("ERR: MxRestoreFilelist() bad entry counts...");
        return 0;
    }
    const uint8_t *p = buffer + 8;
    char name[MX_SOUND_NAME_CHARS];
    for (int32_t i = 0; i < loaded; i++, p += MX_SCRIPT_ENTRY_BYTES) {
        int32_t id = get32(p + 8), uses = get32(p + 48);
        saved_name(name, p);
        if (!list_usable(LOADED) || !name[0]) return restore_failed("load", name);
        MxSoundFileEntry *held = nullptr;
        for (MxSoundFileEntry *e = g_mxLoadedSoundList; e && !held; e = e->next)
            if (strcmp(e->name, name) == 0) held = e;
        if (held) {
            held->useCount++;
        } else if (MxLoadSound(name, id) == 0) {
            return restore_failed("load", name);
        }
        // A newly opened sound sits at the head, so the head is where its id is compared. The id
        // was also passed to the host as the opening value; it has to match because saved track
        // records refer to sounds by id.
        if (!g_mxLoadedSoundList || g_mxLoadedSoundList->soundId != id) return modified_sound_number();
        // Replaces the use that opening just added with the saved count, so restoring does not
        // inflate it.
        g_mxLoadedSoundList->useCount = uses < 0 ? 0 : uses;
    }
    for (int32_t i = 0; i < streamed; i++, p += MX_SCRIPT_ENTRY_BYTES) {
        int32_t id = get32(p + 8), uses = get32(p + 48);
        saved_name(name, p);
        if (MxOpenSound(name, id) == 0) restore_failed("open", name);
        if (!g_mxStreamSoundList || g_mxStreamSoundList->soundId != id) return modified_sound_number();
        g_mxStreamSoundList->useCount = uses < 0 ? 0 : uses;
    }
    return 8 + MX_SCRIPT_ENTRY_BYTES * (loaded + streamed);
}

static int32_t bounded_row(int32_t row, int32_t rows) { return row >= 0 && row < rows ? row : 0; }

int32_t MxScriptHandleRestore(const uint8_t *buffer, int32_t size)
{
    if (!buffer || size < MX_SCRIPT_HEADER_BYTES) {
        MxPrintf("SCRIPT ERR: restore buffer too small...");
        return 0;
    }
    // Done while the current entries still exist, since MxRestoreFilelist clears the table without
    // closing anything.
    release_usable_lists();
    // Rows index the tables: a row outside them restores as none.
    g_mxCurMusicState = bounded_row(get32(buffer), MUSIC_STATE_ROWS);
    g_mxCurMusicSeq = bounded_row(get32(buffer + 4), MUSIC_SEQUENCE_ROWS);
    g_mxPendingMusicSeq = bounded_row(get32(buffer + 8), MUSIC_SEQUENCE_ROWS);
    for (int32_t i = 0; i < MX_SCRIPT_ATTRIBS; i++) g_mxScriptAttribs[i] = get32(buffer + 12 + 4 * i);
    return MxRestoreFilelist(buffer + MX_SCRIPT_HEADER_BYTES, size - MX_SCRIPT_HEADER_BYTES) + MX_SCRIPT_HEADER_BYTES;
}

// ---- The script ------------------------------------------------------------------------------------

int32_t MxScriptHandleInit(const MxScriptInitArgs *args)
{
    MxInitFilelist(args->load, args->free, args->open, args->close);
    g_mxScriptEnabled = args->enable;
    // Hooks the end-of-sequence notice into the engine; a null host leaves the callback unset.
    if (args->host) args->host->markerCallback = MxScriptOnSoundEnd;
    memset(g_mxScriptAttribs, 0, sizeof g_mxScriptAttribs);
    g_mxCurMusicState = g_mxCurMusicSeq = g_mxPendingMusicSeq = 0;
    g_mxScriptInitialized = 1;
    return 0;
}

int32_t MxScriptHandleTerminate(void)
{
    // Cleared before the teardown, so further commands are refused until a new init.
    g_mxScriptInitialized = 0;
    MxScriptStopAll();
    g_mxCurMusicState = g_mxCurMusicSeq = g_mxPendingMusicSeq = 0;
    memset(g_mxScriptAttribs, 0, sizeof g_mxScriptAttribs);
    return 0;
}

// Finds the music by its properties rather than by a remembered id: the lowest playing id that
// streams through the music buffer, or 0. Streams in other buffers are ignored.
int32_t MxScriptMusicStream(void)
{
    for (uint32_t id = MxGetNextSound(0); id; id = MxGetNextSound(id))
        if (MxGetParam((int32_t)id, MX_PARAM_STREAMING) != 0 &&
            MxGetParam((int32_t)id, MX_PARAM_BUFFER) == MX_MUSIC_BUFFER)
            return (int32_t)id;
    return 0;
}

int32_t MxScriptHandleRefresh(void)
{
    // Ending the sequence here, outside the callback, keeps the opening and switching of streams
    // out of the engine's marker handling.
    if (g_mxSeqEndPending) {
        MxScriptSetSequence(0);
        g_mxSeqEndPending = 0;
    }
    // Also ends a sequence when no music stream is left, for instance because its track was freed
    // without the end marker being reported.
    if (!MxScriptMusicStream() && g_mxCurMusicSeq) MxScriptSetSequence(0);
    MxFlushSounds();
    return 0;
}

void MxScriptOnSoundEnd(const char *marker, const int32_t *)
{
    MxPrintf("CALLBACK:");
    // Only the leading underscore is tested, so a marker such as "_x" counts as an end too.
    if (!marker || marker[0] != '_') {
        MxPrintf("ERR:callback got marker != '_end'...");
        return;
    }
    g_mxSeqEndPending = 1;
}

// Row 0 stands for no state and maps to null, which MxScriptProcessTransition treats as a request
// to fade the music out.
static const MxScriptRow *state_row(int32_t row) { return row > 0 ? &g_mxStateTable[row] : nullptr; }

// Selects a state by id, or returns the current one's id for -1. An id missing from the table
// falls through to the room rule below and returns 0. While a sequence is current the state is
// just recorded, and its music starts when the sequence ends.
int32_t MxScriptSetState(int32_t id)
{
    if (id == -1) return g_mxStateTable[g_mxCurMusicState].id;
    for (int32_t i = 0; i < MUSIC_STATE_ROWS; i++) {
        if (g_mxStateTable[i].id != id) continue;
        MxPrintf("%s...", g_mxStateTable[i].label);
        if (i == g_mxCurMusicState) return id;
        // Runs before the current state is updated, because streamed_transition compares the new
        // row's counterRow with that of the state being left.
        if (!g_mxCurMusicSeq) MxScriptProcessTransition(state_row(i), i, 0);
        g_mxCurMusicState = i;
        return id;
    }
    const int32_t *room = g_mxRoomStateMap;
    MxPrintf("room %lu ", (unsigned long)(id == room[0] ? id : -1));
    int32_t a = (uint32_t)room[2] < MX_SCRIPT_ATTRIBS ? g_mxScriptAttribs[room[2]] : 0;
    int32_t b = (uint32_t)room[4] < MX_SCRIPT_ATTRIBS ? g_mxScriptAttribs[room[4]] : 0;
    // The first attribute wins over the second. With room[1] = 10 and room[3] = 0, a value a of 3
    // gives row 13; a nonzero room[3] replaces the sum. With a = 0, a nonzero b gives room[5], and
    // otherwise the base row 10 is used.
    int32_t row = a ? (room[3] ? room[3] : room[1] + a) : (b ? room[5] : room[1]);
    // An attribute can carry the room rule past the table: that counts as no state.
    int32_t outside = row < 0 || row >= MUSIC_STATE_ROWS;
    if (outside) row = 0;
    MxPrintf("%s...", g_mxStateTable[row].label);
    if (outside) MxPrintf("ERR: room state row outside the table...");
    if (row != g_mxCurMusicState) {
        if (!g_mxCurMusicSeq) MxScriptProcessTransition(state_row(row), row, 0);
        g_mxCurMusicState = row;
    }
    return 0;
}

// State index 0 keeps sequences out of the hook rotation, and force 1 rules out the shared-counter
// switch meant for moves between states.
static int32_t start_sequence(int32_t row)
{
    MxScriptProcessTransition(&g_mxSeqTable[row], 0, 1);
    g_mxCurMusicSeq = row;
    return g_mxSeqTable[row].id;
}

// Starts a sequence, or ends the current one for id 0, which is mapped to row 0's id. Returns the
// id of the sequence now in effect, which differs from the request when that has to wait or when a
// pending one takes over; -1 reports an unknown id.
int32_t MxScriptSetSequence(int32_t id)
{
    if (id == -1) return g_mxSeqTable[g_mxCurMusicSeq].id;
    if (id == 0) id = g_mxSeqTable[0].id;
    int32_t i = 0;
    while (i < MUSIC_SEQUENCE_ROWS && g_mxSeqTable[i].id != id) i++;
    if (i == MUSIC_SEQUENCE_ROWS) {
        MxPrintf("ERR: bogus sequence...");
        return -1;
    }
    MxPrintf("%s...", g_mxSeqTable[i].label);
    if (i == g_mxCurMusicSeq) return id;
    if (i > 0) {
        int32_t playing = g_mxSeqTable[g_mxCurMusicSeq].transition;
        // Transitions 4 and 6 arm an end trigger, so the waiting row is picked up when that end
        // brings a call with id 0. Other sequences are replaced at once.
        if (g_mxCurMusicSeq && (playing == 4 || playing == 6)) {
            // It plays to its end; the newest request waits behind it.
            g_mxPendingMusicSeq = i;
            return g_mxSeqTable[g_mxCurMusicSeq].id;
        }
        g_mxPendingMusicSeq = 0;
        return start_sequence(i);
    }
    if (g_mxPendingMusicSeq) {
        int32_t pending = g_mxPendingMusicSeq;
        g_mxPendingMusicSeq = 0;
        return start_sequence(pending);
    }
    // With nothing pending, the music returns to the current state, which may have changed during
    // the sequence. Force is 1 because what is playing belongs to the sequence, not to that state.
    MxScriptProcessTransition(state_row(g_mxCurMusicState), g_mxCurMusicState, 1);
    g_mxCurMusicSeq = 0;
    return g_mxSeqTable[0].id;
}

// Index -1 takes commands: 0 pauses, 1 resumes, -1 clears the attributes. For an ordinary index a
// value of -1 reads instead of writing, so -1 cannot be stored here.
int32_t MxScriptSetAttribute(int32_t index, intptr_t value, int32_t size)
{
    if (index == -1) {
        if (value == 0) MxPauseRefInc();
        if (value == 1) MxResumeRefDec();
        if (value == -1) memset(g_mxScriptAttribs, 0, sizeof g_mxScriptAttribs);
        return 0;
    }
    if (index >= 0 && index < MX_SCRIPT_ATTRIBS) {
        if (value == -1) return g_mxScriptAttribs[index];
        MxPrintf("Set attr %lu to %lu...", (unsigned long)index, (unsigned long)value);
        g_mxScriptAttribs[index] = (int32_t)value;
        return (int32_t)value;
    }
    if (index == MX_SCRIPT_ATTRIB_NAMES) {
        // For this index the value carries a pointer. The piece names are packed back to back,
        // each with its NUL, states before sequences, and the return value tells how many to read.
        char *out = (char *)value;
        if (!out || size < MX_SCRIPT_NAMES_MIN_BYTES) return -5;
        for (int32_t i = 0; i < MUSIC_STATE_ROWS + MUSIC_SEQUENCE_ROWS; i++) {
            const MxScriptRow *row = i < MUSIC_STATE_ROWS ? &g_mxStateTable[i] : &g_mxSeqTable[i - MUSIC_STATE_ROWS];
            size_t n = strnlen(row->piece, sizeof row->piece - 1);
            memcpy(out, row->piece, n);
            out[n] = 0;
            out += n + 1;
        }
        return MUSIC_STATE_ROWS + MUSIC_SEQUENCE_ROWS;
    }
    MxPrintf("ERR: bogus attribute...");
    return 0;
}

static void fade_out(int32_t sound, int32_t time)
{
    if (sound) MxFadeParam(sound, MX_PARAM_VOLUME, 0, time);
}

static void set_music(int32_t sound, int32_t hook, int32_t set_hook)
{
    MxSetParam(sound, MX_PARAM_VOLUME, 127);
    MxSetParam(sound, MX_PARAM_GROUP, MX_MUSIC_GROUP);
    if (set_hook) MxSetHook(sound, hook);
}

// Defers the change until the current sound reaches the marker. The volume, group and hook that
// set_music would apply now are queued with the switch, since parameters act on a track playing d
// and there may be none yet.
static void exit_triggers(int32_t cur, int32_t d, const char *marker, int32_t fade, int32_t hook)
{
    const int32_t switch_args[5] = {cur, d, fade, 1, 0};
    const int32_t volume_args[3] = {d, MX_PARAM_VOLUME, 127};
    const int32_t group_args[3] = {d, MX_PARAM_GROUP, MX_MUSIC_GROUP};
    const int32_t hook_args[2] = {d, hook};
    MxSetTrigger(cur, marker, 26, switch_args, 5);
    MxSetTrigger(cur, marker, 12, volume_args, 3);
    MxSetTrigger(cur, marker, 12, group_args, 3);
    MxSetTrigger(cur, marker, 15, hook_args, 2);
    MxProcessStreams();
}

// Opens the row's piece and starts or switches the music stream to it.
static void streamed_transition(const MxScriptRow *row, int32_t cur, int32_t hook, int32_t force)
{
    MxPrintf("opening %s...", g_mxScriptNameBuf);
    // Opening a piece that is already listed returns its id with one more use, so d can equal cur.
    // In that case, transition 2 aside, the stream plays on untouched.
    int32_t d = MxOpenSound(g_mxScriptNameBuf, 0);
    if (!d) {
        MxPrintf("SCRIPT ERR: Unable to open %s...", g_mxScriptNameBuf);
        fade_out(cur, 60);
        return;
    }
    if (row->transition == 4) {
        g_mxSeqEndPending = 0;
        MxSetTrigger(d, "_end", 0, nullptr, 0);
    }
    int32_t fade = row->fadeMs ? row->fadeMs : MX_SWITCH_FADE_MS;
    if (!cur) {
        if (MxStartStream(d, MX_MUSIC_PRIORITY, MX_MUSIC_BUFFER) != 0) MxPrintf("SCRIPT ERR: failed start stream...");
        set_music(d, hook, 1);
    } else if (row->transition == 2) {
        MxSwitchStream(cur, d, fade, 0, 0);
        set_music(d, row->variation, 1);
        MxPrintf("HOOK=%lu...", (unsigned long)row->variation);
        MxProcessStreams();
    } else if (cur == d) {
    } else if (!force && row->counterRow && row->counterRow == g_mxStateTable[g_mxCurMusicState].counterRow) {
        // Both states share a counter row, so they count as variants of one piece of music: the
        // hook is left alone instead of being set from the rotation.
        MxSwitchStream(cur, d, fade, 0, 1);
        set_music(d, 0, 0);
        MxProcessStreams();
    } else if (row->transition == 10 || row->transition == 11) {
        exit_triggers(cur, d, row->transition == 10 ? "exit" : "exit2", fade, hook);
    } else if (row->transition == 12) {
        MxSetHook(cur, row->variation);
        exit_triggers(cur, d, "exit", fade, hook);
    } else {
        MxSwitchStream(cur, d, fade, 0, 0);
        set_music(d, hook, 1);
        MxProcessStreams();
    }
    // Gives back the use taken by MxOpenSound. The entry stays open while the sound plays or has a
    // start pending, and a later flush closes it, so no one has to remember to.
    if (list_usable(STREAMED)) {
        MxSoundFileEntry *e = entry_of(STREAMED, d);
        if (e && e->useCount > 0) e->useCount--;
        MxFlushSounds();
    }
    MxSetParam(d, MX_PARAM_GROUP, MX_MUSIC_GROUP);
}

static void loaded_transition(void)
{
    MxPrintf("loading %s...", g_mxScriptNameBuf);
    int32_t d = MxLoadSound(g_mxScriptNameBuf, 0);
    if (!d) {
        MxPrintf("SCRIPT ERR: Unable to load %s...", g_mxScriptNameBuf);
        return;
    }
    if (MxStartSound(d, MX_MUSIC_PRIORITY) != 0) MxPrintf("SCRIPT ERR: failed start sound...");
    // Begins almost silent and rises to full volume, while the previous loaded music, already set
    // fading by the caller, goes down.
    MxSetParam(d, MX_PARAM_VOLUME, 1);
    MxFadeParam(d, MX_PARAM_VOLUME, 127, 120);
    if (list_usable(LOADED)) {
        MxSoundFileEntry *e = entry_of(LOADED, d);
        if (e && e->useCount > 0) e->useCount--;
        MxFlushSounds();
    }
    // A loaded sound does not show up in MxScriptMusicStream; the group is what lets the next
    // transition find it and fade it.
    MxSetParam(d, MX_PARAM_GROUP, MX_MUSIC_GROUP);
}

// Carries out a row: resolves its piece to a path, picks the hook, fades loaded music and then
// acts on the transition type. A null row fades everything out. The index is 0 for sequences,
// which leaves hook at 0 and the counters unchanged.
void MxScriptProcessTransition(const MxScriptRow *row, int32_t state_row_index, int32_t force)
{
    if (!g_mxScriptEnabled) return;
    int32_t hook = 0;
    if (row) {
        strncpy(g_mxScriptNameBuf, row->piece, sizeof g_mxScriptNameBuf - 1);
        g_mxScriptNameBuf[sizeof g_mxScriptNameBuf - 1] = 0;
        // The map ends at an entry with an empty piece name. A piece without an entry is opened
        // under its own name.
        for (int32_t i = 0; g_mxMusicFileMap[i].piece[0]; i++)
            if (strcmp(g_mxMusicFileMap[i].piece, g_mxScriptNameBuf) == 0) {
                strcpy(g_mxScriptNameBuf, g_mxMusicFileMap[i].path);
                break;
            }
        if (state_row_index) {
            int32_t c = row->counterRow ? row->counterRow : state_row_index;
            if ((uint32_t)c < MX_STATE_COUNTERS) {
                hook = g_mxStateVariationCtr[c];
                // The hook counts from 0 up to and including the row's variation, then wraps: with
                // variation 2 successive plays get 0, 1, 2, 0. Variation 0 leaves the counter
                // where it is.
                if (row->variation) g_mxStateVariationCtr[c] = hook + 1 > row->variation ? 0 : hook + 1;
            }
        }
    }
    // Has to precede the switch below, or a loaded piece started there would be faded along with
    // the old ones.
    for (uint32_t id = MxGetNextSound(0); id; id = MxGetNextSound(id))
        if (MxGetParam((int32_t)id, MX_PARAM_GROUP) == MX_MUSIC_GROUP &&
            MxGetParam((int32_t)id, MX_PARAM_STREAMING) == 0)
            fade_out((int32_t)id, 120);
    int32_t cur = MxScriptMusicStream();
    if (!row) {
        fade_out(cur, 120);
        return;
    }
    switch (row->transition) {
        case 0:
            MxPrintf("Trans null...");
            break;
        case 1:
            loaded_transition();
            break;
        case 2:
        case 3:
        case 4:
        case 10:
        case 11:
        case 12:
            streamed_transition(row, cur, hook, force);
            break;
        case 5:
            break;
        case 6:
            // This sequence opens no piece of its own; its end comes from a marker in the sound
            // MX_SEQ_END_SOUND.
            g_mxSeqEndPending = 0;
            MxSetTrigger(MX_SEQ_END_SOUND, "_end", 0, nullptr, 0);
            break;
        case 7:
            fade_out(cur, 60);
            break;
        case 8:
            if (cur) MxSetHook(cur, row->variation);
            break;
        case 9:
            // Keeps the current stream but moves its hook and waits for its end marker, so the
            // sequence finishes with the music already playing.
            if (cur) {
                MxSetHook(cur, row->variation);
                g_mxSeqEndPending = 0;
                MxSetTrigger(cur, "_end", 0, nullptr, 0);
            }
            break;
        default:
            MxPrintf("SCRIPT ERR: bogus trans type...");
            break;
    }
}

// Single entry point for the script's commands. The arguments are pointer-sized because init,
// save, restore and the name query pass addresses through them. A second init is refused until
// terminate has run, which protects the open sound list from being cleared.
int32_t MxScriptCommand(int32_t opcode, intptr_t a, intptr_t b, intptr_t c)
{
    if (opcode == MX_SCRIPT_INIT) {
        if (g_mxScriptInitialized) {
            MxPrintf("ERROR:script already initialized...");
            return -1;
        }
        return a ? MxScriptHandleInit((const MxScriptInitArgs *)a) : -1;
    }
    if (!g_mxScriptInitialized) {
        MxPrintf("ERROR:script not initialized...");
        return -1;
    }
    switch (opcode) {
        case MX_SCRIPT_TERMINATE:
            return MxScriptHandleTerminate();
        case MX_SCRIPT_SAVE:
            return MxScriptHandleSave((uint8_t *)a, (int32_t)b);
        case MX_SCRIPT_RESTORE:
            return MxScriptHandleRestore((const uint8_t *)a, (int32_t)b);
        case MX_SCRIPT_REFRESH:
            return MxScriptHandleRefresh();
        case MX_SCRIPT_SET_STATE:
            return MxScriptSetState((int32_t)a);
        case MX_SCRIPT_SET_SEQUENCE:
            return MxScriptSetSequence((int32_t)a);
        case MX_SCRIPT_CUE_POINT:
            return 0;
        case MX_SCRIPT_ATTRIBUTE:
            return MxScriptSetAttribute((int32_t)a, b, (int32_t)c);
        default:
            MxPrintf("ERROR:unrecognized opcode in script...");
            return -1;
    }
}
