/*
 * Turns the bytes of an OPT model into an OptReaderModel that owns copies of whatever it keeps, so
 * the input can be freed afterwards. The loader checks the size header, derives the base that maps
 * stored pointers to file positions, then walks the root nodes in order: textures set the current
 * texture, groups become meshes. Pointers are followed through a bounds check and a node or record
 * that does not fit is skipped, whereas running out of memory sets a sticky flag that stops the
 * walks and discards the model. The current texture is shared state that flows from node to node
 * and, by way of LOD 0, from mesh to mesh. Textures are trimmed to their real data only after the
 * whole walk. The helpers at the end only read a finished model or a palette.
 */
#include "assets/opt_model.h"

#include <SDL3/SDL_stdinc.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/host_file.h"

namespace {

// The texture in force at a point of the walk. `index` equals `list[0]` and is -1 before any
// texture is met; a `count` above 1 means a switch node supplied alternatives.
struct TextureState {
    int32_t index;
    int32_t count;
    int32_t list[OPT_READER_MAX_SWITCH];
};

// Everything one load shares. It lives on the loader's stack, and its texture table passes to the
// model on success or is freed on failure.
struct OptReaderContext {
    const uint8_t *bytes;
    size_t size;
    int64_t base;    // global offset minus header size: file position = pointer - base
    int64_t global;  // the payload's first byte, which holds no data either
    int32_t version;
    // Growing may move this array, so code keeps texture indices, not pointers, across a call that
    // can add an entry.
    OptReaderTexture *textures;
    int32_t texture_count;
    int32_t texture_capacity;
    // What the next mesh starts with; changed by root texture nodes and by the end of a mesh's LOD
    // 0.
    TextureState state;
    char *message;
    // Once set it stays set, and the child loops test it to unwind.
    int failed;
};

// Filled by copying raw file bytes, so the order and width of these six fields are the file
// layout. `name`, `children` and `data` are file pointers, to be resolved before use.
struct NodeHeader {
    int32_t name;
    int32_t type;
    int32_t child_count;
    int32_t children;
    int32_t data_count;
    int32_t data;
};

// Group pointers already followed within one LOD (open addressing, 0 marks an empty slot; a
// null pointer is never followed).
struct VisitedSet {
    // Owned by the walk of a single LOD and freed right after it.
    int32_t *slots;
    // Zero or a power of two, because probing wraps with a bit mask.
    uint32_t capacity;
    uint32_t count;
};

// Collects the face groups of one LOD during its walk; the finished array is then handed to that
// LOD.
struct LodBuilder {
    OptReaderFaceGroup *groups;
    int32_t count;
    int32_t capacity;
    TextureState state;
    // Nonzero while a texture has been chosen that no face group has used yet.
    int texture_after_faces;
    VisitedSet visited;
};

}  // namespace

static void fail(OptReaderContext *c, const char *format, ...) __attribute__((format(__printf__, 2, 3)));
static void fail(OptReaderContext *c, const char *format, ...)
{
    // Only the first failure writes its text, so later errors met while unwinding do not hide the
    // cause. The flag is set even without a message buffer.
    if (!c->failed && c->message) {
        va_list args;
        va_start(args, format);
        vsnprintf(c->message, OPT_READER_MESSAGE_SIZE, format, args);
        va_end(args);
    }
    c->failed = 1;
}

// The bytes at a file pointer when `need` of them lie in the file, else null.
static const uint8_t *at(const OptReaderContext *c, int64_t pointer, int64_t need)
{
    // Worked out in 64 bits and compared by subtraction, so a wild pointer or length cannot wrap
    // around. With `need` 0 a pointer exactly at the end of the file is accepted, and the caller
    // must then measure the room itself.
    int64_t position = pointer - c->base;
    if (position < 0 || need < 0 || position > (int64_t)c->size || (int64_t)c->size - position < need) return nullptr;
    return c->bytes + position;
}

// A data pointer that is set: neither null nor at the file's or the payload's first byte.
static bool data_set(const OptReaderContext *c, int32_t pointer)
{
    return pointer != 0 && pointer != c->base && pointer != c->global;
}

// Null covers both an unset pointer and data that runs past the file; callers treat the two alike
// and skip the record.
static const uint8_t *data_at(const OptReaderContext *c, int32_t pointer, int64_t need)
{
    return data_set(c, pointer) ? at(c, pointer, need) : nullptr;
}

