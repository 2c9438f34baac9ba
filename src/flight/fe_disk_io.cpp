// The flight's resources and the game code's file routines during a flight.
#include "flight/fe_disk_io.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio/sound.h"
#include "classic_render/lens_flare.h"
#include "classic_render/std3d.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "frontend/frontend_display.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/object_type.h"
#include "gamedata/opt_model.h"
#include "gamedata/pilot.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/sprite_texture.h"
#include "gamedata/string_table.h"
#include "host/flight_task.h"
#include "host/runtime/color.h"
#include "host/runtime/debug.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "host/snapshot/snapshot_registry.h"
#include "mission/mission.h"
#include "net/flight_net.h"
#include "net/net_session.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "rooms/flight_handover.h"
#include "rooms/rooms.h"

// Loads and frees what a flight needs from disk: models, textures, cockpit and exterior, sound
// lists, craft names, fonts, icons and work buffers, and reports file errors.
// FeDiskIo_LoadResources walks the two model lists, loads one model per line for all types that
// share it, then loads textures for the types that pass the texture filter.
// FeDiskIo_FreeModelResources undoes this with the same filter, so the mission kind and display
// mode must not change in between. g_modelTypeTable and g_loadedModels are the shared state. The
// names below are indexed by FeDiskIoFile, so their order must match that enum.
const char *const g_feDiskIoFileNames[FEDISKIO_FILE_COUNT] = {
    "FlightModels\\Spacecraft0.LST",
    "FlightModels\\Equipment0.LST",
    "MICRO48.FNT",
    "MICRO64.FNT",
    "RESOURCE\\icons640.ico",
    "FlightModels\\",
    "FlightModels\\VyxCockpit.opt",
    "FlightModels\\CombatSimCockpit.opt",
    "wave\\SfxBlastNew.lst",
    "wave\\HangarSFX.lst",
    "wave\\HangarVoiceSFX.lst",
    "wave\\YardSFX.lst",
    "wave\\THSfx.lst",
    "wave\\FE_High_Res\\",
    "wave\\FE_Low_Res\\",
    "wave\\",
};

// One handle per object type, 0 for none. FeDiskIo_FreeModelResources releases them.
uint16_t g_modelFloatHardpointDataHandles[MODEL_TYPE_COUNT];
uint8_t g_cockpitUsesVyxHitEffectPlanes;
int32_t g_cockpitObjectTypeForFilmHeader;
// Filled on the first call of FeDiskIo_GetCraftModelName; an empty string marks a type without a
// name.
char g_craftModelNames[FEDISKIO_CRAFT_NAMES][FEDISKIO_CRAFT_NAME_BYTES];
uint8_t g_craftNamesLoaded;
uint8_t g_flightConfSfxEnabled = 1;
uint8_t g_flightConfVoiceEnabled = 1;

// Owns the memory handles. Most of the pointers below point into these locked blocks, so they are
// set and cleared together with the handles.
FeDiskIoGlobalBuffers g_feDiskIoBuffers;
uint8_t *g_filmWriteBuffer;
int32_t g_filmWriteBufferSize;
uint8_t *g_flightFontSmallSw;
uint8_t *g_flightFontMediumSw;
uint8_t *g_flightRetryPromptSaveBuffer;
int32_t g_flightRetryPromptSaveBytes;
uint8_t *g_mapRoomIconsBuffer;
MemHandle g_messageLogHandle;
void *g_renderObjectListEntries;

KelvoVfsFile *g_stream;
// Set when the player gives up at the retry prompt, cleared when a prompted read succeeds.
uint16_t g_fileReadAbortFlag;

static const char *file_name(FeDiskIoFile f) { return g_feDiskIoFileNames[f]; }

// Texts the game data leaves out or empty give way to the program's own words, so a message never
// loses its sense (nor shows a bare file name).
static const char *text_or(const char *text, const char *own) { return text && text[0] ? text : own; }
// Same order as g_strFileErrorMessages. Entry 1 ends in a colon and a space because the file name
// is appended to it, and entry 3 doubles as the key request under other messages.
static const char *const own_file_error_texts[5] = {
    "There is not enough memory for the flight.",
    "This game file could not be read: ",
    "A game file could not be written.",
    "Press a key.",
    "A game file is damaged.",
};

// ---- Fatal file errors ----

void FeDiskIo_FormatFatalText(int32_t index, const char *last_file, char *out, size_t size)
{
    // Leaves an empty string when the index is unknown or when the buffer cannot hold the full
    // text plus its terminator.
    if (!out || size == 0) return;
    out[0] = 0;
    if (size <= FEDISKIO_FATAL_TEXT_BYTES) return;
    const char *base =
        index >= 0 && index < 5 ? text_or(g_strFileErrorMessages[index], own_file_error_texts[index]) : "";
    snprintf(out, FEDISKIO_FATAL_TEXT_BYTES + 1, "%s", base);
    if (index != 1) return;
    // The file name and a line feed share the same 128 bytes; a full text ends in the line feed.
    size_t n = strlen(out);
    // Keeps one place for the line feed: a text of 128 characters is cut to 127, the line feed
    // lands at index 127 and the terminator at 128. The program's own text is 34 characters long,
    // which leaves 93 for the file name.
    if (n >= FEDISKIO_FATAL_TEXT_BYTES) n = FEDISKIO_FATAL_TEXT_BYTES - 1;
    const char *name = last_file ? last_file : "";
    while (*name && n < FEDISKIO_FATAL_TEXT_BYTES - 1) out[n++] = *name++;
    out[n++] = '\n';
    out[n] = 0;
}

void FeDiskIo_FatalError(int32_t index)
{
    // Index 4 is not accepted here and turns into 0, the memory error. Index 1 ends the program
    // with code -256.
    if (index < 0 || index > 3) index = 0;
    char text[FEDISKIO_FATAL_TEXT_BYTES + 1];
    FeDiskIo_FormatFatalText(index, g_fileState.last_path, text, sizeof text);
    File_PrintFatalMessageAndExit(text, -255 - index);
}

// ---- Whole-file copies ----

static uint32_t copy_whole_file(const char *path, void *buffer, uint32_t capacity)
{
    // A file that cannot be opened is fatal, and a file shorter than the capacity is not: the
    // caller sees a smaller count, or nothing at all through FlightResources_LoadFileIntoBuffer.
    KelvoVfsFile *file = File_Open(0, path, "rb");
    if (!file) {
        FeDiskIo_FatalError(1);
        return 0;
    }
    uint8_t *out = (uint8_t *)buffer;
    uint32_t total = 0;
    uint8_t piece[512];
    // Ends at the first short piece or when the capacity is reached. A 2000-byte file with
    // capacity 700 gives 512 bytes, then 188, and the rest is ignored. With a null buffer the
    // bytes are counted but not stored.
    for (;;) {
        const uint32_t got = File_ReadPartial(file, piece, sizeof piece);
        const uint32_t room = capacity - total;
        const uint32_t keep = got < room ? got : room;
        if (out && keep) memcpy(out + total, piece, keep);
        total += keep;
        if (got < sizeof piece || total >= capacity) break;
    }
    File_Close(file);
    // g_stream is null afterwards whatever it held, so code that keeps a stream there must be done
    // with it before calling this.
    g_stream = nullptr;
    return total;
}

