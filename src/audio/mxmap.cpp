/*
 * Turns the event map at the head of a sound into native words and steers a track through it.
 * MxNavigateMap loads the map when needed, then follows the events at the track's offset, across
 * jumps, until a region gives bytes to play. For streams, MxServiceStreamJumps works ahead of
 * that, so that a jump's destination bytes already wait in the ring behind the current ones. The
 * dispatch's zone list joins the two halves: its zones describe, in order, the bytes held in the
 * ring, so a change to one must be matched in the other.
 */
#include "audio/mxmap.h"

#include <string.h>

#include "audio/melvox.h"
#include "audio/mxcodec.h"
#include "audio/mxhost.h"
#include "audio/mxplayer.h"
#include "audio/mxsound.h"
#include "audio/mxstream.h"

// Each value is the tag's four letters read big-endian. Conversion stores tags as native words, so
// the same constants match raw headers through MxReadBE32 and converted maps through word().
enum : uint32_t {
    TAG_MAP = 0x4D415020u,   // "MAP "
    TAG_FRMT = 0x46524D54u,  // "FRMT"
    TAG_REGN = 0x5245474Eu,
    TAG_STOP = 0x53544F50u,
    TAG_SYNC = 0x53594E43u,
    TAG_TEXT = 0x54455854u,
    TAG_JUMP = 0x4A554D50u,
    TAG_MELV = 0x4D656C76u,
};

// Counts and offsets are signed like the offsets they meet: a negative offset stays below them.
// Jumps taken at one navigation before a map is judged to loop without playing.
constexpr int32_t JUMPS_PER_NAVIGATION = 64;
// Also the longest wave header accepted, since riff_map parses only the bytes peeked here. A Melv
// header needs just the first 16.
constexpr int32_t HEADER_PEEK = 64;
// A short forward jump this near the sound's start gets no crossfade tail.
constexpr int32_t NO_TAIL_BEFORE = 2000;

int32_t g_mxNavBufSize;
// Fade length in bytes of the last jump that MxPrepareToJump put off because its tail had not
// fully arrived.
int32_t g_mxJumpZoneSize;
// Working copy of a track's hook for prediction, so that foreseeing a jump does not use up the
// hook that navigation will test.
int32_t g_mxPredictTrackHook;
static MxCriticalSection s_navCritSec;
static int32_t s_navCritSecCreated;

// Goes through memcpy because a TEXT event can end at any byte, leaving the events after it
// unaligned.
static uint32_t word(const uint8_t *map, int32_t at)
{
    uint32_t v;
    memcpy(&v, map + at, 4);
    return v;
}

static void put_word(uint8_t *map, int32_t at, uint32_t v) { memcpy(map + at, &v, 4); }