// Copies instead of casting because values may sit at unaligned positions, as the root count does
// at payload offset 6.
static int32_t read32(const uint8_t *p)
{
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

// On false `out` is left as it was, so callers must not look at it.
static bool read_node(const OptReaderContext *c, int32_t pointer, NodeHeader *out)
{
    const uint8_t *p = pointer ? at(c, pointer, OPT_NODE_HEADER_SIZE) : nullptr;
    if (!p) return false;
    memcpy(out, p, sizeof *out);
    return true;
}
static_assert(sizeof(NodeHeader) == OPT_NODE_HEADER_SIZE, "node header");

// Child i's pointer; false once the children array leaves the file.
static bool child_pointer(const OptReaderContext *c, const NodeHeader &node, int32_t i, int32_t *out)
{
    // The sum is 64-bit, so a large child index cannot wrap back into the file.
    const uint8_t *p = node.children ? at(c, (int64_t)node.children + 4 * (int64_t)i, 4) : nullptr;
    if (!p) return false;
    *out = read32(p);
    return true;
}

// Grows an array of `size`-byte items to hold one more; false (and the message) when it cannot.
static bool grow(OptReaderContext *c, void **items, int32_t count, int32_t *capacity, int32_t first, size_t size,
                 const char *what)
{
    // Capacity starts at `first` and doubles: 8, 16, 32 for textures. When reallocation fails the
    // old array stays with its owner and is freed with everything else.
    if (count < *capacity) return true;
    int32_t wanted = *capacity ? *capacity * 2 : first;
    void *grown = wanted > 0 ? SDL_realloc(*items, (size_t)wanted * size) : nullptr;
    if (!grown) {
        fail(c, "out of memory (%s)", what);
        return false;
    }
    *items = grown;
    *capacity = wanted;
    return true;
}

// ---- textures ----

static void read_name(const OptReaderContext *c, int32_t pointer, char out[OPT_READER_NAME_SIZE])
{
    // The name stays empty if the pointer is unset or no terminator is found before the end of the
    // file.
    out[0] = 0;
    const uint8_t *p = data_at(c, pointer, 1);
    if (!p) return;
    size_t room = c->size - (size_t)(p - c->bytes);
    const void *end = memchr(p, 0, room);
    if (!end) return;
    size_t length = (size_t)((const uint8_t *)end - p);
    // Longer names are cut, so two names that differ only beyond this length resolve to the same
    // texture.
    if (length > OPT_READER_NAME_SIZE - 1) length = OPT_READER_NAME_SIZE - 1;
    memcpy(out, p, length);
    out[length] = 0;
}

// Names identify textures. A reference may come before the node that defines its texture: it adds
// a zeroed entry, which the later definition finds by name and fills.
static int32_t texture_lookup_or_add(OptReaderContext *c, const char *name)
{
    for (int32_t i = 0; i < c->texture_count; ++i)
        if (strncmp(c->textures[i].name, name, OPT_READER_NAME_SIZE) == 0) return i;
    int32_t capacity = c->texture_capacity;
    if (!grow(c, (void **)&c->textures, c->texture_count, &capacity, 8, sizeof(OptReaderTexture), "textures"))
        return -1;
    c->texture_capacity = capacity;
    OptReaderTexture *t = &c->textures[c->texture_count];
    memset(t, 0, sizeof *t);
    // Fits because read_name leaves at most OPT_READER_NAME_SIZE - 1 characters.
    memcpy(t->name, name, strlen(name) + 1);
    return c->texture_count++;
}

// Counts how many halved levels fit in `data_size` at one byte per pixel. For 8 x 4 the levels
// take 32, 8, 2 and 1 bytes, so 43 bytes hold four levels and 42 hold three. The result is at
// least 1, even when the first level does not fit.
static int32_t count_mip_levels(int32_t mip_flag, int32_t data_size, int32_t width, int32_t height)
{
    if (!mip_flag || width <= 0 || height <= 0) return 1;
    int64_t total = 0, w = width, h = height;
    int32_t levels = 0;
    for (;;) {
        total += w * h;
        if (total > data_size) break;
        ++levels;
        if (w == 1 && h == 1) break;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return levels > 0 ? levels : 1;
}

// Uses the first alpha child only: if its data is unusable the search still ends there. A texture
// that already has a plane keeps it.
static void read_texture_alpha(OptReaderContext *c, OptReaderTexture *t, const NodeHeader &node)
{
    for (int32_t i = 0; i < node.child_count && !t->alpha; ++i) {
        int32_t pointer;
        if (!child_pointer(c, node, i, &pointer)) return;
        NodeHeader child;
        if (!read_node(c, pointer, &child) || child.type != OPT_NODE_TEXTURE_ALPHA) continue;
        const uint8_t *p = child.data_count > 0 ? data_at(c, child.data, child.data_count) : nullptr;
        if (p) {
            t->alpha = (uint8_t *)SDL_malloc((size_t)child.data_count);
            if (!t->alpha) {
                fail(c, "out of memory (texture alpha)");
                return;
            }
            memcpy(t->alpha, p, (size_t)child.data_count);
            t->alpha_byte_count = child.data_count;
        }
        return;
    }
}

// The data block is a header, the pixels and, optionally, the palette straight after them. The
// entry already exists by now; a block whose header does not fit leaves it unchanged.
static void parse_texture_data(OptReaderContext *c, int32_t index, const NodeHeader &node)
{
    const uint8_t *header = data_at(c, node.data, OPT_TEXTURE_HEADER_SIZE);
    if (!header) return;
    OptTextureHeader h;
    memcpy(&h, header, sizeof h);
    OptReaderTexture *t = &c->textures[index];
    t->width = h.width;
    t->height = h.height;
    // The mip flag sits where the classic loader keeps its pixel count.
    int64_t pixel_bytes = h.pixel_count ? (int64_t)h.byte_count : (int64_t)h.width * h.height;
    // With the mip flag set the pixels take `byte_count` bytes, which covers the smaller levels
    // too; without it just width x height, so 64 x 32 takes 2,048.
    const uint8_t *pixels = header + OPT_TEXTURE_HEADER_SIZE;
    bool pixels_fit =
        pixel_bytes > 0 && pixel_bytes <= INT32_MAX && (int64_t)(c->size - (size_t)(pixels - c->bytes)) >= pixel_bytes;
    if (!t->pixels && pixels_fit) {
        t->pixels = (uint8_t *)SDL_malloc((size_t)pixel_bytes);
        if (!t->pixels) return fail(c, "out of memory (texture pixels)");
        memcpy(t->pixels, pixels, (size_t)pixel_bytes);
        t->pixel_byte_count = (int32_t)pixel_bytes;
    }
    t->mip_count = count_mip_levels(h.pixel_count, h.byte_count, h.width, h.height);
    const uint8_t *palette = nullptr;
    int64_t room = 0;
    // A palette behind the pixels can only be located when the whole pixel range lies in the file;
    // otherwise the header gives a file pointer of its own.
    if (h.palette_follows) {
        if (pixel_bytes >= 0 && (int64_t)(c->size - (size_t)(pixels - c->bytes)) >= pixel_bytes) {
            palette = pixels + pixel_bytes;
            room = (int64_t)c->size - (palette - c->bytes);
        }
    } else if (h.palette_address) {
        // Asks for no bytes because the two copies below need different amounts; `room` decides
        // each of them.
        palette = at(c, h.palette_address, 0);
        if (palette) room = (int64_t)c->size - (palette - c->bytes);
    }
    if (palette && room >= OPT_PALETTE_SIZE) memcpy(t->palette, palette, OPT_PALETTE_SIZE);
    // Version 1 also keeps the bytes from the palette's start as a shade table. The buffer is
    // reused if the texture is defined again.
    if (palette && c->version == 1 && room >= OPT_READER_SHADE_TABLE_SIZE) {
        if (!t->shade_table) t->shade_table = (uint8_t *)SDL_malloc(OPT_READER_SHADE_TABLE_SIZE);
        if (!t->shade_table) return fail(c, "out of memory (native shade table)");
        memcpy(t->shade_table, palette, OPT_READER_SHADE_TABLE_SIZE);
    }
    read_texture_alpha(c, t, node);
}

// A Texture or NodeReference node as a texture index; -1 for other nodes or on failure.
static int32_t resolve_texture_node(OptReaderContext *c, const NodeHeader &node)
{
    if (node.type != OPT_NODE_TEXTURE && node.type != OPT_NODE_REFERENCE) return -1;
    char name[OPT_READER_NAME_SIZE];
    // A texture node has its name in the node header, a reference node has it in its data.
    read_name(c, node.type == OPT_NODE_TEXTURE ? node.name : node.data, name);
    int32_t index = texture_lookup_or_add(c, name);
    if (index >= 0 && node.type == OPT_NODE_TEXTURE) parse_texture_data(c, index, node);
    // A failure while reading the data yields -1 although the entry was added; the entry is
    // released with the table.
    return c->failed ? -1 : index;
}

// A plain texture replaces a whole switch, so its alternatives no longer reach later face groups.
static void select_texture(TextureState *state, int32_t index)
{
    state->index = index;
    state->count = 1;
    state->list[0] = index;
}

// ---- LODs ----

static uint32_t hash_pointer(int32_t pointer) { return ((uint32_t)pointer * 2654435761u) ^ ((uint32_t)pointer >> 15); }

// True when the pointer was new (and is now in the set).
static bool visit(OptReaderContext *c, VisitedSet *set, int32_t pointer)
{
    // Keeps the table at most half full: 64 slots hold 32 pointers and the 33rd doubles them to
    // 128. Probing therefore always meets an empty slot and ends.
    if ((set->count + 1) * 2 > set->capacity) {
        uint32_t capacity = set->capacity ? set->capacity * 2 : 64;
        int32_t *slots = (int32_t *)SDL_calloc(capacity, sizeof *slots);
        if (!slots) {
            // The false that follows looks like "already visited" to the caller; the failure flag
            // is what ends the walk.
            fail(c, "out of memory (node groups)");
            return false;
        }
        // Slots depend on the capacity, so each pointer must be placed anew.
        for (uint32_t i = 0; i < set->capacity; ++i) {
            if (!set->slots[i]) continue;
            uint32_t j = hash_pointer(set->slots[i]) & (capacity - 1);
            while (slots[j]) j = (j + 1) & (capacity - 1);
            slots[j] = set->slots[i];
        }
        SDL_free(set->slots);
        set->slots = slots;
        set->capacity = capacity;
    }
    uint32_t mask = set->capacity - 1;
    for (uint32_t j = hash_pointer(pointer) & mask;; j = (j + 1) & mask) {
        if (set->slots[j] == pointer) return false;
        if (!set->slots[j]) {
            set->slots[j] = pointer;
            ++set->count;
            return true;
        }
    }
}

// Copies one face data node into a new group that takes the current texture state. A count below 1
// or a block that does not fit adds no group.
static void read_face_data(OptReaderContext *c, LodBuilder *b, const NodeHeader &node)
{
    int64_t count = node.data_count;
    // A 4-byte edge count, then 100 bytes per face: 10 faces need 1,004 bytes.
    const uint8_t *data = count >= 1 ? data_at(c, node.data, 4 + count * 100) : nullptr;
    if (!data) return;
    if (!grow(c, (void **)&b->groups, b->count, &b->capacity, 4, sizeof(OptReaderFaceGroup), "face groups")) return;
    // Counted and zeroed before its arrays are allocated, so that if one of them fails the cleanup
    // finds the group and frees null or valid pointers.
    OptReaderFaceGroup *g = &b->groups[b->count++];
    memset(g, 0, sizeof *g);
    g->texture_index = b->state.index;
    // At least 1; the list of alternatives is allocated only above that, and its slot 0 repeats
    // `texture_index`.
    g->texture_count = b->state.count > 1 ? b->state.count : 1;
    if (g->texture_count > 1) {
        g->variant_textures = (int32_t *)SDL_malloc((size_t)g->texture_count * sizeof(int32_t));
        if (!g->variant_textures) return fail(c, "out of memory (state textures)");
        memcpy(g->variant_textures, b->state.list, (size_t)g->texture_count * sizeof(int32_t));
    }
    g->edge_count = read32(data);
    g->faces = (OptReaderFace *)SDL_malloc((size_t)count * sizeof(OptReaderFace));
    if (!g->faces) return fail(c, "out of memory (faces)");
    g->face_count = (int32_t)count;
    // The file stores separate arrays, all index records, then all normals, then all texturing
    // vectors; the loop gathers the three parts for each face.
    const uint8_t *indices = data + 4, *normals = indices + count * OPT_FACE_RECORD_SIZE;
    const uint8_t *texturing = normals + count * 12;
    for (int64_t f = 0; f < count; ++f) {
        OptReaderFace *face = &g->faces[f];
        memcpy(face->vertex, indices + f * OPT_FACE_RECORD_SIZE, OPT_FACE_RECORD_SIZE);
        memcpy(face->face_normal, normals + f * 12, 12);
        memcpy(face->texturing, texturing + f * 24, 24);
    }
    b->texture_after_faces = 0;
}

// Makes the textures below a switch the alternatives for the face groups that follow. A child that
// does not resolve leaves no gap: if the second of three fails, the third takes slot 1.
static void read_switch(OptReaderContext *c, LodBuilder *b, const NodeHeader &node)
{
    TextureState next = {};
    for (int32_t i = 0; i < node.child_count && next.count < OPT_READER_MAX_SWITCH && !c->failed; ++i) {
        int32_t pointer;
        if (!child_pointer(c, node, i, &pointer)) break;
        NodeHeader child;
        if (!read_node(c, pointer, &child)) continue;
        int32_t index = resolve_texture_node(c, child);
        if (index >= 0) next.list[next.count++] = index;
    }
    // A switch without usable textures keeps the texture in force before it.
    if (next.count == 0) return;
    next.index = next.list[0];
    b->state = next;
    b->texture_after_faces = 1;
}

// Declared early because groups make the child and children functions call each other.
static void on_lod_children(OptReaderContext *c, LodBuilder *b, const NodeHeader &parent, int32_t depth);

static void on_lod_child(OptReaderContext *c, LodBuilder *b, int32_t pointer, int32_t depth)
{
    NodeHeader node;
    if (!read_node(c, pointer, &node)) return;
    switch (node.type) {
        case OPT_NODE_GROUP:
            // Depth is tested first, so a group that lies too deep is not marked and can still be
            // entered by a shorter path. The visited set walks a shared group once and breaks
            // cycles.
            if (depth < OPT_READER_MAX_LOD_DEPTH && visit(c, &b->visited, pointer))
                on_lod_children(c, b, node, depth + 1);
            break;
        case OPT_NODE_FACE_DATA:
            read_face_data(c, b, node);
            break;
        case OPT_NODE_TEXTURE:
        case OPT_NODE_REFERENCE: {
            int32_t index = resolve_texture_node(c, node);
            if (index < 0) break;
            select_texture(&b->state, index);
            b->texture_after_faces = 1;
            break;
        }
        case OPT_NODE_SWITCH:
            read_switch(c, b, node);
            break;
        default:
            break;
    }
}

// File order matters, since a texture applies to the face groups after it. A child pointer outside
// the file ends the list, while an unreadable child is merely passed over.
static void on_lod_children(OptReaderContext *c, LodBuilder *b, const NodeHeader &parent, int32_t depth)
{
    for (int32_t i = 0; i < parent.child_count && !c->failed; ++i) {
        int32_t pointer;
        if (!child_pointer(c, parent, i, &pointer)) return;
        on_lod_child(c, b, pointer, depth);
    }
}

// Also handles groups only partly filled when memory ran out, as their unset pointers are null.
static void free_face_groups(OptReaderFaceGroup *groups, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        SDL_free(groups[i].variant_textures);
        SDL_free(groups[i].faces);
    }
    SDL_free(groups);
}

// Resets the fields as well, so the mesh can take a new list or be freed later.
static void free_lods(OptReaderMesh *mesh)
{
    for (int32_t i = 0; i < mesh->lod_count; ++i)
        free_face_groups(mesh->lods[i].face_groups, mesh->lods[i].face_group_count);
    SDL_free(mesh->lods);
    mesh->lods = nullptr;
    mesh->lod_count = 0;
}

// The data holds one 4-byte distance per LOD and child i is the tree of LOD i. A LOD without a
// readable child keeps its distance and has no face groups.
static void parse_face_grouping(OptReaderContext *c, OptReaderMesh *mesh, const NodeHeader &node)
{
    int64_t count = node.data_count;
    const uint8_t *distances = count >= 1 ? data_at(c, node.data, count * 4) : nullptr;
    if (!distances) return;
    OptReaderLod *lods = (OptReaderLod *)SDL_calloc((size_t)count, sizeof *lods);
    if (!lods) return fail(c, "out of memory (lods)");
    // The old list goes only once its replacement exists; a failed allocation above leaves it with
    // the mesh.
    free_lods(mesh);
    mesh->lods = lods;
    mesh->lod_count = (int32_t)count;
    // LODs do not pass textures to each other. If texture 3 is current here and LOD 0 ends on 5,
    // LOD 1 still starts from 3 and the next mesh starts from 5.
    const TextureState start = c->state;
    TextureState lod0_end = start;
    bool lod0_walked = false;
    for (int32_t i = 0; i < mesh->lod_count && !c->failed; ++i) {
        memcpy(&lods[i].distance, distances + 4 * (int64_t)i, 4);
        int32_t pointer;
        NodeHeader lod_node;
        if (i >= node.child_count || !child_pointer(c, node, i, &pointer) || !read_node(c, pointer, &lod_node))
            continue;
        LodBuilder b = {};
        b.state = start;
        on_lod_children(c, &b, lod_node, 0);
        SDL_free(b.visited.slots);
        // A texture that comes after the last face group is normally for nobody, but if that group
        // has no texture it receives this one.
        if (b.texture_after_faces && b.count > 0 && b.state.index >= 0 && b.groups[b.count - 1].texture_index < 0) {
            OptReaderFaceGroup *last = &b.groups[b.count - 1];
            last->texture_index = b.state.index;
            if (last->variant_textures) last->variant_textures[0] = b.state.index;
        }
        // Handed over even after a failure, so that freeing the mesh also frees these groups.
        lods[i].face_groups = b.groups;
        lods[i].face_group_count = b.count;
        if (i == 0) {
            lod0_end = b.state;
            lod0_walked = true;
        }
    }
    // If LOD 0 could not be read, the texture from before this node stays current.
    if (lod0_walked) c->state = lod0_end;
}

// ---- meshes ----

// A later node of the same kind replaces the earlier list.
static void copy_list(OptReaderContext *c, const NodeHeader &node, int64_t item, void **items, int32_t *count,
                      const char *what)
{
    const uint8_t *p = node.data_count >= 1 ? data_at(c, node.data, node.data_count * item) : nullptr;
    if (!p) return;
    void *copy = SDL_malloc((size_t)(node.data_count * item));
    if (!copy) return fail(c, "out of memory (%s)", what);
    memcpy(copy, p, (size_t)(node.data_count * item));
    // Freed only after the copy succeeded, so a bad or failed later node leaves the earlier list
    // usable.
    SDL_free(*items);
    *items = copy;
    *count = node.data_count;
}

template <typename T>
static void append_record(OptReaderContext *c, const NodeHeader &node, T **items, int32_t *count, const char *what)
{
    // Each node contributes one record of the struct's size; the node's data count is not
    // consulted.
    const uint8_t *p = data_at(c, node.data, sizeof(T));
    if (!p) return;
    // A mesh holds a handful of these, so the list grows by one.
    T *grown = (T *)SDL_realloc(*items, ((size_t)*count + 1) * sizeof(T));
    if (!grown) return fail(c, "out of memory (%s)", what);
    *items = grown;
    memcpy(&grown[(*count)++], p, sizeof(T));
}

// The level starts at 0 for the root group's children. Groups met at levels 0 and 1 are entered,
// one met at level 2 is not, which also bounds the recursion when a group contains itself.
static void on_mesh_children(OptReaderContext *c, OptReaderMesh *mesh, const NodeHeader &parent, int32_t level);

static void on_mesh_descendant(OptReaderContext *c, OptReaderMesh *mesh, const NodeHeader &node, int32_t level)
{
    const OptNodeStride *stride = OptFormat_NodeStride(node.type);
    switch (node.type) {
        case OPT_NODE_GROUP:
            // The mesh root's groups and the groups inside those; deeper ones are not part of it.
            if (level < 2) on_mesh_children(c, mesh, node, level + 1);
            break;
        case OPT_NODE_MESH_VERTICES:
            copy_list(c, node, stride->per_item, (void **)&mesh->vertices, &mesh->vertex_count, "vertices");
            break;
        case OPT_NODE_VERTEX_NORMALS:
            copy_list(c, node, stride->per_item, (void **)&mesh->normals, &mesh->normal_count, "normals");
            break;
        case OPT_NODE_TEXTURE_COORDINATES:
            copy_list(c, node, stride->per_item, (void **)&mesh->uvs, &mesh->uv_count, "uvs");
            break;
        case OPT_NODE_FACE_GROUPING:
            parse_face_grouping(c, mesh, node);
            break;
        case OPT_NODE_HARDPOINT:
            append_record(c, node, &mesh->hardpoints, &mesh->hardpoint_count, "hardpoints");
            break;
        case OPT_NODE_ENGINE_GLOW:
            append_record(c, node, &mesh->engine_glows, &mesh->engine_glow_count, "engine glows");
            break;
        case OPT_NODE_ROTATION_SCALE:
            if (const uint8_t *p = data_at(c, node.data, stride->fixed)) {
                memcpy(&mesh->rotation, p, sizeof mesh->rotation);
                // Tells a missing record from one that is all zeros. If the node occurs again, the
                // later record replaces this one.
                mesh->has_rotation = 1;
            }
            break;
        case OPT_NODE_MESH_DESCRIPTOR:
            if (const uint8_t *p = data_at(c, node.data, stride->fixed)) {
                memcpy(&mesh->descriptor, p, sizeof mesh->descriptor);
                mesh->has_descriptor = 1;
            }
            break;
        default:
            break;
    }
}

static void on_mesh_children(OptReaderContext *c, OptReaderMesh *mesh, const NodeHeader &parent, int32_t level)
{
    for (int32_t i = 0; i < parent.child_count && !c->failed; ++i) {
        int32_t pointer;
        if (!child_pointer(c, parent, i, &pointer)) return;
        NodeHeader node;
        if (read_node(c, pointer, &node)) on_mesh_descendant(c, mesh, node, level);
    }
}

static_assert(sizeof(OptHardpoint) == 16 && sizeof(OptEngineGlow) == 72, "appended records as in the file");

// ---- the model ----

static void free_mesh(OptReaderMesh *mesh)
{
    // Frees what the mesh owns but not the struct, which is an element of the model's mesh array.
    SDL_free(mesh->vertices);
    SDL_free(mesh->normals);
    SDL_free(mesh->uvs);
    SDL_free(mesh->hardpoints);
    SDL_free(mesh->engine_glows);
    free_lods(mesh);
}

static void free_textures(OptReaderTexture *textures, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        SDL_free(textures[i].pixels);
        SDL_free(textures[i].alpha);
        SDL_free(textures[i].shade_table);
    }
    SDL_free(textures);
}

