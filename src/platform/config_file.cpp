/*
 * Reads a YAML file into a tree of typed nodes, answers lookups by path, changes values and writes
 * the tree back. Loading goes from text to a libyaml document to the program's own nodes, with the
 * expanded size checked before any node is converted. A change is made on a clone of the tree that
 * replaces the old one only when it succeeds, so a failed change leaves the document as it was and
 * a successful one invalidates node and string pointers obtained earlier. Saving writes a
 * temporary file, loads it back for comparison, and only then replaces the target.
 */
#include "platform/config_file.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_stdinc.h>
#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <yaml.h>

#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/numeric.h"
#include "platform/vfs.h"

// Bounds the recursion of measuring, converting and building values. It also ends the walk through
// a YAML node that contains itself by way of an alias, which would otherwise never finish.
#define CONFIG_MAX_DEPTH 128
// Aliases let a small file name the same subtree again and again; the tree is built out in
// full, so a file that would expand beyond this many nodes is refused instead of exhausting memory.
#define CONFIG_MAX_NODES 1000000
// Each alias copies its strings as well: the built tree is capped by its bytes too, far above
// any real settings file, and by a multiple of the file's own size, so that a few aliases in a
// small file cannot make it cost more than a file many times its size.
#define CONFIG_MAX_BYTES ((uint64_t)64 << 20)
#define CONFIG_BASE_BYTES ((uint64_t)1 << 20)
#define CONFIG_BYTES_PER_FILE_BYTE 32

// ---- Error records --------------------------------------------------------------------------

static void begin_error(KelvoConfigError *error, int root, const char *path)
{
    // The error record is optional throughout, so a null one is skipped here and in
    // KelvoConfig_Fail. Clearing it first means a successful call leaves code 0 and no message
    // from an earlier failure.
    if (!error) return;
    memset(error, 0, sizeof *error);
    error->root = root;
    Kelvo_CopyString(error->path, sizeof error->path, path);
}

static void begin_document_error(KelvoConfigError *error, const KelvoConfigFile *document)
{
    // Reports against the document's own file. This runs before the callers check their arguments,
    // so a null document has to be accepted; it is recorded under the resources root.
    begin_error(error, document ? document->vfs_root : KELVO_VFS_ROOT_RESOURCES, document ? document->path : nullptr);
}

// Fills in the code, position and message but keeps the root and path that begin_error stored, so
// begin_error has to run first. It returns 0 in every case, which lets callers write "return
// KelvoConfig_Fail(...)". Line and column count from 1; 0, 0 means the failure has no position in
// the text.
static int KelvoConfig_Fail(KelvoConfigError *error, int code, int line, int column, const char *format, ...)
    KELVO_PRINTF(5, 6);
static int KelvoConfig_Fail(KelvoConfigError *error, int code, int line, int column, const char *format, ...)
{
    if (!error) return 0;
    error->code = code;
    error->line = line;
    error->column = column;
    va_list args;
    va_start(args, format);
    vsnprintf(error->message, sizeof error->message, format, args);
    va_end(args);
    return 0;
}

// ---- Nodes ----------------------------------------------------------------------------------

