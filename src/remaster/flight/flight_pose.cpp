/*
 * Turns a snapshot object's orientation and position into the matrices the flight scene draws
 * with. Orientation starts as three rows, from the stored axes or the Euler angles; they may be
 * turned towards the camera, then fl_model_matrix scales them and adds a position relative to the
 * frame origin. Mesh preparation draws its per-object tables from a shared pool whose entries are
 * counted only once a build succeeds. Motion needs the instance's current matrix filled in first,
 * and the previous table needs the mesh prepared first.
 */
#include "remaster/flight/flight_pose.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "host/capture/snapshot_export.h"
#include "remaster/flight/ship.h"

// Radians per 16-bit angle unit: 65536 units make a full turn, so 0x4000 is a quarter turn and
// angles wrap by integer overflow.
static const double k_angle = 6.28318530717958647692 / 65536.0;

// Rotates each row about the axis by Rodrigues' formula. The axis is not normalised here, so it
// must come in at unit length or the rows change length.
void fl_transformaxes(FlRows *rows, const float axis[3], uint16_t angle)
{
    if (!rows || !axis || !angle) return;
    const float a[3] = {axis[0], axis[1], axis[2]};  // read first: the axis may be one of the rows
    const double t = (double)angle * k_angle;
    const float c = (float)cos(t), s = (float)sin(t);
    for (auto &v : rows->r) {
        const float d = a[0] * v[0] + a[1] * v[1] + a[2] * v[2];
        const float cross[3] = {a[1] * v[2] - a[2] * v[1], a[2] * v[0] - a[0] * v[2], a[0] * v[1] - a[1] * v[0]};
        for (int i = 0; i < 3; ++i) v[i] = c * v[i] + (1.0f - c) * d * a[i] + s * cross[i];
    }
}

void fl_curmat_from_euler(const QorSnapshotFlightObject *object, FlRows *out)
{
    // The cast to 16 bits wraps the angle into -180 to 180 degrees. With pitch and yaw 0, alpha is
    // -90 degrees and beta 0, which gives the rows (1,0,0), (0,-1,0) and (0,0,-1).
    const double alpha = (double)(int16_t)(uint16_t)(-(int32_t)object->pitch - 0x4000) * k_angle;
    const double beta = (double)(int16_t)(uint16_t)(-(int32_t)object->yaw) * k_angle;
    const float ca = (float)cos(alpha), sa = (float)sin(alpha), cb = (float)cos(beta), sb = (float)sin(beta);
    const float rows[3][3] = {{cb, sb, 0.0f}, {-sb * sa, cb * sa, -ca}, {-sb * ca, cb * ca, sa}};
    memcpy(out->r, rows, sizeof rows);
    // Each turn is about the row as it stood before the turn (copied by element: the sanitizer
    // build's compiler misreads a row copy here as out of bounds).
    float axis[3];
    for (int i = 0; i < 3; ++i) axis[i] = out->r[1][i];
    // The order matters: tilt turns about A1 as pitch and yaw left it, then roll turns about the
    // A2 that the tilt has already moved.
    fl_transformaxes(out, axis, (uint16_t)fl_object_tilt(object));
    for (int i = 0; i < 3; ++i) axis[i] = out->r[2][i];
    fl_transformaxes(out, axis, object->roll);
    // The spin comes last, about an axis given in the same space as the rows and not about one of
    // them.
    if (object->spin_angle) fl_transformaxes(out, object->spin_axis, object->spin_angle);
}

void fl_object_rows(const QorSnapshotFlightObject *object, FlRows *out)
{
    if (!fl_object_uses_axes(object)) {
        fl_curmat_from_euler(object, out);
        return;
    }
    // Stored axes are fixed point with 32768 as 1, so 16384 becomes 0.5. The third row takes the
    // stored axis with its sign reversed.
    const float s = 1.0f / 32768.0f;
    for (int i = 0; i < 3; ++i) {
        out->r[0][i] = (float)object->axis_a[i] * s;
        out->r[1][i] = (float)object->axis_b[i] * s;
        out->r[2][i] = -(float)object->axis_c[i] * s;
    }
}