// Planes shorter than width x height count as absent, and the mip chain stays inside the pixels.
static void settle_texture(OptReaderTexture *t)
{
    // A width or height of zero or less gives area 0, which drops both planes below.
    int64_t area = t->width > 0 && t->height > 0 ? (int64_t)t->width * t->height : 0;
    if (t->pixels && (area == 0 || t->pixel_byte_count < area)) {
        SDL_free(t->pixels);
        t->pixels = nullptr;
        t->pixel_byte_count = 0;
    }
    if (t->alpha && (area == 0 || t->alpha_byte_count < area)) {
        SDL_free(t->alpha);
        t->alpha = nullptr;
        t->alpha_byte_count = 0;
    }
    int32_t levels = 1;
    // Recounts the levels against the pixels really held. With 16 x 8 and 160 bytes, 128 + 32 fits
    // but the next 8 would make 168, so a claimed three levels become two. Without pixels the
    // count is 1.
    if (t->pixels) {
        int64_t total = area, w = t->width, h = t->height;
        while (levels < t->mip_count && !(w == 1 && h == 1)) {
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
            if (total + w * h > t->pixel_byte_count) break;
            total += w * h;
            ++levels;
        }
    }
    t->mip_count = levels;
}

static bool parse_header(OptReaderContext *c, int64_t *out_header_size)
{
    // 18 bytes is the least that holds an 8-byte header and the payload up to the end of the root
    // count, which is read without a further check.
    if (c->size <= 17) {
        fail(c, "file too small (%zu bytes)", c->size);
        return false;
    }
    int32_t first = read32(c->bytes);
    int64_t header_size, expected;
    // A first value below 1 is the negated version and the size follows it; otherwise it is the
    // size itself and the version is 0. So -5 then 1000 means version 5 in a file of 1,008 bytes,
    // while a leading 1000 means 1,004 bytes.
    if (first < 1) {
        // Negated as unsigned because the lowest 32-bit value has no positive counterpart.
        c->version = (int32_t)(0u - (uint32_t)first);
        header_size = 8;
        expected = (int64_t)read32(c->bytes + 4) + 8;
    } else {
        c->version = 0;
        header_size = 4;
        expected = (int64_t)first + 4;
    }
    if (expected != (int64_t)c->size) {
        fail(c, "size mismatch: file=%zu header_expects=%zu", c->size, (size_t)(expected < 0 ? 0 : expected));
        return false;
    }
    *out_header_size = header_size;
    return true;
}

