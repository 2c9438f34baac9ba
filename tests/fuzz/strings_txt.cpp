// "strings.txt" and the front-end table over arbitrary text.
#include <stddef.h>
#include <stdint.h>

#include "gamedata/string_table.h"

// Runs one input through both parsers, freeing each table before the next step.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StringTable_ParseGameStrings((const char *)data, size);
    StringTable_FreeGameStrings();
    FrontendString_ParseTable("fronttxt.txt", (const char *)data, size);
    // The inclusive bound also asks for the index equal to the count.
    for (int32_t i = 0; i <= g_uiStringCount && i < 100; ++i) FrontendString_Get(i);
    FrontendString_UnloadTable();
    return 0;
}
