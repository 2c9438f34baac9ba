// The flight's resources: the listed models and their definitions, the local player's cockpit and
// exterior models, the flight sound lists, the tagged global buffers, the game code's file routines
// with their fatal errors, and the committing of a flight's results to the pilot.
#pragma once

struct SpriteTexLevelImage;

#include <stddef.h>
#include <stdint.h>

#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/memory.h"
#include "platform/vfs.h"

// The game-data files the flight reads, by name in one table.
enum FeDiskIoFile {
    FEDISKIO_FILE_SPACECRAFT_LIST,
    FEDISKIO_FILE_EQUIPMENT_LIST,
    FEDISKIO_FILE_TINY_FONT,
    FEDISKIO_FILE_SMALL_FONT,
    FEDISKIO_FILE_ICONS,
    FEDISKIO_FILE_MODEL_FOLDER,
    FEDISKIO_FILE_FAMILY_COCKPIT,
    FEDISKIO_FILE_SIMULATOR_COCKPIT,
    FEDISKIO_FILE_SFX_BLAST,
    FEDISKIO_FILE_SFX_HANGAR,
    FEDISKIO_FILE_SFX_HANGAR_VOICE,
    FEDISKIO_FILE_SFX_YARD,
    FEDISKIO_FILE_SFX_STATION,
    FEDISKIO_FILE_SFX_HIGH_RES,
    FEDISKIO_FILE_SFX_LOW_RES,
    FEDISKIO_FILE_SFX_FOLDER,
    FEDISKIO_FILE_COUNT
};
extern const char *const g_feDiskIoFileNames[FEDISKIO_FILE_COUNT];

enum {
    FEDISKIO_MODEL_LISTS = 2,
    FEDISKIO_LIST_LINE_BYTES = 256,
    FEDISKIO_CRAFT_NAMES = 256,
    FEDISKIO_CRAFT_NAME_BYTES = 64,
    FEDISKIO_FONT_BYTES = 34600,
    FEDISKIO_FILM_BUFFER_BYTES = 8192,
    FEDISKIO_ICON_BUFFER_BYTES = 75620,
    FEDISKIO_ICON_SLOTS = 5570,
    FEDISKIO_ICON_TABLE_BYTES = FEDISKIO_ICON_SLOTS * 8,
    FEDISKIO_MESSAGE_LOG_BYTES = 32000,
    FEDISKIO_VISIBLE_OBJECT_BYTES = 66560,
    FEDISKIO_READ_ATTEMPTS = 15,
    FEDISKIO_RETRY_ATTEMPTS = 5,
    FEDISKIO_FATAL_TEXT_BYTES = 128,
    FEDISKIO_READ_PENDING = -1,  // the retry prompt waits for the player's answer
};
static_assert(FEDISKIO_ICON_TABLE_BYTES == 44560 && sizeof(void *) == 8, "the icon table holds 8-byte pointers");

// Model slots of the flight, by object type.
extern uint16_t g_modelFloatHardpointDataHandles[MODEL_TYPE_COUNT];  // "FLOATHARDPTS" or "FLOATHARDPTS2"
extern uint8_t g_cockpitUsesVyxHitEffectPlanes;
extern int32_t g_cockpitObjectTypeForFilmHeader;
extern char g_craftModelNames[FEDISKIO_CRAFT_NAMES][FEDISKIO_CRAFT_NAME_BYTES];
extern uint8_t g_craftNamesLoaded;
extern uint8_t g_flightConfSfxEnabled;
extern uint8_t g_flightConfVoiceEnabled;  // 0: no radio voices load or play

// The tagged global buffers of a flight (movable blocks; 0 when not allocated).
struct FeDiskIoGlobalBuffers {
    MemHandle film, tinyFont, microFont, smallFont, promptSave, mapRoomIcons, messageLog, visibleObjects;
};
extern FeDiskIoGlobalBuffers g_feDiskIoBuffers;
extern uint8_t *g_filmWriteBuffer;
extern int32_t g_filmWriteBufferSize;
extern uint8_t *g_flightFontSmallSw;   // "MICRO48.FNT", software rendering only
extern uint8_t *g_flightFontMediumSw;  // "MICRO64.FNT", software rendering only
extern uint8_t *g_flightRetryPromptSaveBuffer;
extern int32_t g_flightRetryPromptSaveBytes;
extern uint8_t *g_mapRoomIconsBuffer;  // 5,570 icon pointers, then the icons' bytes
extern MemHandle g_messageLogHandle;
extern void *g_renderObjectListEntries;

