/*
 * Builds a linked list of the file names matching a pattern, sorted as the glob callback delivers
 * them. The list owns its nodes and their name copies until FrontendFileList_Free.
 */
#include "frontend/frontend_file_list.h"

#include <stdlib.h>
#include <string.h>

#include "host/runtime/file_io.h"

FrontendFileList *FrontendFileList_InsertNodeSorted(FrontendFileList *list, FrontendFileListNode *node)
{
    if (!list || !node) return list;
    // Walking the links rather than the nodes makes insertion at the head no special case. Equal
    // names are passed over, so duplicates keep their order of arrival; strcmp puts "B" before
    // "a".
    FrontendFileListNode **at = &list->first;
    while (*at && strcmp((*at)->name, node->name) <= 0) at = &(*at)->next;
    node->next = *at;
    *at = node;
    list->count++;
    return list;
}

int FrontendFileList_AddGlobEntry(void *context, const KelvoVfsGlobEntry *entry)
{
    FrontendFileListContext *listing = (FrontendFileListContext *)context;
    if (listing->failed) return 0;
    if (entry->is_folder) return 1;
    size_t length = strlen(entry->name);
    FrontendFileListNode *node = (FrontendFileListNode *)calloc(1, sizeof *node);
    char *name = node ? (char *)malloc(length + 2) : nullptr;
    // Covers both allocations, as free accepts a null node.
    if (!name) {
        free(node);
        listing->failed = 1;
        return 0;
    }
    memcpy(name, entry->name, length + 1);
    node->name = name;
    FrontendFileList_InsertNodeSorted(listing->list, node);
    return 1;
}

FrontendFileList *FrontendFileList_BuildSorted(int32_t root, const char *pattern)
{
    FrontendFileList *list = (FrontendFileList *)calloc(1, sizeof *list);
    if (!list) return nullptr;
    FrontendFileListContext listing = {list, 0};
    File_Glob(root, pattern, KELVO_VFS_GLOB_FILES | KELVO_VFS_GLOB_IGNORE_CASE, FrontendFileList_AddGlobEntry,
              &listing);
    // Null means memory ran out before the first entry was stored; no match gives an empty list
    // instead.
    if (listing.failed && list->count == 0) {
        free(list);
        return nullptr;
    }
    return list;
}

void FrontendFileList_Free(FrontendFileList *list)
{
    if (!list) return;
    for (FrontendFileListNode *node = list->first; node;) {
        // Read before the node is freed.
        FrontendFileListNode *next = node->next;
        free(node->name);
        free(node);
        node = next;
    }
    free(list);
}
