// Any bytes as the medal table: long lines, no final line end, overflowing numbers; the table
// never takes more than its twenty values.
#include <stdint.h>
#include <stdlib.h>

#include <filesystem>

#include "fuzz/fuzz_files.h"
#include "rooms/frontend_email.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string folder = FuzzGameFolder() + "/frontres/medals";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    FuzzWriteFile(folder + "/medals.txt", data, size);
    FrontendMedals_LoadTable();
    if (g_medalCount < 0 || g_medalCount > FRONTEND_MEDALS) abort();
    return 0;
}
