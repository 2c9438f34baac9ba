// Object poses and model matrices of the remastered flight scene: orientation rows from the
// snapshot's Euler angles or stored axes, camera-local positions, 4x4 model matrices at 40.96
// world units per model unit, the previous frame's matrix, the cockpit's matrix, and the mesh
// and mesh table an object draws with.
//
// How the snapshot's flight object record is read here: the tilt is `fourth_word` (as i16);
// the stored axes are valid with `has_mobile`, and `orientation_stale` (the game changed the
// angles and has not rebuilt its axes, or never built them) orients by the Euler angles; the nine axis values a0-a8
// are `axis_a`, `axis_c`, `axis_b` in record order; mesh n is destroyed when `mesh_states[0][n]`
// is non-zero and turned by `mesh_states[1][n]` (256 to the turn); a debris piece's mesh byte is
// `slot_subtype`, its source model type `mobile_word`, its pivot, angle and axis the `spin_`
// fields. The record carries no material variant (0), no engine-damage counts (0) and no
// engines-on flag (a craft's engines count as on).
#pragma once

#include <stdint.h>

#include "host/snapshot/snapshot.h"
#include "scene/scene.h"
#include "scene/world.h"

struct QorRemasterMeshTable;

constexpr float QOR_REMASTER_MODEL_UNIT = 40.96f;  // world units per model unit
constexpr int32_t QOR_REMASTER_TABLE_POOL = 3330;  // mesh tables of one flight frame

// ---- The object record as this scene reads it ----

inline int16_t fl_object_tilt(const QorSnapshotFlightObject *o) { return (int16_t)o->fourth_word; }
inline int fl_object_uses_axes(const QorSnapshotFlightObject *o) { return o->has_mobile && !o->orientation_stale; }
inline int fl_object_destroyed(const QorSnapshotFlightObject *o, int mesh) { return o->mesh_states[0][mesh] != 0; }
inline uint8_t fl_object_mesh_angle(const QorSnapshotFlightObject *o, int mesh) { return o->mesh_states[1][mesh]; }
inline uint8_t fl_object_debris_byte(const QorSnapshotFlightObject *o) { return o->slot_subtype; }
inline uint16_t fl_object_source_type(const QorSnapshotFlightObject *o) { return o->mobile_word; }
inline int32_t fl_object_material_variant(const QorSnapshotFlightObject *) { return 0; }
inline int32_t fl_object_engine_damage(const QorSnapshotFlightObject *) { return 0; }
inline int fl_object_engines_on(const QorSnapshotFlightObject *o) { return o->has_craft; }
inline uint16_t fl_object_ramp_base_speed(const QorSnapshotFlightObject *) { return 0; }
inline KelvoWorldPos fl_object_position(const QorSnapshotFlightObject *o)
{
    return KelvoWorldPos{o->position[0], o->position[1], o->position[2]};
}

// The three orientation rows A0, A1, A2.
struct FlRows {
    float r[3][3];
};

// The camera as poses need it: its world position, the frame origin of camera-local
// positions, and its rotation rows (world to camera).
struct FlCamera {
    KelvoWorldPos position;
    KelvoWorldPos origin;
    float rotation[9];
};

// What fl_prepare_object_mesh found.
struct FlPreparedMesh {
    const KelvoSceneMesh *mesh;
    const QorRemasterMeshTable *table;           // null: the identity table
    const QorRemasterMeshTable *previous_table;  // null: the previous frame drew with `table`
    int32_t source;                              // 1 when built from an OPT
};

// The flight frame's pool of mesh tables; reset at the start of each frame.
struct FlTablePool {
    QorRemasterMeshTable *tables;  // QOR_REMASTER_TABLE_POOL entries, made on first use
    uint32_t used;
    uint32_t capacity;  // 0: the flight's own pool; else the caller owns `tables` of this many
    // 1: debris that finds the pool used up is drawn with default transforms (the whole source
    // model) rather than left out; the flight frame leaves it out.
    uint32_t untabled_debris;
};

// What motion vectors need of the previous snapshot: whether a motion context exists, the
// previous snapshot, and for each current object index the previous index (-1 none).
struct FlMotionContext {
    int32_t valid;
    const QorSnapshot *previous;
    const int32_t *previous_index;  // QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS entries
    KelvoWorldPos origin;           // the current frame origin
};

void fl_transformaxes(FlRows *rows, const float axis[3], uint16_t angle);
void fl_curmat_from_euler(const QorSnapshotFlightObject *object, FlRows *out);
// Stored axes or Euler angles, as the record says.
void fl_object_rows(const QorSnapshotFlightObject *object, FlRows *out);
// pose is A0, A2, A1 (9 floats); each output may be null.
void fl_object_pose(const QorSnapshotFlightObject *object, const FlCamera *camera, int32_t turn_to_camera,
                    float out_pose[9], float out_local[3], float out_model[16]);
// The model matrix of rows at a camera-local position.
void fl_model_matrix(const FlRows *rows, const float local[3], float out[16]);
float fl_billboard_roll(const QorSnapshotFlightObject *object, int32_t drop_tilt, const float camera_rotation[9]);

int QorRemasterFlight_ObjectModelMatrixAtOrigin(const QorSnapshotFlightObject *object, const KelvoWorldPos *origin,
                                                float out[16]);
int QorRemasterFlight_ObjectModelMatrixForCameraDelta(const QorSnapshotFlightObject *object, const float direction[3],
                                                      int32_t turn, float out[16]);
uint32_t QorRemasterFlight_ClassicBillboardBaseSize(int32_t a, int32_t type, int32_t c);

// The pool is reset with fl_reset_table_pool; 1 when the object has a mesh to draw.
void fl_reset_table_pool(FlTablePool *pool);
void fl_free_table_pool(FlTablePool *pool);
int fl_prepare_object_mesh(FlTablePool *pool, const QorSnapshotFlightObject *object, const char *name_override,
                           FlPreparedMesh *out);
// After fl_prepare_object_mesh, for an object drawn with motion: the last frame's table, built
// from its matched previous self in the pool's next entry when its turning parts stood otherwise
// then; left null when the current table serves, without a previous self, or when the pool is
// used up.
void fl_prepare_previous_table(FlTablePool *pool, const QorSnapshotFlightObject *object,
                               const QorSnapshotFlightObject *previous, FlPreparedMesh *prepared);
// The pool's next free table (the pool is made on first use), or null when it is used up; the
// caller counts it used when it keeps it.
QorRemasterMeshTable *fl_next_table(FlTablePool *pool);

// Fills the instance's previous matrix (the instance holds the current one); the matched
// previous object (the object itself for genus 15), or null with no_history set.
const QorSnapshotFlightObject *fl_instance_motion(KelvoSceneMeshInstance *instance,
                                                  const QorSnapshotFlightObject *object, int32_t object_index,
                                                  int32_t is_projectile, const FlMotionContext *motion);
// anchor_rows are the anchor object's rows; eye the camera-local eye position.
int fl_cockpit_model_matrix(const QorSnapshotCockpit *cockpit, const FlRows *anchor_rows,
                            const float camera_rotation[9], const float eye[3], float out[16]);
