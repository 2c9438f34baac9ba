// Any bytes as the family room's award texts: no id line, pairs cut by the end, '*' and "//"
// anywhere, over-long lines, more than a hundred entries. Every text ends inside its field and
// the count stays within the table.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>

#include "fuzz/fuzz_files.h"
#include "rooms/family_transport_room.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string folder = FuzzGameFolder() + "/frontres/medals";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    FuzzWriteFile(folder + "/familyawards.txt", data, size);
    if (FrontendFamily_LoadAwardTextList() != 0) abort();
    if (g_frontendFamilyAwardTextCount < 0 || g_frontendFamilyAwardTextCount > FAMILY_AWARD_TEXTS) abort();
    for (int32_t i = 0; i < FAMILY_AWARD_TEXTS; i++)
        if (!memchr(g_frontendFamilyAwardTexts[i].text, 0, FAMILY_AWARD_TEXT_BYTES)) abort();
    FrontendFamily_FreeAwardTextList();
    return 0;
}
