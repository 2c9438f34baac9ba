#include "frontend/frontend_file_list.h"

#include <stdlib.h>
#include <string.h>

#include "host/runtime/file_io.h"

static int add_name(void *user_data, const KelvoVfsGlobEntry *entry)
{
    FrontendFileList *list = (FrontendFileList *)user_data;
    FrontendFileNode *node = (FrontendFileNode *)calloc(1, sizeof *node);
    char *name = node ? strdup(entry->name) : nullptr;
    if (!name) {
        free(node);
        return 0;
    }
    node->name = name;
    FrontendFileNode **at = &list->first;
    while (*at && strcmp((*at)->name, name) <= 0) at = &(*at)->next;
    node->next = *at;
    *at = node;
    list->count++;
    return 1;
}

FrontendFileList *FrontendFileList_BuildSorted(int32_t root, const char *pattern)
{
    FrontendFileList *list = (FrontendFileList *)calloc(1, sizeof *list);
    if (!list) return nullptr;
    File_Glob(root, pattern, KELVO_VFS_GLOB_FILES | KELVO_VFS_GLOB_IGNORE_CASE, add_name, list);
    return list;
}

void FrontendFileList_Free(FrontendFileList *list)
{
    if (!list) return;
    for (FrontendFileNode *node = list->first; node;) {
        FrontendFileNode *next = node->next;
        free(node->name);
        free(node);
        node = next;
    }
    free(list);
}