// Drops the byte count, so the buffer's remaining bytes keep their old content without the caller
// being told.
void FlightResources_LoadFileIntoBuffer(const char *path, void *buffer, uint32_t capacity)
{
    copy_whole_file(path, buffer, capacity);
}

uint32_t FeDiskIo_ReadAllBytesOrFatal(const char *path, void *buffer, uint32_t capacity)
{
    return copy_whole_file(path, buffer, capacity);
}

// Returns 0 when the stream closed properly. A missing stream counts as failure too and gives 1.
// The file removed is the last path the file layer recorded, so ask for removal only while that is
// still the file being closed.
int32_t FeDiskIo_CloseGlobalStream(int32_t remove_on_failure)
{
    if (g_stream && File_Close(g_stream) == 0) {
        g_stream = nullptr;
        return 0;
    }
    g_stream = nullptr;
    if (remove_on_failure && g_fileState.last_path[0]) File_Remove(g_fileState.last_root, g_fileState.last_path);
    return 1;
}

// ---- Record read with the retry prompt ----

// A record read in progress.
struct RecordRead {
    // Set once the first attempts have failed and the prompt is up, and cleared by finish_retry.
    int active;
    void *buffer;
    // done counts whole records that have arrived, so a later attempt resumes after them.
    int32_t record_size, record_count, done;
    KelvoVfsFile *stream;
};
// The read that the prompt asks about; it survives between frames.
static RecordRead s_retry;

// Reads the records still missing, counting whole records only; 1 when all arrived.
static int attempt_reads(RecordRead *r, int32_t attempts)
{
    // Needs a record_size above zero, which valid_read checks, since the byte count is divided by
    // it. With 10 records of 8 bytes and 20 bytes read, 2 records count, the stream goes back 4
    // bytes, and the next attempt asks for the remaining 64 bytes.
    for (int32_t i = 0; i < attempts && r->done < r->record_count; i++) {
        // Multiplied in 64 bits, because two large 32-bit factors could overflow.
        const uint64_t want = (uint64_t)(r->record_count - r->done) * (uint64_t)r->record_size;
        uint64_t got = 0;
        uint8_t *at = (uint8_t *)r->buffer + (size_t)r->done * (size_t)r->record_size;
        KelvoVfs_Read(r->stream, at, want, &got);
        const int32_t whole = (int32_t)(got / (uint64_t)r->record_size);
        r->done += whole;
        // A partial record is read again from its start.
        const uint64_t partial = got - (uint64_t)whole * (uint64_t)r->record_size;
        if (partial) KelvoVfs_Seek(r->stream, -(int64_t)partial, 1);
    }
    return r->done >= r->record_count;
}

// A count of zero is valid even with a null buffer and succeeds without reading.
static int valid_read(void *buffer, int32_t record_size, int32_t record_count, KelvoVfsFile *stream)
{
    return stream && record_count >= 0 && record_size > 0 && (record_count == 0 || buffer);
}

// Returns the number of whole records read, which may be fewer than asked for. It shows no prompt
// and does not touch the pending read in s_retry.
int32_t FeDiskIo_ReadWithQuietRetries(void *buffer, int32_t record_size, int32_t record_count, KelvoVfsFile *stream)
{
    if (!valid_read(buffer, record_size, record_count, stream)) return 0;
    RecordRead r = {0, buffer, record_size, record_count, 0, stream};
    attempt_reads(&r, FEDISKIO_READ_ATTEMPTS);
    return r.done;
}

int FeDiskIo_RetryPromptActive(void) { return s_retry.active; }

static int32_t finish_retry(int32_t result)
{
    s_retry.active = 0;
    return result;
}

int32_t FeDiskIo_ReadWithRetryPrompt(void *buffer, int32_t record_size, int32_t record_count, KelvoVfsFile *stream)
{
    // The caller repeats the same call each frame while it gets FEDISKIO_READ_PENDING. A pending
    // read is recognised by its buffer and stream; a valid call with another pair replaces it and
    // starts from the first record.
    if (!s_retry.active || s_retry.buffer != buffer || s_retry.stream != stream) {
        if (!valid_read(buffer, record_size, record_count, stream)) return 0;
        s_retry = {0, buffer, record_size, record_count, 0, stream};
        if (attempt_reads(&s_retry, FEDISKIO_READ_ATTEMPTS)) {
            g_fileReadAbortFlag = 0;
            return record_count;
        }
        // From here the first call goes straight on to the prompt, so a failed read shows it in
        // the same frame.
        s_retry.active = 1;
    }
    // A request to quit ends the wait with 0 records, since no key may come any more.
    if (Kelvo_QuitRequested()) return finish_retry(0);
    const int32_t key = FeDiskIo_ShowRetryFailPrompt();
    if (key == 'R' || key == 'r') {
        // When these attempts fail too, the read stays pending with its progress kept, and the
        // prompt returns on the next call.
        if (attempt_reads(&s_retry, FEDISKIO_RETRY_ATTEMPTS)) {
            g_fileReadAbortFlag = 0;
            return finish_retry(record_count);
        }
    } else if (key == 'F' || key == 'f') {
        // Set before the fatal error, which is meant to end the program and may not come back
        // here.
        g_fileReadAbortFlag = 1;
        FeDiskIo_FatalError(1);
        return finish_retry(0);
    }
    // Reached with no key, another key or a failed retry.
    return FEDISKIO_READ_PENDING;
}

int32_t FeDiskIo_ShowRetryFailPrompt(void)
{
    const char *failed = text_or(g_strDiskIoMessages[5], "it could not be read");
    const char *choice = text_or(g_strDiskIoMessages[6], "R: try again   F: give up");
    char first[320];
    // Names the last path the file layer recorded; a text longer than the buffer is cut.
    snprintf(first, sizeof first, "%s: %s", g_fileState.last_path, failed);
    return g_flightModalOps.show_prompt_panel(first, choice, 1);
}

int32_t FeDiskIo_ShowFatalErrorMessageAndWaitKey(const char *text)
{
    // The panel is shown with the surfaces marked active, and the earlier state is put back
    // afterwards so that the caller's display state does not change.
    const uint8_t was_active = g_flightDisplaySurfacesActive;
    g_flightDisplaySurfacesActive = 1;
    const int32_t key = g_flightModalOps.show_prompt_panel(
        text ? text : "", text_or(g_strFileErrorMessages[3], own_file_error_texts[3]), 0);
    g_flightDisplaySurfacesActive = was_active;
    return key;
}

// ---- Model lists ----

