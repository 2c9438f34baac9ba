#include "audio/mxgroup.h"

#include "audio/melvox.h"
#include "audio/mxplayer.h"

int32_t g_mxGroupVolume[MX_GROUPS] = {127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127};
int32_t g_mxGainTable[MX_GROUPS] = {127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127};

static int32_t group_gain(int32_t group)
{
    return group == 0 ? g_mxGroupVolume[0] : (g_mxGroupVolume[group] + 1) * g_mxGroupVolume[0] >> 7;
}

int32_t MxGroupsInit(void)
{
    for (int32_t g = 0; g < MX_GROUPS; g++) g_mxGroupVolume[g] = g_mxGainTable[g] = MX_VOLUME_MAX;
    return 0;
}

int32_t MxSetGroupVol(int32_t group, int32_t volume)
{
    if ((uint32_t)group >= MX_GROUPS) return -5;
    if (volume == -1) return g_mxGroupVolume[group];
    if ((uint32_t)volume > MX_VOLUME_MAX) return -5;
    int32_t previous = g_mxGroupVolume[group];
    g_mxGroupVolume[group] = volume;
    if (group == 0) {
        for (int32_t g = 0; g < MX_GROUPS; g++) g_mxGainTable[g] = group_gain(g);
    } else {
        g_mxGainTable[group] = group_gain(group);
    }
    MxIncBusyCount();
    MxApplyVolumes();
    MxDecBusyCount();
    return previous;
}

int32_t MxGetGroupGain(int32_t group)
{
    if ((uint32_t)group >= MX_GROUPS) return -5;
    return g_mxGainTable[group];
}

// A track's gain, (volume + 1) x its group's gain / 128, is taken from the table as each block is
// mixed, so nothing is kept per track to bring up to date.
int32_t MxApplyVolumes(void) { return 0; }
