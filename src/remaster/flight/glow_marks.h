// Glow and blast marks laid on ship meshes as mesh overlays: each mark of the snapshot selects the
// triangles of the meshes it covers and gives them coordinates in the mark's own frame; the
// geometry is kept in a 56-entry cache so that a mark that stays on an object is built once.
//
// How the snapshot's mark record is read here: `projected` is the flat-projector flag, `vector1`
// the mark's normal, `vector2` and `vector3` its U and V axes, `inverse_scale` the reciprocal half
// sizes along U and V, `meshes` the mesh mask.
#pragma once

#include <stdint.h>

#include "scene/scene.h"

struct KelvoCommandBuffer;
struct KelvoSceneMesh;
struct QorRemasterAssets;
struct QorSnapshot;
struct QorSnapshotFlightObject;
struct QorSnapshotGlowMark;
struct FlEffectFrames;

enum { QOR_REMASTER_GLOW_MARK_CACHE = 56 };

struct QorRemasterGlowMarkEntry {
    uint16_t owner_signature;
    uint8_t kind, patch;
    uint32_t generation;
    const KelvoSceneMesh *mesh;  // not owned
    KelvoSceneMeshOverlayVertex *vertices;
    uint32_t vertex_count;
};

// One overlay on the object's mesh for each of its marks. Every pointer must be given but the mesh
// table, which is null for a model whose table is the identity (the overlay then takes the
// identity table too). The flight scene passes its glow-mark emissive strength, a camera-space
// view 1.
void QorRemasterGlowMarks_SubmitObject(KelvoScene *scene, KelvoCommandBuffer *command_buffer, QorRemasterAssets *assets,
                                       const QorSnapshot *snapshot, const QorSnapshotFlightObject *object,
                                       const KelvoSceneMesh *mesh, const float model[16],
                                       const QorRemasterMeshTable *mesh_table, float glow_strength);
// Frees every entry built on the mesh; the ship registry calls it before it destroys a mesh.
void QorRemasterGlowMarks_InvalidateMesh(const KelvoSceneMesh *mesh);
// Frees every entry and restarts the replacement counter.
void QorRemasterGlowMarks_Shutdown(void);

// ---- The pieces the tests and the fuzz targets reach ----

// SubmitObject with a frame resolver of its own; the scene may be null (nothing is added). The
// number of overlays the object's marks gave.
uint32_t fl_glow_marks_submit(KelvoScene *scene, const QorSnapshot *snapshot, const QorSnapshotFlightObject *object,
                              const KelvoSceneMesh *mesh, const float model[16], const QorRemasterMeshTable *mesh_table,
                              float glow_strength, const FlEffectFrames *frames);
// The mark's overlay triangles on the mesh into out (room for the mesh's index count); their
// vertex count.
uint32_t fl_glow_mark_build(const QorSnapshotGlowMark *mark, const KelvoSceneMesh *mesh,
                            KelvoSceneMeshOverlayVertex *out);
// The cache entry (0 to 55), and how many entries have been taken over so far.
const QorRemasterGlowMarkEntry *fl_glow_mark_cache_entry(uint32_t index);
uint32_t fl_glow_mark_cache_counter(void);