int32_t FeDiskIo_ParseModelList(const uint8_t *bytes, size_t size, FeDiskIoListLineFn line_fn, void *user)
{
    // Numbers run from 1 and count lines with content, so blank lines do not shift the entries
    // after them: "A", an empty line and "B" give 1 and 2. The model table stores the same
    // position counted from 0.
    int32_t number = 0;
    size_t at = 0;
    char line[FEDISKIO_LIST_LINE_BYTES];
    while (bytes && at < size) {
        // One read of at most 255 bytes, up to and including a line feed.
        size_t n = 0;
        // A longer line is handed out in pieces that each take a number: 300 characters count as
        // two lines, of 255 and 45.
        while (at < size && n < sizeof line - 1) {
            const uint8_t c = bytes[at++];
            line[n++] = (char)c;
            if (c == '\n') break;
        }
        line[n] = 0;
        line[strcspn(line, "\r\n")] = 0;
        if (!line[0]) continue;
        number++;
        if (line_fn) line_fn(number, line, user);
    }
    return number;
}

// Reads a whole list file; null when it cannot be opened. Free with Mem_Free.
static uint8_t *read_list(FeDiskIoFile list, size_t *size)
{
    KelvoVfsFile *file = File_Open(0, file_name(list), "rb");
    if (!file) return nullptr;
    const int32_t length = File_GetSize(file);
    // One byte more than the file, so that an empty list still asks for a block of nonzero size
    // and is not taken for a failure.
    uint8_t *bytes = length >= 0 ? (uint8_t *)Mem_Alloc((size_t)length + 1) : nullptr;
    const uint32_t got = bytes ? File_ReadPartial(file, bytes, (uint32_t)length) : 0;
    File_Close(file);
    *size = got;
    return bytes;
}

int FeDiskIo_PassesFlightFilter(const ModelTypeEntry *e)
{
    // Bit 0x04 excludes a type and one of 0x08 and 0x10 is required.
    const uint8_t f = e->kind_flags, kind = g_missionHeader.missionKind;
    if (!(e->list_flags & MODEL_LIST_NAMED) || (f & 0x04) || !(f & 0x18)) return 0;
    // Bit 0x40 limits a type to the obstacle course. Bit 0x20 alone limits it to mission kind 5,
    // bit 0x80 alone bars it from kind 5, and with both set it is left out in every kind.
    if ((f & 0x40) && !g_obstacleCourseModeActive) return 0;
    if ((f & 0x20) && (kind != 5 || (f & 0x80))) return 0;
    if ((f & 0x80) && !(f & 0x20) && kind == 5) return 0;
    return 1;
}

static int entry_matches(int32_t type, int32_t list, int32_t line_index)
{
    const ModelTypeEntry *e = &g_modelTypeTable[type];
    return e->list == list && e->line == line_index && FeDiskIo_PassesFlightFilter(e);
}

// Carries the list number to the line callback and its failure back to the loader.
struct ListLoad {
    int32_t list;
    int failed;
};

static void load_list_line(int32_t number, const char *line, void *user)
{
    ListLoad *load = (ListLoad *)user;
    // The parser has no way to stop early, so the remaining lines are passed over here after a
    // failure.
    if (load->failed) return;
    int32_t first = -1;
    for (int32_t t = 0; t < MODEL_TYPE_COUNT && first < 0; t++)
        if (entry_matches(t, load->list, number - 1)) first = t;
    // No type of this mission uses the line, so its model is not loaded.
    if (first < 0) return;
    int32_t handle = 0;
    void *model = nullptr;
    if (g_modelTypeTable[first].kind_flags & MODEL_KIND_OPT) {
        handle = OptModel_LoadHandle(line);
        if (!handle) {
            DebugPrintf("Failed to load required flight model '%s'", line);
            load->failed = 1;
            return;
        }
        model = Memory_LockHandle((MemHandle)handle);
        if (!model) {
            DebugPrintf("Failed to lock required flight model '%s' handle %u", line, (unsigned)handle);
            // The handle is not in any table yet, so the normal cleanup would not find it and it
            // has to be freed here.
            OptModel_FreeHandle(handle);
            load->failed = 1;
            return;
        }
        // Loading takes time, so the other machines of a network flight are told after each model
        // that this one is still at work.
        FlightNet_BroadcastStillLoadingPulse();
    }
    // Each type on this line gets the same pointer and handle. FeDiskIo_FreeModelResources relies
    // on finding them equal to free the model once.
    for (int32_t t = first; t < MODEL_TYPE_COUNT; t++) {
        if (!entry_matches(t, load->list, number - 1)) continue;
        ModelTypeEntry *e = &g_modelTypeTable[t];
        e->resource = model;
        // The handle is kept in 16 bits. Both tables are filled before the calls below, which are
        // given the type and not the handle.
        g_loadedModels[t] = (uint16_t)handle;
        if (handle) FeDiskIo_BuildModelDef(e->model_def, t);
        if (ModelDef_IsFloatingHardpointModel(t)) FeDiskIo_CompleteFloatHardpointData(t);
    }
}

int FeDiskIo_PassesTextureFilter(const ModelTypeEntry *e)
{
    // Requires bits 0x02 and 0x04 together, while the flight filter rejects 0x04. No type passes
    // both, so resource holds either a model or texture data for a given type.
    const uint8_t f = e->kind_flags, kind = g_missionHeader.missionKind;
    if (!(e->list_flags & MODEL_LIST_NAMED) || !(f & 0x18) || (f & 0x06) != 0x06) return 0;
    if ((f & 0x40) && !g_obstacleCourseModeActive) return 0;
    if ((f & 0x20) && (kind != 5 || (f & 0x80))) return 0;
    if ((f & 0x80) && !(f & 0x20) && kind == 5) return 0;
    // Types with type flag 0x08 are left out when rendering in software.
    return !((e->type_flags & 0x08) && !g_useHardware3D);
}

void FeDiskIo_LoadResources(void)
{
    // The tables are cleared without freeing anything, so an earlier flight's resources must
    // already have been released.
    memset(g_loadedModels, 0, sizeof g_loadedModels);
    memset(g_modelFloatHardpointDataHandles, 0, sizeof g_modelFloatHardpointDataHandles);
    for (ModelTypeEntry &e : g_modelTypeTable) e.resource = nullptr, e.frames = nullptr;
    const FeDiskIoFile lists[FEDISKIO_MODEL_LISTS] = {FEDISKIO_FILE_SPACECRAFT_LIST, FEDISKIO_FILE_EQUIPMENT_LIST};
    for (int32_t list = 0; list < FEDISKIO_MODEL_LISTS; list++) {
        size_t size = 0;
        uint8_t *bytes = read_list(lists[list], &size);
        if (!bytes) {
            FeDiskIo_FatalError(1);
            return;
        }
        ListLoad load = {list, 0};
        FeDiskIo_ParseModelList(bytes, size, load_list_line, &load);
        // The text is freed before the failure is looked at, so both outcomes release it.
        Mem_Free(bytes);
        if (load.failed) {
            FeDiskIo_FatalError(1);
            return;
        }
    }
    FlightLoading_PulseAndDrawProgressScreen(3);
    for (int32_t t = 0; t < MODEL_TYPE_COUNT; t++)
        if (FeDiskIo_PassesTextureFilter(&g_modelTypeTable[t])) FeDiskIo_LoadTexturesForType(t);
    FlightLoading_PulseAndDrawProgressScreen(4);
    LensFlare_InitQueue();
    FlightLoading_PulseAndDrawProgressScreen(5);
    FlightLoading_PulseAndDrawProgressScreen(6);
}

