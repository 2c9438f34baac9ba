/*
 * Reads sprite frame tables from YAML into parallel per-frame arrays, writes them back and looks
 * frames up by id. There are two readers: a lenient one over libyaml for host files, which turns
 * unreadable values into defaults, and a strict one over config nodes for the VFS, which rejects
 * the whole atlas for one bad rectangle or page. Both allocate every array, fill it frame by frame
 * and finally drop the optional arrays that carry nothing. After a load, ids, pages and the
 * classic sizes may therefore be null and have to be tested before use.
 */
#include "assets/sprite_atlas.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_filesystem.h>
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <yaml.h>

#include "platform/config_file.h"
#include "platform/host_file.h"
#include "platform/log.h"
#include "platform/numeric.h"

namespace {

const char *const kChannel = "kelvo.scene";

// Callers pass a count from 1 to INT32_MAX / 16. On failure some arrays may already be allocated
// while frameCount is still unset, so the caller has to run Kelvo_SpriteAtlasFree.
bool AllocFrames(KelvoSpriteAtlas *atlas, int32_t count)
{
    size_t n = (size_t)count;
    atlas->rects = (float *)calloc(n * 4, sizeof(float));
    atlas->originX = (int16_t *)calloc(n, sizeof(int16_t));
    atlas->originY = (int16_t *)calloc(n, sizeof(int16_t));
    atlas->ids = (int32_t *)malloc(n * sizeof(int32_t));
    atlas->pages = (int16_t *)calloc(n, sizeof(int16_t));
    atlas->classicW = (int16_t *)calloc(n, sizeof(int16_t));
    atlas->classicH = (int16_t *)calloc(n, sizeof(int16_t));
    if (!atlas->rects || !atlas->originX || !atlas->originY || !atlas->ids || !atlas->pages || !atlas->classicW ||
        !atlas->classicH)
        return false;
    // 0 is a valid id, so "no id" needs -1 rather than the zero calloc would give.
    for (int32_t i = 0; i < count; ++i) atlas->ids[i] = -1;
    atlas->frameCount = count;
    return true;
}

// The arrays no frame uses are dropped, so a reader can tell "none" from "all zero".
void DropUnusedArrays(KelvoSpriteAtlas *atlas, int classic_threshold)
{
    // An id of 0 or more keeps the id array, and one classic width at the threshold keeps both
    // classic arrays; the heights are not consulted.
    bool any_id = false, any_classic = false;
    int32_t largest_page = 0;
    for (int32_t i = 0; i < atlas->frameCount; ++i) {
        if (atlas->ids[i] >= 0) any_id = true;
        if (atlas->pages[i] > largest_page) largest_page = atlas->pages[i];
        if (atlas->classicW[i] >= classic_threshold) any_classic = true;
    }
    if (!any_id) {
        free(atlas->ids);
        atlas->ids = nullptr;
    }
    // Pages 0, 0 and 2 give a count of 3 and keep the array. With every frame on page 0 the count
    // is 1 and the array goes, so a null pages array means page 0 throughout.
    atlas->pageCount = largest_page + 1;
    if (atlas->pageCount == 1) {
        free(atlas->pages);
        atlas->pages = nullptr;
    }
    if (!any_classic) {
        free(atlas->classicW);
        free(atlas->classicH);
        atlas->classicW = atlas->classicH = nullptr;
    }
}

// The text belongs to the YAML document and dies with it. Null stands for a missing node as well
// as for a mapping or sequence.
const char *Scalar(yaml_node_t *node)
{
    return node && node->type == YAML_SCALAR_NODE ? (const char *)node->data.scalar.value : nullptr;
}

// atoi stops at the first character that is no digit: "12px" and "12.9" read as 12, "wide" as 0.
int ScalarInt(yaml_node_t *node)
{
    const char *text = Scalar(node);
    return text ? atoi(text) : 0;
}

// Fractions stay; text that is no number, or no finite one, reads as 0.
float ScalarFloat(yaml_node_t *node)
{
    const char *text = Scalar(node);
    double value = 0.0;
    // The length is read only after the text is known to exist, which also proves the node is not
    // null. The 3.0e38 limit lies just under the largest float, so the cast below cannot overflow
    // to infinity.
    if (!text || !Kelvo_ParseAsciiDouble(text, node->data.scalar.length, &value) || !isfinite(value) ||
        fabs(value) > 3.0e38)
        return 0.0f;
    return (float)value;
}

// Unknown keys are ignored, a repeated key keeps its last value, and an absent one leaves the
// field as it was.
void ReadAtlasMapping(yaml_document_t *doc, yaml_node_t *map, KelvoSpriteAtlas *atlas)
{
    for (yaml_node_pair_t *pair = map->data.mapping.pairs.start; pair < map->data.mapping.pairs.top; ++pair) {
        const char *key = Scalar(yaml_document_get_node(doc, pair->key));
        yaml_node_t *value = yaml_document_get_node(doc, pair->value);
        if (!key) continue;
        if (!strcmp(key, "w"))
            atlas->width = ScalarInt(value);
        else if (!strcmp(key, "h"))
            atlas->height = ScalarInt(value);
        else if (!strcmp(key, "classic_w"))
            atlas->classicWidth = ScalarInt(value);
        else if (!strcmp(key, "classic_h"))
            atlas->classicHeight = ScalarInt(value);
    }
}

// Keys the mapping lacks keep the defaults from AllocFrames: zeros, and -1 for the id. The index
// has to lie below the allocated frame count.
void ReadFrame(yaml_document_t *doc, yaml_node_t *map, KelvoSpriteAtlas *atlas, int32_t i)
{
    for (yaml_node_pair_t *pair = map->data.mapping.pairs.start; pair < map->data.mapping.pairs.top; ++pair) {
        const char *key = Scalar(yaml_document_get_node(doc, pair->key));
        yaml_node_t *value = yaml_document_get_node(doc, pair->value);
        if (!key) continue;
        static const char *const kRect[4] = {"x", "y", "w", "h"};
        bool done = false;
        for (int c = 0; c < 4 && !done; ++c) {
            if (!strcmp(key, kRect[c])) {
                // Each frame owns four consecutive floats in the order of kRect: "w" of frame 2
                // lands in rects[10].
                atlas->rects[i * 4 + c] = ScalarFloat(value);
                done = true;
            }
        }
        if (done) continue;
        if (!strcmp(key, "origin_x"))
            atlas->originX[i] = (int16_t)ScalarInt(value);
        else if (!strcmp(key, "origin_y"))
            atlas->originY[i] = (int16_t)ScalarInt(value);
        else if (!strcmp(key, "page"))
            atlas->pages[i] = (int16_t)ScalarInt(value);
        else if (!strcmp(key, "classic_w"))
            atlas->classicW[i] = (int16_t)ScalarInt(value);
        else if (!strcmp(key, "classic_h"))
            atlas->classicH[i] = (int16_t)ScalarInt(value);
        else if (!strcmp(key, "id"))
            atlas->ids[i] = (int32_t)ScalarInt(value);
    }
}

// False after logging the reason.
bool ReadDocument(yaml_document_t *doc, const char *path, KelvoSpriteAtlas *atlas)
{
    yaml_node_t *root = yaml_document_get_root_node(doc);
    if (!root || root->type != YAML_MAPPING_NODE) {
        Kelvo_LogError(kChannel, "[atlas] %s: top-level node is not a mapping", path);
        return false;
    }
    // "atlas" and "frames" may come in either order, because allocating the frames preserves the
    // header fields already read.
    for (yaml_node_pair_t *pair = root->data.mapping.pairs.start; pair < root->data.mapping.pairs.top; ++pair) {
        const char *key = Scalar(yaml_document_get_node(doc, pair->key));
        yaml_node_t *value = yaml_document_get_node(doc, pair->value);
        if (!key || !value) continue;
        if (!strcmp(key, "atlas") && value->type == YAML_MAPPING_NODE) {
            ReadAtlasMapping(doc, value, atlas);
        } else if (!strcmp(key, "frames") && value->type == YAML_SEQUENCE_NODE) {
            ptrdiff_t items = value->data.sequence.items.top - value->data.sequence.items.start;
            // An empty sequence allocates nothing; if no other one follows, the frameCount test
            // below rejects the document.
            if (items <= 0) continue;
            // A repeated "frames" key: the last one holds.
            KelvoSpriteAtlas kept = *atlas;
            // The copy carries only the header over. Its array pointers are cleared because the
            // free below releases those arrays, and copying them back would leave dangling
            // pointers that a later free would release again.
            kept.rects = nullptr;
            kept.originX = kept.originY = kept.pages = kept.classicW = kept.classicH = nullptr;
            kept.ids = nullptr;
            kept.frameCount = 0;
            Kelvo_SpriteAtlasFree(atlas);
            *atlas = kept;
            // A rectangle takes 16 bytes, so this limit keeps the largest array below 2 GB and the
            // count well inside int32_t.
            if (items > INT32_MAX / 16 || !AllocFrames(atlas, (int32_t)items)) {
                Kelvo_LogError(kChannel, "[atlas] %s: out of memory (%d frames)", path,
                               items > INT32_MAX ? INT32_MAX : (int)items);
                return false;
            }
            for (int32_t i = 0; i < (int32_t)items; ++i) {
                yaml_node_t *item = yaml_document_get_node(doc, value->data.sequence.items.start[i]);
                // An item that is no mapping still occupies its slot with default values, so frame
                // indices stay equal to positions in the file.
                if (item && item->type == YAML_MAPPING_NODE) ReadFrame(doc, item, atlas, i);
            }
        }
    }
    if (atlas->frameCount == 0) {
        Kelvo_LogError(kChannel, "[atlas] %s: no `frames:` sequence found", path);
        return false;
    }
    // Runs last because ReadFrame writes into every array without testing for null.
    DropUnusedArrays(atlas, 1);
    return true;
}

// A 32-bit integer node, else the fallback.
int64_t IntOr(const KelvoConfigNode *node, int64_t fallback)
{
    if (KelvoConfigNode_Type(node) != KELVO_CONFIG_INT) return fallback;
    int64_t v = KelvoConfigNode_Int(node, fallback);
    return v < INT32_MIN || v > INT32_MAX ? fallback : v;
}

// A 16-bit field of the strict reader: what does not fit is treated as absent.
int16_t Int16Or0(const KelvoConfigNode *node)
{
    // Two ranges apply in turn: 40000 passes the 32-bit test in IntOr but not this one and becomes
    // 0, rather than wrapping to a negative number.
    int64_t v = IntOr(node, 0);
    return v < INT16_MIN || v > INT16_MAX ? (int16_t)0 : (int16_t)v;
}

// Both bounds are inclusive. The output is written only on success, so a caller's initial value
// survives a failure.
bool StrictInt(const KelvoConfigNode *node, int64_t low, int64_t high, int64_t *out)
{
    if (KelvoConfigNode_Type(node) != KELVO_CONFIG_INT) return false;
    int64_t v = KelvoConfigNode_Int(node, 0);
    if (v < low || v > high) return false;
    *out = v;
    return true;
}

// Emits one flow mapping per frame, with keys both loaders understand. Optional columns appear
// only when their arrays exist; pageCount is not written, since loading derives it from the
// frames.
bool WriteAll(FILE *f, const KelvoSpriteAtlas *atlas)
{
    auto round_rect = [](float v) -> int {
        // Written as a negated comparison so that NaN gives 0 too, along with zero and negative
        // values.
        if (!(v > 0.0f)) return 0;
        double r = floor((double)v + 0.5);
        // Halves round up, 10.5 to 11, and the clamp comes before the cast because converting an
        // out-of-range double to int is undefined.
        return r >= (double)INT_MAX ? INT_MAX : (int)r;
    };
    if (fprintf(f, "atlas:\n  w: %d\n  h: %d\n", atlas->width, atlas->height) < 0) return false;
    if (atlas->classicWidth > 0 && atlas->classicHeight > 0 &&
        fprintf(f, "  classic_w: %d\n  classic_h: %d\n", atlas->classicWidth, atlas->classicHeight) < 0)
        return false;
    if (fprintf(f, "frames:\n") < 0) return false;
    bool classic = atlas->classicW && atlas->classicH;
    for (int32_t i = 0; i < atlas->frameCount; ++i) {
        // The longest prefix, an 11-character id plus a 6-character page, takes 31 characters, and
        // the longest suffix 38, so neither buffer truncates.
        char lead[64] = "";
        char trail[64] = "";
        size_t used = 0;
        if (atlas->ids) used += (size_t)snprintf(lead, sizeof lead, "id: %d, ", (int)atlas->ids[i]);
        if (atlas->pages) snprintf(lead + used, sizeof lead - used, "page: %d, ", (int)atlas->pages[i]);
        if (classic)
            snprintf(trail, sizeof trail, ", classic_w: %d, classic_h: %d", (int)atlas->classicW[i],
                     (int)atlas->classicH[i]);
        const float *r = atlas->rects + (size_t)i * 4;
        if (fprintf(f, "  - { %sx: %d, y: %d, w: %d, h: %d, origin_x: %d, origin_y: %d%s }\n", lead, round_rect(r[0]),
                    round_rect(r[1]), round_rect(r[2]), round_rect(r[3]), (int)atlas->originX[i],
                    (int)atlas->originY[i], trail) < 0)
            return false;
    }
    return !ferror(f);
}

}  // namespace

