/*
 * Reads an OPT file into one payload block and builds a graph of OptNode records over it, whose
 * names and data point into that block instead of being copied. File addresses become pointers by
 * subtracting the model's base address, and the parser checks each node, table and data extent it
 * accepts against the payload size. The memo owns the nodes and finds them by address, so a node
 * shared by several parents is parsed and freed once. OptModel_LoadHandle drives the whole path:
 * load a buffer, size it, prepare its textures, then copy the payload into a new record and parse
 * it again. Rebuilding a graph frees the old one, so no OptNode pointer may be kept across an
 * edit.
 */
#include "gamedata/opt_model.h"

#include <stdlib.h>
#include <string.h>

#include "classic_render/sw3d.h"
#include "gamedata/model/model_texture.h"
#include "host/runtime/debug.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "host/snapshot/snapshot_registry.h"
#include "platform/log.h"

int32_t g_useHardware3D;

#define LOG_CHANNEL "qor.assets"

// Raw handle of the buffer from the latest successful OptModel_LoadFileToHandle. It stays loaded
// after that call, and the next load that gets its payload read frees it.
int32_t g_loadOptBufHandle;
// These two capacities only grow in this code: node_size raises them to the largest vertex count
// and edge count it meets.
int32_t g_modelVertCapacity = 400;
int32_t g_modelEdgeCapacity = 400;
// Running state of the node_size walk: the count of the last vertex node visited, which the face
// nodes after it use.
int32_t g_curVertexCount;
const OptFloat *g_curVertNormals;
const uint8_t *g_curMeshFlags;
int32_t g_modelNodeWalkUnusedScratch0;
int32_t g_modelNodeWalkUnusedScratch1;
int32_t g_modelNodeWalkUnusedScratch2;
int32_t g_keepFullResTextures = 1;
int32_t g_loadingModel;

const char *OptModel_NodeTypeName(int32_t type)
{
    if (type == -1) return "Null";
    return (type >= 0 && type < 29) ? k_optNodeTypeNames[type] : nullptr;
}
const char *OptModel_MeshTypeName(int32_t type)
{
    return (type >= 0 && type < 32) ? k_optMeshTypeNames[type] : nullptr;
}
const char *OptModel_HardpointTypeName(int32_t type)
{
    return (type >= 0 && type < 16) ? k_optHardpointTypeNames[type] : nullptr;
}