void FeDiskIo_InitResources(void)
{
    // The flag is up just while the resources load. The mesh cache comes after them, as it is
    // built from the loaded models.
    g_loadingModel = 1;
    FeDiskIo_LoadResources();
    g_loadingModel = 0;
    ModelMesh_BuildObjectTypeMeshCache();
    static const uint8_t kEscapeColour[3] = {0, 0, 2};
    // Looks for the entry closest to a nearly black blue among all 256 colours, so g_flightPalette
    // must be set up before this runs.
    g_flightColorEscapeBypassChar = (uint8_t)Color_FindNearestRgbTripletIndex(kEscapeColour, g_flightPalette, 0, 256);
}

static void free_model_handle(uint16_t *handle)
{
    if (*handle) OptModel_FreeHandle(*handle);
    *handle = 0;
}

void FeDiskIo_FreeModelResources(void)
{
    Mission_FreeObjectStorageHandles();
    fsfx_UnloadAllEffects_Thunk();
    FeDiskIo_FreeGlobalBuffers();
    for (int32_t t = 0; t < MODEL_TYPE_COUNT; t++) {
        const uint16_t handle = g_loadedModels[t];
        if (handle) {
            // Several types may share one model. With types 3 and 7 on the same handle, 7 is
            // cleared here while 3 is handled, so the loop does not free the handle a second time
            // when it reaches 7.
            for (int32_t u = t + 1; u < MODEL_TYPE_COUNT; u++) {
                if (g_loadedModels[u] != handle) continue;
                g_loadedModels[u] = 0;
                g_modelTypeTable[u].resource = nullptr, g_modelTypeTable[u].frames = nullptr;
            }
            OptModel_FreeHandle(handle);
            g_modelTypeTable[t].resource = nullptr;
            g_loadedModels[t] = 0;
        }
        if (g_modelFloatHardpointDataHandles[t]) {
            Memory_FreeHandle("FLOATHARDPTS", g_modelFloatHardpointDataHandles[t]);
            g_modelFloatHardpointDataHandles[t] = 0;
        }
    }
    // Runs the filter that chose the types at load time; it has to give the same answers now for
    // each texture table to be found.
    for (int32_t t = 0; t < MODEL_TYPE_COUNT; t++)
        if (FeDiskIo_PassesTextureFilter(&g_modelTypeTable[t])) FeDiskIo_FreeTexturesForType(t);
    free_model_handle(&g_cockpitModel);
    free_model_handle(&g_exteriorModel);
    g_exteriorModelLoaded = 0;
    Mission_FreeOverrideStringHandles();
}

// ---- The local player's cockpit and exterior ----

// The object type the player flies: its bound craft's, else the type of the flight group its
// pilot roster entry (found by the network id) names.
static int32_t craft_type_of(int32_t player, uint32_t id)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return 0;
    const PlayerRecord *p = &g_players[player];
    if (p->craftSignature > 0) {
        // The slot is the low 16 bits of craftSlot. A slot outside the object table gives type 0.
        const int32_t slot = p->craftSlot & 0xFFFF;
        return g_objectTable && slot < g_objectTableSlotCount ? g_objectTable[slot].objectType : 0;
    }
    for (int32_t d = 0; d < MISSION_MAX_PLAYERS; d++) {
        // Roster entries are 100 bytes apart, with the network id at offset 36 and the flight
        // group at 28. The first matching id decides, even if its group is out of range and the
        // result is 0.
        const int32_t entry = PILOT_OFFSET_ROSTER + 100 * d;
        if ((uint32_t)Pilot_GetInt(&g_pilotData, entry + 36) != id) continue;
        const int32_t group = Pilot_GetInt(&g_pilotData, entry + 28);
        if (group < 0 || group >= MISSION_MAX_FLIGHT_GROUPS) return 0;
        const uint8_t craft = g_missionFlightGroups[group].craftType;
        return craft < CRAFT_TYPE_COUNT ? g_objectTypeTables[craft] : 0;
    }
    return 0;
}

static int32_t local_craft_type(void) { return craft_type_of(g_localPlayer, NetSession_GetLocalDplayId()); }

static const ModelDef *type_def(int32_t type)
{
    const int32_t row = GetModelIndexFromType(type);
    // Null when the type has no row in the model definitions, so callers must check.
    return row >= 0 && row < MODEL_DEF_COUNT ? &g_modelDefs[row] : nullptr;
}

static int32_t load_variant(int32_t type, const char *suffix)
{
    const ModelDef *d = type_def(type);
    char path[MODEL_FILE_NAME_SIZE + 48];
    // The precision limits the name to the size of its field in case it fills the field without a
    // terminator. A model named Abc with the suffix Cockpit.opt gives FlightModels\AbcCockpit.opt.
    snprintf(path, sizeof path, "%s%.*s%s", file_name(FEDISKIO_FILE_MODEL_FOLDER), (int)sizeof d->model_name,
             d ? d->model_name : "", suffix);
    // A craft may ship without its own cockpit or exterior; the caller then falls back, so only a
    // file that is there and fails to load is worth an error.
    if (!File_Exists(0, path)) return 0;
    return OptModel_LoadHandle(path);
}

// Fills the mesh cache of a cockpit or exterior model through slot 0.
static void fill_mesh_cache_through_slot0(uint16_t handle, ObjectTypeMeshCache *cache)
{
    // The mesh functions take an object type and not a handle, so slot 0 is lent to this model for
    // the duration. Both saved values must be restored, or type 0 would go on pointing at the
    // cockpit or exterior.
    const uint16_t saved = g_loadedModels[0];
    const int32_t saved_flag = g_flightRenderToFrontend;
    g_flightRenderToFrontend = 1;
    g_loadedModels[0] = handle;
    memset(cache, 0, sizeof *cache);
    int32_t n = ModelMesh_GetCount(0);
    // The count is capped because the cache arrays hold MODEL_MESH_MAX entries.
    cache->mesh_count = n > MODEL_MESH_MAX ? MODEL_MESH_MAX : n;
    for (int32_t i = 0; i < cache->mesh_count; i++) {
        cache->mesh_types[i] = ModelMesh_GetType(0, i);
        cache->descriptors[i] = ModelMesh_GetDescriptor(0, i);
    }
    g_loadedModels[0] = saved;
    g_flightRenderToFrontend = saved_flag;
}

static int vyx_family(int32_t type) { return (type >= 5 && type <= 9) || (type >= 18 && type <= 22); }

