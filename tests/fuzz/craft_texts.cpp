// Any text as "specdesc.txt": every short text of the table stays terminated within its 64 bytes
// and the description within its 256, however long the lines, wherever the colons, however short
// the file.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz/fuzz_files.h"
#include "rooms/tech_library.h"

static void check_text(const char *text, size_t capacity)
{
    if (!memchr(text, 0, capacity)) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzGameFolder();
    FuzzWriteFile(FuzzGameFolder() + "/specdesc.txt", data, size);
    TechLibrary_LoadSpecTextTable();
    for (int32_t i = 0; g_techLibrarySpecTextTable && i < TECH_SPEC_TEXT_ENTRIES; i++) {
        const TechSpecTextEntry *e = &g_techLibrarySpecTextTable[i];
        check_text(e->title, sizeof e->title);
        check_text(e->firstDetail, sizeof e->firstDetail);
        check_text(e->secondDetail, sizeof e->secondDetail);
        check_text(e->description, sizeof e->description);
        check_text(e->classText, sizeof e->classText);
        if (strlen(e->classText) > TECH_SPEC_SHORT_TEXT_BYTES - 1) abort();
    }
    // The class text alone over the same bytes as one line.
    char line[600], out[TECH_SPEC_SHORT_TEXT_BYTES];
    const size_t n = size < sizeof line - 1 ? size : sizeof line - 1;
    if (n) memcpy(line, data, n);
    line[n] = 0;
    TechLibrary_BuildClassText(line, out, sizeof out);
    check_text(out, sizeof out);
    TechLibrary_FreeSpecTextTable();
    return 0;
}
