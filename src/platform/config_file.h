// YAML settings documents: a tree of typed nodes read through the file system and libyaml,
// looked up by dotted paths with sequence indices, changed all-or-nothing by dotted key paths,
// and written back in one fixed block style through an atomic save.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct KelvoVfs;

enum KelvoConfigType {
    KELVO_CONFIG_NULL = 0,
    KELVO_CONFIG_BOOL = 1,
    KELVO_CONFIG_INT = 2,
    KELVO_CONFIG_NUMBER = 3,
    KELVO_CONFIG_STRING = 4,
    KELVO_CONFIG_MAP = 5,
    KELVO_CONFIG_SEQUENCE = 6,
};

enum KelvoConfigErrorCode {
    KELVO_CONFIG_ERR_NOT_FOUND = 1,
    KELVO_CONFIG_ERR_IO = 2,
    KELVO_CONFIG_ERR_SYNTAX = 3,
    KELVO_CONFIG_ERR_MULTIPLE_DOCUMENTS = 4,
    KELVO_CONFIG_ERR_ARGUMENTS = 5,
    KELVO_CONFIG_ERR_NOT_A_MAP = 6,
    KELVO_CONFIG_ERR_MEMORY = 7,
};

struct KelvoConfigNode;
struct KelvoConfigMapEntry {
    char *key;
    KelvoConfigNode *value;
};

struct KelvoConfigNode {
    int32_t type;
    int32_t source_root;
    char *source_path;  // owned; empty text when none
    int32_t line;       // 1-based; 0 when not read from a file
    int32_t column;
    union {
        int32_t boolean;
        int64_t integer;
        double number;
        char *string;
        KelvoConfigMapEntry *map;
        KelvoConfigNode **sequence;
    } value;
    uint64_t count;  // map entries or sequence items
    // Nonzero on every copy of a value the file named more than once (an anchor and its
    // aliases): saving writes such a value once and its unchanged copies as aliases of it.
    uint32_t anchor;
};

struct KelvoConfigFile {
    KelvoConfigNode *root;
    int32_t vfs_root;
    char *path;
};

// A value handed in to be deep-copied. Maps: `array` holds count KelvoConfigValueEntry;
// sequences: count KelvoConfigValue records one after another.
struct KelvoConfigValue {
    int32_t type;
    union {
        int32_t boolean;
        int64_t integer;
        double number;
        const char *string;
        const void *array;
    } value;
    uint64_t count;
};

struct KelvoConfigValueEntry {
    const char *key;
    const KelvoConfigValue *value;
};

struct KelvoConfigError {
    int32_t code;
    int32_t root;
    char path[512];
    int32_t line;
    int32_t column;
    char message[512];
};

// Documents: 1 on success, 0 with the error record filled.
int KelvoConfigFile_LoadYamlEx(KelvoVfs *vfs, int root, const char *path, KelvoConfigFile **out_document,
                               KelvoConfigError *error);
// Logs every failure but "not found" on "kelvo.config" as "path:line:column: message".
int KelvoConfigFile_LoadYaml(KelvoVfs *vfs, int root, const char *path, KelvoConfigFile **out_document);
int KelvoConfigFile_CreateMap(int root, const char *path, KelvoConfigFile **out_document, KelvoConfigError *error);
void KelvoConfigFile_Destroy(KelvoConfigFile *document);
int KelvoConfigFile_Clone(const KelvoConfigFile *document, KelvoConfigFile **out_copy, KelvoConfigError *error);
int KelvoConfigFile_Overlay(const KelvoConfigFile *base, const KelvoConfigFile *overlay, KelvoConfigFile **out_result,
                            KelvoConfigError *error);
const KelvoConfigNode *KelvoConfigFile_Root(const KelvoConfigFile *document);
const KelvoConfigNode *KelvoConfigFile_GetNode(const KelvoConfigFile *document, const char *path);
int KelvoConfigFile_Has(const KelvoConfigFile *document, const char *path);
const char *KelvoConfigFile_GetString(const KelvoConfigFile *document, const char *path, const char *fallback);
int KelvoConfigFile_GetBool(const KelvoConfigFile *document, const char *path, int fallback);
int64_t KelvoConfigFile_GetInt(const KelvoConfigFile *document, const char *path, int64_t fallback);
double KelvoConfigFile_GetFloat(const KelvoConfigFile *document, const char *path, double fallback);
int KelvoConfigFile_SetValue(KelvoConfigFile *document, const char *key_path, const KelvoConfigValue *value,
                             KelvoConfigError *error);
int KelvoConfigFile_SetNull(KelvoConfigFile *document, const char *key_path, KelvoConfigError *error);
int KelvoConfigFile_SetBool(KelvoConfigFile *document, const char *key_path, int value, KelvoConfigError *error);
int KelvoConfigFile_SetInt(KelvoConfigFile *document, const char *key_path, int64_t value, KelvoConfigError *error);
int KelvoConfigFile_SetFloat(KelvoConfigFile *document, const char *key_path, double value, KelvoConfigError *error);
int KelvoConfigFile_SetString(KelvoConfigFile *document, const char *key_path, const char *value,
                              KelvoConfigError *error);
int KelvoConfigFile_Remove(KelvoConfigFile *document, const char *key_path, KelvoConfigError *error);

// Writing: the text is zero-terminated; release it with KelvoConfigFile_FreeSerialized.
int KelvoConfigFile_SerializeYaml(const KelvoConfigFile *document, char **out_text, uint64_t *out_length,
                                  KelvoConfigError *error);
void KelvoConfigFile_FreeSerialized(char *text);
// Writes the document atomically to the root and path it is bound to.
int KelvoConfigFile_SaveYaml(KelvoVfs *vfs, const KelvoConfigFile *document, KelvoConfigError *error);

// Nodes: every accessor accepts a null node.
int KelvoConfigNode_Type(const KelvoConfigNode *node);
int KelvoConfigNode_Line(const KelvoConfigNode *node);
int KelvoConfigNode_Column(const KelvoConfigNode *node);
int KelvoConfigNode_SourceRoot(const KelvoConfigNode *node);
const char *KelvoConfigNode_SourcePath(const KelvoConfigNode *node);
const char *KelvoConfigNode_String(const KelvoConfigNode *node, const char *fallback);
int KelvoConfigNode_Bool(const KelvoConfigNode *node, int fallback);
int64_t KelvoConfigNode_Int(const KelvoConfigNode *node, int64_t fallback);
double KelvoConfigNode_Float(const KelvoConfigNode *node, double fallback);
uint64_t KelvoConfigNode_MapCount(const KelvoConfigNode *node);
const char *KelvoConfigNode_MapKeyAt(const KelvoConfigNode *node, uint64_t index);
const KelvoConfigNode *KelvoConfigNode_MapValueAt(const KelvoConfigNode *node, uint64_t index);
const KelvoConfigNode *KelvoConfigNode_MapGet(const KelvoConfigNode *node, const char *key);
uint64_t KelvoConfigNode_SequenceCount(const KelvoConfigNode *node);
const KelvoConfigNode *KelvoConfigNode_SequenceGet(const KelvoConfigNode *node, uint64_t index);
const KelvoConfigNode *KelvoConfigNode_PathGet(const KelvoConfigNode *node, const char *path);
