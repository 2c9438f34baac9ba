// Any bytes as the tour's e-mail list, read with and without a tour mission: every entry's texts
// end inside their fields, indexes follow the file, and sorting in any mode keeps every entry.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>

#include "fuzz/fuzz_files.h"
#include "gamedata/pilot.h"
#include "rooms/frontend_email.h"
#include "rooms/rooms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string folder = FuzzGameFolder() + "/missions";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    FuzzWriteFile(folder + "/email.txt", data, size);
    const uint8_t first = size ? data[0] : 0;
    g_frontendMissionLoaded = first & 1;
    g_currentMissionId = first >> 1;
    g_pilotData.bytes[PILOT_OFFSET_EMAIL_SORT_MODE] = (uint8_t)(size % 10);
    FrontendEmail_LoadList();
    int64_t index_sum = 0;
    for (int32_t i = 0; i < g_frontendEmailCount; i++) {
        const FrontendEmailEntry &e = g_frontendEmailEntries[i];
        if (!memchr(e.sender, 0, sizeof e.sender) || !memchr(e.subject, 0, sizeof e.subject) ||
            !memchr(e.body, 0, sizeof e.body))
            abort();
        if (e.index < 0 || e.index >= g_frontendEmailCount) abort();
        index_sum += e.index;
    }
    if (index_sum != (int64_t)g_frontendEmailCount * (g_frontendEmailCount - 1) / 2) abort();  // each index once
    FrontendEmail_FreeList();
    g_frontendMissionLoaded = g_currentMissionId = 0;
    return 0;
}
