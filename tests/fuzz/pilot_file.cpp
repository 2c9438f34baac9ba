// Any bytes as a pilot file: lookup, load and save must stay inside the record and never damage
// a file they were not meant to write.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz/fuzz_files.h"
#include "gamedata/pilot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &folder = FuzzGameFolder();
    std::string path = folder + "/user/Fuzz0.plt";
    FuzzWriteFile(path, data, size);
    memset(&g_pilotData, 0, sizeof g_pilotData);
    char name[PILOT_NAME_BYTES + 1] = {0};
    if (size) memcpy(name, data, size < PILOT_NAME_BYTES ? size : PILOT_NAME_BYTES);
    int loaded = Pilot_FindAndLoadByName(name[0] ? name : "Fuzz");
    // The display titles may be filled in after the load; everything past them is the file's.
    const size_t after_titles = PILOT_OFFSET_TITLE_COPY + PILOT_TITLE_BYTES;
    if (loaded && size >= PILOT_RECORD_BYTES &&
        (memcmp(g_pilotData.bytes, data, PILOT_OFFSET_TITLE) != 0 ||
         memcmp(g_pilotData.bytes + after_titles, data + after_titles, PILOT_RECORD_BYTES - after_titles) != 0))
        abort();
    if (loaded && size < PILOT_RECORD_BYTES) {
        if (Pilot_Save(0)) abort();  // a short file is kept as it is
    }
    remove(path.c_str());
    return 0;
}