// The payload has no alignment, so the value is copied out bytewise instead of being read through
// an int32_t pointer.
static int32_t read32(const uint8_t *p)
{
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

// ---- addresses ----

int OptModel_IsValidNodeAddress(const OptModel *m, int64_t a)
{
    // The sums are 64-bit, so base plus size cannot wrap. A whole 24-byte header must follow the
    // address: with base 100 and size 50, address 126 leaves 24 bytes and passes, while 127 leaves
    // 23 and fails.
    int64_t base = m->base_address, size = m->payload_size;
    return a != 0 && a >= base && a - base <= size && base + size - a > 23;
}

// The count must not be negative, since a negative one would make the size test pass. Both callers
// here refuse negative counts first.
int OptModel_IsValidTable(const OptModel *m, int64_t t, int64_t n)
{
    int64_t base = m->base_address, size = m->payload_size;
    return t != 0 && t >= base && t - base <= size && base + size - t >= 4 * n;
}

// The address just past the last byte is refused even when need is 0, so a non-null result points
// at a real payload byte. It stays valid only as long as the payload block does.
uint8_t *OptModel_PayloadPointer(const OptModel *m, int64_t a, int64_t need)
{
    int64_t base = m->base_address, size = m->payload_size;
    if (a < base || a - base > size || a == base + size) return nullptr;
    if (need < 0 || base + size - a < need) return nullptr;
    return m->payload + (a - base);
}

int OptModel_SpanInPayload(const OptModel *m, const void *data, int64_t count, int64_t size, int64_t skip)
{
    if (!m || !data || count < 0 || size < 0 || skip < 0) return 0;
    // Dividing first bounds count * size before it is multiplied below. With a payload of 100
    // bytes and records of 12, a count of 9 is refused here because 100 / 12 is 8.
    if (size > 0 && count > (int64_t)m->payload_size / size) return 0;
    const uint8_t *p = (const uint8_t *)data, *base = m->payload;
    if (!base || p < base) return 0;
    int64_t offset = p - base;
    return offset + skip + count * size <= (int64_t)m->payload_size;
}

// ---- memo ----

static uint32_t hash_address(uint32_t a) { return (a * 2654435761u) ^ (a >> 15); }

// Linear probing that stops at the address or at an empty slot. The index has twice as many slots
// as the memo has room for, so an empty slot exists and the loop ends. Its capacity is a power of
// two, which the mask relies on.
static int32_t memo_find_index(const OptModel *m, uint32_t address)
{
    if (!m->memo_index) return -1;
    uint32_t mask = (uint32_t)m->memo_index_capacity - 1;
    for (uint32_t i = hash_address(address) & mask;; i = (i + 1) & mask) {
        int32_t e = m->memo_index[i];
        if (!e) return -1;
        if (m->memo[e - 1]->node_address == address) return e - 1;
    }
}

OptNode *OptModel_FindParsedNode(const OptModel *m, uint32_t address)
{
    int32_t i = m ? memo_find_index(m, address) : -1;
    return i < 0 ? nullptr : m->memo[i];
}

// Does not look for duplicates: parse_node appends a node only after a failed lookup of its
// address.
static void memo_index_insert(OptModel *m, int32_t memo_slot)
{
    uint32_t mask = (uint32_t)m->memo_index_capacity - 1;
    uint32_t i = hash_address(m->memo[memo_slot]->node_address) & mask;
    while (m->memo_index[i]) i = (i + 1) & mask;
    // The slot number is stored plus one so that the zero from calloc can mean empty.
    m->memo_index[i] = memo_slot + 1;
}

// On success the memo owns the node; on failure the caller still does. Capacity runs 64, 128, 256
// and so on, with an index of 128, 256, 512 slots.
static int memo_append(OptModel *m, OptNode *node)
{
    if (m->memo_count == m->memo_capacity) {
        int32_t capacity = m->memo_capacity ? m->memo_capacity * 2 : 64;
        if (capacity > (1 << 26)) return 0;
        OptNode **memo = (OptNode **)realloc(m->memo, (size_t)capacity * sizeof *memo);
        if (!memo) return 0;
        // The old block is gone once realloc succeeds, so the pointer is stored at once. If the
        // index allocation then fails, memo_capacity is still the old value and the old index
        // still matches the entries.
        m->memo = memo;
        int32_t *index = (int32_t *)calloc((size_t)capacity * 2, sizeof *index);
        if (!index) return 0;
        free(m->memo_index);
        m->memo_index = index;
        m->memo_index_capacity = capacity * 2;
        m->memo_capacity = capacity;
        // A slot depends on the mask, so a larger index needs every entry inserted again.
        for (int32_t i = 0; i < m->memo_count; ++i) memo_index_insert(m, i);
    }
    m->memo[m->memo_count] = node;
    memo_index_insert(m, m->memo_count++);
    return 1;
}

// Frees through the memo and not through the tree, because a shared node hangs under several
// parents and would be freed more than once. root_count is kept for the next build, so walks must
// test roots for null and not rely on the count.
static void free_graph(OptModel *m)
{
    for (int32_t i = 0; i < m->memo_count; ++i) {
        free(m->memo[i]->children);
        free(m->memo[i]);
    }
    free(m->memo);
    free(m->memo_index);
    free(m->roots);
    m->memo = nullptr;
    m->memo_index = nullptr;
    m->roots = nullptr;
    m->memo_count = m->memo_capacity = m->memo_index_capacity = 0;
}

void OptModel_FreeRecordContents(OptModel *m)
{
    if (!m) return;
    free_graph(m);
    free(m->payload);
    m->payload = nullptr;
    m->payload_size = 0;
    m->self = nullptr;
}

// ---- parsing ----

// Bytes a node's data must hold for its type and count; -1 when the count is impossible.
static int64_t data_extent(int32_t type, int64_t n, const uint8_t *data, int64_t room)
{
    // Listed types follow the stride table: type 1 with a count of 2 needs 4 + 100 * 2 = 204
    // bytes. A negative count matters only where there are items to count.
    if (const OptNodeStride *st = OptFormat_NodeStride(type)) {
        if (!st->per_item) return st->fixed;
        return n < 0 ? -1 : st->fixed + st->per_item * n;
    }
    switch (type) {
        // A string needs its bytes and the terminator; without a terminator before the payload
        // ends it is refused.
        case 7: {
            const void *end = memchr(data, 0, (size_t)room);
            return end ? (const uint8_t *)end - data + 1 : -1;
        }
        // The header must fit before it can be read. A 256 x 256 texture with pixel_count 65536,
        // byte_count 87381 and a following palette needs 24 + 87381 + 8192 = 95597 bytes.
        case 20: {
            if (room < OPT_TEXTURE_HEADER_SIZE) return -1;
            OptTextureHeader h;
            memcpy(&h, data, sizeof h);
            if (h.width < 0 || h.height < 0 || h.pixel_count < 0 || h.byte_count < 0) return -1;
            return OPT_TEXTURE_HEADER_SIZE + OptFormat_TexturePixelBytes(&h) +
                   (h.palette_follows ? OPT_PALETTE_SIZE : 0);
        }
        default:
            return 0;
    }
}

// The stack holds the addresses of the nodes now being parsed, from the root down to the current
// one. It serves both the cycle test and the depth limit.
struct ParseState {
    uint32_t stack[OPT_MAX_NODE_DEPTH];
    int32_t depth;
    int32_t failed;
};

static int in_progress(const ParseState *ps, uint32_t address)
{
    for (int32_t i = 0; i < ps->depth; ++i)
        if (ps->stack[i] == address) return 1;
    return 0;
}

static OptNode *parse_node(OptModel *m, uint32_t address, ParseState *ps);

// Expects an address that parse_node has validated and pushed on the stack. The 24-byte header is
// six 32-bit values: name address, type, child count, child table, data count and data address.
static OptNode *parse_node_body(OptModel *m, uint32_t address, ParseState *ps)
{
    const uint8_t *h = m->payload + ((int64_t)(int32_t)address - m->base_address);
    int32_t name_address = read32(h), type = read32(h + 4), child_count = read32(h + 8);
    int32_t table = read32(h + 12), data_count = read32(h + 16), data_address = read32(h + 20);
    if (child_count < 0) {
        Kelvo_LogError(LOG_CHANNEL, "Invalid OPT node child count %d at 0x%08x", child_count, address);
        return nullptr;
    }
    OptNode *node = (OptNode *)calloc(1, sizeof *node);
    if (!node) return nullptr;
    node->node_address = address;
    node->data_address = (uint32_t)data_address;
    node->type = type;
    node->child_count = child_count;
    node->data_count = data_count;
    // A name address outside the payload just leaves the node unnamed. One inside it must reach a
    // terminator, since later code uses the name as a C string.
    if (name_address) {
        uint8_t *name = OptModel_PayloadPointer(m, name_address, 1);
        int64_t room = name ? m->payload + m->payload_size - name : 0;
        if (name && !memchr(name, 0, (size_t)room)) {
            Kelvo_LogError(LOG_CHANNEL, "Invalid OPT node name 0x%08x at 0x%08x", (uint32_t)name_address, address);
            free(node);
            return nullptr;
        }
        node->name = (const char *)name;
    }
    if (data_address) {
        // For this type the field holds a bridge id and not a payload address, so it is looked up
        // among the live records.
        if (type == OPT_NODE_HARDWARE_TEXTURE_REF) {
            node->data = D3DInfo_FindByBridgeId((uint32_t)data_address);
        } else {
            // A data address outside the payload gives null data and is not an error; data that
            // starts inside but runs past the end fails the parse.
            uint8_t *data = OptModel_PayloadPointer(m, data_address, 1);
            if (data) {
                int64_t room = m->payload + m->payload_size - data;
                int64_t need = data_extent(type, data_count, data, room);
                if (need < 0 || need > room) {
                    Kelvo_LogError(LOG_CHANNEL, "Invalid OPT node data 0x%08x at 0x%08x", (uint32_t)data_address,
                                   address);
                    free(node);
                    return nullptr;
                }
            }
            node->data = data;
        }
    }
    // From here on the memo owns the node, so the failures below return without freeing it and
    // free_graph does that later.
    if (!memo_append(m, node)) {
        free(node);
        return nullptr;
    }
    // A reference reuses its data count field as the target's node address, and target shares
    // storage with data_count, so the number is replaced here. A target that is invalid or still
    // being parsed stays null, and OptModel_ResolveNodeRef searches for it by name later.
    if (type == OPT_NODE_REFERENCE && data_count != 0) {
        node->target = nullptr;
        if (OptModel_IsValidNodeAddress(m, (uint32_t)data_count) && !in_progress(ps, (uint32_t)data_count)) {
            int32_t failed = ps->failed;
            node->target = parse_node(m, (uint32_t)data_count, ps);
            ps->failed = failed;
        }
    }
    if (child_count > 0) {
        // A child count without a table is accepted as a node without children.
        if (table == 0) {
            node->child_count = 0;
            return node;
        }
        if (!OptModel_IsValidTable(m, table, child_count)) {
            Kelvo_LogError(LOG_CHANNEL, "Invalid OPT children table 0x%08x", (uint32_t)table);
            return nullptr;
        }
        node->children = (OptNode **)calloc((size_t)child_count, sizeof *node->children);
        if (!node->children) return nullptr;
        const uint8_t *entries = m->payload + ((int64_t)table - m->base_address);
        for (int32_t i = 0; i < child_count; ++i) {
            uint32_t child = (uint32_t)read32(entries + 4 * i);
            // An empty table entry keeps its null slot, so child positions match the file. A child
            // that fails to parse fails its parent too.
            if (!child) continue;
            node->children[i] = parse_node(m, child, ps);
            if (!node->children[i]) return nullptr;
        }
    }
    return node;
}

// The cycle test must come before the memo lookup. A node enters the memo before its children are
// parsed, so the lookup would hand back an unfinished ancestor and close the loop.
static OptNode *parse_node(OptModel *m, uint32_t address, ParseState *ps)
{
    if (!m || !address || !OptModel_IsValidNodeAddress(m, (int32_t)address)) {
        Kelvo_LogError(LOG_CHANNEL, "Invalid OPT node address 0x%08x", address);
        return nullptr;
    }
    // A node that contains itself would make every walk endless.
    if (in_progress(ps, address)) {
        Kelvo_LogError(LOG_CHANNEL, "Invalid OPT node cycle at 0x%08x", address);
        return nullptr;
    }
    OptNode *known = OptModel_FindParsedNode(m, address);
    if (known) return known;
    if (ps->depth == OPT_MAX_NODE_DEPTH) {
        Kelvo_LogError(LOG_CHANNEL, "Invalid OPT node depth at 0x%08x", address);
        return nullptr;
    }
    ps->stack[ps->depth++] = address;
    OptNode *node = parse_node_body(m, address, ps);
    --ps->depth;
    return node;
}

// Starts with an empty stack, so the depth is counted from this node. The result belongs to the
// model's memo and must not be freed by the caller.
OptNode *OptModel_ParseNode(OptModel *m, uint32_t address)
{
    ParseState ps = {};
    return parse_node(m, address, &ps);
}

// Visits of a full tree walk below each node and the longest path, kept per memo index, so
// that a graph whose shared nodes would make walks explode is refused once, here.
struct WalkCost {
    // Zero means not computed yet, as any finished node counts at least itself.
    int64_t visits;
    int32_t height;
};

// Nodes parsed once are shared, so a graph can be deeper than any single parse went: the walk
// stops one level below the cap, which is enough to refuse the graph.
static WalkCost walk_cost(const OptModel *m, const OptNode *node, WalkCost *costs, int32_t depth)
{
    // Cost is counted per path: a node naming the same leaf in two slots costs 1 + 1 + 1 = 3
    // visits. A chain of 22 nodes, each naming the next twice, reaches 4194303 and passes the
    // limit, though only 22 nodes are stored.
    WalkCost too_deep = {1, OPT_MAX_NODE_DEPTH + 1};
    if (depth > OPT_MAX_NODE_DEPTH) return too_deep;
    int32_t i = memo_find_index(m, node->node_address);
    if (costs[i].visits) return costs[i];
    WalkCost c = {1, 1};
    for (int32_t k = 0; node->children && k < node->child_count; ++k) {
        if (!node->children[k]) continue;
        WalkCost child = walk_cost(m, node->children[k], costs, depth + 1);
        if (child.height > OPT_MAX_NODE_DEPTH) return too_deep;
        c.visits += child.visits;
        // Holding the sum at one above the limit keeps it from overflowing further up while still
        // marking the graph as too wide.
        if (c.visits > OPT_MAX_WALK_VISITS) c.visits = OPT_MAX_WALK_VISITS + 1;
        if (child.height + 1 > c.height) c.height = child.height + 1;
    }
    costs[i] = c;
    return c;
}

// Adds up the costs of all roots, since a full walk visits each of them. Only children are
// followed, not the targets of references.
static int graph_walks_are_bounded(const OptModel *m)
{
    // One extra entry keeps the request above zero bytes, for which calloc may return null.
    WalkCost *costs = (WalkCost *)calloc((size_t)m->memo_count + 1, sizeof *costs);
    if (!costs) return 0;
    int64_t total = 0;
    int32_t height = 0;
    for (int32_t r = 0; r < m->root_count; ++r) {
        if (!m->roots[r]) continue;
        WalkCost c = walk_cost(m, m->roots[r], costs, 1);
        total += c.visits;
        if (c.height > height) height = c.height;
        if (total > OPT_MAX_WALK_VISITS) break;
    }
    free(costs);
    if (total <= OPT_MAX_WALK_VISITS && height <= OPT_MAX_NODE_DEPTH) return 1;
    Kelvo_LogError(LOG_CHANNEL, "Invalid OPT node graph: too deep or too widely shared");
    return 0;
}

// Replaces the whole graph, so every OptNode pointer taken from this model before the call is dead
// afterwards. A model with no roots succeeds and leaves roots null. When a root fails to parse,
// the nodes made so far stay in the memo until the next build or OptModel_FreeRecordContents.
int OptModel_BuildNativeGraph(OptModel *m)
{
    free_graph(m);
    if (m->root_count < 0) {
        Kelvo_LogError(LOG_CHANNEL, "Invalid OPT root node count %d", m->root_count);
        return 0;
    }
    if (m->root_count == 0) return 1;
    if (!OptModel_IsValidTable(m, m->root_table_address, m->root_count)) {
        Kelvo_LogError(LOG_CHANNEL, "Invalid OPT root node table 0x%08x", (uint32_t)m->root_table_address);
        return 0;
    }
    m->roots = (OptNode **)calloc((size_t)m->root_count, sizeof *m->roots);
    if (!m->roots) return 0;
    const uint8_t *entries = m->payload + ((int64_t)m->root_table_address - m->base_address);
    ParseState ps = {};
    for (int32_t i = 0; i < m->root_count; ++i) {
        uint32_t a = (uint32_t)read32(entries + 4 * i);
        if (!a) continue;
        m->roots[i] = parse_node(m, a, &ps);
        if (!m->roots[i]) return 0;
    }
    if (graph_walks_are_bounded(m)) return 1;
    free_graph(m);  // no later walk may meet a graph deeper than the cap
    return 0;
}

// Builds the graph only when there is none, so it can be called repeatedly without invalidating
// node pointers.
void OptModel_AdjustOptimizedPolyObjectPointers(OptModel *m)
{
    if (!m || !m->payload) return;
    m->self = m;
    if (!m->roots) OptModel_BuildNativeGraph(m);
}

void OptModel_AdjustOptimizedNodePointers(void) {}
void OptModel_AdjustNodePointersRecursive(void) {}

// ---- processed size ----

static int64_t node_size(const OptNode *node, int32_t *context, int32_t k)
{
    // A node counts its 24-byte header plus its name and terminator: the name "Wing" gives 25 + 4
    // = 29. A hardware texture reference adds nothing for its data, which is a live record and not
    // payload bytes.
    if (!node) return 0;
    int64_t size = node->name ? 25 + (int64_t)strlen(node->name) : 24;
    const uint8_t *d = (const uint8_t *)node->data;
    int32_t type = node->type;
    if (d && type != OPT_NODE_HARDWARE_TEXTURE_REF) {
        int64_t n = node->data_count;
        const OptNodeStride *st = OptFormat_NodeStride(type);
        if (st) size += st->fixed + st->per_item * n;
        switch (type) {
            case 1:
            case 15:
            case 16:
            case 17: {
                int32_t edges = read32(d);
                if (edges > g_modelEdgeCapacity) g_modelEdgeCapacity = edges;
                // The context is set once a type 11 node has been met. Without one, face data adds
                // 12 bytes per current vertex, so 100 vertices add 1200. The result therefore
                // depends on the order of the siblings.
                if (!*context) size += 12 * (int64_t)g_curVertexCount;
                break;
            }
            case 3:
                g_curVertexCount = (int32_t)n;
                if (n > g_modelVertCapacity) g_modelVertCapacity = (int32_t)n;
                break;
            case 11:
                *context = 1;
                g_curVertNormals = (const OptFloat *)d;
                break;
            case 9:
                g_curMeshFlags = d;
                break;
            case 7:
                size += (int64_t)strlen((const char *)d) + 1;
                break;
            case 20: {
                OptTextureHeader h;
                memcpy(&h, d, sizeof h);
                int64_t pixels = OptFormat_TexturePixelBytes(&h);
                size += OPT_TEXTURE_HEADER_SIZE + pixels;
                // The palette counts when the header flags it or when its address is the first
                // byte after the pixels. With data at address 1000 and 4096 pixel bytes, that
                // address is 1000 + 24 + 4096 = 5120.
                if (h.palette_follows ||
                    (int64_t)h.palette_address == (int64_t)(int32_t)node->data_address + 24 + pixels)
                    size += 4096 * (int64_t)k;
                break;
            }
            default:
                if (!st) DebugPrintf("Bad nodetype (with fieldPtr) in IVGetNodeSize(): %d", type);
                break;
        }
    } else if (!d && type != -1 && type != 0 && type != 10 && type != 12 && type != 14 && type != 24) {
        DebugPrintf("Bad nodetype (no fieldPtr) in IVGetNodeSize(): %d", type);
    }
    if (node->children && node->child_count > 0) {
        // The children share a copy of the context: a type 11 node affects its later siblings and
        // what lies below them, but not the parent's own siblings.
        int32_t own = *context;
        g_curVertNormals = nullptr;
        g_curMeshFlags = nullptr;
        g_modelNodeWalkUnusedScratch0 = g_modelNodeWalkUnusedScratch1 = g_modelNodeWalkUnusedScratch2 = 0;
        size += 4 * (int64_t)node->child_count;
        for (int32_t i = 0; i < node->child_count; ++i) size += node_size(node->children[i], &own, k);
    }
    return size;
}

static int32_t clamp_size(int64_t size) { return size > INT32_MAX ? INT32_MAX : (int32_t)size; }

// A null context means no type 11 node has been met. The vertex count is not reset here, so face
// data uses the count left by the last walk.
int32_t OptModel_GetSerializedNodeSize(const OptNode *node, int32_t *context, int32_t k)
{
    int32_t scratch = 0;
    return clamp_size(node_size(node, context ? context : &scratch, k));
}

int32_t OptModel_ComputeProcessedModelSize(OptModel *m, int32_t k)
{
    g_curVertexCount = 0;
    g_curVertNormals = nullptr;
    g_curMeshFlags = nullptr;
    g_modelNodeWalkUnusedScratch0 = g_modelNodeWalkUnusedScratch1 = g_modelNodeWalkUnusedScratch2 = 0;
    int32_t context = 0;
    // The 14 bytes are the payload's head as fill_record_from_payload reads it: 4 for the base
    // address, 2 for the header word, 4 for the root count and 4 for the table address. Each root
    // then has a 4-byte table entry, empty or not.
    int64_t size = 14 + 4 * (int64_t)m->root_count;
    for (int32_t i = 0; m->roots && i < m->root_count; ++i) size += node_size(m->roots[i], &context, k);
    return clamp_size(size);
}

// ---- search ----

static int names_equal_ignoring_case(const char *a, const char *b)
{
    // Folds only A to Z, so the result does not depend on the locale.
    for (;; ++a, ++b) {
        unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
        if (x >= 'A' && x <= 'Z') x = (unsigned char)(x + 32);
        if (y >= 'A' && y <= 'Z') y = (unsigned char)(y + 32);
        if (x != y) return 0;
        if (!x) return 1;
    }
}

// Searches depth first, a node before its children, so the first of several equal names in that
// order wins. References are not followed.
OptNode *OptModel_FindNodeByName(OptNode *node, const char *name)
{
    if (!node || !name) return nullptr;
    if (node->name && names_equal_ignoring_case(node->name, name)) return node;
    for (int32_t i = 0; node->children && i < node->child_count; ++i) {
        OptNode *found = OptModel_FindNodeByName(node->children[i], name);
        if (found) return found;
    }
    return nullptr;
}

// Follows references until another kind of node is reached and returns any other node unchanged.
// Names found by search are stored in target, so the search runs once per reference; a failed one
// leaves null and is tried again on the next call.
OptNode *OptModel_ResolveNodeRef(OptNode *node, OptModel *m)
{
    OptNode *start = node;
    // A chain longer than the model has nodes leads back into itself: it stays unresolved.
    int32_t steps = m ? m->memo_count + 1 : 1;
    while (node && node->type == OPT_NODE_REFERENCE) {
        // Two references that name each other would loop here for ever. The step budget ends that,
        // and clearing the starting node's target makes a later call search by name again.
        if (steps-- <= 0) {
            start->target = nullptr;
            return nullptr;
        }
        if (node->target) {
            node = node->target;
            continue;
        }
        OptNode *found = nullptr;
        for (int32_t r = 0; m && m->roots && r < m->root_count && !found; ++r)
            found = OptModel_FindNodeByName(m->roots[r], (const char *)node->data);
        node->target = found;
        if (!found) return nullptr;
        node = found;
    }
    return node;
}

// The palette is found by its distance from the texture's data: with data at address 1000 and the
// palette at 5120 it lies 4120 bytes further on. The distance is signed, so a palette stored
// before the texture works too.
uint16_t *OptModel_ResolveTexturePalette(const OptNode *node)
{
    if (!node || !node->data) return nullptr;
    int32_t palette_address = read32((const uint8_t *)node->data);
    if (!palette_address) return nullptr;
    return (uint16_t *)((uint8_t *)node->data + ((int64_t)palette_address - (int64_t)(int32_t)node->data_address));
}

// Patching changes addresses in the payload while the nodes keep the old ones, so the graph must
// be rebuilt before it is used again.
void OptModel_AdjustOptimizedPolyObjectPatchPointers(OptModel *m, int32_t position, int32_t delta)
{
    if (m && OptModel_PatchNativeSerializedPointers(m, position, delta)) OptModel_BuildNativeGraph(m);
}

// ---- load and free ----

static void fill_record_from_payload(OptModel *m, uint8_t *payload, int32_t size)
{
    // The payload must hold at least the 14 bytes read here. The record is cleared without
    // freeing, so it must not own anything yet.
    memset(m, 0, sizeof *m);
    m->payload = payload;
    m->payload_size = size;
    m->self = m;
    m->base_address = read32(payload);
    memcpy(&m->header_word, payload + 4, 2);
    m->root_count = read32(payload + 6);
    m->root_table_address = read32(payload + 10);
}

static int graph_has_hardware_refs(const OptModel *m)
{
    for (int32_t i = 0; i < m->memo_count; ++i)
        if (m->memo[i]->type == OPT_NODE_HARDWARE_TEXTURE_REF) return 1;
    return 0;
}

// The file is a 32-bit negated version, a 32-bit payload size and the payload: a first word of -5
// means version 5. A positive first word, and versions 0 and 1, are refused. Returns a raw handle,
// or 0 on failure.
int32_t OptModel_LoadFileToHandle(const char *name, int32_t *out_version)
{
    if (out_version) *out_version = 0;
    KelvoVfsFile *file = File_Open(0, name, "rb");
    if (!file) {
        Kelvo_LogError(LOG_CHANNEL, "Failed to open OPT '%s'", name);
        return 0;
    }
    uint8_t word[4];
    if (!File_ReadCount(file, word, 4)) {
        Kelvo_LogError(LOG_CHANNEL, "Failed to read OPT '%s' header", name);
        File_Close(file);
        return 0;
    }
    int32_t first = read32(word);
    if (first > 0) {
        File_Close(file);
        Kelvo_LogError(LOG_CHANNEL, "Unsupported OPT '%s' version %d size %d", name, 0, first);
        return 0;
    }
    // Negating as unsigned avoids signed overflow for the lowest 32-bit value.
    int32_t version = (int32_t)(0u - (uint32_t)first);
    if (!File_ReadCount(file, word, 4)) {
        Kelvo_LogError(LOG_CHANNEL, "Failed to read OPT '%s' size", name);
        File_Close(file);
        return 0;
    }
    int32_t size = read32(word);
    if (first == 0 || first == -1 || size <= 0) {
        File_Close(file);
        Kelvo_LogError(LOG_CHANNEL, "Unsupported OPT '%s' version %d size %d", name, version, size);
        return 0;
    }
    // A size beyond the file's end is refused before anything that large is allocated.
    int32_t file_size = File_GetSize(file);
    // The two leading words take 8 bytes, so a file of 1000 bytes can hold a payload of at most
    // 992.
    if (file_size < 8 || size > file_size - 8) {
        Kelvo_LogError(LOG_CHANNEL, "Failed to read OPT '%s' payload size %d", name, size);
        File_Close(file);
        return 0;
    }
    uint8_t *payload = (uint8_t *)malloc((size_t)size);
    if (!payload) {
        Kelvo_LogError(LOG_CHANNEL, "Failed to allocate %d bytes for OPT '%s'", size, name);
        File_Close(file);
        return 0;
    }
    if (!File_ReadCount(file, payload, (uint32_t)size)) {
        Kelvo_LogError(LOG_CHANNEL, "Failed to read OPT '%s' payload size %d", name, size);
        free(payload);
        File_Close(file);
        return 0;
    }
    File_Close(file);
    // The previous buffer is dropped only after the new payload has been read, so a missing or
    // short file leaves it loaded. Raw handles to it are dead after this.
    if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
    MemHandle h = Memory_AllocHandle("OPTMODEL", (int32_t)sizeof(OptModel));
    if (!h) {
        Kelvo_LogError(LOG_CHANNEL, "Failed to allocate native OPT handle for '%s'", name);
        free(payload);
        return 0;
    }
    OptModel *m = (OptModel *)Memory_LockHandle(h);
    if (!m) {
        Kelvo_LogError(LOG_CHANNEL, "Failed to lock native OPT handle %u for '%s'", (unsigned)h, name);
        Memory_FreeHandle("OPTMODEL", h);
        free(payload);
        return 0;
    }
    // Below 14 bytes the head cannot be read. Up to this point each failure frees the payload
    // itself; in both branches the record takes it over.
    if (size > 13) {
        fill_record_from_payload(m, payload, size);
        // Hardware references are made in memory only; one read from a file would claim a
        // live texture record it does not own.
        if (OptModel_BuildNativeGraph(m) && !graph_has_hardware_refs(m)) {
            Memory_UnlockHandle(h);
            if (out_version) *out_version = version;
            g_loadOptBufHandle = h;
            return h;
        }
    } else {
        // The handle's memory is cleared first because the shared failure path below frees
        // whatever the record's pointers hold.
        memset(m, 0, sizeof *m);
        m->payload = payload;
    }
    Kelvo_LogError(LOG_CHANNEL, "Failed to parse OPT '%s' payload size %d", name, size);
    OptModel_FreeRecordContents(m);
    Memory_UnlockHandle(h);
    Memory_FreeHandle("OPTMODEL", h);
    return 0;
}

// Returns a copy of the prepared model under its public handle, or 0 on failure. The loader's
// buffer is only unlocked, not freed, and stays until the next load replaces it.
int32_t OptModel_LoadHandle(const char *name)
{
    int32_t version = 0;
    int32_t buffer = OptModel_LoadFileToHandle(name, &version);
    if (!buffer) return 0;
    OptModel *src = (OptModel *)Memory_LockHandle((MemHandle)buffer);
    if (!src) return 0;
    OptModel_AdjustOptimizedPolyObjectPointers(src);
    // With a factor of 2 each counted palette adds 4096 * 2 = 8192 bytes, the size of a palette in
    // the file. The texture steps below carry this size forward.
    int32_t size = OptModel_ComputeProcessedModelSize(src, 2);
    sw3d_AllocSceneModelLists();
    for (int32_t i = 0; i < src->root_count; ++i) {
        // Each step may rebuild the graph; the roots array is read afresh.
        if (!src->roots) break;
        size = OptModel_PrepareTextures(src->roots[i], src, size);
    }
    if (g_useHardware3D) size = OptModel_BuildHardwareData(src, size);

    MemHandle h = Memory_AllocHandle("OPTMODEL", (int32_t)sizeof(OptModel));
    OptModel *copy = h ? (OptModel *)Memory_LockHandle(h) : nullptr;
    if (!copy) {
        if (h) Memory_FreeHandle("OPTMODEL", h);
        Memory_UnlockHandle((MemHandle)buffer);
        return 0;
    }
    uint8_t *payload =
        (src->payload && size > 0 && src->payload_size > 0) ? (uint8_t *)malloc((size_t)src->payload_size) : nullptr;
    if (!payload) {
        Memory_UnlockHandle(h);
        Memory_FreeHandle("OPTMODEL", h);
        Memory_UnlockHandle((MemHandle)buffer);
        return 0;
    }
    memcpy(payload, src->payload, (size_t)src->payload_size);
    // The record must be zero before OptModel_BuildNativeGraph, which starts by freeing the graph
    // pointers it finds there.
    memset(copy, 0, sizeof *copy);
    copy->payload = payload;
    copy->payload_size = src->payload_size;
    // Keeping the same base address makes the addresses inside the copied bytes valid as they are.
    // The graph itself is not copied, since its nodes point into the source's payload.
    copy->base_address = src->base_address;
    copy->root_table_address = src->root_table_address;
    copy->header_word = src->header_word;
    copy->root_count = src->root_count;
    copy->self = copy;
    if (!OptModel_BuildNativeGraph(copy)) {
        OptModel_FreeRecordContents(copy);
        Memory_UnlockHandle(h);
        Memory_FreeHandle("OPTMODEL", h);
        Memory_UnlockHandle((MemHandle)buffer);
        return 0;
    }
    OptModel_AdjustOptimizedPolyObjectPointers(copy);
    // The copy takes its own references to the texture records, because OptModel_FreeHandle
    // releases them once for the buffer and once for the copy.
    OptModel_RetainD3DInfoRecursive(copy);
    int32_t meshes = copy->root_count;
    // A texture in the first root is not counted as a mesh; the number is used only in the log
    // line.
    if (meshes > 0 && copy->roots && copy->roots[0] &&
        (copy->roots[0]->type == OPT_NODE_TEXTURE || copy->roots[0]->type == OPT_NODE_HARDWARE_TEXTURE_REF))
        --meshes;
    int32_t public_handle = h | OPT_PUBLIC_HANDLE_BIT;
    Kelvo_LogInfo(LOG_CHANNEL, "Loaded OPT '%s' handle=%u public=0x%04x version=%d roots=%d meshes=%d hardware=%d",
                  name, (unsigned)h, (unsigned)public_handle, version, copy->root_count, meshes, g_useHardware3D);
    QorSnapshot_NoteOptLoad(public_handle, name);
    Memory_UnlockHandle(h);
    Memory_UnlockHandle((MemHandle)buffer);
    return public_handle;
}

// Takes a raw or a public handle, as the mask strips the public bit: 0x8005 and 5 both free handle
// 5. A handle that masks to 0 is accepted and does nothing.
int OptModel_FreeHandle(int32_t handle)
{
    int32_t h = handle & 0x7FFF;
    if (!h) return 1;
    OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)h);
    if (m) {
        // The release step visits the parsed nodes, so the graph must exist before it and may be
        // freed only after it.
        OptModel_AdjustOptimizedPolyObjectPointers(m);
        OptModel_ReleaseD3DInfoRecursive(m);
        OptModel_FreeRecordContents(m);
        m->root_count = 0;
        Memory_UnlockHandle((MemHandle)h);
    }
    // Forgetting the buffer here keeps the next load from freeing the same handle again.
    if (h == g_loadOptBufHandle) g_loadOptBufHandle = 0;
    QorSnapshot_NoteOptFree(h | OPT_PUBLIC_HANDLE_BIT);
    Memory_FreeHandle("OPTMODEL", (MemHandle)h);
    return 1;
}
