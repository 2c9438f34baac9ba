#include "audio/mxmap.h"

#include <string.h>

#include "audio/melvox.h"
#include "audio/mxcodec.h"
#include "audio/mxhost.h"
#include "audio/mxplayer.h"

enum : uint32_t {
    TAG_MAP = 0x4D415020u,   // "MAP "
    TAG_FRMT = 0x46524D54u,  // "FRMT"
    TAG_REGN = 0x5245474Eu,
    TAG_STOP = 0x53544F50u,
    TAG_SYNC = 0x53594E43u,
    TAG_TEXT = 0x54455854u,
    TAG_JUMP = 0x4A554D50u,
    TAG_MELV = 0x4D656C76u,
    // Jumps taken at one navigation before a map is judged to loop without playing.
    JUMPS_PER_NAVIGATION = 64,
};

static uint32_t word(const uint8_t *map, int32_t at)
{
    uint32_t v;
    memcpy(&v, map + at, 4);
    return v;
}

static void put_word(uint8_t *map, int32_t at, uint32_t v) { memcpy(map + at, &v, 4); }

int32_t MxConvertMap(const uint8_t *source, int32_t source_size, uint8_t *destination)
{
    if (source_size < 8 || MxReadBE32(source) != TAG_MAP) {
        MxPrintf("ERR: ConvertMap() got bogus map...");
        return -1;
    }
    uint32_t size = MxReadBE32(source + 4);
    if (size > MX_MAP_BYTES - 8) {
        MxPrintf("ERR: MAP TOO BIG (%lu)!!!...", (unsigned long)size + 8);
        return -1;
    }
    int32_t end = (int32_t)size + 8;
    if (end > source_size) {
        MxPrintf("ERR: ConvertMap() got bogus map...");
        return -1;
    }
    memcpy(destination, source, (size_t)end);
    put_word(destination, 0, TAG_MAP);
    put_word(destination, 4, size);
    int32_t at = 8;
    while (at + 8 <= end) {
        uint32_t tag = MxReadBE32(source + at), event_size = MxReadBE32(source + at + 4);
        put_word(destination, at, tag);
        put_word(destination, at + 4, event_size);
        if (tag == TAG_TEXT) {
            if (at + 12 > end) break;
            put_word(destination, at + 8, MxReadBE32(source + at + 8));
            int32_t text = at + 12;
            while (text < end && source[text]) text++;
            at = text + 1;
        } else {
            int32_t words = (int32_t)(event_size / 4);
            if (event_size > (uint32_t)(end - at - 8)) break;
            for (int32_t w = 0; w < words; w++)
                put_word(destination, at + 8 + 4 * w, MxReadBE32(source + at + 8 + 4 * w));
            at += 8 + 4 * words;
        }
    }
    if (at != end) {
        MxPrintf("ERR: ConvertMap() converted wrong number of bytes...");
        destination[0] = 0;
        return -1;
    }
    return 0;
}

// The byte after the event at `at`: TEXT events end after their NUL.
static int32_t next_event(const uint8_t *map, int32_t at, int32_t end)
{
    if (word(map, at) == TAG_TEXT) {
        int32_t text = at + 12;
        while (text < end && map[text]) text++;
        return text + 1;
    }
    return at + 8 + (int32_t)(word(map, at + 4) / 4) * 4;
}

static int32_t map_end(const uint8_t *map) { return (int32_t)word(map, 4) + 8; }

int32_t MxGetMap(MxTrack *track, MxDispatch *dispatch)
{
    if (track->mapLoaded) return 0;
    uint8_t head[24];
    int32_t id = track->soundId;
    MxHostSeekResource(id, 0, 0);
    if (MxHostReadResource(id, head, 24) != 24) {
        MxPrintf("ERR: stream read failed after view succeeded in GetMap()...");
        return -1;
    }
    if (MxReadBE32(head) != TAG_MELV || MxReadBE32(head + 8) != TAG_MAP) {
        MxPrintf("ERR2: unrecognized file format in stream buf... %x %x %x %x", head[0], head[1], head[2], head[3]);
        return -1;
    }
    uint32_t map_size = MxReadBE32(head + 12);
    if (map_size > MX_MAP_BYTES - 8) {
        MxPrintf("ERR: MAP TOO BIG (%lu)!!!...", (unsigned long)map_size + 8);
        return -1;
    }
    static uint8_t s_source[MX_MAP_BYTES];
    int32_t n = (int32_t)map_size + 8;
    MxHostSeekResource(id, 8, 0);
    if (MxHostReadResource(id, s_source, n) != n) {
        MxPrintf("ERR: stream read failed after view succeeded in GetMap()...");
        return -1;
    }
    if (MxConvertMap(s_source, n, dispatch->map) != 0) {
        MxPrintf("ERR: ConvertMap() failed...");
        return -1;
    }
    int32_t data = (int32_t)map_size + 24;
    if (map_end(dispatch->map) < 8 + 28 || word(dispatch->map, 8) != TAG_FRMT) {
        MxPrintf("ERR: expected 'FRMT' at start of map...");
        dispatch->map[0] = 0;
        return -1;
    }
    if ((int32_t)word(dispatch->map, 16) != data) {
        MxPrintf("ERR: GetMap() expected data to follow map...");
        dispatch->map[0] = 0;
        return -1;
    }
    track->offset = data;
    track->regionLeft = 0;
    track->mapLoaded = 1;
    MxPrintf("End of Stream section.\n");
    return 0;
}

