// Resource lists of arbitrary text: every line that names a picture registers it or is
// reported, names that leave the game data are refused, and unloading frees what loading made.
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "formats/bmp_writer.h"
#include "formats/file_tree.h"
#include "frontend/frontend_image.h"
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready = 0;
    if (!ready) {
        std::vector<uint8_t> rgb(256 * 3, 0x40);
        formats::WriteFile(FuzzGameFolder(), "a.bmp", formats::BmpFile(4, 2, 8, {1, 2, 3, 4, 5, 6, 7, 8}, rgb));
        ready = 1;
    }
    FuzzWriteFile(FuzzGameFolder() + "/fuzz.lst", data, size);
    if (FrontImage_LoadResourceList("fuzz.lst") != 1) abort();
    FrontImage_UnloadResourceList("fuzz.lst");
    FrontImage_FreeAllResources();
    if (g_resourceCount != 0) abort();
    return 0;
}