// Returns a model to be released with opt_free, or null with the reason in `message` when one is
// given.
OptReaderModel *opt_load_memory(const void *bytes, size_t size, char *message)
{
    if (message) message[0] = 0;
    OptReaderContext c = {};
    c.bytes = (const uint8_t *)bytes;
    // Null bytes count as an empty file and fail in the header check.
    c.size = bytes ? size : 0;
    c.message = message;
    c.state.index = -1;
    c.state.count = 1;
    c.state.list[0] = -1;
    int64_t header_size;
    if (!parse_header(&c, &header_size)) return nullptr;
    c.global = read32(c.bytes + header_size);
    // With a first payload value of 10,000 and an 8-byte header the base is 9,992, so the pointer
    // 10,100 means file position 108.
    c.base = c.global - header_size;
    int32_t root_count = read32(c.bytes + header_size + 6);
    // The smallest accepted file with an 8-byte header ends before this field; it then counts as
    // having no roots and loads as an empty model.
    int32_t roots = header_size + 14 <= (int64_t)size ? read32(c.bytes + header_size + 10) : 0;
    OptReaderMesh *meshes = nullptr;
    int32_t mesh_count = 0;
    const uint8_t *root_table = roots ? at(&c, roots, 0) : nullptr;
    if (root_count >= 1 && root_table) {
        // Only the root entries inside the file can name a mesh.
        int64_t listed = (int64_t)(size - (size_t)(root_table - c.bytes)) / 4;
        // The stored count is capped by the room left in the file, which also limits the
        // allocation: 1,000 roots with 40 bytes remaining become 10.
        if (listed > root_count) listed = root_count;
        meshes = listed ? (OptReaderMesh *)SDL_calloc((size_t)listed, sizeof *meshes) : nullptr;
        if (listed && !meshes) fail(&c, "out of memory (meshes)");
        for (int64_t i = 0; i < listed && !c.failed; ++i) {
            NodeHeader node;
            if (!read_node(&c, read32(root_table + 4 * i), &node)) continue;
            if (node.type == OPT_NODE_TEXTURE) {
                int32_t index = resolve_texture_node(&c, node);
                if (index >= 0) select_texture(&c.state, index);
            } else if (node.type == OPT_NODE_GROUP) {
                // Counted before the walk, so a mesh left half read by a failure is among those
                // freed below.
                on_mesh_children(&c, &meshes[mesh_count++], node, 0);
            }
        }
    }
    OptReaderModel *model = c.failed ? nullptr : (OptReaderModel *)SDL_calloc(1, sizeof *model);
    if (!model) {
        if (!c.failed) fail(&c, "out of memory (file)");
        for (int32_t i = 0; i < mesh_count; ++i) free_mesh(&meshes[i]);
        SDL_free(meshes);
        free_textures(c.textures, c.texture_count);
        return nullptr;
    }
    // Has to wait for the end of the walk, because a later texture node can still fill an entry or
    // change its size.
    for (int32_t i = 0; i < c.texture_count; ++i) settle_texture(&c.textures[i]);
    model->version = c.version;
    model->mesh_count = mesh_count;
    model->meshes = meshes;
    model->texture_count = c.texture_count;
    // From here the model owns the mesh and texture arrays; the context is simply abandoned.
    model->textures = c.textures;
    return model;
}