static char *copy_text(const char *text, size_t length)
{
    // One byte more than the length, for the terminator: libyaml hands over a pointer and a
    // length, while the tree's strings and keys are read with strlen and strcmp.
    char *copy = (char *)SDL_malloc(length + 1);
    if (!copy) return nullptr;
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

static KelvoConfigNode *KelvoConfig_CreateNode(int type)
{
    // Zeroed memory makes a new map or sequence a valid empty one (count 0, null array) and a new
    // string a null pointer, so KelvoConfigNode_Destroy can take a node at any stage of its
    // construction.
    KelvoConfigNode *node = (KelvoConfigNode *)SDL_calloc(1, sizeof *node);
    if (node) node->type = type;
    return node;
}

// Frees a node with everything below it. The type decides which member of the value union is read,
// so a node's type must be set before anything is stored in it and must not change while it owns a
// string or an array. Null is accepted, which the failure paths use when a child was never
// created.
static void KelvoConfigNode_Destroy(KelvoConfigNode *node)
{
    if (!node) return;
    if (node->type == KELVO_CONFIG_STRING) {
        SDL_free(node->value.string);
    } else if (node->type == KELVO_CONFIG_MAP) {
        for (uint64_t i = 0; i < node->count; ++i) {
            SDL_free(node->value.map[i].key);
            KelvoConfigNode_Destroy(node->value.map[i].value);
        }
        SDL_free(node->value.map);
    } else if (node->type == KELVO_CONFIG_SEQUENCE) {
        for (uint64_t i = 0; i < node->count; ++i) KelvoConfigNode_Destroy(node->value.sequence[i]);
        SDL_free(node->value.sequence);
    }
    SDL_free(node->source_path);
    SDL_free(node);
}

static int set_node_source(KelvoConfigNode *node, int root, const char *path)
{
    // The copy is made before the old path is freed, so running out of memory leaves the node
    // unchanged, and the path passed in may even be the node's own.
    char *copy = path ? SDL_strdup(path) : nullptr;
    if (path && !copy) return 0;
    SDL_free(node->source_path);
    node->source_path = copy;
    node->source_root = root;
    return 1;
}

// Stamps a whole subtree with its origin. Nodes own separate copies of the path, because
// overlaying mixes nodes from several files in one tree and each is freed by itself. A failure
// halfway leaves some nodes stamped and others not; the loader then discards the document.
static int KelvoConfigNode_SetSource(KelvoConfigNode *node, int root, const char *path)
{
    if (!set_node_source(node, root, path)) return 0;
    if (node->type == KELVO_CONFIG_MAP) {
        for (uint64_t i = 0; i < node->count; ++i)
            if (!KelvoConfigNode_SetSource(node->value.map[i].value, root, path)) return 0;
    } else if (node->type == KELVO_CONFIG_SEQUENCE) {
        for (uint64_t i = 0; i < node->count; ++i)
            if (!KelvoConfigNode_SetSource(node->value.sequence[i], root, path)) return 0;
    }
    return 1;
}

// Appends an entry; the map takes the key copy and the value only on success.
static int map_append(KelvoConfigNode *map, const char *key, size_t key_length, KelvoConfigNode *value)
{
    char *key_copy = copy_text(key, key_length);
    if (!key_copy) return 0;
    // The array grows by one entry at a time and may move, so a KelvoConfigMapEntry pointer into
    // this map is stale after an append. The key is not checked against the existing ones: callers
    // that want to replace an entry look it up with map_find first.
    void *grown = SDL_realloc(map->value.map, (size_t)(map->count + 1) * sizeof *map->value.map);
    if (!grown) {
        SDL_free(key_copy);
        return 0;
    }
    map->value.map = (KelvoConfigMapEntry *)grown;
    map->value.map[map->count].key = key_copy;
    map->value.map[map->count].value = value;
    map->count++;
    return 1;
}

// Takes the item only on success, like map_append; after a 0 the caller still owns it and has to
// destroy it.
static int sequence_append(KelvoConfigNode *sequence, KelvoConfigNode *item)
{
    void *grown = SDL_realloc(sequence->value.sequence, (size_t)(sequence->count + 1) * sizeof(KelvoConfigNode *));
    if (!grown) return 0;
    sequence->value.sequence = (KelvoConfigNode **)grown;
    sequence->value.sequence[sequence->count++] = item;
    return 1;
}

// Deep copy that shares no memory with the source. Position, origin and anchor number are carried
// over: the anchor lets the emitter write repeated values as aliases even after the tree was
// cloned for a change. Any failure destroys the partial copy and returns null.
static KelvoConfigNode *KelvoConfigNode_Clone(const KelvoConfigNode *node)
{
    if (!node) return nullptr;
    KelvoConfigNode *copy = KelvoConfig_CreateNode(node->type);
    if (!copy) return nullptr;
    copy->line = node->line;
    copy->column = node->column;
    copy->anchor = node->anchor;
    int ok = set_node_source(copy, node->source_root, node->source_path);
    if (node->type == KELVO_CONFIG_STRING) {
        copy->value.string = SDL_strdup(node->value.string ? node->value.string : "");
        ok = ok && copy->value.string;
    } else if (node->type == KELVO_CONFIG_MAP) {
        for (uint64_t i = 0; ok && i < node->count; ++i) {
            KelvoConfigNode *value = KelvoConfigNode_Clone(node->value.map[i].value);
            const char *key = node->value.map[i].key;
            ok = value && map_append(copy, key, strlen(key), value);
            // A child that was cloned but not appended belongs to nobody yet, so it is freed here;
            // children already appended go with the copy below.
            if (!ok) KelvoConfigNode_Destroy(value);
        }
    } else if (node->type == KELVO_CONFIG_SEQUENCE) {
        for (uint64_t i = 0; ok && i < node->count; ++i) {
            KelvoConfigNode *item = KelvoConfigNode_Clone(node->value.sequence[i]);
            ok = item && sequence_append(copy, item);
            if (!ok) KelvoConfigNode_Destroy(item);
        }
    } else {
        copy->value = node->value;
    }
    if (!ok) {
        KelvoConfigNode_Destroy(copy);
        return nullptr;
    }
    return copy;
}

// Linear search with an explicit key length, so a piece of a dotted path can be looked up without
// copying it. With duplicate keys the first entry wins. A null or non-map node gives null, which
// lets KelvoConfigNode_PathGet skip the type check.
static KelvoConfigMapEntry *map_find(const KelvoConfigNode *map, const char *key, size_t length)
{
    if (!map || map->type != KELVO_CONFIG_MAP) return nullptr;
    for (uint64_t i = 0; i < map->count; ++i) {
        const char *k = map->value.map[i].key;
        if (strlen(k) == length && memcmp(k, key, length) == 0) return &map->value.map[i];
    }
    return nullptr;
}

// ---- Loading --------------------------------------------------------------------------------

static int keyword_is(const char *text, size_t length, const char *word)
{
    // The length has to match first, so "on" does not match the start of "online". Case is
    // ignored: "True", "TRUE" and "true" are the same word.
    return strlen(word) == length && SDL_strncasecmp(text, word, length) == 0;
}

// Decides the type of an unquoted scalar in a fixed order: null words, boolean words, integer,
// floating point, else string. "12" becomes an integer, "1e3" and "12.5" numbers, "12px" a string.
// For a string only the type is set; the caller copies the text.
static void type_plain_scalar(KelvoConfigNode *node, const char *text, size_t length)
{
    if (length == 0 || keyword_is(text, length, "null") || keyword_is(text, length, "~")) {
        node->type = KELVO_CONFIG_NULL;
        return;
    }
    if (keyword_is(text, length, "true") || keyword_is(text, length, "yes") || keyword_is(text, length, "on")) {
        node->type = KELVO_CONFIG_BOOL;
        node->value.boolean = 1;
        return;
    }
    if (keyword_is(text, length, "false") || keyword_is(text, length, "no") || keyword_is(text, length, "off")) {
        node->type = KELVO_CONFIG_BOOL;
        node->value.boolean = 0;
        return;
    }
    errno = 0;
    char *end = nullptr;
    // Base 0 also takes the C prefixes: "0x1F" gives 31 and "010" gives 8. The whole text must be
    // consumed, so "1.5" stops at the point and goes on to the next test. A value outside 64 bits
    // sets ERANGE and is not clamped to the limit; without a point or an exponent letter it ends
    // up as a string.
    long long integer = strtoll(text, &end, 0);
    if (end == text + length && errno != ERANGE) {
        node->type = KELVO_CONFIG_INT;
        node->value.integer = integer;
        return;
    }
    double number;
    // Non-finite results (only "nan(...)" forms get this far) stay text: nothing could write them back.
    if (memchr(text, 'e', length) || memchr(text, 'E', length) || memchr(text, '.', length)) {
        if (Kelvo_ParseAsciiDouble(text, length, &number) && isfinite(number)) {
            node->type = KELVO_CONFIG_NUMBER;
            node->value.number = number;
            return;
        }
    }
    node->type = KELVO_CONFIG_STRING;
}

// Shared by the whole recursion over one YAML document. The node counter rises again for each
// expansion of an alias, so it measures the tree being built and not the file's own node count.
struct ConvertState {
    yaml_document_t *document;
    uint64_t nodes;
    uint32_t *references;  // per document node: how often the document names it
};

// Counts how often each document node is named; a node named twice or more was aliased.
static uint32_t *count_references(yaml_document_t *document)
{
    const size_t count = (size_t)(document->nodes.top - document->nodes.start);
    // One spare element keeps the allocation from having size zero for a document without nodes.
    uint32_t *references = (uint32_t *)SDL_calloc(count + 1, sizeof *references);
    if (!references) return nullptr;
    // libyaml numbers nodes from 1, hence the index - 1. The count stops at its maximum instead of
    // wrapping back to values that would look unaliased.
    auto name = [&](int index) {
        if (index >= 1 && (size_t)index <= count && references[index - 1] < UINT32_MAX) references[index - 1]++;
    };
    for (yaml_node_t *node = document->nodes.start; node < document->nodes.top; ++node) {
        if (node->type == YAML_SEQUENCE_NODE)
            for (yaml_node_item_t *item = node->data.sequence.items.start; item < node->data.sequence.items.top; ++item)
                name(*item);
        if (node->type == YAML_MAPPING_NODE)
            for (yaml_node_pair_t *pair = node->data.mapping.pairs.start; pair < node->data.mapping.pairs.top; ++pair)
                name(pair->value);
    }
    return references;
}

// The bytes the tree would take once every alias is built out, measured before anything is
// built: an alias names the same document node, so each node is measured once. Saturates just
// above the cap.
static uint64_t expanded_bytes(yaml_document_t *document, yaml_node_t *source, uint64_t *memo, int depth)
{
    // A missing node or too much nesting counts as over the cap, which makes the whole load fail.
    if (!source || depth > CONFIG_MAX_DEPTH) return CONFIG_MAX_BYTES + 1;
    // 0 in the memo means not measured yet; a measured node takes at least
    // sizeof(KelvoConfigNode), so the two cannot be confused. Without the memo, ten levels that
    // each name the level below ten times would cost ten billion visits.
    uint64_t *known = &memo[source - document->nodes.start];
    if (*known) return *known;
    uint64_t bytes = sizeof(KelvoConfigNode);
    if (source->type == YAML_SCALAR_NODE) bytes += source->data.scalar.length + 1;
    // The loop ends as soon as the sum passes the cap. Since one child returns at most the cap
    // plus one, the sum cannot overflow 64 bits however often aliases repeat.
    if (source->type == YAML_SEQUENCE_NODE)
        for (yaml_node_item_t *item = source->data.sequence.items.start;
             item < source->data.sequence.items.top && bytes <= CONFIG_MAX_BYTES; ++item)
            bytes += sizeof(KelvoConfigNode *) +
                     expanded_bytes(document, yaml_document_get_node(document, *item), memo, depth + 1);
    if (source->type == YAML_MAPPING_NODE)
        for (yaml_node_pair_t *pair = source->data.mapping.pairs.start;
             pair < source->data.mapping.pairs.top && bytes <= CONFIG_MAX_BYTES; ++pair) {
            yaml_node_t *key = yaml_document_get_node(document, pair->key);
            bytes += sizeof(KelvoConfigMapEntry) +
                     (key && key->type == YAML_SCALAR_NODE ? key->data.scalar.length : 0) +
                     expanded_bytes(document, yaml_document_get_node(document, pair->value), memo, depth + 1);
        }
    // Clamping to one past the cap keeps a parent's sum small while the value still compares as
    // too large against any cap chosen in expands_within_cap.
    if (bytes > CONFIG_MAX_BYTES) bytes = CONFIG_MAX_BYTES + 1;
    *known = bytes;
    return bytes;
}

static int expands_within_cap(yaml_document_t *document, yaml_node_t *top, size_t file_bytes)
{
    uint64_t *memo = (uint64_t *)SDL_calloc((size_t)(document->nodes.top - document->nodes.start) + 1, sizeof *memo);
    if (!memo) return 0;
    // The allowance is 1 MiB plus 32 bytes for each byte of the file. A file of 10,000 bytes may
    // expand to 1,048,576 + 320,000 = 1,368,576 bytes. From 2,064,384 bytes of file upwards the
    // fixed 64 MiB limit applies.
    uint64_t cap = CONFIG_BASE_BYTES + (uint64_t)file_bytes * CONFIG_BYTES_PER_FILE_BYTE;
    if (cap > CONFIG_MAX_BYTES) cap = CONFIG_MAX_BYTES;
    int ok = expanded_bytes(document, top, memo, 0) <= cap;
    SDL_free(memo);
    if (!ok) Kelvo_LogError("kelvo.config", "YAML config would expand beyond %llu bytes", (unsigned long long)cap);
    return ok;
}

// Builds the program's own tree from libyaml's document, expanding each alias into a separate
// subtree. Returns null on any failure, after freeing what it had built. The depth is tested again
// here because expanded_bytes measures a shared node once, at the depth where it first met it,
// while an alias may place the same node deeper.
static KelvoConfigNode *KelvoConfig_ConvertYamlNode(ConvertState *state, yaml_node_t *source, int depth)
{
    if (depth > CONFIG_MAX_DEPTH) {
        Kelvo_LogError("kelvo.config", "YAML config nesting exceeds %d levels", CONFIG_MAX_DEPTH);
        return nullptr;
    }
    if (!source || ++state->nodes > CONFIG_MAX_NODES) return nullptr;
    // Starts as null so that the node can be destroyed at any point. The real type is set below,
    // before the first child or string is stored.
    KelvoConfigNode *node = KelvoConfig_CreateNode(KELVO_CONFIG_NULL);
    if (!node) return nullptr;
    // libyaml counts lines and columns from 0, messages and editors from 1.
    node->line = (int32_t)source->start_mark.line + 1;
    node->column = (int32_t)source->start_mark.column + 1;
    const size_t index = (size_t)(source - state->document->nodes.start);
    // Expanded copies of one YAML node get the same nonzero number, by which emit_anchor
    // recognises them later. The number is the index plus 1, so the fifth document node gets 5 and
    // 0 stays free for a value that is named once.
    if (state->references && state->references[index] > 1) node->anchor = (uint32_t)index + 1;
    int ok = 1;
    if (source->type == YAML_SEQUENCE_NODE) {
        node->type = KELVO_CONFIG_SEQUENCE;
        for (yaml_node_item_t *item = source->data.sequence.items.start; ok && item < source->data.sequence.items.top;
             ++item) {
            KelvoConfigNode *child =
                KelvoConfig_ConvertYamlNode(state, yaml_document_get_node(state->document, *item), depth + 1);
            ok = child && sequence_append(node, child);
            if (!ok) KelvoConfigNode_Destroy(child);
        }
    } else if (source->type == YAML_MAPPING_NODE) {
        node->type = KELVO_CONFIG_MAP;
        for (yaml_node_pair_t *pair = source->data.mapping.pairs.start; ok && pair < source->data.mapping.pairs.top;
             ++pair) {
            yaml_node_t *key = yaml_document_get_node(state->document, pair->key);
            // A key is stored as plain text, so a list or a map used as a key has no
            // representation here and fails the load.
            if (!key || key->type != YAML_SCALAR_NODE) {
                Kelvo_LogError("kelvo.config", "YAML config map keys must be scalar values");
                ok = 0;
                break;
            }
            KelvoConfigNode *child =
                KelvoConfig_ConvertYamlNode(state, yaml_document_get_node(state->document, pair->value), depth + 1);
            ok = child && map_append(node, (const char *)key->data.scalar.value, key->data.scalar.length, child);
            if (!ok) KelvoConfigNode_Destroy(child);
        }
    } else if (source->type == YAML_SCALAR_NODE) {
        const char *text = (const char *)source->data.scalar.value;
        size_t length = source->data.scalar.length;
        // Only unquoted scalars are given a type: port: 80 is an integer and port: "80" a string.
        // The emitter relies on this by quoting each string it writes.
        if (source->data.scalar.style == YAML_PLAIN_SCALAR_STYLE)
            type_plain_scalar(node, text, length);
        else
            node->type = KELVO_CONFIG_STRING;
        if (node->type == KELVO_CONFIG_STRING) {
            node->value.string = copy_text(text, length);
            ok = node->value.string != nullptr;
        }
    } else {
        ok = 0;
    }
    if (!ok) {
        KelvoConfigNode_Destroy(node);
        return nullptr;
    }
    return node;
}

// Makes a document without a tree. The path is stored as "" when null is given, so later code can
// use document->path without testing it. The caller attaches the root and owns the document.
static KelvoConfigFile *create_document(int root, const char *path)
{
    KelvoConfigFile *document = (KelvoConfigFile *)SDL_calloc(1, sizeof *document);
    if (!document) return nullptr;
    document->vfs_root = root;
    document->path = SDL_strdup(path ? path : "");
    if (!document->path) {
        SDL_free(document);
        return nullptr;
    }
    return document;
}

void KelvoConfigFile_Destroy(KelvoConfigFile *document)
{
    if (!document) return;
    KelvoConfigNode_Destroy(document->root);
    SDL_free(document->path);
    SDL_free(document);
}

static int read_whole_text(KelvoVfs *vfs, int root, const char *path, char **out_text, size_t *out_size)
{
    KelvoVfsFile *file = nullptr;
    if (!KelvoVfs_Open(vfs, root, path, KELVO_VFS_READ, &file)) return 0;
    int64_t size = KelvoVfs_GetSize(file);
    // The size test rejects a failed size query and a size whose extra terminator byte would wrap
    // the allocation. An empty file still allocates one byte, so a null pointer here always means
    // failure.
    char *text = size >= 0 && (uint64_t)size < SIZE_MAX ? (char *)SDL_malloc((size_t)size + 1) : nullptr;
    int ok = text && KelvoVfs_Read(file, text, (uint64_t)size, nullptr);
    // Closed before the result is examined, so that the success path and both failures release the
    // file in one place.
    KelvoVfs_Close(file);
    if (!ok) {
        SDL_free(text);
        return 0;
    }
    text[size] = 0;
    *out_text = text;
    *out_size = (size_t)size;
    return 1;
}

static int syntax_failure(KelvoConfigError *error, const yaml_parser_t *parser)
{
    // The parser owns the problem text, so the message is formatted into the error record before
    // yaml_parser_delete runs.
    return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_SYNTAX, (int)parser->problem_mark.line + 1,
                            (int)parser->problem_mark.column + 1, "%s",
                            parser->problem ? parser->problem : "YAML syntax error");
}

