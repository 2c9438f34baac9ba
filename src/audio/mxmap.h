// The music engine's map navigation: the map of a sound converted to host order, and the walk
// from event to event that finds the next region to play, passes markers and takes jumps.
#pragma once

#include <stdint.h>

struct MxTrack;
struct MxDispatch;

// 1 when a converted map's events walk exactly to its end within the map's room.
int32_t MxMapIsValid(const uint8_t *map);
// 0, or -1 for a source that is no map, too big, or whose events do not end at its end.
int32_t MxConvertMap(const uint8_t *source, int32_t source_size, uint8_t *destination);
// Takes the header and map of the track's sound out of its stream and starts its zone list: 0, -1
// (logged), or -3 while the stream does not yet hold them.
int32_t MxGetMap(MxTrack *track, MxDispatch *dispatch);
// 0 a region is ready, -1 the sound has ended or the map is broken, -3 a marker moved the track
// onto another sound.
int32_t MxNavigateMap(MxTrack *track, MxDispatch *dispatch);
struct MxStreamZone;

extern int32_t g_mxNavBufSize, g_mxJumpZoneSize, g_mxPredictTrackHook;

// The map position of the first event at `offset` (previous -1), or of the one after `previous`
// when it lies at the same offset; -1 (logged) when there is none.
int32_t MxGetNextMapEvent(const uint8_t *map, int32_t offset, int32_t previous);
// The map position of the first JUMP event inside the zone's bytes taken under `*hook`, or -1.
int32_t MxFindJump(const uint8_t *map, const MxStreamZone *zone, int32_t *hook);
// The (n + 1)-th chunk tagged `tag` inside a big-endian chunk container of `length` bytes (tag,
// size, then chunks of tag, size and data); null when there is none.
const uint8_t *MxFindChunk(const uint8_t *container, int32_t length, uint32_t tag, int32_t n);
// 0 when a jump of hook `jump_hook` is taken under `*hook` (cleared as it is used), -1 when not.
int32_t MxMatchJumpHook(int32_t *hook, int32_t jump_hook);
// One pass over the dispatch's zones: prepares the jump each zone's bytes reach past, and undoes
// read-ahead after a zone whose jump is no longer taken.
void MxPredictStream(MxTrack *track, MxDispatch *dispatch);
// Re-aims the stream at the destination of the JUMP event at map offset `at` after `zone`,
// keeping the bytes after the jump point as a crossfade tail; without `force` only once the
// buffered bytes cover the jump point and the tail.
void MxPrepareToJump(MxTrack *track, MxDispatch *dispatch, MxStreamZone *zone, int32_t at, int32_t force);
// Drops what was read ahead after `zone` and reads on linearly from its end.
void MxCommitJump(MxTrack *track, MxDispatch *dispatch, MxStreamZone *zone);
// Runs a prediction pass for every playing streamed track, inside the busy bracket.
int32_t MxServiceStreamJumps(void);