OptReaderModel *opt_load_file(const char *path, char *message)
{
    if (message) message[0] = 0;
    FILE *file = Kelvo_OpenHostFile(path, "rb", nullptr, 0);
    if (!file) {
        if (message)
            snprintf(message, OPT_READER_MESSAGE_SIZE, "cannot open '%s': %s", path ? path : "", strerror(errno));
        return nullptr;
    }
    long size = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    // A failed seek or size query is reported the same way as an empty file.
    if (size < 1 || fseek(file, 0, SEEK_SET) != 0) {
        fclose(file);
        if (message) snprintf(message, OPT_READER_MESSAGE_SIZE, "empty file '%s'", path);
        return nullptr;
    }
    uint8_t *bytes = (uint8_t *)SDL_malloc((size_t)size);
    if (!bytes) {
        fclose(file);
        if (message) snprintf(message, OPT_READER_MESSAGE_SIZE, "out of memory");
        return nullptr;
    }
    size_t got = fread(bytes, 1, (size_t)size, file);
    fclose(file);
    if (got != (size_t)size) {
        SDL_free(bytes);
        if (message) snprintf(message, OPT_READER_MESSAGE_SIZE, "short read on '%s'", path);
        return nullptr;
    }
    OptReaderModel *model = opt_load_memory(bytes, (size_t)size, message);
    // The model holds copies, so the file's bytes can go whether or not the parse succeeded.
    SDL_free(bytes);
    return model;
}