// Loads one YAML document and stores its origin in the nodes. An empty file gives a null root
// node, not an error. On success the caller owns *out_document and frees it with
// KelvoConfigFile_Destroy; on failure it is null and the error record says why.
int KelvoConfigFile_LoadYamlEx(KelvoVfs *vfs, int root, const char *path, KelvoConfigFile **out_document,
                               KelvoConfigError *error)
{
    begin_error(error, root, path);
    if (out_document) *out_document = nullptr;
    if (!vfs || !path || !path[0] || !out_document)
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_ARGUMENTS, 0, 0, "invalid configuration load arguments");
    KelvoVfsStat st;
    // Asked before opening so that a missing file gets a code of its own. KelvoConfigFile_LoadYaml
    // depends on it to stay quiet about files that do not exist.
    if (!KelvoVfs_Stat(vfs, root, path, &st) || !st.exists)
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_NOT_FOUND, 0, 0, "configuration file not found");
    if (st.is_folder) return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_IO, 0, 0, "configuration path is a directory");
    char *text = nullptr;
    size_t size = 0;
    if (!read_whole_text(vfs, root, path, &text, &size))
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_IO, 0, 0, "could not read configuration file");

    yaml_parser_t parser;
    if (!yaml_parser_initialize(&parser)) {
        SDL_free(text);
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MEMORY, 0, 0, "could not initialize YAML parser");
    }
    // libyaml reads straight from this buffer and makes no copy, so the text must stay allocated
    // until the parser is deleted; the second yaml_parser_load below still reads from it.
    yaml_parser_set_input_string(&parser, (const unsigned char *)text, size);
    yaml_document_t yaml;
    KelvoConfigFile *document = nullptr;
    int ok = 0;
    // A failed load has already released its document, so these failure paths go straight to the
    // cleanup without yaml_document_delete.
    if (!yaml_parser_load(&parser, &yaml)) {
        syntax_failure(error, &parser);
        goto done;
    }
    document = create_document(root, path);
    if (!document) {
        yaml_document_delete(&yaml);
        KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MEMORY, 0, 0, "could not allocate configuration document");
        goto done;
    }
    {
        // The block limits the scope of these variables: C++ does not allow a goto to jump past an
        // initialised variable that is still in scope at the label.
        yaml_node_t *top = yaml_document_get_root_node(&yaml);
        ConvertState state = {&yaml, 0, count_references(&yaml)};
        // No root node means the stream held no document, as with an empty file or one with
        // comments only.
        if (!top)
            document->root = KelvoConfig_CreateNode(KELVO_CONFIG_NULL);
        else if (state.references && expands_within_cap(&yaml, top, size))
            document->root = KelvoConfig_ConvertYamlNode(&state, top, 0);
        SDL_free(state.references);
        // The converted tree holds copies of the strings, so the libyaml document can go now. It
        // has to go before the same variable is used for the second load.
        yaml_document_delete(&yaml);
        if (!document->root) {
            KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MEMORY, 0, 0, "could not convert YAML document");
            goto done;
        }
    }
    if (!KelvoConfigNode_SetSource(document->root, root, path)) {
        KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MEMORY, 0, 0, "could not allocate configuration path");
        goto done;
    }
    // Looks for a second document in the same stream. At the end of the stream libyaml reports
    // success with an empty document, so a root node means there was another "---" section. Broken
    // text after the first document also fails the load here.
    if (!yaml_parser_load(&parser, &yaml)) {
        syntax_failure(error, &parser);
        goto done;
    }
    if (yaml_document_get_root_node(&yaml)) {
        yaml_document_delete(&yaml);
        KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MULTIPLE_DOCUMENTS, 0, 0,
                         "configuration must contain one YAML document");
        goto done;
    }
    yaml_document_delete(&yaml);
    ok = 1;
done:
    yaml_parser_delete(&parser);
    SDL_free(text);
    // Shared exit for success and failure. The document may still be null here, which
    // KelvoConfigFile_Destroy accepts.
    if (!ok) {
        KelvoConfigFile_Destroy(document);
        return 0;
    }
    *out_document = document;
    return 1;
}

