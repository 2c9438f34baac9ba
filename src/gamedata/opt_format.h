// The OPT model file's layout: node type numbers, record sizes, the fixed records found in node
// data, the per-type data strides and the names of the file's vocabulary. Layout only: both the
// classic loader and the remaster's reader read the file through these.
#pragma once

#include <stdint.h>

enum {
    OPT_NODE_NULL = -1,
    OPT_NODE_GROUP = 0,
    OPT_NODE_FACE_DATA = 1,
    OPT_NODE_MESH_VERTICES = 3,
    OPT_NODE_REFERENCE = 7,
    OPT_NODE_VERTEX_NORMALS = 11,
    OPT_NODE_TEXTURE_COORDINATES = 13,
    OPT_NODE_TEXTURE = 20,
    OPT_NODE_FACE_GROUPING = 21,
    OPT_NODE_HARDPOINT = 22,
    OPT_NODE_ROTATION_SCALE = 23,
    OPT_NODE_SWITCH = 24,
    OPT_NODE_MESH_DESCRIPTOR = 25,
    OPT_NODE_TEXTURE_ALPHA = 26,
    OPT_NODE_HARDWARE_TEXTURE_REF = 27,
    OPT_NODE_ENGINE_GLOW = 28,
};

#define OPT_NODE_HEADER_SIZE 24
#define OPT_TEXTURE_HEADER_SIZE 24
#define OPT_PALETTE_SIZE 8192
#define OPT_FACE_RECORD_SIZE 64

// The records below sit in the model file's payload at any byte offset and are read in place, so
// they are packed: every field access is then an unaligned-safe load.
#pragma pack(push, 1)

struct OptHardpoint {
    int32_t type;
    float x, y, z;
};
static_assert(sizeof(OptHardpoint) == 16, "hardpoint record");

struct OptRotationScale {
    float pivot[3];
    float rotation_axis[3];
    float direction_axis[3];
    float up_axis[3];
};
static_assert(sizeof(OptRotationScale) == 48, "rotation record");

struct OptMeshDescriptor {
    int32_t mesh_type;
    uint32_t explosion_flags;
    float span[3];
    float centre[3];
    float bounds_min[3];
    float bounds_max[3];
    int32_t target_id;
    float target_point[3];
};
static_assert(sizeof(OptMeshDescriptor) == 72, "mesh descriptor");

struct OptEngineGlow {
    uint32_t disabled;
    uint8_t core_colour[4];   // blue, green, red, alpha
    uint8_t outer_colour[4];  // blue, green, red, alpha
    float extents[3];
    float position[3];
    float axes[3][3];
};
static_assert(sizeof(OptEngineGlow) == 72, "engine glow");

struct OptTextureHeader {
    int32_t palette_address;
    int32_t palette_follows;
    int32_t pixel_count;
    int32_t byte_count;
    int32_t width;
    int32_t height;
};
#pragma pack(pop)
static_assert(sizeof(OptTextureHeader) == 24, "texture header");

// Bytes of a texture's pixel levels as the classic loader measures them: the byte count when it
// carries its mip chain, else w x h.
inline int64_t OptFormat_TexturePixelBytes(const OptTextureHeader *h)
{
    int64_t area = (int64_t)h->width * h->height;
    return h->pixel_count == area ? h->byte_count : area;
}

// The one stride table of the node types: the bytes of a node's data before its items and the
// bytes of one item (0 for a type whose data has a fixed size). Types 7 (a string) and 20 (a
// texture) measure their data; the types not listed carry none.
struct OptNodeStride {
    uint8_t listed;
    int32_t fixed;
    int32_t per_item;
};
inline constexpr OptNodeStride k_nodeStrides[] = {
    {0, 0, 0},   {1, 4, 100}, {1, 48, 0}, {1, 0, 12}, {1, 12, 0}, {1, 36, 0}, {1, 12, 0}, {0, 0, 0},
    {0, 0, 0},   {1, 0, 56},  {0, 0, 0},  {1, 0, 12}, {0, 0, 0},  {1, 0, 8},  {0, 0, 0},  {1, 4, 100},
    {1, 4, 100}, {1, 4, 100}, {0, 0, 0},  {1, 12, 0}, {0, 0, 0},  {1, 0, 4},  {1, 16, 0}, {1, 48, 0},
    {0, 0, 0},   {1, 72, 0},  {1, 0, 1},  {0, 0, 0},  {1, 72, 0},
};
static_assert(sizeof k_nodeStrides / sizeof k_nodeStrides[0] == 29, "node types 0 to 28");

// The stride of a listed node type, null for the others.
inline const OptNodeStride *OptFormat_NodeStride(int32_t type)
{
    if (type < 0 || type >= (int32_t)(sizeof k_nodeStrides / sizeof k_nodeStrides[0])) return nullptr;
    return k_nodeStrides[type].listed ? &k_nodeStrides[type] : nullptr;
}

// Names of the file vocabulary; null for a number without one.
inline constexpr const char *k_optNodeTypeNames[29] = {
    "NodeGroup",    "FaceData",
    nullptr,        "MeshVertices",
    nullptr,        nullptr,
    nullptr,        "NodeReference",
    nullptr,        nullptr,
    nullptr,        "VertexNormals",
    nullptr,        "TextureCoordinates",
    nullptr,        nullptr,
    nullptr,        nullptr,
    nullptr,        nullptr,
    "Texture",      "FaceGrouping",
    "Hardpoint",    "RotationScale",
    "NodeSwitch",   "MeshDescriptor",
    "TextureAlpha", "HardwareTextureRef",
    "EngineGlow",
};
inline constexpr const char *k_optMeshTypeNames[32] = {
    "Default",           "MainHull",        "Wing",           "Fuselage",      "GunTurret",
    "SmallGun",          "Engine",          "Bridge",         "ShieldGen",     "EnergyGen",
    "Launcher",          "CommSys",         "BeamSys",        "CommandBeam",   "DockingPlat",
    "LandingPlat",       "Hangar",          "CargoPod",       "MiscHull",      "Antenna",
    "RotaryWing",        "RotaryGunTurret", "RotaryLauncher", "RotaryCommSys", "RotaryBeamSys",
    "RotaryCommandBeam", "Hatch",           "Custom",         "WeaponSys1",    "WeaponSys2",
    "PowerRegenerator",  "Reactor",
};
inline constexpr const char *k_optHardpointTypeNames[16] = {
    "None",         "LaserCannon",    "IonCannon",       "Lancebolt",
    "IonLancebolt", "ClusterMissile", "TorpedoStunwave", "JoltMissile",
    "FluxTorpedo",  "AdvJolt",        "AdvFluxTorpedo",  "AdvTorpedoStunwave",
    "Bomb",         "BeamWeapon",     "DumbBomb",        "FireRocket",
};
