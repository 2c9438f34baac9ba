// Sorted listings of the files of a file-system root: pilot files, films, skirmish files and
// pilot profiles. Names in ascending byte order (strcmp), a repeated name after the earlier one.
#pragma once

#include <stdint.h>

#include "platform/vfs.h"

struct FrontendFileListNode {
    char *name;  // owned: the name without its folder, as the listing gives it
    FrontendFileListNode *next;
};

struct FrontendFileList {
    FrontendFileListNode *first;  // null when empty
    int32_t count;
};

// The listing's state: the list being filled and whether an allocation failed.
struct FrontendFileListContext {
    FrontendFileList *list;
    int32_t failed;
};

// Plain files under the root matching the pattern, case ignored, into a new sorted list; an
// empty list when nothing matches. Null when the list cannot be had, or memory ran out before
// any name was added; later, the names added so far stay and the listing stops.
FrontendFileList *FrontendFileList_BuildSorted(int32_t root, const char *pattern);
// The listing's callback: 0 once the context records a failure, 1 for a skipped folder and for
// each name added.
int FrontendFileList_AddGlobEntry(void *context, const KelvoVfsGlobEntry *entry);
// Before the first node whose name is greater, or at the end; the count grows by one.
FrontendFileList *FrontendFileList_InsertNodeSorted(FrontendFileList *list, FrontendFileListNode *node);
// Null is ignored.
void FrontendFileList_Free(FrontendFileList *list);