// Logging variant for callers that keep no error record. A missing file returns 0 without a log
// line, because a settings file that was never written is an ordinary case.
int KelvoConfigFile_LoadYaml(KelvoVfs *vfs, int root, const char *path, KelvoConfigFile **out_document)
{
    KelvoConfigError error;
    if (KelvoConfigFile_LoadYamlEx(vfs, root, path, out_document, &error)) return 1;
    if (error.code != KELVO_CONFIG_ERR_NOT_FOUND)
        Kelvo_LogError("kelvo.config", "%s:%d:%d: %s", error.path, error.line, error.column, error.message);
    return 0;
}

// Starts an empty document in memory with a map as its root, ready for the Set functions; no file
// is touched. A null path is refused but an empty one is accepted, unlike in
// KelvoConfigFile_LoadYamlEx.
int KelvoConfigFile_CreateMap(int root, const char *path, KelvoConfigFile **out_document, KelvoConfigError *error)
{
    begin_error(error, root, path);
    if (out_document) *out_document = nullptr;
    if (!path || !out_document)
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_ARGUMENTS, 0, 0, "invalid configuration creation arguments");
    KelvoConfigFile *document = create_document(root, path);
    if (document) {
        document->root = KelvoConfig_CreateNode(KELVO_CONFIG_MAP);
        if (!document->root || !set_node_source(document->root, root, path)) {
            KelvoConfigFile_Destroy(document);
            document = nullptr;
        }
    }
    if (!document)
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MEMORY, 0, 0, "could not allocate configuration document");
    *out_document = document;
    return 1;
}

// A new document bound like `like`, owning `tree` (destroyed on failure).
static KelvoConfigFile *document_with_tree(const KelvoConfigFile *like, KelvoConfigNode *tree)
{
    KelvoConfigFile *document = tree ? create_document(like->vfs_root, like->path) : nullptr;
    if (!document) {
        // The tree is taken over even on failure, so the caller can pass the result of a call
        // directly. A null tree, meaning that call failed, passes through as a null document.
        KelvoConfigNode_Destroy(tree);
        return nullptr;
    }
    document->root = tree;
    return document;
}

int KelvoConfigFile_Clone(const KelvoConfigFile *document, KelvoConfigFile **out_copy, KelvoConfigError *error)
{
    begin_document_error(error, document);
    if (out_copy) *out_copy = nullptr;
    if (!document || !out_copy)
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_ARGUMENTS, 0, 0, "invalid configuration clone arguments");
    KelvoConfigNode *tree = nullptr;
    KelvoConfigFile *copy = nullptr;
    // A document without a tree is copied as one without a tree. When cloning fails, the document
    // copy is never created, so the single test below covers both failures.
    if (!document->root || (tree = KelvoConfigNode_Clone(document->root)) != nullptr)
        copy = create_document(document->vfs_root, document->path);
    if (!copy) {
        KelvoConfigNode_Destroy(tree);
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MEMORY, 0, 0, "could not clone configuration document");
    }
    copy->root = tree;
    *out_copy = copy;
    return 1;
}

// Merges two trees into a new one and leaves both inputs untouched. Maps merge key by key;
// anything else in the overlay, sequences and null included, replaces the base value whole. Base
// {a: {x: 1, y: 2}} with overlay {a: {y: 3}, b: 4} gives {a: {x: 1, y: 3}, b: 4}. Values taken
// from the overlay keep that file's path and line numbers.
static KelvoConfigNode *KelvoConfigNode_Overlay(const KelvoConfigNode *base, const KelvoConfigNode *overlay)
{
    if (!base || !overlay || base->type != KELVO_CONFIG_MAP || overlay->type != KELVO_CONFIG_MAP)
        return KelvoConfigNode_Clone(overlay);
    KelvoConfigNode *result = KelvoConfigNode_Clone(base);
    if (!result) return nullptr;
    for (uint64_t i = 0; i < overlay->count; ++i) {
        const KelvoConfigMapEntry *entry = &overlay->value.map[i];
        KelvoConfigMapEntry *existing = map_find(result, entry->key, strlen(entry->key));
        // For a key the base lacks, the recursion gets a null base and returns a plain clone of
        // the overlay's value.
        KelvoConfigNode *merged = KelvoConfigNode_Overlay(existing ? existing->value : nullptr, entry->value);
        int ok = merged != nullptr;
        if (ok && existing) {
            KelvoConfigNode_Destroy(existing->value);
            // The old value is freed only after the merged one exists, because the merge read from
            // it. Replacing in place keeps the base's key order; new keys go to the end.
            existing->value = merged;
        } else if (ok) {
            ok = map_append(result, entry->key, strlen(entry->key), merged);
        }
        if (!ok) {
            KelvoConfigNode_Destroy(merged);
            KelvoConfigNode_Destroy(result);
            return nullptr;
        }
    }
    return result;
}

// The result is a new document that carries the base's root and path, so saving it writes to the
// base's file.
int KelvoConfigFile_Overlay(const KelvoConfigFile *base, const KelvoConfigFile *overlay, KelvoConfigFile **out_result,
                            KelvoConfigError *error)
{
    begin_document_error(error, base);
    if (out_result) *out_result = nullptr;
    if (!base || !overlay || !out_result || !base->root || !overlay->root)
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_ARGUMENTS, 0, 0, "invalid configuration overlay arguments");
    *out_result = document_with_tree(base, KelvoConfigNode_Overlay(base->root, overlay->root));
    if (!*out_result)
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MEMORY, 0, 0, "could not overlay configuration documents");
    return 1;
}

// ---- Lookups --------------------------------------------------------------------------------

const KelvoConfigNode *KelvoConfigNode_PathGet(const KelvoConfigNode *node, const char *path)
{
    if (!path || !path[0]) return node;
    const char *p = path;
    int first = 1;
    for (;;) {
        const char *key = p;
        while (*p && *p != '.' && *p != '[') ++p;
        size_t length = (size_t)(p - key);
        // An empty key is allowed only at the very start and before a bracket, as in "[0].name" on
        // a sequence. This refuses "a..b", ".a" and "a.", where the loop comes round with nothing
        // left.
        if (length == 0 && !(first && *p == '[')) return nullptr;
        if (length > 0) {
            const KelvoConfigMapEntry *entry = map_find(node, key, length);
            if (!entry) return nullptr;
            node = entry->value;
        }
        while (*p == '[') {
            ++p;
            if (*p < '0' || *p > '9') return nullptr;
            uint64_t index = 0;
            int overflow = 0;
            while (*p >= '0' && *p <= '9') {
                // Tested before the multiplication, so an index of more digits than 64 bits hold
                // is refused instead of wrapping round to a small, valid one. The flag stays set
                // while the remaining digits are skipped.
                if (index > (UINT64_MAX - 9) / 10) overflow = 1;
                index = index * 10 + (uint64_t)(*p - '0');
                ++p;
            }
            if (*p != ']' || overflow || !node || node->type != KELVO_CONFIG_SEQUENCE || index >= node->count)
                return nullptr;
            ++p;
            node = node->value.sequence[index];
        }
        if (!*p) return node;
        // After a closing bracket only a dot, another bracket or the end may follow, so "a[0]b" is
        // refused.
        if (*p != '.') return nullptr;
        ++p;
        first = 0;
    }
}

const KelvoConfigNode *KelvoConfigFile_Root(const KelvoConfigFile *document)
{
    return document ? document->root : nullptr;
}

// The node still belongs to the document. It stays usable until the document is destroyed or
// successfully changed, since a change replaces the whole tree and not just the value at its path.
const KelvoConfigNode *KelvoConfigFile_GetNode(const KelvoConfigFile *document, const char *path)
{
    return document && document->root ? KelvoConfigNode_PathGet(document->root, path) : nullptr;
}

// True also for a key whose value is null: it tests presence, not content.
int KelvoConfigFile_Has(const KelvoConfigFile *document, const char *path)
{
    return KelvoConfigFile_GetNode(document, path) != nullptr;
}

const char *KelvoConfigFile_GetString(const KelvoConfigFile *document, const char *path, const char *fallback)
{
    return KelvoConfigNode_String(KelvoConfigFile_GetNode(document, path), fallback);
}

int KelvoConfigFile_GetBool(const KelvoConfigFile *document, const char *path, int fallback)
{
    return KelvoConfigNode_Bool(KelvoConfigFile_GetNode(document, path), fallback);
}

int64_t KelvoConfigFile_GetInt(const KelvoConfigFile *document, const char *path, int64_t fallback)
{
    return KelvoConfigNode_Int(KelvoConfigFile_GetNode(document, path), fallback);
}

double KelvoConfigFile_GetFloat(const KelvoConfigFile *document, const char *path, double fallback)
{
    return KelvoConfigNode_Float(KelvoConfigFile_GetNode(document, path), fallback);
}