// Accepts null. Contents are released before the arrays that hold them, and the model itself last.
void opt_free(OptReaderModel *model)
{
    if (!model) return;
    for (int32_t i = 0; i < model->mesh_count; ++i) free_mesh(&model->meshes[i]);
    SDL_free(model->meshes);
    free_textures(model->textures, model->texture_count);
    SDL_free(model);
}

// ---- helpers ----

const char *opt_node_type_name(int32_t type)
{
    if (type == OPT_NODE_NULL) return "Null";
    // The hardware texture reference exists only in the classic loader's memory, never in a file.
    if (type < 0 || type > OPT_NODE_ENGINE_GLOW || type == OPT_NODE_HARDWARE_TEXTURE_REF) return "?";
    // Types within the range but without a name in the table also give "?".
    return k_optNodeTypeNames[type] ? k_optNodeTypeNames[type] : "?";
}

const char *opt_mesh_type_name(int32_t type) { return type >= 0 && type < 32 ? k_optMeshTypeNames[type] : "?"; }

const char *opt_hardpoint_type_name(int32_t type)
{
    return type >= 0 && type < 16 ? k_optHardpointTypeNames[type] : "?";
}

bool opt_mesh_type_is_rotary(int32_t type) { return type == 4 || (type >= 20 && type <= 25); }