// Existing arrays are not freed, so the caller has to free a loaded atlas before reusing it. Any
// failure leaves the atlas zeroed.
bool Kelvo_SpriteAtlasLoad(KelvoSpriteAtlas *atlas, const char *path)
{
    if (!atlas) return false;
    memset(atlas, 0, sizeof *atlas);
    if (!path) return false;
    char reason[1200];
    FILE *f = Kelvo_OpenHostFile(path, "rb", reason, sizeof reason);
    if (!f) {
        Kelvo_LogError(kChannel, "[atlas] cannot open %s", reason);
        return false;
    }
    yaml_parser_t parser;
    if (!yaml_parser_initialize(&parser)) {
        fclose(f);
        Kelvo_LogError(kChannel, "[atlas] %s: out of memory (%d frames)", path, 0);
        return false;
    }
    // The parser reads from the open file during the load, so the file is closed only after the
    // parser is deleted.
    yaml_parser_set_input_file(&parser, f);
    yaml_document_t doc;
    bool ok = false;
    if (!yaml_parser_load(&parser, &doc)) {
        // libyaml counts lines and columns from 0, hence the added 1.
        Kelvo_LogError(kChannel, "[atlas] %s: parse error at line %lu col %lu: %s", path,
                       (unsigned long)parser.problem_mark.line + 1, (unsigned long)parser.problem_mark.column + 1,
                       parser.problem ? parser.problem : "(no detail)");
    } else {
        ok = ReadDocument(&doc, path, atlas);
        yaml_document_delete(&doc);
    }
    yaml_parser_delete(&parser);
    fclose(f);
    // A document can fail after its frames were allocated, so the arrays are released here.
    if (!ok) Kelvo_SpriteAtlasFree(atlas);
    return ok;
}