void FeDiskIo_LoadCockpitModel(void)
{
    // Tries the craft's own cockpit, then the family's, then the simulator's. The flag is set with
    // either of the first two for a family type: type 7 without its own file gets the family
    // cockpit and 1, but 0 if it falls through to the simulator's.
    g_cockpitUsesVyxHitEffectPlanes = 0;
    // Releases the cockpit of an earlier call first, so loading again does not leak it.
    free_model_handle(&g_cockpitModel);
    const int32_t type = local_craft_type();
    g_cockpitObjectTypeForFilmHeader = type;
    int32_t handle = load_variant(type, "Cockpit.opt");
    if (handle && vyx_family(type)) g_cockpitUsesVyxHitEffectPlanes = 1;
    if (!handle && vyx_family(type)) {
        handle = OptModel_LoadHandle(file_name(FEDISKIO_FILE_FAMILY_COCKPIT));
        if (handle) g_cockpitUsesVyxHitEffectPlanes = 1;
    }
    if (!handle) handle = OptModel_LoadHandle(file_name(FEDISKIO_FILE_SIMULATOR_COCKPIT));
    const PlayerRecord *local = Player_Local();
    g_cockpitModel = (uint16_t)handle;
    if (handle) {
        FeDiskIo_LoadCockpitGlowEmitters(type);
        fill_mesh_cache_through_slot0(g_cockpitModel, &g_cockpitModelMeshCache);
    }
    // Every machine of a multiplayer flight runs every player's look keys, and the look flags
    // travel in the world state: they must not depend on whose cockpit this machine loaded. The
    // pilot's flag follows this machine's cockpit for all (the simulator's cockpit stands in for
    // any craft type), the gunner's each player's craft type.
    for (int32_t q = 0; q < MISSION_MAX_PLAYERS; q++) {
        PlayerRecord *p = &g_players[q];
        // Handles the local player always, and the others when several players fly and they take
        // part.
        if (p != local && !(g_flightPlayerCount > 1 && p->participation)) continue;
        p->lookPilotAllowed = handle ? 1 : 0;
        const ModelDef *d = type_def(p == local ? type : craft_type_of(q, (uint32_t)p->networkPlayerId));
        const uint16_t turret = d ? d->turretModelType[1] : 0;
        // A craft without a turret model in this place keeps the flag it had. Otherwise the
        // gunner's view needs that model to be loaded, so the models must be in place before the
        // cockpit.
        if (turret) p->lookGunnerAllowed = turret < MODEL_TYPE_COUNT && g_loadedModels[turret] ? 1 : 0;
    }
}

void FeDiskIo_LoadExteriorModel(void)
{
    free_model_handle(&g_exteriorModel);
    const int32_t type = local_craft_type();
    g_exteriorModel = (uint16_t)load_variant(type, "Exterior.opt");
    g_exteriorModelLoaded = g_exteriorModel ? 1 : 0;
    FeDiskIo_LoadExteriorGlowEmitters(type);
    if (g_exteriorModelLoaded) fill_mesh_cache_through_slot0(g_exteriorModel, &g_exteriorModelMeshCache);
}

// ---- Sound lists ----

int32_t FeDiskIo_LoadFlightSfxBanks(void)
{
    if (!g_flightConfSfxEnabled) return 0;
    // The reset comes before the check of the settings, so old state is cleared even when all
    // three sound groups are off.
    fsfx_ResetFlightSfxState(1);
    if (!g_gameConfig.sfx_exterior && !g_gameConfig.sfx_interior && !g_gameConfig.sfx_engine) return 0;
    const char *folder = file_name(g_gameConfig.sfx_quality ? FEDISKIO_FILE_SFX_HIGH_RES : FEDISKIO_FILE_SFX_LOW_RES);
    const uint8_t kind = g_missionHeader.missionKind;
    // Each later list overwrites the result, so the return value speaks for the last list loaded
    // and not for the whole set.
    int32_t result = fsfx_LoadSfxList(file_name(FEDISKIO_FILE_SFX_BLAST), 4, folder);
    // Hangar sounds are for a single player outside mission kind 5.
    if (g_flightPlayerCount == 1 && kind != 5) {
        result = fsfx_LoadSfxList(file_name(FEDISKIO_FILE_SFX_HANGAR), 139, folder);
        // Voices need exterior sounds on and the pilot's off switch at zero. They come from the
        // common folder whichever quality is chosen.
        if (g_gameConfig.sfx_exterior && !g_pilotData.bytes[PILOT_OFFSET_HANGAR_VOICE_OFF])
            result =
                fsfx_LoadSfxList(file_name(FEDISKIO_FILE_SFX_HANGAR_VOICE), 2618, file_name(FEDISKIO_FILE_SFX_FOLDER));
    }
    if (g_obstacleCourseModeActive) result = fsfx_LoadSfxList(file_name(FEDISKIO_FILE_SFX_YARD), 172, folder);
    if (kind == 5) result = fsfx_LoadSfxList(file_name(FEDISKIO_FILE_SFX_STATION), 161, folder);
    return result;
}

// ---- Craft model names ----

static void name_list_line(int32_t number, const char *line, void *user)
{
    const int32_t list = *(const int32_t *)user;
    for (int32_t t = 0; t < FEDISKIO_CRAFT_NAMES; t++) {
        const ModelTypeEntry *e = &g_modelTypeTable[t];
        // The mission filters are not applied, so the names do not depend on the mission that
        // happens to be loaded when the table is filled.
        if ((e->list_flags & MODEL_LIST_NAMED) && e->list == list && e->line == number - 1)
            snprintf(g_craftModelNames[t], sizeof g_craftModelNames[t], "%s", line);
    }
}

const char *FeDiskIo_GetCraftModelName(int32_t craft_number)
{
    if (!g_craftNamesLoaded) {
        memset(g_craftModelNames, 0, sizeof g_craftModelNames);
        const FeDiskIoFile lists[FEDISKIO_MODEL_LISTS] = {FEDISKIO_FILE_SPACECRAFT_LIST, FEDISKIO_FILE_EQUIPMENT_LIST};
        for (int32_t list = 0; list < FEDISKIO_MODEL_LISTS; list++) {
            size_t size = 0;
            uint8_t *bytes = read_list(lists[list], &size);
            // A list that cannot be read leaves its names empty instead of ending the program. The
            // loaded flag is set all the same, so the lists are not tried again.
            if (!bytes) continue;
            FeDiskIo_ParseModelList(bytes, size, name_list_line, &list);
            Mem_Free(bytes);
        }
        g_craftNamesLoaded = 1;
    }
    if (craft_number < 0 || craft_number >= CRAFT_TYPE_COUNT) return nullptr;
    const uint16_t type = g_objectTypeTables[craft_number];
    // Null means no name. Otherwise the result points into the static table and must not be freed.
    if (type >= FEDISKIO_CRAFT_NAMES || !g_craftModelNames[type][0]) return nullptr;
    return g_craftModelNames[type];
}

// ---- Global buffers ----