// Writes a row-major matrix whose columns are A0, A2, A1 and the translation: model y follows A2
// and model z follows A1. The point (1,0,0) thus lands 40.96 units along A0. A null position gives
// no translation.
void fl_model_matrix(const FlRows *rows, const float local[3], float out[16])
{
    const float u = QOR_REMASTER_MODEL_UNIT;
    for (int r = 0; r < 3; ++r) {
        out[r * 4 + 0] = u * rows->r[0][r];
        out[r * 4 + 1] = u * rows->r[2][r];
        out[r * 4 + 2] = u * rows->r[1][r];
        out[r * 4 + 3] = local ? local[r] : 0.0f;
    }
    out[12] = out[13] = out[14] = 0.0f;
    out[15] = 1.0f;
}

// Turns a projectile about A2 so that it shows its side to the camera along d.
static void turn_to(FlRows *rows, const float d[3])
{
    // g and e are the parts of d along A0 and A1. When both are zero, d runs along the turning
    // axis and no angle can be found, so the rows stay as they are.
    const float g = d[0] * rows->r[0][0] + d[1] * rows->r[0][1] + d[2] * rows->r[0][2];
    const float e = d[0] * rows->r[1][0] + d[1] * rows->r[1][1] + d[2] * rows->r[1][2];
    if (g == 0.0f && e == 0.0f) return;
    // The quarter turn taken off makes A1, not A0, end up on d's projection. With d along A0 the
    // angle is 0 and the turn -90 degrees, which carries A1 to where A0 was for rows built from
    // the Euler angles.
    const int32_t turn = (int32_t)lround(atan2((double)e, (double)g) / k_angle) - 0x4000;
    float axis[3];
    memcpy(axis, rows->r[2], sizeof axis);
    fl_transformaxes(rows, axis, (uint16_t)turn);
}

void fl_object_pose(const QorSnapshotFlightObject *object, const FlCamera *camera, int32_t turn_to_camera,
                    float out_pose[9], float out_local[3], float out_model[16])
{
    FlRows rows;
    fl_object_rows(object, &rows);
    const KelvoWorldPos position = fl_object_position(object);
    // The direction is taken from the camera's position, while the translation below is relative
    // to the frame origin. The turn must precede the outputs so that pose and matrix agree.
    if (turn_to_camera && camera) {
        float d[3];
        KelvoWorld_DeltaI32(&camera->position, &position, d);
        turn_to(&rows, d);
    }
    if (out_pose) {
        memcpy(out_pose, rows.r[0], 3 * sizeof(float));
        memcpy(out_pose + 3, rows.r[2], 3 * sizeof(float));
        memcpy(out_pose + 6, rows.r[1], 3 * sizeof(float));
    }
    float local[3] = {0.0f, 0.0f, 0.0f};
    if (camera) KelvoWorld_LocalI32(&camera->origin, &position, local);
    if (out_local) memcpy(out_local, local, sizeof local);
    if (out_model) fl_model_matrix(&rows, local, out_model);
}

// Row-major matrix times vector. The output must not be the input, since v is still read after
// out[0] is written.
static void rotate(const float m[9], const float v[3], float out[3])
{
    for (int r = 0; r < 3; ++r) out[r] = m[r * 3] * v[0] + m[r * 3 + 1] * v[1] + m[r * 3 + 2] * v[2];
}

float fl_billboard_roll(const QorSnapshotFlightObject *object, int32_t drop_tilt, const float camera_rotation[9])
{
    FlRows rows;
    // Only the Euler path reads the tilt, so dropping it means orienting a copy by its angles,
    // even when the stored axes are valid.
    if (drop_tilt && fl_object_tilt(object)) {
        QorSnapshotFlightObject flat = *object;
        flat.fourth_word = 0;
        fl_curmat_from_euler(&flat, &rows);
    } else {
        fl_object_rows(object, &rows);
    }
    float x[3], z[3];
    rotate(camera_rotation, rows.r[0], x);
    rotate(camera_rotation, rows.r[2], z);
    // Uses whichever of A0 and A2 lies flatter to the view, having the smaller camera-space depth;
    // a tie goes to A2. The other could be nearly end-on and give an unstable angle.
    const float qx = fabsf(z[2]) > fabsf(x[2]) ? x[0] : z[0];
    const float qy = fabsf(z[2]) > fabsf(x[2]) ? x[1] : z[1];
    // Folds the angle into a half turn, so an axis and its opposite agree: (1,1) and (-1,-1) both
    // give -45 degrees.
    return qx < 0.0f ? atan2f(qy, -qx) : -atan2f(qy, qx);
}

