// Any bytes as "credits.txt": every stored line ends inside its 128 bytes, the count is what
// the buffer holds, and a laid-out frame only names lines of the buffer.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz/fuzz_files.h"
#include "options/options_datapad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = FuzzGameFolder() + "/credits.txt";
    FuzzWriteFile(path, data, size);
    Config_ResetCreditsAndCutscenes();
    if (Config_LoadCreditsText()) {
        if (g_configCreditsLineCount < 0 || (g_configCreditsLineCount > 0 && !g_configCreditsLineBuffer)) abort();
        for (int32_t i = 0; i < g_configCreditsLineCount; i++)
            if (!memchr(g_configCreditsLineBuffer[i], 0, CONFIG_CREDITS_LINE_BYTES)) abort();
        for (int32_t scroll : {435, 100, -15 * g_configCreditsLineCount}) {
            g_configCreditsScrollTopY = scroll;
            ConfigCreditsLine lines[32];
            const int32_t shown = Config_LayoutCreditsLines(lines, 32);
            for (int32_t i = 0; i < shown; i++)
                if (lines[i].line < 0 || lines[i].line >= g_configCreditsLineCount) abort();
        }
    } else if (g_configCreditsLineBuffer || g_configCreditsLineCount) {
        abort();
    }
    Config_ResetCreditsAndCutscenes();
    remove(path.c_str());
    return 0;
}
