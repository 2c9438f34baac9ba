// Clustered point lights: the cluster-light entries the storage gathers and the build of the
// per-cluster light lists.
#pragma once

#include <stdint.h>

struct KelvoScene;
struct KelvoCommandBuffer;

struct KelvoSceneClusterLight {
    float view_position[3];
    float radius;
    int32_t light_index;
    float luminance;
    float zero[2];
};
static_assert(sizeof(KelvoSceneClusterLight) == 32, "cluster-light GPU record");

// Stand-in until the clustered lights are built: every light stays in the cluster list.
uint32_t KelvoSceneClusteredLights_Classify(KelvoScene *scene);
// Stand-in until the clustered lights are built: nothing to build, success.
int KelvoSceneClusteredLights_Build(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
