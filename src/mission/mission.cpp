#include "mission/mission.h"

BackdropRecord *g_backdropRecordsByRegion[MISSION_MAX_REGIONS];
int32_t g_backdropCountByRegion[MISSION_MAX_REGIONS];
