// The music engine's state brought up for tests without an output device: volume groups, fades,
// triggers, tracks, the mixer, the streamer with its fade buffers and the music stream buffer.
#pragma once

#include "audio/melvox.h"
#include "audio/mxgroup.h"
#include "audio/mxhost.h"
#include "audio/mxplayer.h"
#include "audio/mxscript.h"
#include "audio/mxsound.h"
#include "audio/mxstream.h"

// False when the fade buffers or the stream buffer cannot be had.
inline bool MxTestEngineUp(void)
{
    MxGroupsInit();
    MxFadesInit();
    MxTriggersInit();
    MxTracksInit();
    MxMixerInit();
    MxStreamerInit();
    if (MxDispatchInit() != 0) return false;
    return MxAllocSoundBuffer(MX_MUSIC_BUFFER, MX_SOUND_BUFFER_BYTES, MX_SOUND_BUFFER_REFILL,
                              MX_SOUND_BUFFER_THRESHOLD) != nullptr;
}
