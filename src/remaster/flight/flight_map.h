// The in-flight map view of the remastered flight scene: the entries the game captured for the
// map are tested for visibility, sorted farthest first and drawn as meshes (through the flight
// frame's callback) or as team-tinted icons, with brackets, stalks, heading and destination
// lines, the depth-tested grid on the map plane, and names and distances. The 2D decorations go
// into four draw lists: far-side decorations, near-side decorations and the grid are drawn in
// the scene's colour pass after the meshes; the text is drawn last, after the HUD.
//
// How the snapshot's map entry is read here: `iff` is the team, `category` the class,
// `active_range_marker` the size rule, `labelled` the label flag, `motion_state_zero` the heading
// flag, `highlighted` the bracket flag and `highlight_colour` the bracket colour code. The
// object's speed is its record's `speed`.
#pragma once

#include <stdint.h>

#include "host/snapshot/snapshot.h"
#include "remaster/ui/draw_list2d.h"

struct KelvoScene;
struct QorRemasterAssets;
struct QorRemasterFlightView;

enum {
    QOR_REMASTER_FLIGHT_MAP_LISTS = 4,
    QOR_REMASTER_FLIGHT_MAP_FAR_LIST = 0,
    QOR_REMASTER_FLIGHT_MAP_NEAR_LIST = 1,
    QOR_REMASTER_FLIGHT_MAP_GRID_LIST = 2,
    QOR_REMASTER_FLIGHT_MAP_TEXT_LIST = 3,
    QOR_REMASTER_FLIGHT_MAP_ICONS = 256,
    QOR_REMASTER_FLIGHT_MAP_ICON_GROUP = 14800,
    QOR_REMASTER_FLIGHT_MAP_PLANE_Z = -65536,
};

// Submits one visible object's mesh (or billboard); 0 aborts the preparation.
typedef int (*QorRemasterFlightMapObjectFn)(const QorSnapshotMapEntry *entry, const QorSnapshotFlightObject *object,
                                            uint32_t object_index, void *user);

// One visible entry: where it lies in camera space and on the screen, and on which side of the
// map plane (1: the camera's side).
struct FlMapVisible {
    const QorSnapshotMapEntry *entry;
    const QorSnapshotFlightObject *object;
    uint32_t object_index;
    float x, y, z;
    float screen_x, screen_y;
    uint16_t entry_index;
    uint8_t side;
};

// Creates the four lists on first use; on failure nothing is kept. 1 when they exist.
int QorRemasterFlightMap_Init(void);
void QorRemasterFlightMap_Shutdown(void);
// Builds the map's lists for a snapshot whose map flag is set, submits the visible objects
// through `object_fn`, prepares the lists and registers the after-meshes callback. 0 when an
// argument is missing, the map flag is clear, the lists do not exist, the callback fails or a
// list cannot be prepared.
int QorRemasterFlightMap_Prepare(KelvoCommandBuffer *command_buffer, KelvoScene *scene, const QorSnapshot *snapshot,
                                 QorRemasterAssets *assets, const QorRemasterFlightView *view,
                                 const float camera_rotation[9], QorRemasterFlightMapObjectFn object_fn, void *user);
// The text list into a pass the caller opened; nothing unless all three are given.
void QorRemasterFlightMap_RenderDeferredText(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass,
                                             KelvoTexture *target);

// The scene's after-meshes callback: far-side decorations, the grid, near-side decorations.
void fl_map_after_meshes(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, KelvoTexture *target, void *user);
// The entries of a snapshot the camera sees, farthest first (equal depths: higher entry index
// first), at most the snapshot's entry cap; returns their count.
uint32_t fl_map_collect_visible(const QorSnapshot *snapshot, const QorRemasterFlightView *view,
                                const float camera_rotation[9], FlMapVisible *out);
// The entry's label, or null: it must start inside the label bytes the snapshot uses, be
// non-empty and end with a terminator inside them.
const char *fl_map_label(const QorSnapshotFlightMap *map, const QorSnapshotMapEntry *entry);
// "%2u.%02u" of a distance in hundredths.
void fl_map_format_distance(uint16_t distance, char out[16]);
// For checks: the last preparation's visible entries and each list's record count.
const FlMapVisible *fl_map_visible(uint32_t *out_count);
int32_t fl_map_list_count(int32_t list);
