// Least forms of services whose own modules are not in this tree yet; each goes when its module lands.
#include <string.h>

#include "gamedata/linez.h"
#include "gamedata/model_texture.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/string_table.h"
#include "host/file_io.h"
#include "host/flight_task.h"
#include "host/movie_task.h"
#include "host/snapshot_flight.h"
#include "legacy_api/ddraw.h"

// gamedata/sprite_resource: only tells whether the catalogue can be opened.
int SpriteResource_LoadCatalog(const char *path)
{
    KelvoVfsFile *file = File_Open(0, path, "r");
    if (!file) return -1;
    File_Close(file);
    return 0;
}
// gamedata/sprite_resource
void SpriteResource_FreeGroups(void) {}

// gamedata/linez
int Linez_LoadDict(const char *) { return 0; }
// gamedata/linez: without a dictionary a reference stands for its fallback.
const char *Linez_ResolveString(const char *text)
{
    if (!text || text[0] != '!') return text;
    const char *second = strchr(text + 1, '!');
    return second ? second + 1 : text;
}
// gamedata/linez
void Linez_FreeDict(void) {}

// gamedata/string_table: loads nothing and succeeds.
int StringTable_LoadGameStrings(void) { return 0; }
// gamedata/string_table
const char *FrontendString_Get(int32_t) { return "No text."; }

// gamedata/model_texture
void D3DInfo_InitPool(void) {}

// host/movie_task
void QorMovieTask_ReapFinished(void) {}
// host/movie_task
int QorMovieTask_IsActive(void) { return 0; }
// host/movie_task
void QorMovieTask_Tick(void) {}
// host/movie_task
void QorMovieTask_PausedFrame(void) {}
// host/movie_task
uint64_t QorMovieTask_NextWakeDelayUs(void) { return 0; }
// host/movie_task
void QorMovieTask_Shutdown(void) {}

// host/flight_task
int QorFlightTask_IsActive(void) { return 0; }
// host/flight_task
void QorFlightTask_Tick(void) {}
// host/flight_task
int QorFlightTask_IsComplete(void) { return 0; }
// host/flight_task
int QorFlightTask_Shutdown(void) { return 0; }
// host/flight_task
uint64_t QorFlightTask_NextWakeDelayUs(void) { return 0; }

// legacy_api/ddraw
void *g_directDrawPrimary;
// legacy_api/ddraw
void *g_directDraw;
// legacy_api/config
void KelvoDx5_Configure(const KelvoDx5Config *) {}
// legacy_api/ddraw
void KelvoDx5_SetClassicFlightRenderingSuppressed(int) {}
// legacy_api/ddraw
void KelvoDx5_EndFrame(void) {}
// legacy_api/config
void KelvoDx5_Shutdown(void) {}
// legacy_api/ddraw
int KelvoDx5_ForceSubmitRetainedFrame(void) { return 0; }
// legacy_api/ddraw
uint32_t KelvoDx5_GetClassicFlightFrameSerial(void) { return 0; }
// legacy_api/ddraw: a stand-in object, never dereferenced by the least front end.
int32_t DirectDrawCreate_Compat(void *, void **out_object, void *)
{
    static int32_t object;
    if (out_object) *out_object = &object;
    return 0;
}

// host/snapshot (flight capture)
void QorSnapshot_CaptureFlight(void) {}