// The shared stream of the game's record reads, and the abort flag of a read given up.
extern KelvoVfsFile *g_stream;
extern uint16_t g_fileReadAbortFlag;

// The flight task's calls, in their order.
void FeDiskIo_InitGlobalBuffers(void);
void FeDiskIo_FreeGlobalBuffers(void);
// Returns what the last list load returned, 0 when nothing was loaded.
int32_t FeDiskIo_LoadFlightSfxBanks(void);
void FeDiskIo_InitResources(void);
void FeDiskIo_LoadResources(void);
void FeDiskIo_LoadCockpitModel(void);
void FeDiskIo_LoadExteriorModel(void);
void FeDiskIo_FreeModelResources(void);
// Folds the ended flight into the pilot record; always 0.
int32_t FeDiskIo_CommitFlightResults(void);

// The list line naming craft number 0-231's model, null when there is none.
const char *FeDiskIo_GetCraftModelName(int32_t craft_number);
// 1 when the entry takes part in this flight (list filter of the loader).
int FeDiskIo_PassesFlightFilter(const ModelTypeEntry *e);
// 1 when this flight loads the texture type's images: a named texture type (kind bits 1 and 2)
// that every flight or the mission loads (bit 3 or 4); with bit 6 only in the obstacle course,
// with bit 5 only in the battle station's missions (kind 5), with bit 7 alone never in them; on
// the software path never with type flag 0x08.
int FeDiskIo_PassesTextureFilter(const ModelTypeEntry *e);

// Calls `line_fn` with each non-empty line (cut at NUL, LF or CR; at most 255 bytes each) and its
// number from 1; returns the count of such lines.
typedef void (*FeDiskIoListLineFn)(int32_t number, const char *line, void *user);
int32_t FeDiskIo_ParseModelList(const uint8_t *bytes, size_t size, FeDiskIoListLineFn line_fn, void *user);
// Fills the icon buffer (FEDISKIO_ICON_BUFFER_BYTES) from the icon file's bytes; the icon count.
int32_t FeDiskIo_ParseIconFile(const uint8_t *bytes, size_t size, uint8_t *buffer);

// Copies the file (game data) into the buffer, cut at `capacity`; fatal error 1 when it cannot be
// opened. FeDiskIo_ReadAllBytesOrFatal returns the bytes copied (0 after the fatal error).
void FlightResources_LoadFileIntoBuffer(const char *path, void *buffer, uint32_t capacity);
uint32_t FeDiskIo_ReadAllBytesOrFatal(const char *path, void *buffer, uint32_t capacity);
// Called once per frame until it answers: the record count once all records arrived, 0 after the
// player gave up ("F", fatal error 1) or the program was asked to quit, FEDISKIO_READ_PENDING while
// the retry prompt waits for "R" (five more attempts) or "F".
int32_t FeDiskIo_ReadWithRetryPrompt(void *buffer, int32_t record_size, int32_t record_count, KelvoVfsFile *stream);
int FeDiskIo_RetryPromptActive(void);
// The prompt's quiet part alone, for readers that cannot wait frames for an answer: the
// FEDISKIO_READ_ATTEMPTS reads of the records still missing; the count of whole records read.
int32_t FeDiskIo_ReadWithQuietRetries(void *buffer, int32_t record_size, int32_t record_count, KelvoVfsFile *stream);
// Draws the retry prompt and takes one key (0 when none waits).
int32_t FeDiskIo_ShowRetryFailPrompt(void);
// The retry prompt's panel with `text` and the fatal-error hint, over a forced-active display and
// without saving the screen under it; the key (0 when none waits).
int32_t FeDiskIo_ShowFatalErrorMessageAndWaitKey(const char *text);
// 0 when an open stream was closed, else 1 (removing the last opened file when asked).
int32_t FeDiskIo_CloseGlobalStream(int32_t remove_on_failure);
// Raises fatal file error 0-3: logged on "qor.file", shown in a box titled "Velmora"; the port
// ends the run after its tick with exit code -255 - index.
void FeDiskIo_FatalError(int32_t index);
// The fatal text of error `index` (at most 128 visible bytes) into `out` (at least 129 bytes).
void FeDiskIo_FormatFatalText(int32_t index, const char *last_file, char *out, size_t size);

// Model definitions from the loaded models.
extern const uint8_t g_optHardpointWeaponGroupKindByType[48];
extern const uint8_t g_modelDefSpecialHardpointAction[21];