int32_t FeDiskIo_ParseIconFile(const uint8_t *bytes, size_t size, uint8_t *buffer)
{
    if (!buffer) return 0;
    // The buffer begins with a table of icon addresses, and the icon bytes follow it. The
    // addresses are absolute, so the buffer must not be moved or copied elsewhere once parsed.
    uint8_t *data = buffer + FEDISKIO_ICON_TABLE_BYTES;
    const size_t room = FEDISKIO_ICON_BUFFER_BYTES - FEDISKIO_ICON_TABLE_BYTES;
    size_t used = 0;
    int32_t icons = 0;
    int open = 0;
    for (size_t i = 0; bytes && i < size && icons < FEDISKIO_ICON_SLOTS; i++) {
        // The first byte after an end mark opens a new icon. For the bytes 1, 2, FF, 3, FF the
        // table gets data + 0 and data + 3, and the result is 2.
        if (!open) {
            uint8_t *start = data + used;
            memcpy(buffer + (size_t)icons * 8, &start, sizeof start);
            open = 1;
        }
        data[used++] = bytes[i];
        if (bytes[i] == 0xFF) open = 0, icons++;
        // When the data area is full the last byte becomes an end mark, so that a cut icon still
        // ends inside the buffer.
        if (used == room) {
            data[room - 1] = 0xFF;
            if (open) icons++;
            return icons;
        }
    }
    // The input ended inside an icon, which is closed here. There is room for the mark because a
    // full area has already returned above.
    if (open) {
        data[used] = 0xFF;
        icons++;
    }
    return icons;
}

static void *alloc_locked(MemHandle *handle, const char *tag, int32_t size)
{
    *handle = Memory_AllocHandleZeroed(tag, size);
    void *block = *handle ? Memory_LockHandle(*handle) : nullptr;
    // Both a failed allocation and a failed lock end here; callers still check for null before
    // they use the block.
    if (!block) FeDiskIo_FatalError(0);
    return block;
}

static void load_icons(void)
{
    if (!g_mapRoomIconsBuffer) return;
    KelvoVfsFile *file = File_Open(0, file_name(FEDISKIO_FILE_ICONS), "rb");
    // Missing icons are not an error: the buffer was allocated zeroed, so its address table stays
    // null.
    if (!file) return;
    const int32_t length = File_GetSize(file);
    uint8_t *bytes = length > 0 ? (uint8_t *)Mem_Alloc((size_t)length) : nullptr;
    const uint32_t got = bytes ? File_ReadPartial(file, bytes, (uint32_t)length) : 0;
    File_Close(file);
    FeDiskIo_ParseIconFile(bytes, got, g_mapRoomIconsBuffer);
    Mem_Free(bytes);
}

void FeDiskIo_InitGlobalBuffers(void)
{
    FeDiskIoGlobalBuffers *b = &g_feDiskIoBuffers;
    // Leftover handles are reported and then forgotten by the memset, so
    // FeDiskIo_FreeGlobalBuffers has to run before this is called again.
    if (b->film || b->tinyFont || b->microFont || b->smallFont || b->promptSave || b->mapRoomIcons || b->messageLog ||
        b->visibleObjects)
        DebugPrintf("memory leak in InitGlobalBuffers()");
    memset(b, 0, sizeof *b);
    g_filmWriteBufferSize = FEDISKIO_FILM_BUFFER_BYTES;
    g_filmWriteBuffer = (uint8_t *)alloc_locked(&b->film, "FILMBUFFER", FEDISKIO_FILM_BUFFER_BYTES);
    g_flightFontSmallSw = g_flightFontMediumSw = nullptr;
    g_flightRetryPromptSaveBuffer = nullptr;
    g_flightRetryPromptSaveBytes = 0;
    // Only software rendering needs the font files and the buffer for the screen under the prompt.
    if (!g_useHardware3D) {
        g_flightFontSmallSw = (uint8_t *)alloc_locked(&b->tinyFont, "TINYFONT", FEDISKIO_FONT_BYTES);
        g_flightFontMediumSw = (uint8_t *)alloc_locked(&b->smallFont, "SMALLFONT", FEDISKIO_FONT_BYTES);
        if (g_flightFontSmallSw)
            FlightResources_LoadFileIntoBuffer(file_name(FEDISKIO_FILE_TINY_FONT), g_flightFontSmallSw,
                                               FEDISKIO_FONT_BYTES);
        if (g_flightFontMediumSw)
            FlightResources_LoadFileIntoBuffer(file_name(FEDISKIO_FILE_SMALL_FONT), g_flightFontMediumSw,
                                               FEDISKIO_FONT_BYTES);
        // Falls back to 640 by 480 when the surface size is not known. At two bytes a pixel that
        // is 614400 bytes.
        const int32_t w = g_surfaceWidth > 0 ? g_surfaceWidth : 640, h = g_surfaceHeight > 0 ? g_surfaceHeight : 480;
        const int32_t size = w * h * 2;
        g_flightRetryPromptSaveBuffer = (uint8_t *)alloc_locked(&b->promptSave, "LOG1BUFFER", size);
        if (g_flightRetryPromptSaveBuffer) {
            g_flightRetryPromptSaveBytes = size;
            memset(g_flightRetryPromptSaveBuffer, 0x40, (size_t)size);
            FlightSw_SetRotatedSpriteDestBuffer(g_flightRetryPromptSaveBuffer);
        }
    }
    g_mapRoomIconsBuffer = (uint8_t *)alloc_locked(&b->mapRoomIcons, "MAPROOMICONS", FEDISKIO_ICON_BUFFER_BYTES);
    load_icons();
    // Unlike the others this block is not kept locked, and its users get the handle instead of a
    // pointer. That is why it is freed with locked = 0.
    b->messageLog = Memory_AllocHandleZeroed("MESSAGELOG", FEDISKIO_MESSAGE_LOG_BYTES);
    g_messageLogHandle = b->messageLog;
    if (!b->messageLog) FeDiskIo_FatalError(0);
    g_renderObjectListEntries = alloc_locked(&b->visibleObjects, "VISIBLEOBJECTS", FEDISKIO_VISIBLE_OBJECT_BYTES);
}

// Unlocks first where the block was held locked. The zeroed handle makes a second call harmless.
static void free_buffer(MemHandle *handle, const char *tag, int locked)
{
    if (!*handle) return;
    if (locked) Memory_UnlockHandle(*handle);
    Memory_FreeHandle(tag, *handle);
    *handle = 0;
}

void FeDiskIo_FreeGlobalBuffers(void)
{
    FeDiskIoGlobalBuffers *b = &g_feDiskIoBuffers;
    free_buffer(&b->film, "FILMBUFFER", 1);
    free_buffer(&b->tinyFont, "TINYFONT", 1);
    free_buffer(&b->microFont, "MICROFONT", 0);
    free_buffer(&b->smallFont, "SMALLFONT", 1);
    free_buffer(&b->promptSave, "LOG1BUFFER", 1);
    free_buffer(&b->mapRoomIcons, "MAPROOMICONS", 1);
    free_buffer(&b->messageLog, "MESSAGELOG", 0);
    free_buffer(&b->visibleObjects, "VISIBLEOBJECTS", 1);
    // These pointed into the blocks just freed.
    g_filmWriteBuffer = nullptr;
    g_flightFontSmallSw = g_flightFontMediumSw = nullptr;
    g_flightRetryPromptSaveBuffer = nullptr;
    g_flightRetryPromptSaveBytes = 0;
    g_mapRoomIconsBuffer = nullptr;
    g_messageLogHandle = 0;
    g_renderObjectListEntries = nullptr;
}

