// The music engine's map navigation: the map of a sound converted to host order, and the walk
// from event to event that finds the next region to play, passes markers and takes jumps.
#pragma once

#include <stdint.h>

struct MxTrack;
struct MxDispatch;

// 0, or -1 for a source that is no map, too big, or whose events do not end at its end.
int32_t MxConvertMap(const uint8_t *source, int32_t source_size, uint8_t *destination);
// Reads the header and map of the track's sound from its resource: 0, or -1 (logged).
int32_t MxGetMap(MxTrack *track, MxDispatch *dispatch);
// 0 a region is ready, -1 the sound has ended or the map is broken, -3 a marker moved the track
// onto another sound.
int32_t MxNavigateMap(MxTrack *track, MxDispatch *dispatch);
// The region left from `offset` when a REGN of the map covers it, else -1.
int32_t MxMapRegionAt(const MxDispatch *dispatch, int32_t offset);