int KelvoConfigNode_Type(const KelvoConfigNode *node) { return node ? node->type : KELVO_CONFIG_NULL; }
int KelvoConfigNode_Line(const KelvoConfigNode *node) { return node ? node->line : 0; }
int KelvoConfigNode_Column(const KelvoConfigNode *node) { return node ? node->column : 0; }
int KelvoConfigNode_SourceRoot(const KelvoConfigNode *node)
{
    return node ? node->source_root : KELVO_VFS_ROOT_RESOURCES;
}

const char *KelvoConfigNode_SourcePath(const KelvoConfigNode *node)
{
    if (!node) return nullptr;
    return node->source_path ? node->source_path : "";
}

// No conversion takes place: for a number or a boolean the fallback is returned. The text belongs
// to the node and lives as long as it does.
const char *KelvoConfigNode_String(const KelvoConfigNode *node, const char *fallback)
{
    return node && node->type == KELVO_CONFIG_STRING ? node->value.string : fallback;
}

int KelvoConfigNode_Bool(const KelvoConfigNode *node, int fallback)
{
    return node && node->type == KELVO_CONFIG_BOOL ? node->value.boolean : fallback;
}

// Takes integers only. A value written as 3.0 is a number in the tree and gives the fallback here,
// while KelvoConfigNode_Float accepts both kinds.
int64_t KelvoConfigNode_Int(const KelvoConfigNode *node, int64_t fallback)
{
    return node && node->type == KELVO_CONFIG_INT ? node->value.integer : fallback;
}

double KelvoConfigNode_Float(const KelvoConfigNode *node, double fallback)
{
    if (node && node->type == KELVO_CONFIG_NUMBER) return node->value.number;
    // A file may say "scale: 2" where a float is meant. Integers beyond 2^53 can lose their lowest
    // digits in the conversion.
    if (node && node->type == KELVO_CONFIG_INT) return (double)node->value.integer;
    return fallback;
}

// Returning 0 for null and for anything but a map lets the two index functions below do with one
// comparison, since no index is below 0.
uint64_t KelvoConfigNode_MapCount(const KelvoConfigNode *node)
{
    return node && node->type == KELVO_CONFIG_MAP ? node->count : 0;
}

const char *KelvoConfigNode_MapKeyAt(const KelvoConfigNode *node, uint64_t index)
{
    return index < KelvoConfigNode_MapCount(node) ? node->value.map[index].key : nullptr;
}

const KelvoConfigNode *KelvoConfigNode_MapValueAt(const KelvoConfigNode *node, uint64_t index)
{
    return index < KelvoConfigNode_MapCount(node) ? node->value.map[index].value : nullptr;
}

const KelvoConfigNode *KelvoConfigNode_MapGet(const KelvoConfigNode *node, const char *key)
{
    const KelvoConfigMapEntry *entry = key ? map_find(node, key, strlen(key)) : nullptr;
    return entry ? entry->value : nullptr;
}

uint64_t KelvoConfigNode_SequenceCount(const KelvoConfigNode *node)
{
    return node && node->type == KELVO_CONFIG_SEQUENCE ? node->count : 0;
}

const KelvoConfigNode *KelvoConfigNode_SequenceGet(const KelvoConfigNode *node, uint64_t index)
{
    return index < KelvoConfigNode_SequenceCount(node) ? node->value.sequence[index] : nullptr;
}

// ---- Changes --------------------------------------------------------------------------------

static int valid_key_path(const char *path)
{
    if (!path || !path[0] || path[0] == '.' || strchr(path, '[')) return 0;
    size_t n = strlen(path);
    return path[n - 1] != '.' && !strstr(path, "..");
}

// The next key of a key path: its start and length; *cursor moves past the key and its dot.
static size_t next_key(const char **cursor, const char **out_key)
{
    const char *p = *cursor;
    *out_key = p;
    while (*p && *p != '.') ++p;
    size_t length = (size_t)(p - *out_key);
    *cursor = *p ? p + 1 : p;
    return length;
}

// Builds a tree from a caller's value description, copying strings and keys so nothing refers to
// the caller's memory afterwards. New nodes take the given origin and have line and column 0, as
// they come from no text. An invalid description and a failed allocation both give null.
static KelvoConfigNode *KelvoConfigNode_FromValue(const KelvoConfigValue *value, int depth, int root, const char *path)
{
    if (!value || depth > CONFIG_MAX_DEPTH || value->type < KELVO_CONFIG_NULL || value->type > KELVO_CONFIG_SEQUENCE)
        return nullptr;
    // Infinity and NaN are refused because the loader never produces such a number either, so a
    // saved file could not give it back.
    if (value->type == KELVO_CONFIG_NUMBER && !isfinite(value->value.number)) return nullptr;
    if (value->type == KELVO_CONFIG_STRING && !value->value.string) return nullptr;
    if ((value->type == KELVO_CONFIG_MAP || value->type == KELVO_CONFIG_SEQUENCE) && value->count &&
        !value->value.array)
        return nullptr;
    KelvoConfigNode *node = KelvoConfig_CreateNode(value->type);
    if (!node) return nullptr;
    int ok = set_node_source(node, root, path);
    switch (value->type) {
        case KELVO_CONFIG_BOOL:
            // Reduced to 0 or 1, as the loader does. nodes_equal compares the stored integers, so
            // a 5 kept here would differ from the 1 read back and the save would be refused.
            node->value.boolean = value->value.boolean ? 1 : 0;
            break;
        case KELVO_CONFIG_INT:
            node->value.integer = value->value.integer;
            break;
        case KELVO_CONFIG_NUMBER:
            node->value.number = value->value.number;
            break;
        case KELVO_CONFIG_STRING:
            node->value.string = SDL_strdup(value->value.string);
            ok = ok && node->value.string;
            break;
        case KELVO_CONFIG_MAP: {
            // The array's layout depends on the type: map entries point to their values, while a
            // sequence holds its values directly one after another.
            const KelvoConfigValueEntry *entries = (const KelvoConfigValueEntry *)value->value.array;
            for (uint64_t i = 0; ok && i < value->count; ++i) {
                KelvoConfigNode *child =
                    entries[i].key ? KelvoConfigNode_FromValue(entries[i].value, depth + 1, root, path) : nullptr;
                ok = child && map_append(node, entries[i].key, strlen(entries[i].key), child);
                if (!ok) KelvoConfigNode_Destroy(child);
            }
            break;
        }
        case KELVO_CONFIG_SEQUENCE: {
            const KelvoConfigValue *items = (const KelvoConfigValue *)value->value.array;
            for (uint64_t i = 0; ok && i < value->count; ++i) {
                KelvoConfigNode *child = KelvoConfigNode_FromValue(&items[i], depth + 1, root, path);
                ok = child && sequence_append(node, child);
                if (!ok) KelvoConfigNode_Destroy(child);
            }
            break;
        }
        default:
            break;
    }
    if (!ok) {
        KelvoConfigNode_Destroy(node);
        return nullptr;
    }
    return node;
}

// Replaces the document's tree with `work` on success; destroys `work` on failure.
static int finish_change(KelvoConfigFile *document, KelvoConfigNode *work, int ok)
{
    if (!ok) {
        KelvoConfigNode_Destroy(work);
        return 0;
    }
    // The old tree is freed last, so a caller may pass text taken from the document itself: it was
    // copied into `work` before this point.
    KelvoConfigNode_Destroy(document->root);
    document->root = work;
    return 1;
}

// Sets one value and creates the maps missing on the way: setting "a.b.c" to 1 in an empty
// document gives {a: {b: {c: 1}}}. An existing value at the path is replaced whole, even a map. A
// path that leads through something other than a map, null included, is refused.
int KelvoConfigFile_SetValue(KelvoConfigFile *document, const char *key_path, const KelvoConfigValue *value,
                             KelvoConfigError *error)
{
    begin_document_error(error, document);
    if (!document || !document->root || !value || !valid_key_path(key_path))
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_ARGUMENTS, 0, 0, "invalid configuration mutation arguments");
    if (document->root->type != KELVO_CONFIG_MAP)
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_NOT_A_MAP, document->root->line, document->root->column,
                                "configuration root is not a map");
    KelvoConfigNode *work = KelvoConfigNode_Clone(document->root);
    if (!work) return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MEMORY, 0, 0, "could not allocate configuration value");

    KelvoConfigNode *map = work;
    const char *cursor = key_path, *key;
    size_t length = next_key(&cursor, &key);
    // Runs for the keys before the last one. When the cursor is exhausted, `map` is the map that
    // receives the value and `key` is its name there.
    while (*cursor) {
        KelvoConfigMapEntry *entry = map_find(map, key, length);
        if (entry && entry->value->type != KELVO_CONFIG_MAP) {
            KelvoConfig_Fail(error, KELVO_CONFIG_ERR_NOT_A_MAP, entry->value->line, entry->value->column,
                             "configuration path crosses a non-map value");
            return finish_change(document, work, 0);
        }
        if (entry) {
            // Follows an existing map inside the clone, not in the document, so whatever fails
            // later has changed nothing that readers can see.
            map = entry->value;
        } else {
            KelvoConfigNode *child = KelvoConfig_CreateNode(KELVO_CONFIG_MAP);
            if (!child || !set_node_source(child, document->vfs_root, document->path) ||
                !map_append(map, key, length, child)) {
                KelvoConfigNode_Destroy(child);
                KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MEMORY, 0, 0, "could not create configuration path");
                return finish_change(document, work, 0);
            }
            // The new map now belongs to its parent, so from here on destroying `work` frees it
            // too.
            map = child;
        }
        length = next_key(&cursor, &key);
    }
    KelvoConfigNode *node = KelvoConfigNode_FromValue(value, 0, document->vfs_root, document->path);
    if (!node) {
        KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MEMORY, 0, 0, "could not allocate configuration value");
        return finish_change(document, work, 0);
    }
    KelvoConfigMapEntry *existing = map_find(map, key, length);
    if (existing) {
        KelvoConfigNode_Destroy(existing->value);
        existing->value = node;
    } else if (!map_append(map, key, length, node)) {
        KelvoConfigNode_Destroy(node);
        KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MEMORY, 0, 0, "could not extend configuration map");
        return finish_change(document, work, 0);
    }
    return finish_change(document, work, 1);
}