// Byte-swaps a big-endian map into native words and returns 0, or -1 on failure. A map refused by
// the checks before the copy leaves the destination untouched; one that fails during the walk has
// its first byte cleared.
int32_t MxConvertMap(const uint8_t *source, int32_t source_size, uint8_t *destination)
{
    if (source_size < 8 || MxReadBE32(source) != TAG_MAP) {
        MxPrintf("ERR: ConvertMap() got bogus map...");
        return -1;
    }
    uint32_t size = MxReadBE32(source + 4);
    // Compared while still unsigned, so a huge size is refused here instead of turning negative in
    // the cast below.
    if (size > MX_MAP_BYTES - 8) {
        MxPrintf("ERR: MAP TOO BIG (%lu)!!!...", (unsigned long)size + 8);
        return -1;
    }
    int32_t end = (int32_t)size + 8;
    if (end > source_size) {
        MxPrintf("ERR: ConvertMap() got bogus map...");
        return -1;
    }
    // The plain copy brings the characters of TEXT events across unchanged; the loop then
    // overwrites only the parts that are words.
    memcpy(destination, source, (size_t)end);
    put_word(destination, 0, TAG_MAP);
    put_word(destination, 4, size);
    int32_t at = 8;
    while (at + 8 <= end) {
        uint32_t tag = MxReadBE32(source + at), event_size = MxReadBE32(source + at + 4);
        put_word(destination, at, tag);
        put_word(destination, at + 4, event_size);
        if (tag == TAG_TEXT) {
            // Leaving the loop early keeps `at` short of `end`, which the check after the loop
            // reports as failure.
            if (at + 12 > end) break;
            put_word(destination, at + 8, MxReadBE32(source + at + 8));
            int32_t text = at + 12;
            while (text < end && source[text]) text++;
            // Without a NUL inside the map, `text` stops at `end` and `at` becomes end + 1, so an
            // unterminated text fails the final check too.
            at = text + 1;
        } else {
            int32_t words = (int32_t)(event_size / 4);
            // A size reaching past the map stops the walk before any of its words are read.
            if (event_size > (uint32_t)(end - at - 8)) break;
            for (int32_t w = 0; w < words; w++)
                put_word(destination, at + 8 + 4 * w, MxReadBE32(source + at + 8 + 4 * w));
            at += 8 + 4 * words;
        }
    }
    // The events must fill the map exactly; stopping short or overshooting both mean that a size
    // was wrong.
    if (at != end) {
        MxPrintf("ERR: ConvertMap() converted wrong number of bytes...");
        // Clearing one byte is enough to spoil the "MAP " tag word, so MxGetMap, MxMapIsValid and
        // MxPredictStream will not take this for a map.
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
    // Rounds the size down to whole words, as MxConvertMap does, so both walks step alike: a size
    // of 22 advances 8 + 20 bytes.
    return at + 8 + (int32_t)(word(map, at + 4) / 4) * 4;
}

// Never past the map's room, whatever its size word says.
static int32_t map_end(const uint8_t *map)
{
    uint32_t size = word(map, 4);
    return size > MX_MAP_BYTES - 8 ? MX_MAP_BYTES : (int32_t)size + 8;
}

// The first zone of a stream whose header has just been taken: the rest of the ring is the data.
static int32_t first_zone(MxTrack *track, MxDispatch *dispatch)
{
    // A zone left over here would claim ring bytes that no longer match it, so the list has to be
    // empty.
    if (dispatch->zones) {
        MxPrintf("ERR: GetMap() expected null streamZoneList...");
        return -1;
    }
    MxStreamZone *zone = MxAllocStreamZone();
    if (!zone) {
        MxPrintf("ERR: GetMap() couldn't alloc zone...");
        return -1;
    }
    zone->offset = track->offset;
    // Counts as sound data whatever the ring holds, which is right only once the header has been
    // taken out.
    zone->size = MxGetStreamFill(dispatch->stream);
    MxZoneAppend(&dispatch->zones, zone);
    MxPrintf("End of Stream section.\n");
    return 0;
}

// A Melv map opens with its format, at the offset where the data follow the map.
static int32_t check_first_format(const MxTrack *track, MxDispatch *dispatch)
{
    // The 28 bytes are the FRMT event's tag and size words plus five words: offset, byte order,
    // bits, rate and channels.
    if (map_end(dispatch->map) < 8 + 28 || word(dispatch->map, 8) != TAG_FRMT) {
        MxPrintf("ERR: expected 'FRMT' at start of map...");
        dispatch->map[0] = 0;
        return -1;
    }
    // Event offsets count from the start of the sound, header included, so the first event must
    // sit exactly where the header ends.
    if ((int32_t)word(dispatch->map, 16) != track->offset) {
        MxPrintf("ERR: GetMap() expected data to follow map...");
        dispatch->map[0] = 0;
        return -1;
    }
    return 0;
}

// The map of a Melv sound at the ring's read position, taken out of the stream.
static int32_t stream_map(MxTrack *track, MxDispatch *dispatch, const uint8_t *head)
{
    uint32_t map_size = MxReadBE32(head + 12);
    if (map_size > MX_MAP_BYTES - 8) {
        MxPrintf("ERR: MAP TOO BIG (%lu)!!!...", (unsigned long)map_size + 8);
        return -1;
    }
    // 8 bytes ahead of the map, the map's own 8-byte tag and size, its events, and 8 bytes between
    // map and data. A map size of 56 puts the data at offset 80.
    int32_t n = (int32_t)map_size + 24;
    if (!MxStreamPeek(dispatch->stream, 0, n)) {
        // Nothing has been consumed yet, so -3 lets the caller try again from the same position
        // once more bytes have arrived.
        if (!dispatch->stream->endOfFile) return -3;
        MxPrintf("ERR: stream read failed after view succeeded in GetMap()...");
        return -1;
    }
    const uint8_t *bytes = MxStreamGet(dispatch->stream, n);
    if (!bytes) {
        MxPrintf("ERR: stream read failed after view succeeded in GetMap()...");
        return -1;
    }
    // Set before conversion, so after a failed conversion the offset is no longer 0 and MxGetMap
    // refuses the track until it is reset.
    track->offset = n;
    if (MxConvertMap(bytes + 8, n - 8, dispatch->map) != 0) {
        MxPrintf("ERR: ConvertMap() failed...");
        dispatch->map[0] = 0;
        return -1;
    }
    return 0;
}

// Checks a map already converted to native words: the walk must land exactly on its end, with no
// event running past it. Unlike MxConvertMap it changes nothing.
int32_t MxMapIsValid(const uint8_t *map)
{
    if (word(map, 0) != TAG_MAP || word(map, 4) > MX_MAP_BYTES - 8) return 0;
    int32_t end = map_end(map), at = 8;
    while (at + 8 <= end) {
        if (word(map, at) == TAG_TEXT && at + 12 > end) return 0;
        if (word(map, at) != TAG_TEXT && word(map, at + 4) > (uint32_t)(end - at - 8)) return 0;
        at = next_event(map, at, end);
    }
    return at == end;
}

// Offsets count from the start of the Melv header. The map starts at 8 and its first event at 16,
// so the FRMT offset word, after tag and size, is at 24; the 64 map bytes end at 72, just past the
// STOP offset word.
enum {
    // Where the Melv header built for a wave file holds its words.
    RIFF_MAP_FRMT_OFFSET = 24,
    RIFF_MAP_BYTE_ORDER = 28,
    RIFF_MAP_REGN_OFFSET = 52,
    RIFF_MAP_STOP_OFFSET = 68,
    RIFF_MAP_BYTES = 64,
};

// A wave file at the ring's read position: its header taken out of the stream and a map of one
// region over its samples. The header must lie within the bytes peeked.
static int32_t riff_map(MxTrack *track, MxDispatch *dispatch, const uint8_t *head, int32_t peeked)
{
    int32_t rate = 0, bits = 0, channels = 0, data_size = 0;
    const uint8_t *samples = MxParseSoundHeader(head, (size_t)peeked, nullptr, &rate, &bits, &channels, nullptr,
                                                &data_size, nullptr, nullptr);
    int32_t header = samples ? (int32_t)(samples - head) : 0;
    if (!samples || header <= 0 || header > peeked || bits != 16 || data_size < 0) {
        MxPrintf("ERR2: unrecognized file format in stream buf... %x %x %x %x", head[0], head[1], head[2], head[3]);
        return -1;
    }
    // Takes exactly the header, so the ring's next byte is the first sample.
    if (!MxStreamGet(dispatch->stream, header)) {
        MxPrintf("ERR1: stream read failed after view succeeded in GetMap()...");
        return -1;
    }
    track->offset = header;
    uint8_t melv[8 + 8 + RIFF_MAP_BYTES + 8];
    MxBuildMap(melv, MX_SOUND_MELV, rate, 16, channels, data_size, nullptr);
    // Non-zero marks little-endian samples, as wave files hold them; navigate sets bigEndian only
    // when this word is 0.
    MxWriteBE32(melv + RIFF_MAP_BYTE_ORDER, 1);
    // The events are moved to file offsets: a 44-byte header with 1000 bytes of samples puts FRMT
    // and REGN at 44 and STOP at 1044.
    MxWriteBE32(melv + RIFF_MAP_FRMT_OFFSET, (uint32_t)header);
    MxWriteBE32(melv + RIFF_MAP_REGN_OFFSET, (uint32_t)header);
    MxWriteBE32(melv + RIFF_MAP_STOP_OFFSET, (uint32_t)(header + data_size));
    if (MxConvertMap(melv + 8, RIFF_MAP_BYTES, dispatch->map) != 0) {
        MxPrintf("ERR: ConvertMap() failed...");
        return -1;
    }
    return 0;
}

// The map at the head of a sound resident in memory; its data follow the map.
static int32_t memory_map(MxTrack *track, MxDispatch *dispatch)
{
    const uint8_t *head = (const uint8_t *)MxMapSoundAddr(track->soundId, 0);
    if (!head) {
        MxPrintf("ERR: GetMap() couldn't get sound address...");
        return -1;
    }
    if (MxReadBE32(head) != TAG_MELV || MxReadBE32(head + 8) != TAG_MAP) {
        MxPrintf("ERR1: unrecognized file format in stream buf... %x %x %x %x", head[0], head[1], head[2], head[3]);
        return -1;
    }
    uint32_t map_size = MxReadBE32(head + 12);
    if (map_size > MX_MAP_BYTES - 8) {
        MxPrintf("ERR: MAP TOO BIG (%lu)!!!...", (unsigned long)map_size + 8);
        return -1;
    }
    track->offset = (int32_t)map_size + 24;
    if (MxConvertMap(head + 8, (int32_t)map_size + 8, dispatch->map) != 0) {
        MxPrintf("ERR: ConvertMap() failed...");
        dispatch->map[0] = 0;
        return -1;
    }
    if (check_first_format(track, dispatch) != 0) return -1;
    track->mapLoaded = 1;
    track->regionLeft = 0;
    MxPrintf("End of NON-Stream section.\n");
    return 0;
}

// Returns 0 with the map loaded, -1 on failure, and -3 when the stream has not delivered enough
// yet and the call should be repeated.
int32_t MxGetMap(MxTrack *track, MxDispatch *dispatch)
{
    int32_t loaded = track->mapLoaded && word(dispatch->map, 0) == TAG_MAP;
    // A streamed sound needs its zone list as well as its map; without zones the header is read
    // again below.
    if (loaded && (!dispatch->stream || dispatch->zones)) return 0;
    // The header can only be found at the start of the sound, so loading from any other offset is
    // refused.
    if (track->offset != 0) {
        MxPrintf("ERR: GetMap found offset but no map...");
        return -1;
    }
    if (!dispatch->stream) return memory_map(track, dispatch);
    // A stream begun again at 0 takes its header out once more.
    MxStream *stream = dispatch->stream;
    int32_t peek = HEADER_PEEK;
    const uint8_t *head = MxStreamPeek(stream, 0, peek);
    if (!head && stream->endOfFile) {
        // A file shorter than the look-ahead is judged on what it has.
        peek = MxGetStreamFill(stream);
        // The Melv check and the map size together read the first 16 bytes, so a shorter file
        // cannot be judged.
        head = peek >= 16 ? MxStreamPeek(stream, 0, peek) : nullptr;
        if (!head) {
            MxPrintf("ERR2: unrecognized file format in stream buf... %x %x %x %x", 0, 0, 0, 0);
            return -1;
        }
    }
    if (!head) return -3;
    if (memcmp(head, "RIFF", 4) == 0 && memcmp(head + 8, "WAVE", 4) == 0) {
        if (riff_map(track, dispatch, head, peek) != 0) return -1;
    } else {
        if (MxReadBE32(head) != TAG_MELV || MxReadBE32(head + 8) != TAG_MAP) {
            MxPrintf("ERR2: unrecognized file format in stream buf... %x %x %x %x", head[0], head[1], head[2], head[3]);
            return -1;
        }
        int32_t result = stream_map(track, dispatch, head);
        if (result != 0) return result;
        if (check_first_format(track, dispatch) != 0) return -1;
    }
    track->mapLoaded = 1;
    track->regionLeft = 0;
    // Has to come after the header has left the ring, because the zone's size is taken from what
    // remains.
    return first_zone(track, dispatch);
}

// The jump rule: a hook-h jump is taken only on hook h (which it clears); a hook-0 jump is taken
// unless the hook is 128, which it clears instead.
int32_t MxMatchJumpHook(int32_t *hook, int32_t jump_hook)
{
    if (jump_hook != 0) {
        if (*hook != jump_hook) return -1;
        *hook = 0;
        return 0;
    }
    if (*hook == 128) {
        *hook = 0;
        return -1;
    }
    // A pending hook survives an unconditional jump: with hook 3, a hook-0 jump is taken and 3
    // goes on waiting for its own jump.
    return 0;
}

// The first event at `offset` (previous null) or the one after `previous` at the same offset;
// -1 when there is none.
int32_t MxGetNextMapEvent(const uint8_t *map, int32_t offset, int32_t previous)
{
    // Events sharing an offset must stand next to each other in the map, because only the event
    // directly after `previous` is tried. The 12 bytes tested for are the tag, size and offset
    // words.
    int32_t end = map_end(map);
    if (previous < 0) {
        int32_t at = 8;
        while (at + 12 <= end && (int32_t)word(map, at + 8) != offset) at = next_event(map, at, end);
        if (at + 12 > end) {
            MxPrintf("ERR: GetNextMapEvent() couldn't find event at offset %lu...", (unsigned long)offset);
            return -1;
        }
        return at;
    }
    int32_t at = next_event(map, previous, end);
    if (at + 12 > end) {
        MxPrintf("ERR: GetNextMapEvent() map overrun...");
        return -1;
    }
    if ((int32_t)word(map, at + 8) != offset) {
        MxPrintf("ERR: GetNextMapEvent() no more events at offset %lu...", (unsigned long)offset);
        return -1;
    }
    return at;
}

static int32_t jump_offset(const uint8_t *map, int32_t at) { return (int32_t)word(map, at + 8); }
static int32_t jump_destination(const uint8_t *map, int32_t at) { return (int32_t)word(map, at + 12); }
static int32_t jump_hook(const uint8_t *map, int32_t at) { return (int32_t)word(map, at + 16); }
static int32_t jump_fade_ms(const uint8_t *map, int32_t at)
{
    // Three words, 12 bytes, make a complete jump; the fade length is an optional fourth, and
    // without it the jump has no fade.
    return word(map, at + 4) >= 16 ? (int32_t)word(map, at + 20) : 0;
}

// Zero for fewer than 8 bits, as before a format is known, so callers test it before dividing.
static int32_t frame_bytes(int32_t bits, int32_t channels) { return bits / 8 * channels; }

// The tail of a jump just taken becomes the crossfade buffer; what does not fit is dropped.
static void take_fade_zone(MxTrack *track, MxDispatch *dispatch)
{
    // The caller has already unlinked the zone played out, so the fade tail is now the list head
    // and its bytes are the next in the ring.
    MxStreamZone *tail = dispatch->zones;
    if (dispatch->fadeBuf) MxFreeFadeBuf(dispatch->fadeBuf);
    dispatch->fadeBuf = nullptr;
    dispatch->switching = 1;
    int32_t size = tail->size;
    // The size goes in by pointer and can come back changed; the copy below follows the returned
    // value.
    uint8_t *buffer = MxAllocFadeBuf(&size);
    int32_t copied = 0;
    if (buffer) {
        dispatch->fadeBuf = buffer;
        dispatch->fadeRead = dispatch->fadeLeft = 0;
        dispatch->fadeBits = track->bits;
        dispatch->fadeRate = track->rate;
        dispatch->fadeChannels = track->channels;
        dispatch->fadeSync = dispatch->fadeSkip = 0;
        dispatch->fadeVolume = 0x7F0000;
        dispatch->fadeStep = 0;
        while (copied < size) {
            int32_t piece = size - copied > MX_TRACK_MAX_READ ? MX_TRACK_MAX_READ : size - copied;
            const uint8_t *bytes = MxStreamGet(dispatch->stream, piece);
            // A failed read ends the copy early; only the bytes copied count as fade, and the rest
            // are discarded below.
            if (!bytes) break;
            memcpy(buffer + copied, bytes, (size_t)piece);
            copied += piece;
        }
        dispatch->fadeLeft = copied;
        g_mxNavEventReady = 1;
    }
    // The tail bytes that found no room would otherwise play as the destination's first bytes.
    int32_t rest = tail->size - copied;
    if (rest > 0 && MxStreamConsume(dispatch->stream, rest) != 0)
        MxStreamConsume(dispatch->stream, MxGetStreamFill(dispatch->stream));
    // By now the tail's bytes have left the ring, so its zone can go too and the landing zone
    // becomes the head.
    dispatch->switching = 0;
    MxZoneUnlinkHead(&dispatch->zones);
}

static void take_jump(MxTrack *track, MxDispatch *dispatch, int32_t at)
{
    // For a sound in memory, moving the offset is the whole jump; the steps below deal with the
    // ring.
    track->offset = jump_destination(dispatch->map, at);
    if (!dispatch->stream) return;
    MxStreamZone *head = dispatch->zones;
    // Read-ahead should have left an empty head zone with the tail or landing behind it. If not,
    // the jump is prepared now, with whatever part of the tail is at hand.
    if (!head || head->size != 0 || !head->next) {
        MxPrintf("ERR: failed to prepare for jump...");
        if (head) MxPrepareToJump(track, dispatch, head, at, 1);
    }
    MxZoneUnlinkHead(&dispatch->zones);
    if (dispatch->zones && dispatch->zones->fade) take_fade_zone(track, dispatch);
}

static int32_t navigate(MxTrack *track, MxDispatch *dispatch)
{
    int32_t result = MxGetMap(track, dispatch);
    if (result != 0) return result;
    // Navigation happens only between regions, and for a stream the head zone must start at the
    // track's offset, or the ring's next byte would not be the one the map speaks of.
    if (track->regionLeft != 0 ||
        (dispatch->stream && (!dispatch->zones || dispatch->zones->offset != track->offset))) {
        MxPrintf("ERR: navigation error in dispatch...");
        return -1;
    }
    const uint8_t *map = dispatch->map;
    for (int32_t jumps = 0; jumps < JUMPS_PER_NAVIGATION; jumps++) {
        int32_t at = MxGetNextMapEvent(map, track->offset, -1);
        int32_t jumped = 0;
        while (at >= 0 && !jumped) {
            uint32_t tag = word(map, at);
            int32_t size = (int32_t)word(map, at + 4);
            // A format does not end the search: a region, jump or marker at the same offset can
            // still follow it.
            if (tag == TAG_FRMT && size >= 20) {
                track->bigEndian = word(map, at + 12) == 0;
                track->bits = (int32_t)word(map, at + 16);
                track->rate = (int32_t)word(map, at + 20);
                track->channels = (int32_t)word(map, at + 24);
                // A format the mixers cannot walk would divide by zero or loop without progress.
                if ((track->bits != 8 && track->bits != 12 && track->bits != 16) || track->channels < 1 ||
                    track->channels > 2 || track->rate <= 0) {
                    MxPrintf("ERR: bad format at offset %lx...", (unsigned long)track->offset);
                    return -1;
                }
            } else if (tag == TAG_REGN && size >= 8) {
                track->regionLeft = (int32_t)word(map, at + 12);
                // An empty region gives nothing to play, so the search goes on with the next event
                // at this offset.
                if (track->regionLeft > 0) return 0;
                track->regionLeft = 0;
            } else if (tag == TAG_STOP) {
                return -1;
            } else if (tag == TAG_TEXT) {
                int32_t sound = track->soundId;
                MxTgProcessMarker(sound, (const char *)map + at + 12);
                // The marker call can put another sound on this track, and `map` and `at` would
                // then no longer apply.
                if (track->soundId != sound) return -3;
                // A region set during the marker call is ready to play; reading on could overwrite
                // it.
                if (track->regionLeft != 0) return 0;
            } else if (tag == TAG_JUMP && size >= 12) {
                if (MxMatchJumpHook(&track->hook, jump_hook(map, at)) == 0) {
                    take_jump(track, dispatch, at);
                    jumped = 1;
                    // Ends the inner loop, so the next pass looks up events at the destination
                    // offset.
                    continue;
                }
            } else if (tag != TAG_SYNC) {
                // FRMT, REGN and JUMP events too small for their words also end here, as their
                // size tests failed above.
                MxPrintf("ERR: Unrecognized map event at offset %lx...", (unsigned long)track->offset);
                return -1;
            }
            at = MxGetNextMapEvent(map, track->offset, at);
        }
        if (!jumped) {
            MxPrintf("ERR: no more map events at offset %lx...", (unsigned long)track->offset);
            return -1;
        }
    }
    MxPrintf("ERR: no more map events at offset %lx...", (unsigned long)track->offset);
    return -1;
}

// One lock covers navigation on all tracks, and marker processing runs while it is held. Returns 0
// with a region to play, -1 when the track stops or fails, and -3 when the map is still arriving
// or a marker changed the sound.
int32_t MxNavigateMap(MxTrack *track, MxDispatch *dispatch)
{
    if (!s_navCritSecCreated) {
        MxPlatformCsInit(&s_navCritSec);
        s_navCritSecCreated = 1;
    }
    MxPlatformCsEnter(&s_navCritSec);
    int32_t result = navigate(track, dispatch);
    MxPlatformCsLeave(&s_navCritSec);
    return result;
}

// ---- Read-ahead across jumps ---------------------------------------------------------------------

static int32_t zone_bytes_before(const MxDispatch *dispatch, const MxStreamZone *zone)
{
    // The sum is where the zone starts in the ring, counted from the read position. A null zone
    // gives the total of the whole list.
    int32_t total = 0;
    for (const MxStreamZone *z = dispatch->zones; z && z != zone; z = z->next) total += z->size;
    return total;
}

// Drops what was read ahead beyond a zone in which no jump is foreseen, and reads straight on from
// its end. With 200 bytes before a zone at offset 1000 of size 500, a ring of 900 bytes is cut to
// 700 and reading resumes at 1500.
void MxCommitJump(MxTrack *track, MxDispatch *dispatch, MxStreamZone *zone)
{
    if (!zone->next) return;
    int32_t total = zone->size + zone_bytes_before(dispatch, zone);
    g_mxStreamDirty = 1;
    if (MxGetStreamFill(dispatch->stream) >= total) MxStreamSetAvail(dispatch->stream, total);
    MxZoneFreeAfter(&dispatch->zones, zone);
    MxStreamSeek(dispatch->stream, (uint32_t)track->soundId, zone->offset + zone->size);
}

// Cuts the zone at the jump, keeps a fade tail after it and sends reading to the destination,
// leaving the list as zone, optional tail, landing. Without `force` it waits until the whole tail
// has arrived.
void MxPrepareToJump(MxTrack *track, MxDispatch *dispatch, MxStreamZone *zone, int32_t at, int32_t force)
{
    const uint8_t *map = dispatch->map;
    int32_t offset = jump_offset(map, at), destination = jump_destination(map, at);
    const MxStreamZone *next = zone->next;
    if (next && next->fade && next->offset == offset) next = next->next;
    // The list already has this shape, so repeated service calls do not throw away destination
    // bytes that have been read.
    if (zone->offset + zone->size == offset && next && !next->fade && next->offset == destination) return;
    // Milliseconds become whole frames first, then bytes: 50 ms at 22050 Hz is 1102 frames, or
    // 4408 bytes in 16-bit stereo. The 64-bit products keep long fades from overflowing.
    int32_t fade = (int32_t)((int64_t)jump_fade_ms(map, at) * track->rate / 1000);
    fade = (int32_t)((int64_t)fade * track->bits * track->channels / 8);
    int32_t before = offset - zone->offset;
    if (!force && zone->size < before + fade) {
        g_mxJumpZoneSize = fade;
        return;
    }
    int32_t tail = zone->size - before < fade ? zone->size - before : fade;
    int32_t frame = frame_bytes(track->bits, track->channels);
    if (tail < 0 || frame <= 0) tail = 0;
    // A tail ending inside a frame would leave the fade with a partial sample, so the odd bytes
    // are cut off.
    if (frame > 0) tail -= tail % frame;
    // An earlier fade still being played also rules out a new tail.
    if ((offset < NO_TAIL_BEFORE && offset < destination) || dispatch->fadeLeft > 0) tail = 0;
    MxStreamZone *tail_zone = tail > 0 ? MxAllocStreamZone() : nullptr;
    MxStreamZone *landing = MxAllocStreamZone();
    // Both zones are obtained before anything is altered, so running out leaves the ring and the
    // list as they were.
    if ((tail > 0 && !tail_zone) || !landing) {
        MxPrintf("ERR: PrepareToJump() couldn't alloc zone...");
        MxFreeStreamZone(tail_zone);
        MxFreeStreamZone(landing);
        return;
    }
    // For a zone at 1000 of size 9000, a jump at 6000 and a 2000-byte fade, the zone shrinks to
    // 5000, the tail holds 2000, and the last 2000 bytes leave the ring.
    zone->size = before > 0 ? before : 0;
    MxStreamSetAvail(dispatch->stream, zone_bytes_before(dispatch, zone) + zone->size + tail);
    MxZoneFreeAfter(&dispatch->zones, zone);
    MxStreamSeek(dispatch->stream, (uint32_t)track->soundId, destination);
    if (tail_zone) {
        tail_zone->offset = offset;
        tail_zone->size = tail;
        tail_zone->fade = 1;
        MxZoneAppend(&dispatch->zones, tail_zone);
    }
    // The landing gets no byte count here; as destination bytes arrive, MxPredictStream adds them
    // to the last zone.
    landing->offset = destination;
    MxZoneAppend(&dispatch->zones, landing);
}

// Returns the nth chunk with this tag, counting from 0, or null. Only the chunk's 8-byte header is
// checked to lie within the container, not its contents.
const uint8_t *MxFindChunk(const uint8_t *container, int32_t length, uint32_t tag, int32_t n)
{
    if (!container || length < 8) return nullptr;
    uint32_t size = MxReadBE32(container + 4);
    // Never past the bytes given, whatever the size word says.
    int64_t end = (int64_t)size + 8 < length ? (int64_t)size + 8 : length;
    for (int64_t at = 8; at + 8 <= end;) {
        uint32_t chunk = MxReadBE32(container + at + 4);
        if (MxReadBE32(container + at) == tag && n-- == 0) return container + at;
        // The 64-bit position cannot wrap, so a huge chunk size simply ends the loop.
        at += 8 + (int64_t)chunk;
    }
    return nullptr;
}

// The first jump of the map inside the zone that the prediction hook takes, or -1.
int32_t MxFindJump(const uint8_t *map, const MxStreamZone *zone, int32_t *hook)
{
    int32_t end = map_end(map);
    for (int32_t at = 8; at + 12 <= end; at = next_event(map, at, end)) {
        if (word(map, at) != TAG_JUMP || word(map, at + 4) < 12) continue;
        int32_t offset = jump_offset(map, at);
        // A jump at the zone's very start is left out and one at its very end counts: for offset
        // 1000 and size 500, 1000 is skipped and 1500 accepted.
        if (offset <= zone->offset || offset - zone->offset > zone->size) continue;
        // Tested last because matching can clear the hook, even when the jump is refused; jumps
        // outside the zone must not touch it.
        if (MxMatchJumpHook(hook, jump_hook(map, at)) == 0) return at;
    }
    return -1;
}

// Brings the zone list up to date with the ring, then prepares the foreseen jump in each zone or
// drops read-ahead that no jump calls for.
void MxPredictStream(MxTrack *track, MxDispatch *dispatch)
{
    if (!dispatch->stream || !dispatch->zones) {
        MxPrintf("ERR: null streamID or zoneList in PredictStream()...");
        return;
    }
    // Without its map (dropped by a restore) there are no jumps to foresee.
    if (word(dispatch->map, 0) != TAG_MAP) return;
    MxStreamZone *last = dispatch->zones;
    while (last->next) last = last->next;
    // Bytes that arrived since the last call belong to the last zone: with 5000 in the ring and
    // zones of 3000 and 1500, the last grows to 2000.
    last->size += MxGetStreamFill(dispatch->stream) - zone_bytes_before(dispatch, nullptr);
    // Copied once for the whole walk, so a hook used up by a jump in one zone is gone for the
    // zones after it.
    g_mxPredictTrackHook = track->hook;
    for (MxStreamZone *z = dispatch->zones; z; z = z->next) {
        // A fade tail lies beyond a jump already foreseen and is only mixed out, so jumps inside
        // it do not count.
        if (z->fade) continue;
        int32_t at = MxFindJump(dispatch->map, z, &g_mxPredictTrackHook);
        if (at >= 0) {
            MxPrepareToJump(track, dispatch, z, at, 0);
        } else {
            MxCommitJump(track, dispatch, z);
        }
    }
}

// Runs the prediction for each track that has a sound, a stream, zones and a loaded map, with the
// busy count raised throughout.
int32_t MxServiceStreamJumps(void)
{
    MxIncBusyCount();
    for (int32_t k = 0; k < g_mxMaxTracks && k < MX_TRACKS; k++) {
        MxTrack *t = &g_mxTrackPool[k];
        MxDispatch *d = &g_mxDispatchPool[k];
        if (t->soundId && d->stream && d->zones && t->mapLoaded) MxPredictStream(t, d);
    }
    MxDecBusyCount();
    return 0;
}
