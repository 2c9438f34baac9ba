// Preparing a loaded model's textures in its load buffer: palettes, halving, and the switch to
// hardware texture references. Every step deletes bytes in place, patches the stored addresses
// behind the cut and rebuilds the graph, so a walk finds its node again by node address.
#include <stdlib.h>
#include <string.h>

#include "classic_render/sw3d.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/opt_model.h"
#include "host/runtime/debug.h"
#include "platform/log.h"

// Set by OptModel_BuildHardwareData while it works. The upload walk has no model parameter and
// takes the model from here.
OptModel *g_optTextureUploadNative;

// Words in the payload may lie at any byte address, so they are copied out and not read through an
// int32_t pointer.
static int32_t read32(const uint8_t *p)
{
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

static void write32(uint8_t *p, int32_t v) { memcpy(p, &v, 4); }

// Turns a stored address into a pointer: with base 1000, address 1024 is payload + 24. Null for an
// address the model does not accept.
static uint8_t *node_header(OptModel *m, uint32_t address)
{
    return OptModel_IsValidNodeAddress(m, (int32_t)address) ? m->payload + ((int64_t)(int32_t)address - m->base_address)
                                                            : nullptr;
}

// ---- deletion and the address patch ----

void OptModel_DeleteBytes(OptModel *m, int32_t size, uint8_t *position, int32_t count)
{
    // `size` is only checked for being positive. The range check below goes by payload_size, which
    // this call also updates; callers keep their own `size` in step.
    if (!m || size <= 0) {
        DebugPrintf("bad parameters to DeleteBytesFromModel()");
        return;
    }
    if (count < 0) {
        DebugPrintf("negative cutSize in DeleteBytesFromModel()");
        return;
    }
    uint8_t *end = m->payload + m->payload_size;
    if (!position || !m->payload || position < m->payload || position >= end) {
        DebugPrintf("cutPoint outside of model in DeleteBytesFromModel()");
        return;
    }
    if (count == 0) return;
    if ((int64_t)count > end - position) {
        DebugPrintf("cut range exceeds model data in DeleteBytesFromModel()");
        return;
    }
    memmove(position, position + count, (size_t)(end - position - count));
    m->payload_size -= count;
    // The threshold is the stored address of the first byte after the cut. With base 100 and 20
    // bytes cut at offset 50 it is 170: address 170 becomes 150, and 149 stays.
    int64_t threshold = (position + count - m->payload) + (int64_t)m->base_address;
    if ((int32_t)threshold == 0) return;
    // The rebuild makes OptNode pointers taken earlier stale. A node lying before the cut keeps
    // its address and can be looked up again with it.
    if (OptModel_PatchNativeSerializedPointers(m, (int32_t)threshold, -count)) OptModel_BuildNativeGraph(m);
}

// Address 0 means none and is left alone. The sum is done unsigned, where wrapping is defined.
static int32_t patched(int32_t v, int32_t threshold, int32_t delta)
{
    return (v != 0 && v >= threshold) ? (int32_t)((uint32_t)v + (uint32_t)delta) : v;
}

// Patches the word at p in place and returns the new value.
static int32_t patch_word(uint8_t *p, int32_t threshold, int32_t delta)
{
    int32_t v = patched(read32(p), threshold, delta);
    write32(p, v);
    return v;
}

// Linear probing in a table whose size is a power of two, as the mask needs. Slot value 0 means
// empty, so address 0 must never be added. The table is at most half full, so the search ends.
static int32_t visited_find_slot(const OptVisitedList *v, uint32_t a)
{
    uint32_t mask = (uint32_t)v->slot_capacity - 1;
    uint32_t i = ((a * 2654435761u) ^ (a >> 15)) & mask;
    while (v->slots[i] && v->slots[i] != a) i = (i + 1) & mask;
    return (int32_t)i;
}

// 1 when added, 0 when already there, -1 when the list cannot grow.
static int visited_add(OptVisitedList *v, uint32_t a)
{
    if (v->slot_capacity && v->slots[visited_find_slot(v, a)] == a) return 0;
    if (v->count == v->capacity) {
        int32_t capacity = v->capacity ? v->capacity * 2 : 64;
        uint32_t *addresses = (uint32_t *)realloc(v->addresses, (size_t)capacity * sizeof *addresses);
        uint32_t *slots = addresses ? (uint32_t *)calloc((size_t)capacity * 2, sizeof *slots) : nullptr;
        // realloc may have moved the list, so its new pointer is kept even when the slot
        // allocation failed. The caller can then still free both arrays.
        if (addresses) v->addresses = addresses;
        if (!slots) return -1;
        free(v->slots);
        v->slots = slots;
        v->slot_capacity = capacity * 2;
        v->capacity = capacity;
        // The mask has changed with the size, so each address is placed anew.
        for (int32_t i = 0; i < v->count; ++i) v->slots[visited_find_slot(v, v->addresses[i])] = v->addresses[i];
    }
    v->addresses[v->count++] = a;
    v->slots[visited_find_slot(v, a)] = a;
    return 1;
}

// Patches one node and everything below it. The bytes have already moved, so `a` must be the
// patched address, and each address word is patched before it is followed.
static int patch_node(OptModel *m, uint32_t a, int32_t threshold, int32_t delta, OptVisitedList *visited, int32_t depth)
{
    if (a == 0) return 1;
    int added = visited_add(visited, a);
    // A node with two parents must be patched once. With threshold 170 and delta -20, a second
    // pass would turn 200 into 160 instead of 180.
    if (added == 0) return 1;
    if (added < 0 || depth > OPT_MAX_NODE_DEPTH) return 0;
    uint8_t *h = node_header(m, a);
    if (!h) return 0;
    // Header words by offset: 0 an address, 4 the type, 8 the child count, 12 the child table, 16
    // a count or a reference's target, 20 the data address.
    patch_word(h, threshold, delta);
    int32_t type = read32(h + 4);
    // In a hardware reference this word is a bridge id. Patching it like an address would make it
    // name another record.
    if (type != OPT_NODE_HARDWARE_TEXTURE_REF) patch_word(h + 20, threshold, delta);
    if (type == OPT_NODE_REFERENCE && read32(h + 16)) patch_word(h + 16, threshold, delta);
    if (type == OPT_NODE_TEXTURE && read32(h + 20)) {
        // Word 20 was patched above, so this finds the texture data at its new place. Its first
        // word is the palette's address.
        uint8_t *texture = OptModel_PayloadPointer(m, read32(h + 20), 8);
        if (texture && read32(texture + 4) == 0) patch_word(texture, threshold, delta);
    }
    int32_t child_count = read32(h + 8);
    if (read32(h + 12) != 0 && child_count >= 1) {
        int32_t table = patch_word(h + 12, threshold, delta);
        if (!OptModel_IsValidTable(m, table, child_count)) return 0;
        // The table stays where it is while the children are patched: nothing moves now.
        uint8_t *entries = m->payload + ((int64_t)table - m->base_address);
        for (int32_t i = 0; i < child_count; ++i) {
            int32_t child = patch_word(entries + 4 * i, threshold, delta);
            if (child && !patch_node(m, (uint32_t)child, threshold, delta, visited, depth + 1)) return 0;
        }
    }
    return 1;
}

int OptModel_PatchRawNodeRecursive(OptModel *m, uint32_t address, int32_t threshold, int32_t delta,
                                   OptVisitedList *visited)
{
    return patch_node(m, address, threshold, delta, visited, 0);
}

int OptModel_PatchNativeSerializedPointers(OptModel *m, int32_t threshold, int32_t delta)
{
    // The root table address fills bytes 10 to 13, hence at least 14 bytes.
    if (!m || !m->payload || m->payload_size < 14) return 0;
    // The address is kept in the model and in the payload, and both copies must agree.
    m->root_table_address = patched(m->root_table_address, threshold, delta);
    write32(m->payload + 10, m->root_table_address);
    if (m->root_count < 0 || (m->root_count > 0 && !OptModel_IsValidTable(m, m->root_table_address, m->root_count)))
        return 0;
    // One list serves all roots, so a node shared between two roots is also patched once.
    OptVisitedList visited = {};
    int ok = 1;
    uint8_t *entries = m->root_count ? m->payload + ((int64_t)m->root_table_address - m->base_address) : nullptr;
    for (int32_t i = 0; ok && i < m->root_count; ++i) {
        int32_t a = patch_word(entries + 4 * i, threshold, delta);
        if (a) ok = OptModel_PatchRawNodeRecursive(m, (uint32_t)a, threshold, delta, &visited);
    }
    free(visited.addresses);
    free(visited.slots);
    return ok;
}

// ---- textures ----

static OptTextureHeader texture_header(const OptNode *node)
{
    OptTextureHeader h;
    memcpy(&h, node->data, sizeof h);
    return h;
}

// The texture's palette when all 8,192 bytes of it lie in the payload, else null.
static uint8_t *texture_palette(OptModel *m, const OptNode *node)
{
    int32_t address = read32((const uint8_t *)node->data);
    return address ? OptModel_PayloadPointer(m, address, OPT_PALETTE_SIZE) : nullptr;
}

// True when the palette lies directly behind this texture's own pixels. Of several textures
// sharing a palette at most one passes, so the others neither prepare it again nor cut it away.
static int palette_follows_pixels(const OptNode *node, const uint8_t *palette)
{
    OptTextureHeader h = texture_header(node);
    return palette &&
           palette == (const uint8_t *)node->data + OPT_TEXTURE_HEADER_SIZE + OptFormat_TexturePixelBytes(&h);
}

static OptNode *first_child(const OptNode *node)
{
    return (node->children && node->child_count > 0) ? node->children[0] : nullptr;
}

static void prepare_palette_in_place(uint8_t *palette)
{
    // Payload palettes need not be 2-byte aligned.
    static uint16_t aligned[MODEL_PALETTE_ENTRIES];
    // The buffer is static and holds one palette at a time. Its 4096 entries of 2 bytes match the
    // 8,192 bytes copied.
    memcpy(aligned, palette, sizeof aligned);
    OptModel_PrepareTexturePalette(aligned);
    memcpy(palette, aligned, sizeof aligned);
}

// Drops the top level of a texture at the lowest detail; the node found again, or null.
static OptNode *halve_texture(OptNode *node, OptModel *m, int32_t *size)
{
    OptTextureHeader h = texture_header(node);
    int32_t w = h.width, hh = h.height;
    int64_t top = (int64_t)w * hh, next = (int64_t)(w >> 1) * (hh >> 1);
    // Only a texture that carries the next level can lose its top one.
    if (h.pixel_count != top || (int64_t)h.byte_count < top + next) return node;
    // The cut makes `node` stale. Its header lies before the cut, so this address still finds it.
    uint32_t address = node->node_address;
    h.pixel_count = (int32_t)next;
    h.byte_count -= (int32_t)top;
    h.width = w >> 1;
    h.height = hh >> 1;
    // The header must be correct in the payload before the cut, because the cut rebuilds the graph
    // from there. A 64 x 32 texture with 2720 bytes becomes 32 x 16 with 672: the top 2048 go and
    // the next level moves up behind the header.
    memcpy(node->data, &h, sizeof h);
    OptModel_DeleteBytes(m, *size, (uint8_t *)node->data + OPT_TEXTURE_HEADER_SIZE, (int32_t)top);
    *size -= (int32_t)top;
    node = OptModel_FindParsedNode(m, address);
    if (!node) return nullptr;
    OptNode *alpha = first_child(node);
    // Alpha has one byte per pixel, so it loses the same `top` bytes. Alpha shorter than that is
    // left as it is.
    if (!alpha || alpha->type != OPT_NODE_TEXTURE_ALPHA || !alpha->data || alpha->data_count < top) return node;
    alpha->data_count -= top;
    uint8_t *alpha_header = node_header(m, alpha->node_address);
    // The count is written to the payload as well, since the node's own copy does not outlive the
    // rebuild.
    if (alpha_header) write32(alpha_header + 16, (int32_t)alpha->data_count);
    OptModel_DeleteBytes(m, *size, (uint8_t *)alpha->data, (int32_t)top);
    *size -= (int32_t)top;
    return OptModel_FindParsedNode(m, address);
}

// Prepares the node and all below it, and returns the size left after the cuts.
int32_t OptModel_PrepareTextures(OptNode *node, OptModel *m, int32_t size)
{
    if (!node) return size;
    uint32_t address = node->node_address;
    if (node->type == OPT_NODE_REFERENCE) {
        // The target is dropped from the node and the payload alike, so a rebuild does not bring
        // it back.
        node->target = nullptr;
        uint8_t *h = node_header(m, address);
        if (h) write32(h + 16, 0);
    }
    if (node->type == OPT_NODE_TEXTURE && node->data) {
        uint8_t *palette = texture_palette(m, node);
        // Runs before the halving, whose cut makes this palette pointer stale.
        if (palette_follows_pixels(node, palette)) prepare_palette_in_place(palette);
        OptTextureHeader h = texture_header(node);
        // Both sides must exceed 8: 16 x 16 may become 8 x 8, while 16 x 8 keeps its size.
        if (g_keepFullResTextures == 0 && h.width > 8 && h.height > 8) {
            node = halve_texture(node, m, &size);
            if (!node) return size;
        }
    }
    for (int32_t i = 0;; ++i) {
        // Work on the previous child may have rebuilt the graph, so the node is looked up again on
        // each pass. The cuts remove data and not child entries, so index `i` still fits.
        node = OptModel_FindParsedNode(m, address);
        if (!node) return size;
        if (i >= node->child_count || !node->children) break;
        if (node->children[i]) size = OptModel_PrepareTextures(node->children[i], m, size);
    }
    return size;
}

// ---- hardware references ----

void OptModel_WriteNodeTextureRef(OptModel *m, OptNode *node, int64_t count, D3DINFO *record)
{
    // `count` tells who owns the record: 1 for a node holding a reference of its own, 0 for one
    // that borrows the record of another node. Retaining and releasing skip the 0 kind.
    uint32_t bridge = record ? record->bridge_id : 0;
    free(node->children);
    node->children = nullptr;
    node->child_count = 0;
    node->type = OPT_NODE_HARDWARE_TEXTURE_REF;
    node->data_count = count;
    node->data = record;
    // The payload word has 32 bits and cannot hold a pointer on every platform, so the id goes
    // there; D3DInfo_FindByBridgeId maps it back to the record.
    node->data_address = bridge;
    uint8_t *h = node_header(m, node->node_address);
    if (!h) return;
    write32(h + 4, OPT_NODE_HARDWARE_TEXTURE_REF);
    write32(h + 8, 0);
    write32(h + 12, 0);
    write32(h + 16, (int32_t)count);
    write32(h + 20, (int32_t)bridge);
}

// Numbers textures in walk order and stores each record under its number. A texture that fails
// still uses up a number, so the replacing walk, which counts the same way, finds the right
// record.
int32_t OptModel_UploadTextureNodesRecursive(OptNode *node, D3DINFO **records, int32_t index, int32_t capacity)
{
    if (!node) return index;
    if (node->type != OPT_NODE_TEXTURE) {
        for (int32_t i = 0; node->children && i < node->child_count; ++i)
            index = OptModel_UploadTextureNodesRecursive(node->children[i], records, index, capacity);
        return index;
    }
    // Textures beyond the table stay "Texture" nodes.
    if (index >= OPT_TEXTURE_RECORD_CAPACITY || !node->data) return index + 1;
    OptModel *m = g_optTextureUploadNative;
    uint8_t *palette = texture_palette(m, node);
    if (!palette) {
        Kelvo_LogError("qor.assets", "Invalid OPT texture palette address 0x%08x",
                       (uint32_t)read32((const uint8_t *)node->data));
        records[index] = nullptr;
        return index + 1;
    }
    OptTextureHeader h = texture_header(node);
    int64_t chain = 0;
    // Only the byte count of the levels is wanted here, to compare with the alpha data.
    D3DInfo_LevelCount(&h, &chain);
    OptNode *alpha_node = first_child(node);
    // Alpha that does not cover every level is left out rather than read past.
    uint8_t *alpha = (alpha_node && alpha_node->data && alpha_node->type == OPT_NODE_TEXTURE_ALPHA &&
                      alpha_node->data_count >= chain)
                         ? (uint8_t *)alpha_node->data
                         : nullptr;
    static uint16_t tables[MODEL_PALETTE_ENTRIES];
    // The copy is aligned, and it takes the changes D3DInfo_CreateFromOptTexture makes to the
    // illumination table, so the payload's palette stays as it is.
    memcpy(tables, palette, sizeof tables);
    // Entry 2048 is the start of shade table 8, used for colour; table 0 serves as illumination.
    // data_count is the texture id, so nodes with the same non-zero id share one record.
    records[index] =
        D3DInfo_CreateFromOptTexture(node->name, (uint32_t)node->data_count, &h,
                                     (uint8_t *)node->data + OPT_TEXTURE_HEADER_SIZE, alpha, tables + 2048, tables);
    return index + 1;
}

// Swaps each uploaded texture for a reference to its record and cuts its data out of the payload.
// `index` must start at 0 and count as in the upload walk.
int32_t OptModel_ReplaceTextureNodesWithRefsRecursive(OptNode *node, OptModel *m, D3DINFO **records, int32_t index,
                                                      int32_t *size)
{
    if (!node) return index;
    if (node->type == OPT_NODE_TEXTURE) {
        D3DINFO *record = index < OPT_TEXTURE_RECORD_CAPACITY ? records[index] : nullptr;
        if (!record || !node->data) return index + 1;
        OptTextureHeader h = texture_header(node);
        // The length is added up before the node is rewritten, since that drops the data pointer
        // and the child list it is read from.
        int64_t length = OPT_TEXTURE_HEADER_SIZE + OptFormat_TexturePixelBytes(&h);
        if (palette_follows_pixels(node, texture_palette(m, node))) length += OPT_PALETTE_SIZE;
        OptNode *alpha = first_child(node);
        if (alpha) length += OPT_NODE_HEADER_SIZE + alpha->data_count;
        uint8_t *start = node_header(m, node->node_address);
        // The cut starts behind the node header and the name with its terminator, so both are
        // kept.
        if (start) start += OPT_NODE_HEADER_SIZE + (node->name ? strlen(node->name) + 1 : 0);
        // Comes before the cut: patching and rebuilding then meet a reference without children and
        // do not follow the alpha node that is being removed.
        OptModel_WriteNodeTextureRef(m, node, 1, record);
        int32_t cut = length > INT32_MAX ? INT32_MAX : (int32_t)length;
        OptModel_DeleteBytes(m, *size, start, cut);
        *size -= cut;
        return index + 1;
    }
    if (node->type == OPT_NODE_HARDWARE_TEXTURE_REF && node->data_count == 1) {
        // A texture reached again along another path: the upload walk made one more record
        // reference for it, which nothing owns; the count at the end of the build returns it.
        return index + 1;
    }
    uint32_t address = node->node_address;
    for (int32_t i = 0;; ++i) {
        node = OptModel_FindParsedNode(m, address);
        if (!node || i >= node->child_count || !node->children) break;
        index = OptModel_ReplaceTextureNodesWithRefsRecursive(node->children[i], m, records, index, size);
    }
    return index;
}

// Turns references to textures into hardware references. It must run after the replacing walk,
// because it goes by the type the target has by then.
void OptModel_ResolveTextureRefsRecursive(OptNode *node, OptModel *m, int32_t *size)
{
    if (!node) return;
    if (node->type == OPT_NODE_REFERENCE) {
        OptNode *target = OptModel_ResolveNodeRef(node, m);
        if (!target) return;
        if (target->type == OPT_NODE_HARDWARE_TEXTURE_REF) {
            // The reference's text is noted before the rewrite replaces `data`, then cut out with
            // its terminator.
            uint8_t *text = (uint8_t *)node->data;
            int32_t length = text ? (int32_t)strlen((const char *)text) + 1 : 0;
            // Count 0 marks the record as borrowed: the target node holds the reference, and
            // releasing the model must not count it twice.
            OptModel_WriteNodeTextureRef(m, node, 0, (D3DINFO *)target->data);
            OptModel_DeleteBytes(m, *size, text, length);
            *size -= length;
            return;
        }
    }
    uint32_t address = node->node_address;
    for (int32_t i = 0;; ++i) {
        node = OptModel_FindParsedNode(m, address);
        if (!node || i >= node->child_count || !node->children) break;
        OptModel_ResolveTextureRefsRecursive(node->children[i], m, size);
    }
}

// The freed model releases one reference for each hardware reference node of its graph: after
// the build, each record the upload walk took holds exactly that many of this model's references.
// A texture reached twice, a node cut by a rebuild of the graph, or a graph the two walks see
// differently would otherwise leave references nothing owns, or too few.
static void settle_record_references(OptModel *m, D3DINFO *const *records, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        D3DINFO *r = records[i];
        int32_t first = 1;
        // A record can stand at several indices; it is settled once, at the first of them.
        for (int32_t j = 0; j < i && first; ++j) first = records[j] != r;
        if (!r || !first) continue;
        int32_t taken = 0, held = 0;
        for (int32_t j = i; j < count; ++j) taken += records[j] == r;
        for (int32_t k = 0; k < m->memo_count; ++k) {
            const OptNode *n = m->memo[k];
            held += n->type == OPT_NODE_HARDWARE_TEXTURE_REF && n->data_count == 1 && n->data == r;
        }
        // A record at indices 3 and 7 but held by one node has taken 2 and held 1, so one
        // reference is released. With taken 1 and held 2, the count goes up by one.
        for (; taken > held; --taken) D3DInfo_Release(r);
        if (held > taken) r->reference_count += held - taken;
    }
}