int KelvoConfigFile_SetNull(KelvoConfigFile *document, const char *key_path, KelvoConfigError *error)
{
    KelvoConfigValue v = {};
    v.type = KELVO_CONFIG_NULL;
    return KelvoConfigFile_SetValue(document, key_path, &v, error);
}

int KelvoConfigFile_SetBool(KelvoConfigFile *document, const char *key_path, int value, KelvoConfigError *error)
{
    KelvoConfigValue v = {};
    v.type = KELVO_CONFIG_BOOL;
    v.value.boolean = value ? 1 : 0;
    return KelvoConfigFile_SetValue(document, key_path, &v, error);
}

int KelvoConfigFile_SetInt(KelvoConfigFile *document, const char *key_path, int64_t value, KelvoConfigError *error)
{
    KelvoConfigValue v = {};
    v.type = KELVO_CONFIG_INT;
    v.value.integer = value;
    return KelvoConfigFile_SetValue(document, key_path, &v, error);
}

int KelvoConfigFile_SetFloat(KelvoConfigFile *document, const char *key_path, double value, KelvoConfigError *error)
{
    // Checked here to give the caller a precise message. The error record has to be reset by hand
    // on this path, since KelvoConfigFile_SetValue, which normally does it, is not reached.
    if (!isfinite(value)) {
        begin_document_error(error, document);
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_ARGUMENTS, 0, 0, "configuration float must be finite");
    }
    KelvoConfigValue v = {};
    v.type = KELVO_CONFIG_NUMBER;
    v.value.number = value;
    return KelvoConfigFile_SetValue(document, key_path, &v, error);
}

int KelvoConfigFile_SetString(KelvoConfigFile *document, const char *key_path, const char *value,
                              KelvoConfigError *error)
{
    KelvoConfigValue v = {};
    v.type = KELVO_CONFIG_STRING;
    v.value.string = value;
    return KelvoConfigFile_SetValue(document, key_path, &v, error);
}

static void map_remove_at(KelvoConfigNode *map, uint64_t index)
{
    SDL_free(map->value.map[index].key);
    KelvoConfigNode_Destroy(map->value.map[index].value);
    // Moves the later entries down by one, which keeps their order, and thus the order in the
    // saved file. For the last entry the length is 0. The array is not shrunk.
    memmove(&map->value.map[index], &map->value.map[index + 1],
            (size_t)(map->count - index - 1) * sizeof *map->value.map);
    map->count--;
}

// Removes the entry at the key path below `map`; every map on the way that is left empty goes too.
static int KelvoConfigNode_Remove(KelvoConfigNode *map, const char *cursor, KelvoConfigError *error)
{
    const char *key;
    size_t length = next_key(&cursor, &key);
    KelvoConfigMapEntry *entry = map_find(map, key, length);
    // A key that does not exist counts as removed, so removing twice succeeds both times.
    if (!entry) return 1;
    if (!*cursor) {
        map_remove_at(map, (uint64_t)(entry - map->value.map));
        return 1;
    }
    if (entry->value->type != KELVO_CONFIG_MAP)
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_NOT_A_MAP, entry->value->line, entry->value->column,
                                "configuration path crosses a non-map value");
    KelvoConfigNode *child = entry->value;
    if (!KelvoConfigNode_Remove(child, cursor, error)) return 0;
    // Removing "a.b.c" from {a: {b: {c: 1}}, d: 2} leaves {d: 2}. `entry` is still valid after the
    // recursion because only the child's array was changed. A map that was empty beforehand goes
    // as well, even if the key was not found in it. The root map itself stays and is written as
    // "{}".
    if (child->count == 0) map_remove_at(map, (uint64_t)(entry - map->value.map));
    return 1;
}

int KelvoConfigFile_Remove(KelvoConfigFile *document, const char *key_path, KelvoConfigError *error)
{
    begin_document_error(error, document);
    if (!document || !document->root || document->root->type != KELVO_CONFIG_MAP || !valid_key_path(key_path))
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_ARGUMENTS, 0, 0, "invalid configuration removal arguments");
    KelvoConfigNode *work = KelvoConfigNode_Clone(document->root);
    if (!work) return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MEMORY, 0, 0, "could not allocate configuration value");
    return finish_change(document, work, KelvoConfigNode_Remove(work, key_path, error));
}

// ---- Emitting -------------------------------------------------------------------------------

// The value written whole for each anchor, and the label it was written under.
struct KelvoConfigAnchorSlot {
    // Borrowed from the document being written, which therefore must not change while the buffer
    // is in use.
    const KelvoConfigNode *shown;
    uint32_t label;
};

// Output of one serialization. The length leaves out the terminator that follows the text, while
// the capacity includes it. Zeroed memory is a valid empty buffer. emit_document frees the anchor
// table; the text goes to its caller.
struct KelvoConfigBuffer {
    char *text;
    uint64_t length;
    uint64_t capacity;
    KelvoConfigAnchorSlot *anchors;  // indexed by KelvoConfigNode::anchor
    uint32_t anchor_capacity;
    uint32_t labels;
};

// Appends bytes and keeps the text terminated. The capacity starts at 256 and doubles: with 200
// bytes held in 256, appending 100 needs 301 and grows to 512. The text may move, so pointers into
// it must be taken again afterwards. On failure the old text stays in place for emit_document to
// free.
static int KelvoConfigBuffer_Append(KelvoConfigBuffer *buffer, const char *bytes, uint64_t length)
{
    if (length > UINT64_MAX - buffer->length - 1) return 0;
    uint64_t needed = buffer->length + length + 1;
    if (needed > buffer->capacity) {
        uint64_t capacity = buffer->capacity ? buffer->capacity : 256;
        // Doubling is replaced by the exact need once it would overflow, so the loop below cannot
        // wrap to 0 and run forever.
        if (buffer->capacity) capacity = capacity > UINT64_MAX / 2 ? needed : capacity * 2;
        while (capacity < needed) capacity = capacity > UINT64_MAX / 2 ? needed : capacity * 2;
        if (capacity > SIZE_MAX) return 0;
        char *grown = (char *)SDL_realloc(buffer->text, (size_t)capacity);
        if (!grown) return 0;
        buffer->text = grown;
        buffer->capacity = capacity;
    }
    memcpy(buffer->text + buffer->length, bytes, (size_t)length);
    buffer->length += length;
    buffer->text[buffer->length] = 0;
    return 1;
}

static int append_text(KelvoConfigBuffer *buffer, const char *text)
{
    return KelvoConfigBuffer_Append(buffer, text, strlen(text));
}

static int append_indent(KelvoConfigBuffer *buffer, int indent)
{
    static const char spaces[] = "                ";
    while (indent > 0) {
        // Written in pieces of at most 16 spaces, the length of the constant: an indent of 20
        // takes 16 and then 4.
        int n = indent < 16 ? indent : 16;
        if (!KelvoConfigBuffer_Append(buffer, spaces, (uint64_t)n)) return 0;
        indent -= n;
    }
    return 1;
}

