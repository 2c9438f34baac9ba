// OPT models: the file format, the loader that keeps the payload whole and builds a node graph
// over it, the processed-size pass, and the in-place edits that prepare a model's textures for
// the classic renderer. A loaded model lives in a movable block; its public handle is the raw
// handle with bit 0x8000.
#pragma once

#include <stdint.h>

#include "gamedata/opt_format.h"

// The hardware path (1) or the software spans (0): models load in their hardware form and the
// game takes its hardware-path branches, in the simulation as in the drawing. The flight task
// and the front-end display set it; it sits here, below both, so the simulation reads it
// without reading the renderer.
extern int32_t g_useHardware3D;

struct D3DINFO;

#define OPT_PUBLIC_HANDLE_BIT 0x8000
#define OPT_TEXTURE_RECORD_CAPACITY 200
// Deepest nesting of children the graph accepts, and most node visits one tree walk may make
// (a node shared by many parents is walked once per path).
#define OPT_MAX_NODE_DEPTH 128
#define OPT_MAX_WALK_VISITS 4000000

#pragma pack(push, 1)
// A float of the payload (vertex lists, normals), read in place at any byte offset.
typedef float OptFloat __attribute__((aligned(1)));
#pragma pack(pop)

struct OptNode {
    const char *name;  // into the payload, or null
    int32_t type;
    int32_t child_count;
    OptNode **children;  // child-count entries, null slots for empty ones; null without a table
    union {
        int64_t data_count;
        OptNode *target;  // a "NodeReference": the resolved node, null until resolved
    };
    void *data;  // into the payload; a HardwareTextureRef: its D3DINFO record
    uint32_t node_address;
    uint32_t data_address;
};

struct OptModel {
    OptModel *self;
    uint16_t header_word;
    int32_t root_count;
    OptNode **roots;
    uint8_t *payload;
    int32_t payload_size;
    int32_t base_address;
    int32_t root_table_address;
    OptNode **memo;  // every parsed node in parse order; owns them
    int32_t memo_count;
    int32_t memo_capacity;
    // Memo lookup by node address: open addressing, entries hold memo index + 1.
    int32_t *memo_index;
    int32_t memo_index_capacity;
};

extern int32_t g_loadOptBufHandle;
extern int32_t g_modelVertCapacity;
extern int32_t g_modelEdgeCapacity;
extern int32_t g_curVertexCount;
extern const OptFloat *g_curVertNormals;
extern const uint8_t *g_curMeshFlags;
extern int32_t g_modelNodeWalkUnusedScratch0;
extern int32_t g_modelNodeWalkUnusedScratch1;
extern int32_t g_modelNodeWalkUnusedScratch2;
// Texture detail: 0 halves textures, 1 keeps them, 2 also splits self-illuminated colours.
extern int32_t g_keepFullResTextures;
// Set while the flight-resource loader loads a model.
extern int32_t g_loadingModel;
extern OptModel *g_optTextureUploadNative;

// Names of the file vocabulary, for tools and logs; null for a number without one.
const char *OptModel_NodeTypeName(int32_t type);
const char *OptModel_MeshTypeName(int32_t type);
const char *OptModel_HardpointTypeName(int32_t type);

int32_t OptModel_LoadHandle(const char *name);
int32_t OptModel_LoadFileToHandle(const char *name, int32_t *out_version);
int OptModel_FreeHandle(int32_t handle);
int OptModel_BuildNativeGraph(OptModel *model);
OptNode *OptModel_ParseNode(OptModel *model, uint32_t address);
// The parsed node with that node address, or null.
OptNode *OptModel_FindParsedNode(const OptModel *model, uint32_t address);
void OptModel_AdjustOptimizedPolyObjectPointers(OptModel *model);
int32_t OptModel_ComputeProcessedModelSize(OptModel *model, int32_t palette_factor);
int32_t OptModel_GetSerializedNodeSize(const OptNode *node, int32_t *context, int32_t palette_factor);
OptNode *OptModel_FindNodeByName(OptNode *node, const char *name);
OptNode *OptModel_ResolveNodeRef(OptNode *node, OptModel *model);
uint16_t *OptModel_ResolveTexturePalette(const OptNode *node);
void OptModel_AdjustOptimizedPolyObjectPatchPointers(OptModel *model, int32_t position, int32_t delta);
void OptModel_AdjustOptimizedNodePointers(void);
void OptModel_AdjustNodePointersRecursive(void);
// Frees the graph and the payload of a record (the record itself stays).
void OptModel_FreeRecordContents(OptModel *model);

// The address rules of the payload: a node header (24 bytes), a table of n addresses, and a
// payload pointer of `need` bytes at an address (null when it does not fit).
int OptModel_IsValidNodeAddress(const OptModel *model, int64_t address);
int OptModel_IsValidTable(const OptModel *model, int64_t address, int64_t count);
uint8_t *OptModel_PayloadPointer(const OptModel *model, int64_t address, int64_t need);
// 1 when `skip` bytes and then `count` records of `size` bytes from `data` lie in the payload.
int OptModel_SpanInPayload(const OptModel *model, const void *data, int64_t count, int64_t size, int64_t skip);

// Preparation and in-place editing.
int32_t OptModel_PrepareTextures(OptNode *node, OptModel *model, int32_t size);
int32_t OptModel_BuildHardwareData(OptModel *model, int32_t size);
void OptModel_DeleteBytes(OptModel *model, int32_t size, uint8_t *position, int32_t count);
int OptModel_PatchNativeSerializedPointers(OptModel *model, int32_t threshold, int32_t delta);
// Node addresses already patched, in patch order, with a hash set over them for the lookup.
struct OptVisitedList {
    uint32_t *addresses;
    int32_t count;
    int32_t capacity;
    uint32_t *slots;  // open addressing, 0 empty (address 0 is never added)
    int32_t slot_capacity;
};
int OptModel_PatchRawNodeRecursive(OptModel *model, uint32_t address, int32_t threshold, int32_t delta,
                                   OptVisitedList *visited);
int32_t OptModel_UploadTextureNodesRecursive(OptNode *node, D3DINFO **records, int32_t index, int32_t capacity);
int32_t OptModel_ReplaceTextureNodesWithRefsRecursive(OptNode *node, OptModel *model, D3DINFO **records, int32_t index,
                                                      int32_t *size);
void OptModel_ResolveTextureRefsRecursive(OptNode *node, OptModel *model, int32_t *size);
void OptModel_WriteNodeTextureRef(OptModel *model, OptNode *node, int64_t count, D3DINFO *record);
// Every parsed node is visited once, so a node shared by several parents holds one reference.
void OptModel_RetainD3DInfoRecursive(OptModel *model);
void OptModel_ReleaseD3DInfoRecursive(OptModel *model);