int QorRemasterFlight_ObjectModelMatrixAtOrigin(const QorSnapshotFlightObject *object, const KelvoWorldPos *origin,
                                                float out[16])
{
    if (!object || !origin || !out) return 0;
    FlRows rows;
    fl_object_rows(object, &rows);
    const KelvoWorldPos position = fl_object_position(object);
    float local[3];
    KelvoWorld_LocalI32(origin, &position, local);
    fl_model_matrix(&rows, local, out);
    return 1;
}

int QorRemasterFlight_ObjectModelMatrixForCameraDelta(const QorSnapshotFlightObject *object, const float direction[3],
                                                      int32_t turn, float out[16])
{
    if (!object || !out) return 0;
    FlRows rows;
    fl_object_rows(object, &rows);
    if (turn && direction) turn_to(&rows, direction);
    fl_model_matrix(&rows, nullptr, out);
    return 1;
}

// The division truncates before the multiplication by 8: a = 1 and c = 3 give 85, then 680. Types
// 233 to 236 keep the 85.
uint32_t QorRemasterFlight_ClassicBillboardBaseSize(int32_t a, int32_t type, int32_t c)
{
    if (c < 1) return 0;
    const uint32_t base = (uint32_t)a * 256u / (uint32_t)c;
    return type >= 233 && type <= 236 ? base : base * 8u;
}

// ---- Meshes and tables ----

void fl_reset_table_pool(FlTablePool *pool)
{
    if (pool) pool->used = 0;
}

void fl_free_table_pool(FlTablePool *pool)
{
    if (!pool) return;
    // A non-zero capacity marks tables the caller owns, so then only the pointer is dropped.
    if (!pool->capacity) free(pool->tables);
    pool->tables = nullptr;
    pool->used = 0;
}

// Does not advance the count, so calling it twice without counting the entry returns the same
// table. The allocation survives a pool reset.
QorRemasterMeshTable *fl_next_table(FlTablePool *pool)
{
    if (!pool || pool->used >= (pool->capacity ? pool->capacity : (uint32_t)QOR_REMASTER_TABLE_POOL)) return nullptr;
    if (!pool->tables) {
        pool->tables = (QorRemasterMeshTable *)calloc(QOR_REMASTER_TABLE_POOL, sizeof(QorRemasterMeshTable));
        if (!pool->tables) return nullptr;
    }
    return &pool->tables[pool->used];
}

int fl_prepare_object_mesh(FlTablePool *pool, const QorSnapshotFlightObject *object, const char *name_override,
                           FlPreparedMesh *out)
{
    if (!object || !out) return 0;
    memset(out, 0, sizeof *out);
    if (object->type == 222) {
        int32_t source = 0;
        const KelvoSceneMesh *mesh =
            QorRemasterShip_MeshForNameWithSource(QorSnapshotExport_ModelName(fl_object_source_type(object)), &source);
        if (!mesh) return 0;
        QorRemasterMeshTable *table = fl_next_table(pool);
        // Debris without a table fails unless the pool allows it, because the mesh alone is the
        // whole source model and not the one piece.
        if (!table && !(pool && pool->untabled_debris)) return 0;
        if (table && !QorRemasterShip_BuildDebrisMeshTable(object, table)) return 0;
        if (table) pool->used++;
        out->mesh = mesh;
        out->table = table;
        out->source = source;
        return 1;
    }
    const char *name = name_override ? name_override : QorSnapshotExport_ModelName(object->type);
    int32_t source = 0;
    const KelvoSceneMesh *mesh = QorRemasterShip_MeshForNameWithSource(name, &source);
    if (!mesh) return 0;
    out->mesh = mesh;
    out->source = source;
    // Here the table is optional: if the pool is full or the build fails, the mesh still draws
    // with a null table, and the entry stays free for the next object.
    QorRemasterMeshTable *table = fl_next_table(pool);
    if (table && QorRemasterShip_BuildMeshTable(mesh, object, table)) {
        pool->used++;
        out->table = table;
    }
    return 1;
}

void fl_prepare_previous_table(FlTablePool *pool, const QorSnapshotFlightObject *object,
                               const QorSnapshotFlightObject *previous, FlPreparedMesh *prepared)
{
    if (!prepared) return;
    prepared->previous_table = nullptr;
    // A debris piece's table shows one piece of its source model, which no craft table replaces.
    if (!object || !previous || !prepared->mesh || object->type == 222) return;
    QorRemasterMeshTable *table = fl_next_table(pool);
    if (!table || !QorRemasterShip_BuildPreviousMeshTable(prepared->mesh, object, previous, table)) return;
    pool->used++;
    prepared->previous_table = table;
}

