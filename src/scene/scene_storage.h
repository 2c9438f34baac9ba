// The frame's per-instance data that the shaders read from storage buffers: mesh tables
// deduplicated by pointer in a 4,096-slot registry, local lights, point lights and the
// cluster-light entries, gathered at the start of each render and uploaded in one batch.
#pragma once

#include <stdint.h>

struct KelvoScene;
struct KelvoCommandBuffer;

// 1 when the storage is on the GPU; called by KelvoScene_Render only.
int KelvoSceneStorage_Prepare(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
// Draw indices 0-2,047 name instances, 2,048 and up shadow-only casters; 0 when out of range or
// before the storage was prepared.
uint32_t KelvoSceneStorage_ShadowTableIndex(const KelvoScene *scene, uint32_t draw_index);
void KelvoSceneStorage_Release(KelvoScene *scene);
// For tests: refuses the nth staging reservation (1-based, counted from the start of each
// preparation: the instances' local lights in order, then the point lights, then the cluster
// lights) as a failed allocation would; 0 refuses none.
void KelvoSceneStorage_RefuseStagingReservation(uint32_t nth);