// Uploads, replaces, resolves, then settles. The upload reads pixels that the replacing walk cuts
// away, and the settling counts the nodes of the finished graph. Returns the size left; without
// hardware rendering the model stays as it is.
int32_t OptModel_BuildHardwareData(OptModel *m, int32_t size)
{
    if (!g_useHardware3D || !m) return size;
    g_optTextureUploadNative = m;
    std3D_FreePalettes();
    D3DINFO *records[OPT_TEXTURE_RECORD_CAPACITY] = {};
    int32_t index = 0;
    for (int32_t r = 0; m->roots && r < m->root_count; ++r)
        index = OptModel_UploadTextureNodesRecursive(m->roots[r], records, index, OPT_TEXTURE_RECORD_CAPACITY);
    std3D_FreePalettes();
    index = 0;
    // Each pass reads m->roots again, because the cuts rebuild the graph.
    for (int32_t r = 0; m->roots && r < m->root_count; ++r)
        index = OptModel_ReplaceTextureNodesWithRefsRecursive(m->roots[r], m, records, index, &size);
    for (int32_t r = 0; m->roots && r < m->root_count; ++r) OptModel_ResolveTextureRefsRecursive(m->roots[r], m, &size);
    settle_record_references(m, records, OPT_TEXTURE_RECORD_CAPACITY);
    g_optTextureUploadNative = nullptr;
    return size;
}

// Adds one reference for each owning node, the same nodes OptModel_ReleaseD3DInfoRecursive
// releases. It goes through the memo list and not the tree, so a node with several parents counts
// once.
void OptModel_RetainD3DInfoRecursive(OptModel *m)
{
    for (int32_t i = 0; m && i < m->memo_count; ++i) {
        OptNode *n = m->memo[i];
        if (n->type == OPT_NODE_HARDWARE_TEXTURE_REF && n->data_count == 1 && n->data)
            ++((D3DINFO *)n->data)->reference_count;
    }
}

void OptModel_ReleaseD3DInfoRecursive(OptModel *m)
{
    for (int32_t i = 0; m && i < m->memo_count; ++i) {
        OptNode *n = m->memo[i];
        if (n->type != OPT_NODE_HARDWARE_TEXTURE_REF) continue;
        if (n->data_count == 1 && n->data) D3DInfo_Release((D3DINFO *)n->data);
        // Cleared for borrowed records too. No node then points to a freed record, and a second
        // call releases nothing.
        n->data = nullptr;
    }
}