int32_t MxMapRegionAt(const MxDispatch *dispatch, int32_t offset)
{
    const uint8_t *map = dispatch->map;
    if (word(map, 0) != TAG_MAP) return -1;
    int32_t end = map_end(map);
    for (int32_t at = 8; at + 8 <= end; at = next_event(map, at, end)) {
        if (word(map, at) != TAG_REGN || at + 16 > end) continue;
        int32_t start = (int32_t)word(map, at + 8), length = (int32_t)word(map, at + 12);
        if (offset >= start && offset - start < length) return start + length - offset;
    }
    return -1;
}

// The jump rule: a hook-h jump is taken only on hook h (which it clears); a hook-0 jump is taken
// unless the hook is 128, which it clears instead.
static int32_t jump_taken(int32_t *hook, int32_t jump_hook)
{
    if (jump_hook != 0) {
        if (*hook != jump_hook) return 0;
        *hook = 0;
        return 1;
    }
    if (*hook == 128) {
        *hook = 0;
        return 0;
    }
    return 1;
}

int32_t MxNavigateMap(MxTrack *track, MxDispatch *dispatch)
{
    if (MxGetMap(track, dispatch) != 0) return -1;
    if (track->regionLeft != 0) {
        MxPrintf("ERR: navigation error in dispatch...");
        return -1;
    }
    const uint8_t *map = dispatch->map;
    int32_t end = map_end(map);
    for (int32_t jumps = 0; jumps < JUMPS_PER_NAVIGATION; jumps++) {
        int32_t at = 8;
        while (at + 12 <= end && (int32_t)word(map, at + 8) != track->offset) at = next_event(map, at, end);
        if (at + 12 > end) {
            MxPrintf("ERR: GetNextMapEvent() couldn't find event at offset %lu...", (unsigned long)track->offset);
            MxPrintf("ERR: no more map events at offset %lx...", (unsigned long)track->offset);
            return -1;
        }
        int32_t jumped = 0;
        while (!jumped && at + 12 <= end && (int32_t)word(map, at + 8) == track->offset) {
            uint32_t tag = word(map, at);
            int32_t size = (int32_t)word(map, at + 4);
            if (tag == TAG_FRMT && size >= 20) {
                track->bigEndian = word(map, at + 12) == 0;
                track->bits = (int32_t)word(map, at + 16);
                track->rate = (int32_t)word(map, at + 20);
                track->channels = (int32_t)word(map, at + 24);
            } else if (tag == TAG_REGN && size >= 8) {
                track->regionLeft = (int32_t)word(map, at + 12);
                if (track->regionLeft > 0) return 0;
                track->regionLeft = 0;
            } else if (tag == TAG_STOP) {
                return -1;
            } else if (tag == TAG_TEXT) {
                int32_t sound = track->soundId;
                MxTgProcessMarker(sound, (const char *)map + at + 12);
                if (track->soundId != sound) return -3;
                if (track->regionLeft != 0) return 0;
            } else if (tag == TAG_JUMP && size >= 16) {
                if (jump_taken(&track->hook, (int32_t)word(map, at + 16))) {
                    track->offset = (int32_t)word(map, at + 12);
                    jumped = 1;
                    continue;
                }
            } else if (tag != TAG_SYNC) {
                MxPrintf("ERR: Unrecognized map event at offset %lx...", (unsigned long)track->offset);
                return -1;
            }
            at = next_event(map, at, end);
        }
        if (!jumped) {
            MxPrintf(at + 12 <= end ? "ERR: GetNextMapEvent() no more events at offset %lu..."
                                    : "ERR: GetNextMapEvent() map overrun...",
                     (unsigned long)track->offset);
            MxPrintf("ERR: no more map events at offset %lx...", (unsigned long)track->offset);
            return -1;
        }
    }
    MxPrintf("ERR: no more map events at offset %lx...", (unsigned long)track->offset);
    return -1;
}
