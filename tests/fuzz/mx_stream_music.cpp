// Arbitrary bytes played as a streamed music file for some heartbeats: refills, navigation, jump
// prediction and the renderer stay inside the ring, the zone pool and the mix buffer, and every
// call returns.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "audio/melvox.h"
#include "audio/mxgroup.h"
#include "audio/mxhost.h"
#include "audio/mxplayer.h"
#include "audio/mxscript.h"
#include "audio/mxsound.h"
#include "audio/mxstream.h"
#include "fuzz/fuzz_files.h"

// The input is written as a music file, opened, and played on the music buffer for 24 heartbeats,
// each of which refills the streams before it clears and renders the mix. Groups, fades, triggers,
// mixer and dispatch are set up once, while tracks, streamer, zones and fade buffers are reset per
// input, so that leftovers are not counted against the next one. Ring positions are checked while
// streams are still live; after the stop, zones, fade buffers and stream slots must all be free.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = false;
    if (!once) {
        once = true;
        mkdir((FuzzGameFolder() + "/music").c_str(), 0755);
        MxGroupsInit();
        MxFadesInit();
        MxTriggersInit();
        MxMixerInit();
        if (MxDispatchInit() != 0) abort();
        MxAllocSoundBuffer(MX_MUSIC_BUFFER, MX_SOUND_BUFFER_BYTES, MX_SOUND_BUFFER_REFILL, MX_SOUND_BUFFER_THRESHOLD);
        g_mxInitialized = 1;
        g_mxBusyCount = 0;
    }
    MxTracksInit();
    MxStreamerInit();
    for (MxStreamZone &z : g_mxStreamZones) z.inUse = 0;
    MxFadeBufsReset();
    FuzzWriteFile(FuzzGameFolder() + "/music/Fuzz.MVC", data, size);
    int32_t id = MxHostOpenResource("music/Fuzz.MVC", 0, 0, 0);
    if (id == 0) return 0;
    // The first bytes steer the hook and a switch, as the script would.
    int32_t hook = size > 0 ? data[0] % 130 : 0;
    // If the start fails the beats are skipped, but the checks below still run, as a failed start
    // must leave nothing behind either.
    if (MxStartSoundCore(id, 50, MX_MUSIC_BUFFER) == 0) {
        MxSetHook(id, hook);
        for (int32_t beat = 0; beat < 24; beat++) {
            MxProcessStreams();
            MxClearMixBuffer();
            MxRenderTracks(MX_MIX_FRAMES);
            // The cast comes before the shift, so the value stays in 64 bits: a second byte of 3
            // gives 30 and 4294967296.
            if (beat == 8 && size > 1 && (data[1] & 1))
                MxDpSwitchStream(id, id, data[1] * 10, (int64_t)(data[1] & 2) << 31);
            if (beat == 12) MxSetHook(id, 128);
        }
    }
    int32_t zones = 0;
    for (const MxStreamZone &z : g_mxStreamZones) zones += z.inUse;
    // A position equal to the ring size already fails. Slots with sound id 0 are free and are
    // skipped.
    for (const MxStream &s : g_mxStreamSlots)
        if (s.soundId && (s.readPosition < 0 || s.readPosition >= s.ringSize || s.writePosition < 0 ||
                          s.writePosition >= s.ringSize))
            abort();
    MxStopAllSoundsCore();
    int32_t left = 0;
    for (const MxStreamZone &z : g_mxStreamZones) left += z.inUse;
    if (left != 0 || zones > MX_STREAM_ZONES) abort();
    for (int32_t k = 0; k < g_mxLargeBufCount; k++)
        if (g_mxLargeBufFlags[k]) abort();
    for (int32_t k = 0; k < g_mxSmallBufCount; k++)
        if (g_mxSmallBufFlags[k]) abort();
    for (const MxStream &s : g_mxStreamSlots)
        if (s.soundId) abort();
    // The id was opened here, so it is closed here, after the streams reading from it have
    // stopped.
    MxHostCloseResource(id);
    return 0;
}
