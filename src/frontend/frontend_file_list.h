// Sorted listings of the files of a file-system root.
#pragma once

#include <stdint.h>

struct FrontendFileNode {
    char *name;
    FrontendFileNode *next;
};

struct FrontendFileList {
    FrontendFileNode *first;
    int32_t count;
};

// Plain files matching the pattern (ignoring case), names in byte order; null only when memory ran out.
FrontendFileList *FrontendFileList_BuildSorted(int32_t root, const char *pattern);
void FrontendFileList_Free(FrontendFileList *list);
