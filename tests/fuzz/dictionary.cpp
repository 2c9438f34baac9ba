// The dictionary over arbitrary bytes: build it, then resolve references made from its input.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "gamedata/linez.h"

// Freeing comes last because the loop still reads keys out of the loaded entries while it resolves
// references made from them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Linez_LoadDictFromMemory(data, size);
    char reference[300] = "!";
    // At most 298 input bytes follow the '!', which leaves index 299, the last one, for the NUL.
    size_t n = size < sizeof reference - 2 ? size : sizeof reference - 2;
    if (n) memcpy(reference + 1, data, n);
    reference[n + 1] = 0;
    Linez_ResolveString(reference);
    Linez_ResolveString("!A!fallback");
    Linez_ResolveString("!");
    for (int32_t i = 0; i < g_linezDictCount && i < 8; ++i) {
        char key[300];
        snprintf(key, sizeof key, "!%s!x", g_linezDict[i].key);
        Linez_ResolveString(key);
    }
    Linez_FreeDict();
    return 0;
}
