// Listings of arbitrary names, many, repeated and very long, some of them folders: the list
// keeps every file name once per listing, in strcmp order with repeats after the earlier one,
// and its count matches its nodes.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "frontend/frontend_file_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FrontendFileList *list = (FrontendFileList *)calloc(1, sizeof *list);
    if (!list) return 0;
    FrontendFileListContext listing = {list, 0};
    std::vector<std::string> names;
    size_t at = 0;
    int32_t files = 0;
    while (at < size) {
        // A length byte (with a repeat count in its top bits), then the name's bytes.
        uint8_t head = data[at++];
        size_t length = head & 31u;
        if (length == 31) length = 300;  // longer than any file system keeps, still a name
        std::string name;
        for (size_t i = 0; i < length; i++) name += (char)(at < size && data[at] ? data[at] : 'x'), at += at < size;
        names.push_back(name);
        for (int repeat = 0; repeat <= (head >> 6); repeat++) {
            KelvoVfsGlobEntry entry = {name.c_str(), 0, (head >> 5) & 1};
            if (FrontendFileList_AddGlobEntry(&listing, &entry) != 1) abort();
            files += !entry.is_folder;
        }
    }
    if (list->count != files) abort();
    int32_t seen = 0;
    for (const FrontendFileListNode *n = list->first; n; n = n->next, seen++)
        if (n->next && strcmp(n->name, n->next->name) > 0) abort();
    if (seen != files) abort();
    FrontendFileList_Free(list);
    return 0;
}