// Rectangles, pages and the atlas size have to be integers in range, or nothing is loaded.
// Origins, classic sizes and ids are optional and fall back to defaults. As with the host loader,
// arrays already held are not freed.
bool Kelvo_SpriteAtlasLoadVfs(KelvoSpriteAtlas *atlas, KelvoVfs *vfs, int root, const char *path)
{
    if (!atlas) return false;
    memset(atlas, 0, sizeof *atlas);
    if (!vfs || !path) return false;
    KelvoConfigFile *doc = nullptr;
    KelvoConfigError error = {};
    if (!KelvoConfigFile_LoadYamlEx(vfs, root, path, &doc, &error)) {
        Kelvo_LogError(kChannel, "[atlas] %s:%d: %s", path, (int)error.line, error.message);
        return false;
    }
    const KelvoConfigNode *top = KelvoConfigFile_Root(doc);
    const KelvoConfigNode *head = KelvoConfigNode_MapGet(top, "atlas");
    const KelvoConfigNode *frames = KelvoConfigNode_MapGet(top, "frames");
    int64_t width = 0, height = 0;
    uint64_t count = KelvoConfigNode_SequenceCount(frames);
    if (KelvoConfigNode_Type(top) != KELVO_CONFIG_MAP || KelvoConfigNode_Type(head) != KELVO_CONFIG_MAP ||
        KelvoConfigNode_Type(frames) != KELVO_CONFIG_SEQUENCE || count < 1 || count > INT32_MAX / 16 ||
        !StrictInt(KelvoConfigNode_MapGet(head, "w"), 1, INT32_MAX, &width) ||
        !StrictInt(KelvoConfigNode_MapGet(head, "h"), 1, INT32_MAX, &height)) {
        Kelvo_LogError(kChannel, "[atlas] %s: invalid atlas document", path);
        KelvoConfigFile_Destroy(doc);
        return false;
    }
    if (!AllocFrames(atlas, (int32_t)count)) {
        Kelvo_LogError(kChannel, "[atlas] %s: out of memory (%d frames)", path, (int)count);
        Kelvo_SpriteAtlasFree(atlas);
        KelvoConfigFile_Destroy(doc);
        return false;
    }
    atlas->width = (int32_t)width;
    atlas->height = (int32_t)height;
    atlas->classicWidth = (int32_t)IntOr(KelvoConfigNode_MapGet(head, "classic_w"), 0);
    atlas->classicHeight = (int32_t)IntOr(KelvoConfigNode_MapGet(head, "classic_h"), 0);
    for (uint64_t i = 0; i < count; ++i) {
        const KelvoConfigNode *frame = KelvoConfigNode_SequenceGet(frames, i);
        int64_t x = 0, y = 0, w = 0, h = 0, page = 0;
        const KelvoConfigNode *page_node = KelvoConfigNode_MapGet(frame, "page");
        // The sums are 64-bit, so two large int32_t values cannot wrap past the test. In an atlas
        // 256 wide, x 200 with w 56 just fits and w 57 is refused. A missing page stays 0, but one
        // that is present and invalid rejects the frame.
        bool ok = KelvoConfigNode_Type(frame) == KELVO_CONFIG_MAP &&
                  StrictInt(KelvoConfigNode_MapGet(frame, "x"), 0, INT32_MAX, &x) &&
                  StrictInt(KelvoConfigNode_MapGet(frame, "y"), 0, INT32_MAX, &y) &&
                  StrictInt(KelvoConfigNode_MapGet(frame, "w"), 1, INT32_MAX, &w) &&
                  StrictInt(KelvoConfigNode_MapGet(frame, "h"), 1, INT32_MAX, &h) &&
                  (!page_node || StrictInt(page_node, 0, INT16_MAX, &page)) && x + w <= width && y + h <= height;
        if (!ok) {
            Kelvo_LogError(kChannel, "[atlas] %s: invalid frame %zu", path, (size_t)i);
            Kelvo_SpriteAtlasFree(atlas);
            KelvoConfigFile_Destroy(doc);
            return false;
        }
        float *r = atlas->rects + i * 4;
        r[0] = (float)x;
        r[1] = (float)y;
        r[2] = (float)w;
        r[3] = (float)h;
        atlas->pages[i] = (int16_t)page;
        atlas->originX[i] = Int16Or0(KelvoConfigNode_MapGet(frame, "origin_x"));
        atlas->originY[i] = Int16Or0(KelvoConfigNode_MapGet(frame, "origin_y"));
        atlas->classicW[i] = Int16Or0(KelvoConfigNode_MapGet(frame, "classic_w"));
        atlas->classicH[i] = Int16Or0(KelvoConfigNode_MapGet(frame, "classic_h"));
        atlas->ids[i] = (int32_t)IntOr(KelvoConfigNode_MapGet(frame, "id"), -1);
    }
    // The atlas holds copied numbers only, so the document can go before the arrays are trimmed.
    KelvoConfigFile_Destroy(doc);
    DropUnusedArrays(atlas, 1);
    return true;
}