// Decodes one UTF-8 sequence; 0 for an invalid one.
static int utf8_decode(const unsigned char *s, uint32_t *out_codepoint)
{
    unsigned char c = s[0];
    int length;
    uint32_t cp, min;
    if (c < 0x80) {
        *out_codepoint = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        length = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        // A terminator is not a continuation byte either, so a sequence cut off by the end of the
        // string stops here before anything past it is read.
        if ((s[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    // Refuses overlong forms, code points past the Unicode range and surrogates. C0 AF would
    // decode to 0x2F, which is below the two-byte minimum of 0x80, while C3 A9 gives (3 << 6) |
    // 0x29 = 0xE9 and passes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    *out_codepoint = cp;
    return length;
}

// Characters the YAML reader takes as they are inside double quotes; line breaks beyond the
// ASCII ones (NEL, LS, PS) and characters it refuses must be escaped to survive a reload.
static int copied_verbatim(uint32_t cp)
{
    if (cp >= 0x20 && cp <= 0x7E) return 1;
    if (cp >= 0xA0 && cp <= 0xD7FF) return cp != 0x2028 && cp != 0x2029;
    // U+FEFF is the byte order mark, so it is escaped. U+FFFE and U+FFFF lie outside the range and
    // are not copied either.
    if (cp >= 0xE000 && cp <= 0xFFFD) return cp != 0xFEFF;
    return cp >= 0x10000;
}

// Writes text as a double-quoted YAML scalar. Invalid UTF-8 makes the whole serialization fail, so
// bad bytes never reach the file.
static int KelvoConfigBuffer_Quoted(KelvoConfigBuffer *buffer, const char *text)
{
    if (!KelvoConfigBuffer_Append(buffer, "\"", 1)) return 0;
    const unsigned char *s = (const unsigned char *)text;
    while (*s) {
        uint32_t cp;
        int length = utf8_decode(s, &cp);
        if (!length) return 0;  // not representable in a YAML document
        char escaped[16];
        const char *out = escaped;
        switch (cp) {
            case '\\':
                out = "\\\\";
                break;
            case '"':
                out = "\\\"";
                break;
            case '\n':
                out = "\\n";
                break;
            case '\r':
                out = "\\r";
                break;
            case '\t':
                out = "\\t";
                break;
            default:
                if (copied_verbatim(cp)) {
                    // The whole run of such characters goes in one append.
                    const unsigned char *run = s;
                    // Steps over the character already decoded, then decodes ahead until one needs
                    // escaping. Quote and backslash count as printable in copied_verbatim, so they
                    // are tested separately. If the run stops at invalid bytes, the outer loop
                    // decodes them again and returns 0.
                    do s += length;
                    while (*s && (length = utf8_decode(s, &cp)) != 0 && cp != '\\' && cp != '"' && copied_verbatim(cp));
                    if (!KelvoConfigBuffer_Append(buffer, (const char *)run, (uint64_t)(s - run))) return 0;
                    continue;
                }
                if (cp <= 0xFFFF)
                    snprintf(escaped, sizeof escaped, "\\u%04x", (unsigned)cp);
                else
                    snprintf(escaped, sizeof escaped, "\\U%08x", (unsigned)cp);
        }
        if (!append_text(buffer, out)) return 0;
        s += length;
    }
    return KelvoConfigBuffer_Append(buffer, "\"", 1);
}

// Tells whether a key can be written without quotes. Words such as "true" need none, because the
// loader keeps keys as text and never gives them a type. "window-width" is plain; "2d", "a b" and
// the empty key are quoted.
static int plain_key(const char *key)
{
    unsigned char c = (unsigned char)key[0];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return 0;
    for (const unsigned char *p = (const unsigned char *)key + 1; *p; ++p) {
        c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return 0;
    }
    return 1;
}

// The shortest "%g" text that reads back to the same 64 bits, always with a point.
static int format_number(double value, char *out, size_t out_size)
{
    char text[64];
    int found = 0;
    // Seventeen significant digits are enough to identify any double, so the loop finds the
    // shortest text by trying upwards. Comparing the bytes instead of the values also keeps the
    // sign of -0.0.
    for (int precision = 1; precision <= 17 && !found; ++precision) {
        double back;
        if (!Kelvo_FormatAsciiDouble(text, sizeof text, value, precision)) return 0;
        found = Kelvo_ParseAsciiDouble(text, strlen(text), &back) && memcmp(&back, &value, sizeof back) == 0;
    }
    if (!found) return 0;
    // Without a point, 3.0 would be written as "3" and come back as an integer. The ".0" goes
    // before an exponent: 100000 is found as "1e+05" and becomes "1.0e+05". The move includes the
    // terminator.
    if (!strchr(text, '.')) {
        char *exponent = strpbrk(text, "eE");
        size_t at = exponent ? (size_t)(exponent - text) : strlen(text);
        if (strlen(text) + 2 >= sizeof text) return 0;
        memmove(text + at + 2, text + at, strlen(text) - at + 1);
        memcpy(text + at, ".0", 2);
    }
    if (strlen(text) >= out_size) return 0;
    memcpy(out, text, strlen(text) + 1);
    return 1;
}

static int KelvoConfig_EmitScalar(KelvoConfigBuffer *buffer, const KelvoConfigNode *node)
{
    char text[64];
    switch (node->type) {
        case KELVO_CONFIG_NULL:
            return append_text(buffer, "null");
        case KELVO_CONFIG_BOOL:
            return append_text(buffer, node->value.boolean ? "true" : "false");
        case KELVO_CONFIG_INT:
            snprintf(text, sizeof text, "%lld", (long long)node->value.integer);
            return append_text(buffer, text);
        case KELVO_CONFIG_NUMBER:
            return format_number(node->value.number, text, sizeof text) && append_text(buffer, text);
        case KELVO_CONFIG_STRING:
            // Strings are always quoted, so texts such as "yes", "null" or "12" come back as
            // strings and not as the types those words stand for without quotes.
            return KelvoConfigBuffer_Quoted(buffer, node->value.string ? node->value.string : "");
        default:
            return 0;
    }
}

static int is_collection(const KelvoConfigNode *node)
{
    return node->type == KELVO_CONFIG_MAP || node->type == KELVO_CONFIG_SEQUENCE;
}

// The reader takes a key without "?" only when it ends within 1,024 characters of its start.
// A longer written key is made explicit ("? key", then ":" on the next line at the same indent),
// which the reader takes at any length.
#define CONFIG_SIMPLE_KEY_BYTES 1000

static int emit_key(KelvoConfigBuffer *buffer, const char *key, int indent)
{
    const uint64_t start = buffer->length;
    if (!(plain_key(key) ? append_text(buffer, key) : KelvoConfigBuffer_Quoted(buffer, key))) return 0;
    const uint64_t written = buffer->length - start;
    if (written <= CONFIG_SIMPLE_KEY_BYTES) return 1;
    // The key is written first because its quoted length is known only afterwards. Two bytes are
    // then appended to make room, the key is moved right by two, and "? " fills the gap.
    // buffer->text is read again after the append, as the text may have moved.
    if (!KelvoConfigBuffer_Append(buffer, "  ", 2)) return 0;
    memmove(buffer->text + start + 2, buffer->text + start, (size_t)written);
    memcpy(buffer->text + start, "? ", 2);
    // Ends on a new line at the key's indent, so the ":" that KelvoConfig_EmitNode appends next
    // lands where the explicit form needs it.
    return append_text(buffer, "\n") && append_indent(buffer, indent);
}

static int KelvoConfig_EmitNode(KelvoConfigBuffer *buffer, const KelvoConfigNode *node, int indent);

// Compares type and content only; position, origin and anchor do not count. Map order matters, and
// an integer 3 differs from a number 3.0. It decides both whether an alias may stand for a value
// and whether a saved file is accepted.
static int nodes_equal(const KelvoConfigNode *a, const KelvoConfigNode *b)
{
    if (a == b) return 1;
    if (!a || !b || a->type != b->type || a->count != b->count) return 0;
    switch (a->type) {
        case KELVO_CONFIG_BOOL:
            return a->value.boolean == b->value.boolean;
        case KELVO_CONFIG_INT:
            return a->value.integer == b->value.integer;
        case KELVO_CONFIG_NUMBER:
            // Compared as bits, matching format_number, so 0.0 and -0.0 are different values.
            return memcmp(&a->value.number, &b->value.number, sizeof a->value.number) == 0;
        case KELVO_CONFIG_STRING:
            return strcmp(a->value.string ? a->value.string : "", b->value.string ? b->value.string : "") == 0;
        case KELVO_CONFIG_MAP:
            for (uint64_t i = 0; i < a->count; ++i)
                if (strcmp(a->value.map[i].key, b->value.map[i].key) != 0 ||
                    !nodes_equal(a->value.map[i].value, b->value.map[i].value))
                    return 0;
            return 1;
        case KELVO_CONFIG_SEQUENCE:
            for (uint64_t i = 0; i < a->count; ++i)
                if (!nodes_equal(a->value.sequence[i], b->value.sequence[i])) return 0;
            return 1;
        default:
            return 1;
    }
}

// " *aN" for an unchanged copy of an aliased value already written whole (then *alias is 1),
// " &aN" before the first copy or a changed one, nothing for a value named once.
static int emit_anchor(KelvoConfigBuffer *buffer, const KelvoConfigNode *node, int *alias)
{
    *alias = 0;
    if (!node->anchor) return 1;
    // The table grows to at least the anchor number plus one, or to twice its size if that is
    // more: from empty, anchor 5 gives 6 slots. The new slots are zeroed below, since a null
    // `shown` is what marks an anchor as not yet written.
    if (node->anchor >= buffer->anchor_capacity) {
        uint32_t capacity =
            node->anchor + 1 > buffer->anchor_capacity * 2 ? node->anchor + 1 : buffer->anchor_capacity * 2;
        KelvoConfigAnchorSlot *grown =
            (KelvoConfigAnchorSlot *)SDL_realloc(buffer->anchors, (size_t)capacity * sizeof *grown);
        if (!grown) return 0;
        memset(grown + buffer->anchor_capacity, 0, (size_t)(capacity - buffer->anchor_capacity) * sizeof *grown);
        buffer->anchors = grown;
        buffer->anchor_capacity = capacity;
    }
    KelvoConfigAnchorSlot *slot = &buffer->anchors[node->anchor];
    char label[24];
    // The anchor number alone is not enough. A copy may have been changed since loading, and an
    // overlay can bring together two files in which the same number belongs to unrelated values;
    // comparing the contents settles both cases.
    if (slot->shown && nodes_equal(slot->shown, node)) {
        *alias = 1;
        snprintf(label, sizeof label, " *a%u", (unsigned)slot->label);
        return append_text(buffer, label);
    }
    slot->shown = node;
    // Labels come from a counter, so a changed copy gets a new name. If "car" was an alias of
    // "defaults" and one of its values was then set, "defaults" is written with &a1 and "car"
    // whole with &a2. Later copies are compared with the most recently written one.
    slot->label = ++buffer->labels;
    snprintf(label, sizeof label, " &a%u", (unsigned)slot->label);
    return append_text(buffer, label);
}

// A value after its key's ":" or its item's "-".
static int emit_value(KelvoConfigBuffer *buffer, const KelvoConfigNode *node, int indent)
{
    // Writes the rest of the line and whatever lies below it. An alias ends the line at once, a
    // scalar follows on the same line, and a collection starts on the next line at the deeper
    // indent.
    int alias = 0;
    if (!emit_anchor(buffer, node, &alias)) return 0;
    if (alias) return append_text(buffer, "\n");
    if (is_collection(node)) return append_text(buffer, "\n") && KelvoConfig_EmitNode(buffer, node, indent);
    return append_text(buffer, " ") && KelvoConfig_EmitScalar(buffer, node) && append_text(buffer, "\n");
}

// Writes a node in block style, with children two spaces deeper: {video: {width: 800}} becomes
// "video:", then "  width: 800". KelvoConfig_EmitNode and emit_value call each other down the
// tree. The document root enters here directly and therefore never gets an anchor.
static int KelvoConfig_EmitNode(KelvoConfigBuffer *buffer, const KelvoConfigNode *node, int indent)
{
    if (!node) return 0;
    // An empty collection has no block form, as nothing would be written and the value would come
    // back as null, so it uses the bracket form.
    if (is_collection(node) && node->count == 0)
        return append_indent(buffer, indent) && append_text(buffer, node->type == KELVO_CONFIG_MAP ? "{}\n" : "[]\n");
    if (node->type == KELVO_CONFIG_MAP) {
        for (uint64_t i = 0; i < node->count; ++i) {
            const KelvoConfigMapEntry *entry = &node->value.map[i];
            if (!entry->value || !append_indent(buffer, indent)) return 0;
            int ok = emit_key(buffer, entry->key, indent);
            if (!ok || !append_text(buffer, ":") || !emit_value(buffer, entry->value, indent + 2)) return 0;
        }
        return 1;
    }
    if (node->type == KELVO_CONFIG_SEQUENCE) {
        for (uint64_t i = 0; i < node->count; ++i) {
            const KelvoConfigNode *item = node->value.sequence[i];
            if (!item || !append_indent(buffer, indent)) return 0;
            if (!append_text(buffer, "-") || !emit_value(buffer, item, indent + 2)) return 0;
        }
        return 1;
    }
    return append_indent(buffer, indent) && KelvoConfig_EmitScalar(buffer, node) && append_text(buffer, "\n");
}

// On success the caller owns buffer->text and has to free it. On failure the partial text is
// released and the buffer zeroed, so there is nothing left to clean up.
static int emit_document(const KelvoConfigFile *document, KelvoConfigBuffer *buffer, KelvoConfigError *error)
{
    memset(buffer, 0, sizeof *buffer);
    int ok = KelvoConfig_EmitNode(buffer, document->root, 0);
    SDL_free(buffer->anchors);
    buffer->anchors = nullptr;
    if (ok) return 1;
    SDL_free(buffer->text);
    memset(buffer, 0, sizeof *buffer);
    return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MEMORY, 0, 0, "could not serialize configuration document");
}

// Gives the text without writing a file or loading it back for comparison. *out_length does not
// count the terminator. The caller releases the text with KelvoConfigFile_FreeSerialized.
int KelvoConfigFile_SerializeYaml(const KelvoConfigFile *document, char **out_text, uint64_t *out_length,
                                  KelvoConfigError *error)
{
    begin_document_error(error, document);
    if (out_text) *out_text = nullptr;
    if (out_length) *out_length = 0;
    if (!document || !document->root || !out_text || !out_length)
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_ARGUMENTS, 0, 0,
                                "invalid configuration serialization arguments");
    KelvoConfigBuffer buffer;
    if (!emit_document(document, &buffer, error)) return 0;
    *out_text = buffer.text;
    *out_length = buffer.length;
    return 1;
}

// Needed because the text comes from SDL's allocator, which a caller's own free might not match.
void KelvoConfigFile_FreeSerialized(char *text) { SDL_free(text); }

// The text must load back to the same document: it is reloaded from a file beside the target and
// compared value by value (not as text: a copy of an aliased value that was changed is written
// with an anchor of its own, which a second emission need not repeat), and only a text that gives
// the document back replaces the old file.
static int reloads_to_same_document(KelvoVfs *vfs, int root, const char *path, const KelvoConfigFile *document)
{
    KelvoConfigFile *again = nullptr;
    // A separate record, so the reload does not overwrite the error that KelvoConfigFile_SaveYaml
    // reports against the real path.
    KelvoConfigError ignored;
    if (!KelvoConfigFile_LoadYamlEx(vfs, root, path, &again, &ignored)) return 0;
    int same = nodes_equal(again->root, document->root);
    KelvoConfigFile_Destroy(again);
    return same;
}

// Saves to the path the document is bound to; the resources root is refused as a target. The old
// file stays in place until the new text has been written and verified, so every failure before
// the replacement leaves it intact.
int KelvoConfigFile_SaveYaml(KelvoVfs *vfs, const KelvoConfigFile *document, KelvoConfigError *error)
{
    begin_document_error(error, document);
    if (!vfs || !document || !document->root || document->vfs_root == KELVO_VFS_ROOT_RESOURCES)
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_ARGUMENTS, 0, 0, "invalid configuration save arguments");
    KelvoConfigBuffer buffer;
    if (!emit_document(document, &buffer, error)) return 0;
    char temp[1024];
    // The temporary file sits beside the target: "settings.yaml" is first written as
    // "settings.yaml.saving". snprintf returns the length it wanted, so a result of 1024 or more
    // means the name was cut off and could denote another file.
    if (snprintf(temp, sizeof temp, "%s.saving", document->path) >= (int)sizeof temp) {
        SDL_free(buffer.text);
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_ARGUMENTS, 0, 0, "configuration path too long to save");
    }
    const int root = document->vfs_root;
    int written = KelvoVfs_WriteAllAtomic(vfs, root, temp, buffer.text, buffer.length);
    // Skipped when the write failed, so a leftover file from an earlier attempt is not mistaken
    // for the new text.
    int reloads = written && reloads_to_same_document(vfs, root, temp, document);
    SDL_free(buffer.text);
    // The write itself worked but the text does not give the document back. This is reported apart
    // from the input and output failures below, for which SDL's error text is the explanation.
    if (written && !reloads) {
        KelvoVfs_Remove(vfs, root, temp);
        return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_MEMORY, 0, 0,
                                "could not serialize configuration document: the text would not load back as saved");
    }
    if (written && KelvoVfs_Replace(vfs, root, temp, document->path)) return 1;
    // SDL's error text is copied before the temporary file is removed, because that call may set
    // an error of its own and hide the reason for the failure.
    char reason[512];
    Kelvo_CopyString(reason, sizeof reason, SDL_GetError()[0] ? SDL_GetError() : "unknown error");
    KelvoVfs_Remove(vfs, root, temp);
    // Which file and why: a read-only settings folder must be recognisable from the text.
    char where[1024];
    if (!KelvoVfs_JoinPath(vfs, root, document->path, where, sizeof where))
        Kelvo_CopyString(where, sizeof where, document->path);
    return KelvoConfig_Fail(error, KELVO_CONFIG_ERR_IO, 0, 0, "could not atomically save configuration document %s: %s",
                            where, reason);
}