// A spark point of the cockpit model: the hardpoint's first, third and second coordinate.
struct CockpitSparkHardpoint {
    float position[3];
    uint8_t index;  // the hardpoint's index within its mesh
};
constexpr int32_t FEDISKIO_COCKPIT_SPARKS = 16;
extern const OptEngineGlow *g_exteriorEngineGlows[MODEL_DEF_ENGINE_GLOWS];
extern uint8_t g_exteriorEngineGlowMeshIdx[MODEL_DEF_ENGINE_GLOWS];
extern uint8_t g_exteriorEngineGlowCount;
extern const OptEngineGlow *g_cockpitEngineGlows[MODEL_DEF_ENGINE_GLOWS];
extern uint8_t g_cockpitEngineGlowMeshIdx[MODEL_DEF_ENGINE_GLOWS];
extern uint8_t g_cockpitEngineGlowCount;
extern const OptEngineGlow *g_spaceBombEngineGlows[MODEL_DEF_ENGINE_GLOWS];
extern uint8_t g_spaceBombEngineGlowMeshIdx[MODEL_DEF_ENGINE_GLOWS];
extern uint8_t g_spaceBombEngineGlowCount;
extern CockpitSparkHardpoint g_cockpitSparkHardpoints[FEDISKIO_COCKPIT_SPARKS];
extern uint8_t g_cockpitSparkHardpointCount;

// Refreshes model definition `row` from the model loaded for the type (slot 0 while the front end
// previews); returns the combat rating. Row 0xFFFF only collects the glows of type 293. A row or
// type out of range changes nothing and returns 0.
int32_t FeDiskIo_BuildModelDef(int32_t row, int32_t object_type);
// After a load: the mesh component of each float hardpoint, or a zeroed component map for a
// float-hardpoint type without any.
void FeDiskIo_CompleteFloatHardpointData(int32_t object_type);
// Float hardpoint `index` (modulo 256) of the type; null at or above its count.
const FloatHardpoint *FeDiskIo_GetMeshFloatHardpoint(int32_t object_type, int32_t index);
// The reference stored for the mesh in the type's component map; null without one.
const uint8_t *FeDiskIo_GetMeshVertexComponentMap(int32_t object_type, int32_t mesh);
void FeDiskIo_LoadExteriorGlowEmitters(int32_t object_type);
void FeDiskIo_LoadCockpitGlowEmitters(int32_t object_type);

// ---- Texture types ----
// A texture type's images are SpriteTexLevelImage records: 1 level per image with the type flag
// FEDISKIO_TEX_ONE_LEVEL, else 4; an animated type has its frame table in `frames` (frame count
// in `line`), a still one its levels in `resource`. After a hardware upload a level's image is
// its Std3DTextureSurface.
enum {
    FEDISKIO_TEX_ANIMATED = 0x01,
    FEDISKIO_TEX_FORMAT_FLAG = 0x04,  // adds 4,096 to the hardware format
    FEDISKIO_TEX_HARDWARE_ONLY = 0x08,
    FEDISKIO_TEX_ONE_LEVEL = 0x20,
    FEDISKIO_TEX_KEYED = 0x40,
    FEDISKIO_TEX_ALPHA = 0x80,
    FEDISKIO_FONT_TEXTURE_TYPE = 418,
};
// Four-level images start at reduction 2 minus this (0 to 2).
extern int32_t g_explosionResLevel;
// The sprite converter's format code for the type on the active render path.
int32_t FeDiskIo_TextureFormatForType(int32_t object_type);
// Makes frame `frame` (1 up to the type's frame count) and, at sizes of 192 or less, a smaller
// level the type's current texture; 0 or a frame above the count clears it. Returns size shifted
// by the chosen level's size shift.
int32_t FeDiskIo_SelectTextureFrame(int32_t object_type, int32_t frame, int32_t size);
void FeDiskIo_LoadTexturesForType(int32_t object_type);
// Harmless twice: the second call finds nothing and only reports the release.
void FeDiskIo_FreeTexturesForType(int32_t object_type);
// Bytes a pixel and the back end's format (when wanted) of a pixel block's format code (the
// +4,096 flag ignored); 0 bytes for codes without a colour layout.
int32_t FeDiskIo_GetTexCodeLayout(uint16_t code, int32_t *std3d_format);
// Turns a level's pixel block into a hardware texture surface in its place.
void FeDiskIo_UploadTexLevelToStd3D(SpriteTexLevelImage *level);