// Writes to a neighbouring ".tmp" file and renames it over the target only after a complete write
// and close, so a failed write leaves an existing atlas file as it was.
bool Kelvo_SpriteAtlasSave(const KelvoSpriteAtlas *atlas, const char *path, char *message, size_t message_size)
{
    char scratch[8];
    if (!message || message_size == 0) {
        // With a scratch buffer in place, the error paths below can format their message without
        // testing for null.
        message = scratch;
        message_size = sizeof scratch;
    }
    message[0] = 0;
    if (!atlas || !path || !path[0] || atlas->frameCount < 0 ||
        (atlas->frameCount > 0 && (!atlas->rects || !atlas->originX || !atlas->originY))) {
        snprintf(message, message_size, "invalid args");
        return false;
    }
    char tmp[1100];
    int n = snprintf(tmp, sizeof tmp, "%s.tmp", path);
    // snprintf returns the full length it wanted, so a result of 1100 or more means the name was
    // cut. The longest accepted path is 1095 characters plus ".tmp".
    if (n < 0 || (size_t)n >= sizeof tmp) {
        snprintf(message, message_size, "path too long");
        return false;
    }
    char reason[1200];
    FILE *f = Kelvo_OpenHostFile(tmp, "w", reason, sizeof reason);
    if (!f) {
        snprintf(message, message_size, "open %s", reason);
        return false;
    }
    // Small writes may sit in the stdio buffer; flushing here brings a full disk to light while
    // the error can still be reported as a write failure.
    bool written = WriteAll(f, atlas) && fflush(f) == 0;
    // Saved at once, because fclose may change errno.
    int write_errno = errno;
    if (!written) {
        fclose(f);
        snprintf(message, message_size, "write %s: %s", tmp, strerror(write_errno));
        SDL_RemovePath(tmp);
        return false;
    }
    if (fclose(f) != 0) {
        snprintf(message, message_size, "close %s: %s", tmp, strerror(errno));
        SDL_RemovePath(tmp);
        return false;
    }
    if (!SDL_RenamePath(tmp, path)) {
        snprintf(message, message_size, "rename %s -> %s: %s", tmp, path, SDL_GetError());
        SDL_RemovePath(tmp);
        return false;
    }
    return true;
}

// Takes a partly allocated atlas too, since free ignores null. Zeroing afterwards makes a second
// call do nothing; the struct itself stays with the caller.
void Kelvo_SpriteAtlasFree(KelvoSpriteAtlas *atlas)
{
    if (!atlas) return;
    free(atlas->rects);
    free(atlas->originX);
    free(atlas->originY);
    free(atlas->ids);
    free(atlas->pages);
    free(atlas->classicW);
    free(atlas->classicH);
    memset(atlas, 0, sizeof *atlas);
}

// A linear search that returns the first frame when ids repeat. Negative ids are refused up front,
// as -1 would otherwise match frames that have none.
int32_t Kelvo_SpriteAtlasFindById(const KelvoSpriteAtlas *atlas, int32_t id)
{
    if (!atlas || id < 0 || !atlas->ids) return -1;
    for (int32_t i = 0; i < atlas->frameCount; ++i)
        if (atlas->ids[i] == id) return i;
    return -1;
}