// ---- Texture types ----

int32_t g_explosionResLevel = 1;

// The remapped font textures are single images whatever the type's flags say.
static int32_t type_levels(const ModelTypeEntry *e)
{
    // Loading, freeing and frame selection all use this count as the stride of a type's image
    // table, so it must give the same value in each. The first test keeps a null frames pointer
    // from matching unset font textures.
    if (e->frames && e->frames == g_flightFontTextures) return 1;
    return (e->type_flags & FEDISKIO_TEX_ONE_LEVEL) ? 1 : 4;
}

int32_t FeDiskIo_TextureFormatForType(int32_t object_type)
{
    // Software codes are 9 or 12 for a 555 display and 10 or 13 for a 565 one, transparent first.
    // In hardware, alpha wins over the colour key when both flags are set.
    const uint16_t f = g_modelTypeTable[object_type].type_flags;
    const int transparent = (f & (FEDISKIO_TEX_KEYED | FEDISKIO_TEX_ALPHA)) != 0;
    if (!g_useHardware3D) {
        const int is555 = Display_IsPixelFormat555();
        return transparent ? (is555 ? 9 : 10) : (is555 ? 12 : 13);
    }
    const int32_t code = (f & FEDISKIO_TEX_ALPHA) ? 4 : (f & FEDISKIO_TEX_KEYED) ? 3 : 6;
    return (f & FEDISKIO_TEX_FORMAT_FLAG) ? code + SPRITE_TEX_BORDER_FLAG : code;
}

// The back end's format is the code's transparency class: opaque 565, colour-keyed, alpha 4444.
int32_t FeDiskIo_GetTexCodeLayout(uint16_t code, int32_t *std3d_format)
{
    // Callers may pass null when they just want the bytes per texel. An unknown code returns 0 and
    // leaves the format unset.
    int32_t unused;
    if (!std3d_format) std3d_format = &unused;
    // Bits above the low twelve, such as the border flag, do not affect the layout.
    switch (code & 0x0FFF) {
        case 1:
            *std3d_format = STD3D_FORMAT_4444;
            return 4;
        case 2:
        case 3:
        case 9:
        case 10:
            *std3d_format = STD3D_FORMAT_1555;
            return 2;
        case 5:
        case 6:
        case 12:
        case 13:
            *std3d_format = STD3D_FORMAT_565;
            return 2;
        case 4:
            *std3d_format = STD3D_FORMAT_4444;
            return 2;
        default:
            return 0;
    }
}

static int is_1555_layout(uint16_t code)
{
    // These are the codes with five bits of green; their partners 3, 6, 10 and 13 are already 565.
    const uint16_t c = code & 0x0FFF;
    return c == 2 || c == 5 || c == 9 || c == 12;
}

// The back end reads opaque and keyed sources as 565: 1555 texels are widened, and the clear
// ones of a keyed block become key 0 while opaque black moves off it to the nearest green step.
static void widen_1555(uint16_t *texels, size_t count, int keyed)
{
    for (size_t i = 0; i < count; ++i) {
        const uint16_t t = texels[i];
        // A clear top bit marks a transparent texel, which becomes the key value 0.
        if (keyed && !(t & 0x8000)) {
            texels[i] = 0;
            continue;
        }
        const uint16_t g = (uint16_t)((t >> 5) & 31);
        // Green grows from five bits to six by repeating its top bit, so 31 becomes 63 and 16
        // becomes 33. Pure red 0xFC00 turns into 0xF800.
        uint16_t v = (uint16_t)(((t >> 10) & 31) << 11 | (g << 1 | g >> 4) << 5 | (t & 31));
        if (keyed && v == 0) v = 0x0020;
        texels[i] = v;
    }
}

void FeDiskIo_UploadTexLevelToStd3D(SpriteTexLevelImage *level)
{
    if (!level || !level->image) return;
    uint16_t code;
    // The block starts with its format code, and the texels follow after 18 header bytes. Copying
    // avoids reading a byte buffer through a wider pointer.
    memcpy(&code, level->image, 2);
    int32_t format = STD3D_FORMAT_565;
    const int32_t bytes = FeDiskIo_GetTexCodeLayout(code, &format);
    if (!bytes || level->width <= 0 || level->height <= 0) return;
    uint8_t *pixels = level->image + 18;
    const size_t count = (size_t)level->width * (size_t)level->height;
    uint16_t *converted = nullptr;
    uint32_t key = 0;
    if (bytes == 4) {
        // 32-bit ARGB blocks are narrowed to the 4-4-4-4 layout the device format takes.
        converted = (uint16_t *)malloc(count * 2);
        if (!converted) return;
        for (size_t i = 0; i < count; ++i) {
            uint32_t v;
            memcpy(&v, pixels + 4 * i, 4);
            // Keeps the top four bits of each channel: 0xFF804020 becomes 0xF842.
            converted[i] =
                (uint16_t)((v >> 28) << 12 | ((v >> 20) & 15) << 8 | ((v >> 12) & 15) << 4 | ((v >> 4) & 15));
        }
        pixels = (uint8_t *)converted;
    } else if (is_1555_layout(code)) {
        converted = (uint16_t *)malloc(count * 2);
        if (!converted) return;
        // Works on a copy, so the original block is intact if the surface cannot be made.
        memcpy(converted, pixels, count * 2);
        widen_1555(converted, count, format == STD3D_FORMAT_1555);
        pixels = (uint8_t *)converted;
    } else if (format == STD3D_FORMAT_1555) {
        // Keyed 565 blocks carry their key colour in the header.
        uint16_t header_key;
        memcpy(&header_key, level->image + 6, 2);
        // Blocks widened above use key 0 instead, the value that widen_1555 writes for clear
        // texels.
        key = header_key;
    }
    VBuffer source;
    // All layouts have been brought to 16 bits by now, so the row length is twice the width.
    std3D_InitMemoryVBuffer(&source, level->width, level->height, 16, 2 * level->width, pixels);
    source.colour_key = key;
    VBuffer *sources[1] = {&source};
    Std3DTextureSurface *surface = nullptr;
    int made = std3D_CreateMipSurface(&surface, sources, format, nullptr, 1, 0);
    free(converted);
    if (!made || !surface) return;
    free(level->image);
    // From here image no longer points at a malloc block but at a surface, which must be released
    // through std3D and not with free.
    level->image = (uint8_t *)surface;
}

static void upload_levels(SpriteTexLevelImage *levels, int32_t count)
{
    // In software the converted blocks are drawn from directly and stay as they are.
    if (!g_useHardware3D) return;
    for (int32_t i = 0; i < count; ++i) FeDiskIo_UploadTexLevelToStd3D(&levels[i]);
}

