// Flight models from binary glTF files whose nodes carry the KELVO_flight_model extension: the
// merged mesh (gltf_mesh.h) plus one record per component with the game's mesh semantics,
// weapon hardpoints and engine glows, all in flight-model space. A build either yields the whole
// model or nothing; failures log "[flight_model] '<name>' has an invalid KELVO_flight_model
// contract" once with SDL_Log.
#pragma once

#include <cgltf.h>
#include <stdint.h>

#include "assets/gltf_mesh.h"

#define KELVO_FLIGHT_MAX_MESH_TYPE 31
#define KELVO_FLIGHT_MAX_HARDPOINT_TYPE 39

struct KelvoFlightHardpoint {
    uint32_t type;
    float position[3];
};
static_assert(sizeof(KelvoFlightHardpoint) == 16, "hardpoint record is 16 bytes");

struct KelvoFlightTriangle {
    uint32_t index[3];
    float normal[3];
};
static_assert(sizeof(KelvoFlightTriangle) == 24, "triangle record is 24 bytes");

struct KelvoFlightEngineGlow {
    float position[3];
    float axisZ[3];
    float axisY[3];
    float axisX[3];
    float sizeX;
    float sizeY;
    float sizeZ;  // negative when the node's local scale z is
    float coreColor[4];
    float outerColor[4];
    uint32_t component;
    uint8_t enabled;
};
static_assert(sizeof(KelvoFlightEngineGlow) == 100, "engine glow record is 100 bytes");

struct KelvoFlightComponent {
    uint32_t meshType;
    uint32_t explosionFlags;
    int32_t targetId;
    float target[3];
    uint8_t hasDescriptor;
    float span[3];
    float centre[3];
    float boundsMin[3];
    float boundsMax[3];
    uint8_t hasRotation;
    float pivot[3];
    float rotationAxis[3];
    float directionAxis[3];
    float upAxis[3];
    uint32_t vertexCount;
    float (*vertices)[3];
    uint32_t triangleCount;
    KelvoFlightTriangle *triangles;
    float geometryMin[3];
    float geometryMax[3];
    float geometrySize[3];
    float geometryCentre[3];
    uint32_t hardpointCount;
    KelvoFlightHardpoint *hardpoints;
    uint32_t firstEngineGlow;
    uint32_t engineGlowCount;
};
static_assert(sizeof(KelvoFlightComponent) == 232, "component record is 232 bytes");

struct KelvoFlightModel {
    KelvoGltfMesh mesh;
    uint32_t componentCount;
    KelvoFlightComponent *components;
    uint32_t engineGlowCount;
    KelvoFlightEngineGlow *engineGlows;
    float boundsMin[3];
    float boundsMax[3];
    float maxExtent;
    int32_t firstType7Component;  // the first bridge, -1 when none
};
static_assert(sizeof(KelvoFlightModel) == 216, "flight model record is 216 bytes");

bool Kelvo_FlightModelBuild(const char *path, KelvoFlightModel *model);
// Every buffer must already hold its data (a binary glTF's own chunk).
bool Kelvo_FlightModelBuildMemory(const void *bytes, size_t size, const char *name, KelvoFlightModel *model);
bool Kelvo_FlightModelBuildData(const cgltf_data *data, const char *name, KelvoFlightModel *model);
// Frees the merged mesh only; components and glows stay.
void Kelvo_FlightModelReleaseRenderData(KelvoFlightModel *model);
void Kelvo_FlightModelFree(KelvoFlightModel *model);
