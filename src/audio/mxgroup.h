// The music engine's 16 volume groups: group 0 is the master, every other group's gain is its
// volume scaled by the master's.
#pragma once

#include <stdint.h>

enum { MX_GROUPS = 16, MX_VOLUME_MAX = 127 };

extern int32_t g_mxGroupVolume[MX_GROUPS];
extern int32_t g_mxGainTable[MX_GROUPS];

int32_t MxGroupsInit(void);
// The previous volume; -5 for a group above 15 or a volume above 127; volume -1 only asks.
int32_t MxSetGroupVol(int32_t group, int32_t volume);
// The gain, or -5 above group 15.
int32_t MxGetGroupGain(int32_t group);
int32_t MxApplyVolumes(void);
