// The flight capture: once per flight tick, everything the remastered flight scene needs is
// copied from the game's world records into the snapshot's write copy. The world is only read.
#pragma once

#include <stdint.h>

struct QorSnapshot;

// What the renderer noted about each patch of the two mark pools when it allocated it.
struct QorGlowMarkMeta {
    uint32_t generation;
    uint16_t type;  // the type given at allocation
    uint8_t projected;
    float inverse_scale[2];
    uint64_t meshes;  // bit n: the patch lies on mesh n
};

extern QorGlowMarkMeta g_glow_mark_meta[24];
extern QorGlowMarkMeta g_blast_mark_meta[32];
extern uint32_t g_glow_mark_generation;
extern uint8_t g_hyperspace_visible_streak_valid;
extern uint32_t g_hyperspace_visible_streak_count;

// The visible-streak count noted by the last jump-out forgotten, as before any transition.
void QorSnapshot_ForgetHyperspaceVisibleStreaks(void);
// Fills the flight sections of the write copy; once per flight tick, after the view and the HUD.
void QorSnapshot_CaptureFlight(void);

void QorSnapshot_NoteHyperspaceVisibleStreakCount(int32_t count);
void QorSnapshot_NoteGlowMarkAllocation(const void *patch, int32_t type);
void QorSnapshot_NoteGlowMarkProjector(const void *patch, float inverse_scale_u, float inverse_scale_v, int32_t flag);
void QorSnapshot_NoteGlowMarkMesh(const void *patch, int32_t mesh);

// The region a slot is drawn in by its index (255 none) and its slot class (0 none, 1 main
// slot of a region, 2 local transient slot, 3 other region slot).
void QorSnapshotFlight_SlotRegion(int32_t slot, uint8_t *out_region, uint8_t *out_class);

struct CraftRecord;
// The craft's per-mesh bytes as the snapshot carries them: the component states (two rows of
// 50), then the component strengths; the last two bytes stay 0.
void QorSnapshotFlight_CraftMeshStates(const CraftRecord *craft, uint8_t out[3][50]);
// The craft's shield, laser and beam rates and its shield mode, in that order.
void QorSnapshotFlight_CraftRates(const CraftRecord *craft, uint8_t out[4]);