// Each component may be off by 64 either way: for 32,767 a value of 32,703 still passes and 32,702
// does not.
static bool near_axis(const float *axis, float x, float y, float z)
{
    auto near = [](float a, float b) { return a >= b - 64.0f && a <= b + 64.0f; };
    return near(axis[0], x) && near(axis[1], y) && near(axis[2], z);
}

bool opt_rotation_scale_is_identity(const OptRotationScale *frame)
{
    if (!frame) return false;
    // The record is packed and may sit anywhere; its floats are read from an aligned copy.
    struct {
        float pivot[3], rotation_axis[3], direction_axis[3], up_axis[3];
    } copy, *r = &copy;
    static_assert(sizeof copy == sizeof *frame, "rotation record");
    memcpy(&copy, frame, sizeof copy);
    const float k = 32767.0f;
    // The direction must point along +y, with the rotation axis and up axis on z and x, either
    // both positive or both negative. The pivot plays no part, and a null frame is not an
    // identity.
    if (!near_axis(r->direction_axis, 0, k, 0)) return false;
    return (near_axis(r->rotation_axis, 0, 0, k) && near_axis(r->up_axis, k, 0, 0)) ||
           (near_axis(r->rotation_axis, 0, 0, -k) && near_axis(r->up_axis, -k, 0, 0));
}