void FeDiskIo_LoadTexturesForType(int32_t object_type)
{
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT) return;
    FlightNet_BroadcastStillLoadingPulse();
    // Type 487 brings 488 along, and FeDiskIo_FreeTexturesForType pairs them in the same way.
    if (object_type == 487) FeDiskIo_LoadTexturesForType(488);
    ModelTypeEntry *e = &g_modelTypeTable[object_type];
    const int32_t format = FeDiskIo_TextureFormatForType(object_type);
    const int32_t levels = type_levels(e);
    // Single images are not reduced. Others drop 2 - g_explosionResLevel steps, so the default
    // level 1 gives 1, level 0 gives 2, and levels of 2 and above give 0.
    int32_t reduction = levels == 1 ? 0 : 2 - g_explosionResLevel;
    if (reduction < 0) reduction = 0;
    const int group = e->list;
    if (!(e->type_flags & FEDISKIO_TEX_ANIMATED)) {
        SpriteTexLevelImage *table =
            (SpriteTexLevelImage *)Memory_CallocTagged("SPECIESTMINFO", (size_t)levels, sizeof *table);
        if (table) {
            // For a still image line is the sprite id within the group, and the finished table
            // goes into resource.
            SpriteTexture_ConvertById(group, e->line, format, table, reduction, levels);
            e->resource = table;
            e->frames = nullptr;
            upload_levels(table, levels);
        }
    } else {
        SpriteResource_LoadGroup(group);
        const int count = SpriteResource_GetGroupSpriteCount(group);
        // The count has to fit the 16-bit line field.
        if (count <= 0 || count >= 0xFFFF) {
            SpriteResource_UnloadGroup(group);
            return;
        }
        // For an animated type line now holds the number of frames, which frame selection and
        // freeing depend on.
        e->line = (uint16_t)count;
        SpriteTexLevelImage *frames =
            (SpriteTexLevelImage *)Memory_CallocTagged("SPECIESTMINFO", (size_t)count * levels, sizeof *frames);
        if (!frames) {
            e->line = 0;
            FeDiskIo_FatalError(0);
            return;
        }
        const int font = object_type == FEDISKIO_FONT_TEXTURE_TYPE && g_useHardware3D;
        for (int i = 0; i < count; ++i) {
            // Levels of one frame lie next to each other: with 4 levels, frame 2 starts at entry
            // 8.
            SpriteTexture_ConvertByIndex(group, i, format, &frames[(size_t)i * levels], reduction, levels);
            // The font images stay in memory for now, because the remapping below works on them
            // before anything is uploaded.
            if (!font) upload_levels(&frames[(size_t)i * levels], levels);
        }
        e->resource = nullptr;
        e->frames = frames;
        if (font) {
            DebugPrintf("Starting to remap fonts..\n");
            e->frames = FlightText_RemapHardwareFontTextures(frames, count, levels);
            // The remapped table replaces the frames, with one image per entry, so line takes its
            // new count. If remapping fails the count is 0 and nothing is uploaded.
            e->line = e->frames ? (uint16_t)FlightText_GetHardwareRemapTextureCount() : 0;
            upload_levels((SpriteTexLevelImage *)e->frames, e->line);
            DebugPrintf("Finished remapping fonts..\n");
        }
    }
    SpriteResource_UnloadGroup(group);
    QorSnapshot_NoteTextureLoad(object_type);
}

void FeDiskIo_FreeTexturesForType(int32_t object_type)
{
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT) return;
    if (object_type == 487) FeDiskIo_FreeTexturesForType(488);
    ModelTypeEntry *e = &g_modelTypeTable[object_type];
    SpriteTexLevelImage *table;
    int32_t images = 1;
    // Must be read before frames is cleared and before g_flightFontTextures is reset, since
    // type_levels compares the two. Afterwards a remapped font would be taken for an ordinary type
    // and its table walked with the wrong length.
    const int32_t levels = type_levels(e);
    if (e->type_flags & FEDISKIO_TEX_ANIMATED) {
        table = (SpriteTexLevelImage *)e->frames;
        images = e->line;
        e->line = 0;
    } else {
        table = (SpriteTexLevelImage *)e->resource;
    }
    e->resource = nullptr;
    e->frames = nullptr;
    // The font global points at the same table and would otherwise outlive it.
    if (table && table == g_flightFontTextures) g_flightFontTextures = nullptr;
    for (int32_t i = 0; table && i < images * levels; ++i) {
        if (!table[i].image) continue;
        // Images are surfaces in hardware mode and plain blocks in software, so the mode must be
        // the one they were loaded under.
        if (g_useHardware3D) {
            std3D_DeleteTextureSurface((Std3DTextureSurface *)table[i].image);
        } else {
            free(table[i].image);
        }
        table[i].image = nullptr;
    }
    if (table) {
        Memory_FreeTagged("SPECIESTMINFO", table);
    } else {
        DebugPrintf("Memory_FreeTagged: no block to free (SPECIESTMINFO)\n");
    }
    QorSnapshot_NoteTextureFree(object_type);
}

static SpriteTexLevelImage *frame_levels(const ModelTypeEntry *e, int32_t frame)
{
    // Frame numbers start at 1: frame 3 of a type with 4 levels begins at entry 8.
    return &((SpriteTexLevelImage *)e->frames)[(size_t)(frame - 1) * type_levels(e)];
}

// Software rendering draws two frames of type 481 from type 453 and leaves out two others.
static int redirect_software_frame(int32_t frame, int32_t size, int32_t *out)
{
    ModelTypeEntry *e = &g_modelTypeTable[481];
    // Frames 4 and 5 get no image, and the size is passed back unchanged.
    if (frame == 4 || frame == 5) {
        e->resource = nullptr;
        *out = size;
        return 1;
    }
    // Other frames return 0 and go through the normal selection.
    if (frame != 2 && frame != 3) return 0;
    ModelTypeEntry *source = &g_modelTypeTable[453];
    if (!source->frames) {
        *out = size;
        return 1;
    }
    *out = FeDiskIo_SelectTextureFrame(453, frame == 2 ? 7 : 5, size);
    // The nested selection has just left its choice in type 453's entry, and it is copied so that
    // type 481 draws the same image.
    e->resource = source->resource;
    return 1;
}

int32_t FeDiskIo_SelectTextureFrame(int32_t object_type, int32_t frame, int32_t size)
{
    if (object_type < 0 || object_type >= MODEL_TYPE_COUNT) return size;
    int32_t redirected;
    if (!g_useHardware3D && object_type == 481 && redirect_software_frame(frame, size, &redirected)) return redirected;
    ModelTypeEntry *e = &g_modelTypeTable[object_type];
    if (!e->frames) return size;
    // Frames run from 1 to line. Any other number clears the resource, so no older choice remains.
    if (frame < 1 || frame > e->line) {
        e->resource = nullptr;
        return size;
    }
    SpriteTexLevelImage *l = frame_levels(e, frame);
    int32_t level = 0;
    // Sizes up to 192 use the smallest level available, where a width of 0 marks a level that was
    // not made: 2 if present, else 1, else 0. Larger sizes and single-level types use level 0.
    if (type_levels(e) == 4 && size <= 192) level = l[1].width == 0 ? 0 : l[2].width == 0 ? 1 : 2;
    e->resource = &l[level];
    // The size grows with the reduction of the chosen image to make up for its fewer texels: size
    // 100 with a level of 2 returns 400.
    return size << l[level].level;
}