// ---- Motion ----

const QorSnapshotFlightObject *fl_instance_motion(KelvoSceneMeshInstance *instance,
                                                  const QorSnapshotFlightObject *object, int32_t object_index,
                                                  int32_t is_projectile, const FlMotionContext *motion)
{
    // This function sets no_history but never clears it, so the caller must hand over an instance
    // where it is already 0.
    if (!instance || !object) return nullptr;
    if (!motion || !motion->valid || !motion->previous || !motion->previous_index) {
        instance->no_history = 1;
        return nullptr;
    }
    // Genus 15 gets its current matrix as the previous one, so it shows no motion of its own.
    if (object->genus == 15) {
        memcpy(instance->prev_model, instance->model, sizeof instance->model);
        return object;
    }
    const int32_t at =
        object_index >= 0 && object_index < QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS ? motion->previous_index[object_index] : -1;
    if (at < 0 || (uint32_t)at >= motion->previous->flight_object_count) {
        instance->no_history = 1;
        return nullptr;
    }
    const QorSnapshotFlightObject *previous = &motion->previous->flight_objects[at];
    const KelvoWorldPos position = fl_object_position(previous);
    float local[3];
    // The previous position is measured from the current origin, so both matrices share one frame
    // and their difference is real movement.
    KelvoWorld_LocalI32(&motion->origin, &position, local);
    // A projectile keeps its current orientation and only the translation goes back, so a turn
    // towards the camera adds no false motion.
    if (is_projectile) {
        memcpy(instance->prev_model, instance->model, sizeof instance->model);
        for (int r = 0; r < 3; ++r) instance->prev_model[r * 4 + 3] = local[r];
    } else {
        FlRows rows;
        fl_object_rows(previous, &rows);
        fl_model_matrix(&rows, local, instance->prev_model);
    }
    return previous;
}

// ---- Cockpit ----

int fl_cockpit_model_matrix(const QorSnapshotCockpit *cockpit, const FlRows *anchor_rows,
                            const float camera_rotation[9], const float eye[3], float out[16])
{
    if (!cockpit || !anchor_rows || !camera_rotation || !eye || !out) return 0;
    const float *R = camera_rotation;
    float o[3];
    // The pan is in sixteenths of a head unit. For seats other than 2 the rotations cancel: with
    // the eye at 0, head x of 2 and pan x of 16, the cockpit sits at x = -3.
    for (int i = 0; i < 3; ++i) o[i] = -(cockpit->head_position[i] + cockpit->view_pan[i] / 16.0f);
    float v[3];
    rotate(R, o, v);
    FlRows rows = *anchor_rows;
    if (cockpit->seat == 2) {
        // P = R·[A0 A2 A1]: the anchor axes in camera space, as columns.
        const float *cols[3] = {anchor_rows->r[0], anchor_rows->r[2], anchor_rows->r[1]};
        float P[3][3];
        for (int c = 0; c < 3; ++c) {
            float t[3];
            rotate(R, cols[c], t);
            for (int r = 0; r < 3; ++r) P[r][c] = t[r];
        }
        // v = Pᵀ·D·P·v with D = diag(1, -1, -1).
        float pv[3] = {0, 0, 0};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) pv[r] += P[r][c] * v[c];
        pv[1] = -pv[1];
        pv[2] = -pv[2];
        for (int r = 0; r < 3; ++r) v[r] = P[0][r] * pv[0] + P[1][r] * pv[1] + P[2][r] * pv[2];
        // Each anchor axis X becomes Rᵀ·D·R·X: turned 180 degrees about the camera's right axis.
        for (auto &axis : rows.r) {
            float t[3];
            rotate(R, axis, t);
            t[1] = -t[1];
            t[2] = -t[2];
            for (int c = 0; c < 3; ++c) axis[c] = R[c] * t[0] + R[3 + c] * t[1] + R[6 + c] * t[2];
        }
    }
    // Multiplying by the transpose undoes the camera rotation, which holds only while R is
    // orthonormal.
    float back[3];
    for (int c = 0; c < 3; ++c) back[c] = R[c] * v[0] + R[3 + c] * v[1] + R[6 + c] * v[2];
    const float t[3] = {eye[0] + back[0], eye[1] + back[1], eye[2] + back[2]};
    fl_model_matrix(&rows, t, out);
    return 1;
}