// Sums the sizes of the levels before the wanted one: for 64 x 32, level 2 starts at 2,048 + 512 =
// 2,560 and measures 16 x 8. A level outside the chain gives offset 0 with the full size, so
// callers have to check the range.
size_t opt_texture_mip_offset(const OptReaderTexture *t, int32_t level, int32_t *out_width, int32_t *out_height)
{
    int32_t w = t ? t->width : 0, h = t ? t->height : 0;
    size_t offset = 0;
    if (t && level >= 0 && level < t->mip_count) {
        for (int32_t i = 0; i < level; ++i) {
            offset += (size_t)(w > 0 ? w : 0) * (size_t)(h > 0 ? h : 0);
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }
    if (out_width) *out_width = w;
    if (out_height) *out_height = h;
    return offset;
}

int32_t opt_face_group_texture(const OptReaderFaceGroup *g, int32_t slot)
{
    // Slot 0, or any slot of a group without alternatives, gives the group's own texture. On a
    // switched group a slot outside the list gives -1.
    if (!g) return -1;
    if (slot != 0 && g->texture_count > 1 && g->variant_textures)
        return slot >= 0 && slot < g->texture_count ? g->variant_textures[slot] : -1;
    return g->texture_index;
}

// The palette row taken as normal brightness: 15 before version 5 or without a model, 8 from
// version 5 on. The emissive test uses the same rows as its bright ones.
int32_t opt_palette_base_shade(const OptReaderModel *model) { return !model || model->version < 5 ? 15 : 8; }

// Red and blue come out as 0 to 31 but green as 0 to 63, so callers halve or rescale green before
// comparing channels: 0xFFE0 gives 31, 63, 0.
static void split565(uint16_t c, int32_t *r5, int32_t *g6, int32_t *b5)
{
    *r5 = c >> 11;
    *g6 = (c >> 5) & 63;
    *b5 = c & 31;
}

// True for a colour that hardly changes from row 0 through row 6, so the palette must hold at
// least seven rows of 256 entries.
bool opt_palette_classic_lit(const uint16_t *palette, int32_t index)
{
    if (!palette || index < 0 || index > 255) return false;
    int32_t r, g, b;
    split565(palette[index], &r, &g, &b);
    g >>= 1;
    // Leaves out near-black, which would match in every row: 3, 3, 3 sums to 27 and is rejected,
    // 4, 4, 4 sums to 48 and goes on.
    if (b * b + g * g + r * r <= 31) return false;
    for (int32_t row = 1; row <= 6; ++row) {
        int32_t r2, g2, b2;
        split565(palette[row * 256 + index], &r2, &g2, &b2);
        g2 >>= 1;
        int32_t d = (b - b2) * (b - b2) + (g - g2) * (g - g2) + (r - r2) * (r - r2);
        // A squared distance of 16 allows four steps in one channel, or less when several differ.
        if (d > 16) return false;
    }
    return true;
}

// An index counts as emissive when its colour is about the same in a bright and a darker row, that
// is, when shading does not dim it. The rows depend on the version, and a null model is read as an
// older one.
bool opt_palette_index_emissive(const OptReaderModel *model, const uint16_t *palette, int32_t index, int32_t tolerance)
{
    if (!palette || index < 0 || index > 255) return false;
    bool newer = model && model->version >= 5;
    int32_t bright = newer ? 8 : 15, dark = newer ? 4 : 8;
    int32_t r, g, b, r2, g2, b2;
    split565(palette[bright * 256 + index], &r, &g, &b);
    // Dark colours differ little between rows anyway, so they are ruled out first; the green limit
    // is double because green has twice the steps.
    if (r <= 8 && b <= 8 && g <= 16) return false;
    split565(palette[dark * 256 + index], &r2, &g2, &b2);
    // The tolerance counts raw channel steps, and since green is not halved here the same number
    // is stricter for it.
    return abs(r - r2) <= tolerance && abs(g - g2) <= tolerance && abs(b - b2) <= tolerance;
}

// Widens a palette entry to 8 bits per channel. A null palette or a row or index out of range
// gives black, and outputs that are not wanted may be null.
void opt_palette_rgb(const uint16_t *palette, int32_t row, int32_t index, uint8_t *out_r, uint8_t *out_g,
                     uint8_t *out_b)
{
    uint16_t c = palette && row >= 0 && row < OPT_READER_PALETTE_ROWS && index >= 0 && index < 256
                     ? palette[row * 256 + index]
                     : 0;
    int32_t r, g, b;
    split565(c, &r, &g, &b);
    // Adding half the divisor rounds to nearest: 16 becomes 4,095 / 31 = 132, and the full value
    // 31 becomes exactly 255.
    if (out_r) *out_r = (uint8_t)((r * 255 + 15) / 31);
    if (out_g) *out_g = (uint8_t)((g * 255 + 31) / 63);
    if (out_b) *out_b = (uint8_t)((b * 255 + 15) / 31);
}
