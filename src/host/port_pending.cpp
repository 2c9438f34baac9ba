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

